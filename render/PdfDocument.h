#pragma once
// A PDF written page by page from glyph runs and ruled lines, in the device
// units of the page layout (origin at the printable area's top left, y
// down). Each run of glyphs becomes one shown string per line of text,
// glyph ids in hex with the faces embedded as Identity-H CID fonts, their
// widths and their characters, so the text still copies out.
#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QSizeF>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class PdfFont;

class PdfDocument {
 public:
  // Pages `page` points wide and high; device units of `dpi`, from `origin`
  // (points from the page's top left); content streams compressed at `level`.
  PdfDocument(const QSizeF& page, const QPointF& origin, double dpi, int level);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  void glyphs(const QRawFont& font, const QList<quint32>& glyphs, const QList<QPointF>& positions);
  void rule(const QPointF& from, const QPointF& to, double width);
  void endPage();
  // Whether every face drawn can be embedded (TrueType outlines); a file
  // with one that cannot is to be made some other way.
  bool embeddable() const;
  // The whole file, with its fonts, page tree and information.
  QByteArray finish(const QString& title, const QString& creator);

 private:
  struct Face;
  struct Sized {
    QRawFont raw;
    std::size_t face;
  };
  std::size_t faceOf(const QRawFont& font);
  // Opens a text object if none is open and selects the face at this size.
  void textIn(std::size_t face, double size);
  int newObject();
  void beginObject(int id);
  void writeStream(int id, const QByteArray& data, const QByteArray& extra = QByteArray());
  void endText();
  void writeFonts(std::vector<int>& fontIds);

  QSizeF page_;
  QPointF origin_;
  double scale_;
  int level_;
  QByteArray out_;
  std::vector<qsizetype> offsets_;  // by object id, from 1
  std::vector<int> pageIds_;
  std::vector<std::unique_ptr<Face>> faces_;
  std::vector<Sized> sized_;
  std::string pageHead_;  // what every page starts with
  std::string content_;   // the page being written
  bool inText_ = false;
  std::size_t fontNow_ = ~std::size_t(0);
  double sizeNow_ = 0;
  double lineX_ = 0, lineY_ = 0;  // the text line's start, device units
};
