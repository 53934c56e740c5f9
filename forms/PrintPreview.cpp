/*
 * Shows a print job page by page and prints it from the same window. QPrintPreviewWidget asks for
 * its pages through paintRequested, which is passed on to whoever opened the dialog, so one
 * drawing routine serves both screen and printer. The preview, print dialog and page set-up all
 * work on the caller's printer_, so settings made in one hold for the others. The zoom and page
 * fields are rewritten from the widget after each action, so they show its real state and not what
 * was typed.
 */
#include "forms/PrintPreview.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/Drawing.h"

namespace {

// Parts of the screen the window takes: most of it, with room for a panel.
constexpr double kWidthShare = 0.85;
constexpr double kHeightShare = 0.9;
const double kZooms[] = {12.5, 25, 50, 75, 100, 125, 150, 200, 400};

// The theme's icon, else the one Qt's own preview ships.
QIcon previewIcon(const char* name) {
  const QString n = QString::fromLatin1(name);
  QIcon icon = QIcon::fromTheme(n);
  const QString shipped = QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/%1-24.png").arg(n);
  // Also adds a 24-pixel image to an icon the theme did supply. With neither source the icon stays
  // null, and tool() shows its text instead.
  if (QFile::exists(shipped)) icon.addFile(shipped, QSize(24, 24));
  return icon;
}

// At most four significant digits and no trailing zeros: with an Italian default locale 12.5 gives
// "12,5%" and 100 gives "100%".
QString percent(double value) { return QLocale().toString(value, 'g', 4) + u'%'; }

// Watches one window and is also its child, so it is deleted with it. The zero timer has this
// object as context, so a placement still pending is dropped if the window goes first. The filter
// returns false, so the window still gets its events.
class OnScreen : public QObject {
 public:
  explicit OnScreen(QWidget* w) : QObject(w), window_(w) { w->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == window_ && (e->type() == QEvent::Show || e->type() == QEvent::Resize))
      // Once the window manager has placed it and its new size is in.
      QTimer::singleShot(0, this, [this] { placeOnScreen(window_, window_->frameGeometry().topLeft()); });
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

void keepOnScreen(QDialog& dialog) { new OnScreen(&dialog); }

// The printer is not owned and must outlive the window. The caller connects to paintRequested
// before showing the dialog, since the pages are drawn by that slot.
PrintPreview::PrintPreview(QPrinter* printer, RunModal runModal, QWidget* parent)
    : QDialog(parent), printer_(printer), runModal_(std::move(runModal)) {
  setObjectName(QStringLiteral("PrintPreviewDialog"));
  setWindowTitle(QStringLiteral("Anteprima"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  // Made in the order of Tab: the view's controls, the pages, the buttons.
  QWidget* viewRow = buildViewRow();
  preview_ = new QPrintPreviewWidget(printer, this);
  preview_->setObjectName(QStringLiteral("PreviewPages"));
  preview_->setAccessibleName(QStringLiteral("Pagine dell'anteprima"));
  preview_->installEventFilter(this);
  connect(preview_, &QPrintPreviewWidget::paintRequested, this, &PrintPreview::paintRequested);
  // A new rendering can change the number of pages, the current page and the fitted zoom, so both
  // fields are read again.
  connect(preview_, &QPrintPreviewWidget::previewChanged, this, [this] {
    showZoom();
    showPage();
  });

  auto* buttons = new QHBoxLayout;
  setupButton_ = new QPushButton(QStringLiteral("Imposta &pagina..."), this);
  setupButton_->setObjectName(QStringLiteral("pageSetupButton"));
  // Qt's page set-up works on the system's printers only, not on a PDF file.
  setupButton_->setEnabled(printer->isValid() && printer->outputFormat() == QPrinter::NativeFormat);
  auto* printButton = new QPushButton(QStringLiteral("&Stampa..."), this);
  printButton->setObjectName(QStringLiteral("printButton"));
  auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  connect(setupButton_, &QPushButton::clicked, this, &PrintPreview::pageSetup);
  connect(printButton, &QPushButton::clicked, this, &PrintPreview::print);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addStretch();
  // QDialog makes its push buttons auto-default, and Enter in the zoom or page field would then
  // press one of them as well.
  for (QPushButton* b : {setupButton_, printButton, close}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(viewRow);
  layout->addWidget(preview_, 1);
  layout->addLayout(buttons);
}

QToolButton* PrintPreview::tool(const QString& name, const QString& text, const char* icon, const char* objectName) {
  auto* b = new QToolButton(this);
  b->setObjectName(QString::fromLatin1(objectName));
  const QIcon i = previewIcon(icon);
  if (i.isNull())
    b->setText(text);
  else
    b->setIcon(i);
  b->setToolTip(name);
  b->setAccessibleName(name);
  b->setAutoRaise(true);
  // Tool buttons take no focus of their own: these must, for the keyboard.
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

// Runs before preview_ exists. That works because the lambdas capture this and read preview_ only
// when a control is used.
QWidget* PrintPreview::buildViewRow() {
  auto* row = new QWidget(this);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  QToolButton* fitWidth =
      tool(QStringLiteral("Adatta alla larghezza"), QStringLiteral("↔"), "zoom-fit-width", "fitWidth");
  QToolButton* fitPage = tool(QStringLiteral("Adatta alla pagina"), QStringLiteral("▢"), "zoom-fit-page", "fitPage");
  QToolButton* zoomOut = tool(QStringLiteral("Rimpicciolisci"), QStringLiteral("−"), "zoom-out", "zoomOut");
  QToolButton* zoomIn = tool(QStringLiteral("Ingrandisci"), QStringLiteral("+"), "zoom-in", "zoomIn");
  QToolButton* first = tool(QStringLiteral("Prima pagina"), QStringLiteral("|◀"), "go-first", "firstPage");
  QToolButton* previous = tool(QStringLiteral("Pagina precedente"), QStringLiteral("◀"), "go-previous", "previousPage");
  QToolButton* next = tool(QStringLiteral("Pagina successiva"), QStringLiteral("▶"), "go-next", "nextPage");
  QToolButton* last = tool(QStringLiteral("Ultima pagina"), QStringLiteral("▶|"), "go-last", "lastPage");
  zoom_ = new QComboBox(row);
  zoom_->setObjectName(QStringLiteral("zoomFactor"));
  zoom_->setAccessibleName(QStringLiteral("Ingrandimento"));
  zoom_->setEditable(true);
  zoom_->setInsertPolicy(QComboBox::NoInsert);
  zoom_->setMinimumContentsLength(6);
  for (const double z : kZooms) zoom_->addItem(percent(z), z);
  page_ = new QLineEdit(row);
  page_->setObjectName(QStringLiteral("pageNumber"));
  page_->setAccessibleName(QStringLiteral("Pagina"));
  page_->setAlignment(Qt::AlignRight);
  page_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
  pageCount_ = new QLabel(row);
  pageCount_->setObjectName(QStringLiteral("pageCount"));
  connect(fitWidth, &QToolButton::clicked, this, [this] {
    preview_->fitToWidth();
    showZoom();
  });
  connect(fitPage, &QToolButton::clicked, this, [this] {
    preview_->fitInView();
    showZoom();
  });
  connect(zoomOut, &QToolButton::clicked, this, [this] {
    preview_->zoomOut();
    showZoom();
  });
  connect(zoomIn, &QToolButton::clicked, this, [this] {
    preview_->zoomIn();
    showZoom();
  });
  connect(first, &QToolButton::clicked, this, [this] { preview_->setCurrentPage(1); });
  // No bounds check is needed: the widget ignores page 0, and likewise a page past the last one in
  // the line below.
  connect(previous, &QToolButton::clicked, this, [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
  connect(next, &QToolButton::clicked, this, [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
  connect(last, &QToolButton::clicked, this, [this] { preview_->setCurrentPage(preview_->pageCount()); });
  connect(zoom_, &QComboBox::activated, this, &PrintPreview::zoomChosen);
  connect(zoom_->lineEdit(), &QLineEdit::returnPressed, this, &PrintPreview::zoomChosen);
  connect(page_, &QLineEdit::returnPressed, this, [this] {
    bool ok = false;
    const int n = page_->text().toInt(&ok);
    if (ok) preview_->setCurrentPage(n);
    // Runs for a rejected number too, putting back the page really shown.
    showPage();
  });
  for (QWidget* w : std::initializer_list<QWidget*>{fitWidth, fitPage, zoomOut, zoom_, zoomIn, first, previous, page_,
                                                    pageCount_, next, last})
    h->addWidget(w);
  h->addStretch();
  return row;
}

// Size, position and fit are set at the first showing only, so a later one keeps what the user
// arranged. With 1920 x 1040 available at the origin, the window becomes 1632 x 936 and its corner
// goes to 959 - 815 = 144 and 519 - 467 = 52. The parent's screen is preferred, so the preview
// opens on the monitor of the main window.
void PrintPreview::showEvent(QShowEvent* e) {
  if (!fitted_) {
    fitted_ = true;
    if (const QScreen* s = (parentWidget() ? parentWidget()->screen() : screen())) {
      const QRect room = s->availableGeometry();
      resize(static_cast<int>(room.width() * kWidthShare), static_cast<int>(room.height() * kHeightShare));
      move(room.center() - rect().center());
    }
    preview_->fitToWidth();
  }
  QDialog::showEvent(e);
  showZoom();
  showPage();
}

bool PrintPreview::eventFilter(QObject* watched, QEvent* e) {
  // Fitted to the width, the zoom follows the window's size.
  if (watched == preview_ && e->type() == QEvent::Resize) QTimer::singleShot(0, this, &PrintPreview::showZoom);
  return QDialog::eventFilter(watched, e);
}

QString PrintPreview::zoomText() const { return zoom_->currentText(); }

// Serves list picks and typed text alike by parsing the visible text. With a comma locale "38,8%"
// becomes 38.8 and then the factor 0.388. Text that is not a number, or lies outside 1 to 1000,
// changes nothing, and showZoom() restores the current value.
void PrintPreview::zoomChosen() {
  QString t = zoom_->currentText();
  t.remove(u'%');
  bool ok = false;
  double value = QLocale().toDouble(t.trimmed(), &ok);
  if (!ok) value = t.trimmed().toDouble(&ok);  // "38.8" typed the other way
  if (ok && value >= 1 && value <= 1000) preview_->setZoomFactor(value / 100.0);
  showZoom();
}

// One fixed decimal, so picking "100%" from the list ends up as "100,0%". Equal text is left alone
// because setting it would move the cursor.
void PrintPreview::showZoom() {
  const double z = preview_->zoomFactor() * 100.0;
  const QString t = QLocale().toString(z, 'f', 1) + u'%';
  if (zoom_->currentText() != t) zoom_->setEditText(t);
}

// The upper limit is at least 1, which keeps the validator's range valid while the preview has no
// pages yet.
void PrintPreview::showPage() {
  page_->setValidator(new QIntValidator(1, qMax(1, preview_->pageCount()), page_));
  page_->setText(QString::number(preview_->currentPage()));
  pageCount_->setText(QStringLiteral("di %1").arg(preview_->pageCount()));
}

// The dialog stores range and copies in printer_, and preview_->print() then emits paintRequested
// with that same printer. accept() comes after it because previewJob() takes Accepted to mean the
// job was printed; cancelling the print dialog just returns to the preview.
void PrintPreview::print() {
  QPrintDialog dialog(printer_, this);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  dialog.setWindowTitle(QStringLiteral("Stampa"));
  dialog.setMinMax(1, qMax(1, preview_->pageCount()));
  keepOnScreen(dialog);
  runModal_(dialog);
  if (dialog.result() != QDialog::Accepted) return;
  preview_->print();
  accept();
}

void PrintPreview::pageSetup() {
  QPageSetupDialog dialog(printer_, this);
  dialog.setObjectName(QStringLiteral("PageSetupDialog"));
  runModal_(dialog);
  // New paper or margins change the page breaks, so the pages are requested again; previewChanged
  // then refreshes both fields.
  if (dialog.result() == QDialog::Accepted) preview_->updatePreview();
}
