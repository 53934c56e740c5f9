#include "forms/ContactExchange.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/BackupCopies.h"
#include "forms/ContactActions.h"
#include "forms/FormHelpers.h"
#include "forms/ImportRun.h"
#include "forms/Reports.h"
#include "forms/SharedArchive.h"
#include "model/Archive.h"
#include "model/Exchange.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

const QString kExportCaption = QStringLiteral("Esporta l'archivio");
const QString kImportCaption = QStringLiteral("Importa nell'archivio");
const QString kVCardFilter = QStringLiteral("vCard (*.vcf)");
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");
const QString kAnyFilter = QStringLiteral("vCard o CSV (*.vcf *.csv)");

// Below this many bytes the work is too quick for a bar to be seen.
constexpr std::size_t kProgressFrom = 200 * 1024;
constexpr int kProgressSteps = 1000;

QString text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }
std::string path(const QString& p) { return QFile::encodeName(p).toStdString(); }
QString archiveName(const ProgramState& s) { return QString::fromStdString(s.NomeRubrica); }

void tell(Platform& platform, QWidget* parent, const QString& message, MsgIcon icon, const QString& caption) {
  platform.messageBox(parent, message, MsgButtons::Ok, icon, caption);
}

// The whole archive as it is on disk; reported and nothing when it cannot be read.
bool loadArchive(ProgramState& state, Platform& platform, QWidget* parent, const QString& caption, RecordTable& t) {
  auto r = state.read(platform.files());
  if (r) {
    t = std::move(r.value().table);
    return true;
  }
  showError(platform, parent, r.error(), caption);
  return false;
}

// The bar of the conversion, with a button that stops the reading; it
// follows the worker's progress and ends with the run.
QDialog* showProgress(Platform& platform, QWidget* parent, ImportRun& run, std::size_t total) {
  if (total < kProgressFrom || !platform.canCreate("msctls_progress32")) return nullptr;
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("ImportProgress"));
  dialog->setWindowTitle(kImportCaption);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(new QLabel(QStringLiteral("Lettura dei contatti in corso..."), dialog));
  QProgressBar* bar = makeProgressBar(dialog);
  bar->setRange(0, kProgressSteps);
  layout->addWidget(bar);
  auto* stop = new QPushButton(QStringLiteral("Interrompi"), dialog);
  stop->setObjectName(QStringLiteral("InterrompiCmd"));
  QObject::connect(stop, &QPushButton::clicked, &run, [&run] { run.stop(); });
  // Escape and the window's close button are "Interrompi" too: the reading
  // never goes on behind a window the user has closed.
  QObject::connect(dialog, &QDialog::rejected, &run, [&run] { run.stop(); });
  layout->addWidget(stop);
  // Wide enough for its whole title beside the title bar's buttons.
  dialog->setMinimumWidth(dialog->fontMetrics().horizontalAdvance(kImportCaption) + 160);
  QObject::connect(&run, &ImportRun::progressed, bar, [bar](qulonglong done, qulonglong all) {
    if (all > 0) bar->setValue(static_cast<int>(static_cast<double>(done) / static_cast<double>(all) * kProgressSteps));
  });
  // Gone before the questions and reports that follow the reading.
  QObject::connect(&run, &ImportRun::readingEnded, dialog, &QWidget::hide);
  QObject::connect(&run, &QObject::destroyed, dialog, [dialog] { delete dialog; });
  dialog->setModal(true);
  dialog->show();
  return dialog;
}

}  // namespace

void reportEmptyArchive(Platform& platform, QWidget* parent, const ProgramState& state, const QString& caption) {
  tell(platform, parent, QString::fromUtf8("L'archivio '%1' è vuoto!").arg(archiveName(state)), MsgIcon::Exclamation,
       caption);
}

void reportWriteFailed(Platform& platform, QWidget* parent, const Error& e, const QString& file,
                       const QString& caption) {
  const QFileInfo info(file);
  const std::string name = info.fileName().toStdString();
  const std::string folder = QDir::toNativeSeparators(info.absolutePath()).toStdString();
  tell(platform, parent, text(exchange::writeFailedText(e, name, folder)), MsgIcon::Exclamation, caption);
}

QString exportedText(std::size_t contacts, const QString& archiveName, const QString& file) {
  const QString count = contacts == 1 ? QStringLiteral("1 contatto") : QStringLiteral("%1 contatti").arg(contacts);
  return QStringLiteral("Esportati %1 da '%2' in %3.").arg(count, archiveName, QDir::toNativeSeparators(file));
}

void exportArchive(ProgramState& state, Platform& platform, QWidget* parent) {
  // Nothing to write for an empty archive, said before a file is asked for.
  RecordTable table;
  if (!loadArchive(state, platform, parent, kExportCaption, table)) return;
  if (table.empty()) {
    reportEmptyArchive(platform, parent, state, kExportCaption);
    return;
  }
  QString filter = kVCardFilter;
  QString chosen =
      platform.saveFileName(parent, kExportCaption, kVCardFilter + QStringLiteral(";;") + kCsvFilter,
                            suggestedFile(platform, state, archiveName(state) + QStringLiteral(".vcf")), &filter);
  if (chosen.isEmpty()) return;
  auto format = exchange::formatOf(path(chosen));
  if (!format) {
    // No known extension typed: the one of the chosen filter.
    const bool csv = filter == kCsvFilter;
    chosen += csv ? QStringLiteral(".csv") : QStringLiteral(".vcf");
    format = csv ? exchange::Format::Csv : exchange::Format::VCard;
  }
  const std::string target = path(chosen);
  if (platform.files().exists(target) &&
      platform.messageBox(
          parent,
          QString::fromUtf8("Il file '%1' esiste già.").arg(chosen) + crlf() + QStringLiteral("Vuoi sostituirlo?"),
          MsgButtons::YesNoDefaultNo, MsgIcon::Exclamation, kExportCaption) != MsgAnswer::Yes)
    return;
  std::optional<Error> e;
  {
    BusyPointer busy(parent);
    e = platform.files().replace(target, exchange::exportText(platform.files(), state.FileRubrica, table, *format));
  }
  if (e) {
    reportWriteFailed(platform, parent, *e, chosen, kExportCaption);
    return;
  }
  rememberFolder(platform, state, chosen);
  tell(platform, parent, exportedText(table.size(), archiveName(state), chosen), MsgIcon::Information, kExportCaption);
}

namespace {

void reportDamaged(Platform& platform, QWidget* parent, const FormatError& e) {
  tell(platform, parent,
       text(exchange::damagedText(e)) + crlf() + QString::fromUtf8("L'archivio non è stato modificato."),
       MsgIcon::Exclamation, kImportCaption);
}

}  // namespace

namespace {

// After the reading, on the window's thread: what the user is told and asked,
// then the one write of the archive.
bool appendRead(ProgramState& state, Platform& platform, QWidget* parent, ImportReading& r) {
  if (r.sourceError || r.archiveError) {
    showError(platform, parent, r.sourceError ? *r.sourceError : *r.archiveError, kImportCaption);
    return false;
  }
  if (r.planned.damaged) {
    reportDamaged(platform, parent, *r.planned.damaged);
    return false;
  }
  if (r.planned.stopped) {
    tell(platform, parent, QString::fromUtf8("Importazione interrotta: l'archivio non è cambiato."),
         MsgIcon::Information, kImportCaption);
    return false;
  }
  const std::string name = state.NomeRubrica;
  if (r.plan.records.empty()) {
    tell(platform, parent, text(exchange::nothingToImport(r.plan, name)), MsgIcon::Information, kImportCaption);
    return false;
  }
  if (platform.messageBox(parent, text(exchange::question(r.plan, name)), MsgButtons::YesNo, MsgIcon::None,
                          kImportCaption) != MsgAnswer::Yes)
    return false;
  if (!copyBeforeChange(state, platform, parent, backups::Cause::Importazione, kImportCaption)) return false;
  // Another instance may have saved since the archive was read: then
  // nothing is written, and the window's own table is read again.
  const ArchiveWrite w = withDayCopy(state, platform, parent, [&] {
    return state.append(platform.files(), std::move(r.archive), r.plan.records);
  });
  if (w.kind == shared::WriteOutcome::Kind::Changed) {
    reportWrite(state, platform, parent, kImportCaption, w);
    return true;
  }
  if (!reportWrite(state, platform, parent, kImportCaption, w)) return false;
  tell(platform, parent, text(exchange::report(r.plan, name)), MsgIcon::Information, kImportCaption);
  return true;
}

}  // namespace

void importIntoArchive(ProgramState& state, Platform& platform, QWidget* parent, std::function<void(bool)> done) {
  // One import at a time: the first one's reading is still under way.
  if (parent && parent->findChild<ImportRun*>(QStringLiteral("ImportRun"))) return;
  // Both kinds listed from the start: a CSV file is not hidden behind the vCard filter.
  QString filter = kAnyFilter;
  const QString chosen = platform.openFileName(
      parent, kImportCaption, kAnyFilter + QStringLiteral(";;") + kVCardFilter + QStringLiteral(";;") + kCsvFilter,
      dialogFolder(platform, state), &filter);
  if (chosen.isEmpty()) return;
  rememberFolder(platform, state, chosen);
  const std::string source = path(chosen);
  FileStat st;
  const std::size_t size = platform.files().stat(source, st) || !st.exists ? 0 : static_cast<std::size_t>(st.length);
  auto* run = new ImportRun(platform.files(), source, state.FileRubrica, parent,
                            [&state, &platform, parent, done = std::move(done)](ImportReading& r) {
                              const bool added = appendRead(state, platform, parent, r);
                              if (done) done(added);
                            });
  QObject::connect(run, &ImportRun::finished, run, &QObject::deleteLater);
  showProgress(platform, parent, *run, size);
  run->start();
}
