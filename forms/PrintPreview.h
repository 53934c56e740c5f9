#pragma once
// "Anteprima": the printed pages fitted to the width of a window that takes
// most of the screen, with every control reachable with Tab and in sight at
// any scale: zoom (with the Italian decimal comma), the pages, "Imposta
// pagina...", "Stampa..." and "Chiudi".
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QToolButton;

// Keeps a window of Qt's (the print dialog, which grows with "Opzioni >>")
// inside the screen whenever it is shown or changes size.
void keepOnScreen(QDialog& dialog);

class PrintPreview : public QDialog {
  Q_OBJECT
 public:
  // A window of the program (a print dialog, the page set-up) shown
  // modally, as the platform shows them.
  using RunModal = std::function<void(QDialog&)>;
  PrintPreview(QPrinter* printer, RunModal runModal, QWidget* parent = nullptr);

  QPrintPreviewWidget* pages() const { return preview_; }
  // The zoom as the window shows it: "38,8%".
  QString zoomText() const;

 signals:
  // The pages wanted on `printer`: for the preview, then for the printer.
  void paintRequested(QPrinter* printer);

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QToolButton* tool(const QString& name, const QString& text, const char* icon, const char* objectName);
  QWidget* buildViewRow();
  void zoomChosen();
  void showZoom();
  void showPage();
  void print();
  void pageSetup();

  QPrinter* printer_;
  RunModal runModal_;
  QPrintPreviewWidget* preview_ = nullptr;
  QComboBox* zoom_ = nullptr;
  QLineEdit* page_ = nullptr;
  QLabel* pageCount_ = nullptr;
  QPushButton* setupButton_ = nullptr;
  bool fitted_ = false;
};
