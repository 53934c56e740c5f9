#pragma once
// The status bar: parts with right edges, each with a text and a drawing
// type (0 sunken, 256 no borders, 512 raised), and the two routines that
// write and inspect a part. A screen reader sees each part as a child of
// the bar, named by its text, and hears when that text changes.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class BarraStato : public QWidget {
  Q_OBJECT
 public:
  static constexpr int NoBorders = 256;
  static constexpr int Raised = 512;

  // The bar starts with one part holding this text.
  BarraStato(QWidget* parent, const QString& text);

  // Right edges in pixels; -1 runs to the bar's right edge. False when the
  // parts cannot be set.
  bool setParts(const std::vector<int>& rightEdges);
  // The text of a part with its drawing type in the high bits, as one word.
  void setText(int partAndType, const QString& text);
  // The part's drawing type in the high 16 bits, its text length in the low.
  std::uint32_t textLengthAndType(int part) const;
  QString text(int part) const;
  int partCount() const { return static_cast<int>(parts_.size()); }
  QRect partRect(int part) const;

 signals:
  // A part shows another text; screen readers hear of it at the same time.
  void partTextChanged(int part);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  struct Part {
    int right = -1;
    int type = 0;
    QString text;
  };
  std::vector<Part> parts_;
};

void ScriviStato(BarraStato* hBarra, std::uint8_t parte, std::int16_t tipo, const QString& testo);
std::int16_t LeggiStileStato(BarraStato* hBarra, std::uint8_t parte);
