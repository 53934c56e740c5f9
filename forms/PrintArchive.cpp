#include "forms/PrintArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>
#include <optional>

#include "forms/ContactActions.h"
#include "forms/ContactExchange.h"
#include "forms/PageRenderer.h"
#include "forms/PrintOptionsDialog.h"
#include "forms/PrintPreview.h"
#include "forms/PrintWork.h"
#include "forms/Reports.h"
#include "model/Archive.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

const QString kStampa = QStringLiteral("Stampa");
const QString kEsporta = QStringLiteral("Esporta PDF");

class BusyPointer {
 public:
  explicit BusyPointer(QWidget* w) : w_(w) {
    if (w_) w_->setCursor(Qt::WaitCursor);
  }
  ~BusyPointer() {
    if (w_) w_->unsetCursor();
  }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  QWidget* w_;
};

QString archiveName(const ProgramState& state) { return QString::fromStdString(state.NomeRubrica); }

// Loads the archive, asks which records, and gives the job; nothing when
// there is nothing to print (said) or the user cancelled.
std::optional<PrintJob> chooseJob(ProgramState& state, Platform& platform, QWidget* parent, PrintOptionsDialog& options,
                                  const QString& caption) {
  // A table of its own: the main window's table may hold a record being
  // added or edited, which a reload would drop.
  RecordTable table;
  std::int16_t count = 0;
  const Result<archive::LoadResult> loaded = [&] {
    BusyPointer busy(parent);
    return archive::load(platform.files(), state.FileRubrica, table, count);
  }();
  if (!loaded) {
    showError(platform, parent, loaded.error(), QStringLiteral("Sub CaricaRubrica"));
    return std::nullopt;
  }
  if (*loaded == archive::LoadResult::Empty) {
    reportEmptyArchive(platform, parent, state, caption);
    return std::nullopt;
  }
  platform.runModal(options);
  if (options.choice() == PrintOptionsDialog::Choice::Cancel) return std::nullopt;
  PrintJob job = makePrintJob(table, options.filter(), state.DatiIntest, archiveName(state));
  if (job.rows.empty()) {
    const bool customers = options.filter() == printlayout::Filter::Customers;
    platform.messageBox(
        parent,
        QString::fromUtf8("Nell'archivio '%1' non ci sono %2!")
            .arg(archiveName(state), customers ? QStringLiteral("clienti") : QStringLiteral("fornitori")),
        MsgButtons::Ok, MsgIcon::Exclamation, caption);
    return std::nullopt;
  }
  return job;
}

std::optional<Error> printRange(QPrinter& printer, const PrintJob& job) {
  if (printer.printRange() == QPrinter::PageRange) return renderJob(printer, job, printer.fromPage(), printer.toPage());
  return renderJob(printer, job);
}

}  // namespace

namespace {

// The preview of the job; true when it was printed from there.
bool previewJob(Platform& platform, QWidget* parent, QPrinter& printer, const PrintJob& job) {
  // Qt's preview asks for its pages on this thread and waits for them; the
  // same request draws the printed pages from its "Stampa...".
  PrintPreview preview(
      &printer, [&platform](QDialog& d) { platform.runModal(d); }, parent);
  QObject::connect(&preview, &PrintPreview::paintRequested, &preview, [&](QPrinter* target) {
    BusyPointer busy(parent);
    if (auto e = printRange(*target, job)) showError(platform, parent, *e, kStampa);
  });
  platform.runModal(preview);
  return preview.result() == QDialog::Accepted;
}

void printThroughDialog(Platform& platform, QWidget* parent, const std::shared_ptr<QPrinter>& printer,
                        const PrintJob& job) {
  QPrintDialog dialog(&*printer, parent);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  dialog.setWindowTitle(kStampa);
  const std::size_t pages = pageCount(*printer, job);
  dialog.setMinMax(1, static_cast<int>(pages));
  keepOnScreen(dialog);
  platform.runModal(dialog);
  if (dialog.result() != QDialog::Accepted) return;
  // Painted on a worker: a printer may be used from one other thread.
  auto shared = std::make_shared<PrintJob>(job);
  PrintWork::start(
      parent, kStampa, QStringLiteral("Stampa di %1 pagine in corso…").arg(pages), false,
      [printer, shared] { return printRange(*printer, *shared); },
      [&platform, parent](std::optional<Error> e) {
        if (e) showError(platform, parent, *e, kStampa);
      });
}

}  // namespace

void printArchive(ProgramState& state, Platform& platform, QWidget* parent) {
  PrintOptionsDialog options(PrintOptionsDialog::Purpose::Print, parent);
  // The preview closed without printing goes back to the choice of records.
  for (;;) {
    const std::optional<PrintJob> job = chooseJob(state, platform, parent, options, kStampa);
    if (!job) return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    prepareDevice(*printer);
    printer->setDocName(job->archiveName);
    if (options.choice() != PrintOptionsDialog::Choice::Preview) {
      printThroughDialog(platform, parent, printer, *job);
      return;
    }
    if (previewJob(platform, parent, *printer, *job)) return;
  }
}

void exportPdf(ProgramState& state, Platform& platform, QWidget* parent) {
  PrintOptionsDialog options(PrintOptionsDialog::Purpose::Pdf, parent);
  const std::optional<PrintJob> job = chooseJob(state, platform, parent, options, kEsporta);
  if (!job) return;
  QString name = platform.saveFileName(parent, kEsporta, QStringLiteral("Documenti PDF (*.pdf)"),
                                       suggestedFile(platform, state, archiveName(state) + QStringLiteral(".pdf")));
  if (name.isEmpty()) return;
  if (QFileInfo(name).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0) name += QStringLiteral(".pdf");
  const std::string path = QFile::encodeName(name).toStdString();
  if (platform.files().exists(path) &&
      platform.messageBox(parent, QString::fromUtf8("Il file '%1' esiste già.\r\nVuoi sostituirlo?").arg(name),
                          MsgButtons::YesNoDefaultNo, MsgIcon::Exclamation, kEsporta) != MsgAnswer::Yes)
    return;
  // Rendered whole in memory on a worker first, then put in place in one
  // step: a failure or "Interrompi" leaves no half-written file and the old one intact.
  auto shared = std::make_shared<PrintJob>(*job);
  auto bytes = std::make_shared<QByteArray>();
  PrintWork::start(
      parent, kEsporta, QStringLiteral("Esportazione di %1 contatti in PDF in corso…").arg(shared->rows.size()), true,
      [shared, bytes] { return pdfBytes(*shared, *bytes); },
      [&platform, &state, parent, name, path, bytes, contacts = job->rows.size()](std::optional<Error> e) {
        if (e) {
          showError(platform, parent, *e, kEsporta);  // the rendering itself failed
          return;
        }
        if (auto written = platform.files().replace(path, bytes->toStdString())) {
          reportWriteFailed(platform, parent, *written, name, kEsporta);
          return;
        }
        rememberFolder(platform, state, name);
        platform.messageBox(parent, exportedText(contacts, archiveName(state), name), MsgButtons::Ok,
                            MsgIcon::Information, kEsporta);
      });
}
