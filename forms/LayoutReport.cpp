/*
 * Compares the room that the captions of a window's labels, buttons, options and group boxes need
 * with the size those controls have, and writes the result to a text file for that window. An
 * event filter on the application sees a main window or dialog being shown and starts a short
 * timer. When it fires, the window is measured as the style has laid it out and its file is
 * written anew. Nothing is installed unless the environment variable names a folder that exists or
 * can be made.
 */
#include "forms/LayoutReport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <algorithm>

namespace {

// The room a push button's caption and picture need inside its frame.
QSize buttonNeed(const QPushButton* b) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  // The style tells where the contents go, so the frame's share is the difference. A button 100
  // wide with contents 90 wide loses 10; a caption 85 wide then needs 95 and fits.
  const QRect inside = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
  QSize need = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
  // Icon and text stand side by side: widths add up, with 4 pixels between, and the taller one
  // sets the height. A 32x32 icon beside text of 40x13 needs 76x32.
  if (!b->icon().isNull())
    need = QSize(need.width() + b->iconSize().width() + 4, std::max(need.height(), b->iconSize().height()));
  // What the frame takes on each side, added to what the contents need.
  return need + (b->size() - inside.size());
}

// An option's or a check box's caption, beside its indicator: the room
// the style leaves it, less what the caption's text takes.
QSize optionNeed(const QAbstractButton* b) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
  const QRect inside =
      b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
  return b->fontMetrics().size(Qt::TextShowMnemonic, b->text()) + (b->size() - inside.size());
}

QSize groupNeed(const QGroupBox* g) {
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.subControls = QStyle::SC_GroupBoxLabel;
  opt.lineWidth = 1;
  const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  // right() and bottom() name the last pixel inside the rectangle, so adding 1 gives a size: a
  // title at x 8, 60 wide, ends at 67 and needs 68.
  return QSize(label.right() + 1, label.bottom() + 1);
}

// The room a control's caption needs, or an empty size for a control
// without one (or whose caption this does not measure).
QSize captionNeed(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText) return {};
    // The label's own width is taken as given, so a wrapped text can come out cut in height alone.
    if (l->wordWrap()) return QSize(l->width(), l->heightForWidth(l->width()));
    return l->sizeHint();
  }
  if (const auto* b = qobject_cast<const QPushButton*>(w)) return b->text().isEmpty() ? QSize() : buttonNeed(b);
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
    const auto* b = static_cast<const QAbstractButton*>(w);
    return b->text().isEmpty() ? QSize() : optionNeed(b);
  }
  if (const auto* g = qobject_cast<const QGroupBox*>(w)) return g->title().isEmpty() ? QSize() : groupNeed(g);
  return {};
}

QString rect(const QRect& r) {
  return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void writeReport(const QString& folder, QWidget* window) {
  QFile f(folder + QLatin1Char('/') + layoutReportName(window) + QStringLiteral(".txt"));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
  f.write(layoutReport(window).join(QLatin1Char('\n')).toUtf8() + '\n');
}

// Writes each window's report a moment after it is shown, once its
// controls have taken their places.
class ReportOnShow : public QObject {
 public:
  ReportOnShow(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      if (w->isWindow() && (qobject_cast<QMainWindow*>(w) || qobject_cast<QDialog*>(w))) {
        QPointer<QWidget> shown(w);
        const QString folder = folder_;
        // The window may be closed and destroyed within the 300 ms: the QPointer is then null and
        // no report is written.
        QTimer::singleShot(300, this, [shown, folder] {
          if (shown && shown->isVisible()) writeReport(folder, shown);
        });
      }
    }
    return false;
  }

 private:
  QString folder_;
};

}  // namespace

// Other characters are dropped: "Città 2" gives "Citt2". Windows whose titles reduce to the same
// name share one file, and the later report replaces the earlier.
QString layoutReportName(const QWidget* window) {
  QString name;
  for (const QChar c : window->windowTitle())
    if (c.isLetterOrNumber() && c.unicode() < 128) name += c;
  return name.isEmpty() ? window->objectName() : name;
}

QStringList layoutReport(const QWidget* window) {
  const auto* main = qobject_cast<const QMainWindow*>(window);
  // menuWidget() is asked because menuBar() would create a bar where the window has none.
  const QMenuBar* bar = main ? qobject_cast<const QMenuBar*>(main->menuWidget()) : nullptr;
  QStringList lines{QStringLiteral("window\t%1\t%2,%3\tmenu %4")
                        .arg(layoutReportName(window))
                        .arg(window->width())
                        .arg(window->height())
                        .arg(bar && bar->isVisible() ? bar->height() : 0)};
  int unnamed = 0;
  for (const QWidget* w : window->findChildren<QWidget*>()) {
    // A dialog parented to this window is found among its children, controls included; they belong
    // to another window and are left out.
    if (!w->isVisibleTo(window) || w->window() != window) continue;
    const QSize need = captionNeed(w);
    if (need.isEmpty()) continue;
    const QString name = w->objectName().isEmpty() ? QStringLiteral("#%1").arg(++unnamed) : w->objectName();
    const QRect place(w->mapTo(window, QPoint(0, 0)), w->size());
    const bool fits = need.width() <= w->width() && need.height() <= w->height();
    lines << QStringLiteral("%1\t%2\t%3\t%4,%5\t%6")
                 .arg(QString::fromLatin1(w->metaObject()->className()), name, rect(place))
                 .arg(need.width())
                 .arg(need.height())
                 .arg(fits ? QStringLiteral("ok") : QStringLiteral("cut"));
  }
  return lines;
}

void installLayoutReport() {
  const QString folder = qEnvironmentVariable("RUBRICA_LAYOUT_REPORT");
  if (folder.isEmpty() || !QDir().mkpath(folder)) return;
  // The application object must exist by now, and it owns the filter. A second call would add a
  // second filter.
  qApp->installEventFilter(new ReportOnShow(folder, qApp));
}
