#include "forms/ContactExchange.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/ContactActions.h"
#include "forms/FormHelpers.h"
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
  std::int16_t count = 0;
  const auto r = archive::load(platform.files(), state.FileRubrica, t, count);
  if (r) return true;
  showError(platform, parent, r.error(), caption);
  return false;
}

// The bar of the conversion, with a button that stops the reading.
class ImportProgress {
 public:
  ImportProgress(Platform& platform, QWidget* parent, std::size_t total) : total_(total) {
    if (total < kProgressFrom || !platform.canCreate("msctls_progress32")) return;
    dialog_ = new QDialog(parent);
    dialog_->setObjectName(QStringLiteral("ImportProgress"));
    dialog_->setWindowTitle(kImportCaption);
    auto* layout = new QVBoxLayout(dialog_);
    layout->addWidget(new QLabel(QStringLiteral("Lettura dei contatti in corso..."), dialog_));
    bar_ = makeProgressBar(dialog_);
    bar_->setRange(0, kProgressSteps);
    layout->addWidget(bar_);
    auto* stop = new QPushButton(QStringLiteral("Interrompi"), dialog_);
    stop->setObjectName(QStringLiteral("InterrompiCmd"));
    QObject::connect(stop, &QPushButton::clicked, dialog_, [this] { stopped_ = true; });
    layout->addWidget(stop);
    dialog_->setModal(true);
    dialog_->show();
  }
  ~ImportProgress() { delete dialog_; }
  ImportProgress(const ImportProgress&) = delete;
  ImportProgress& operator=(const ImportProgress&) = delete;

  bool step(std::size_t done) {
    if (!dialog_) return true;
    bar_->setValue(static_cast<int>(static_cast<double>(done) / static_cast<double>(total_) * kProgressSteps));
    QCoreApplication::processEvents();
    return !stopped_;
  }

 private:
  std::size_t total_;
  QDialog* dialog_ = nullptr;
  QProgressBar* bar_ = nullptr;
  bool stopped_ = false;
};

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
    e = platform.files().replace(target, exchange::exportText(table, *format));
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

bool importIntoArchive(ProgramState& state, Platform& platform, QWidget* parent) {
  // Both kinds listed from the start: a CSV file is not hidden behind the vCard filter.
  QString filter = kAnyFilter;
  const QString chosen = platform.openFileName(
      parent, kImportCaption, kAnyFilter + QStringLiteral(";;") + kVCardFilter + QStringLiteral(";;") + kCsvFilter,
      dialogFolder(platform, state), &filter);
  if (chosen.isEmpty()) return false;
  rememberFolder(platform, state, chosen);
  const std::string source = path(chosen);
  std::string bytes;
  if (auto e = platform.files().readAll(source, bytes)) {
    showError(platform, parent, *e, kImportCaption);
    return false;
  }
  RecordTable table;
  bool ok = false;
  shared::Fingerprint loaded = shared::fingerprintOfReading(platform.files(), state.FileRubrica, [&] {
    return ok = loadArchive(state, platform, parent, kImportCaption, table);
  });
  if (!ok) return false;
  contact::ImportPlan plan;
  exchange::Planned planned;
  {
    ImportProgress progress(platform, parent, bytes.size());
    planned = exchange::planFromFile(table, bytes, exchange::formatToRead(source, bytes), plan,
                                     [&](std::size_t done, std::size_t) { return progress.step(done); });
  }
  if (planned.damaged) {
    reportDamaged(platform, parent, *planned.damaged);
    return false;
  }
  if (planned.stopped) return false;  // nothing was written
  const std::string name = state.NomeRubrica;
  if (plan.records.empty()) {
    tell(platform, parent, text(exchange::nothingToImport(plan, name)), MsgIcon::Information, kImportCaption);
    return false;
  }
  if (platform.messageBox(parent, text(exchange::question(plan, name)), MsgButtons::YesNo, MsgIcon::None,
                          kImportCaption) != MsgAnswer::Yes)
    return false;
  // Another instance may have saved since this table was read: then nothing
  // is written, and the window's own table is read again.
  const auto written = writeArchive(
      state, platform, parent, kImportCaption,
      [&](std::string& out) -> std::optional<Error> {
        out = exchange::appendedBytes(table, plan);
        return std::nullopt;
      },
      nullptr, &loaded);
  if (written == shared::WriteOutcome::Kind::Changed) return true;
  if (written != shared::WriteOutcome::Kind::Done) return false;
  table.insert(table.end(), plan.records.begin(), plan.records.end());
  state.Archivio = std::move(table);
  state.archiveOnDisk = loaded;
  state.NumRecord = static_cast<std::int16_t>(state.Archivio.size());
  tell(platform, parent, text(exchange::report(plan, name)), MsgIcon::Information, kImportCaption);
  return true;
}
