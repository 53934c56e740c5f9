#pragma once
// The program's pictures as icons that start without parsing any SVG: the
// sizes the windows ask for at start-up were rasterised at build time
// (RasteriseIcons.cpp, into ":/icons/NN-SIZE.argb"); any other size is
// drawn from the SVG on first use. Either way the pixels are those the SVG
// icon engine gives, and each size and mode is made once.
#include <QIcon>
#include <QIconEngine>

class ResourceIconEngine : public QIconEngine {
 public:
  ResourceIconEngine(int number, const QString& svgPath);

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
  QString key() const override;
  QIconEngine* clone() const override;

  // The picture at this size in the normal mode, as the SVG draws it (or,
  // without Qt Svg, from the nearest of its PNG copies).
  static QImage rasterise(const QString& svgPath, const QSize& size);

 private:
  QPixmap normalPixmap(const QSize& size) const;

  int number_;
  QString svgPath_;
};

// Where the build puts a picture rasterised at `side` pixels square.
QString rasterisedPath(int number, int side);

// The pictures in ":/resources": SVG, or where the program is built without
// Qt Svg (Windows) PNG drawn from them at build time at their own size, with
// an "@2x" copy at twice the size beside each.
#ifdef RUBRICA_NO_SVG
inline constexpr const char* kPictureSuffix = "*.png";
#else
inline constexpr const char* kPictureSuffix = "*.svg";
#endif
