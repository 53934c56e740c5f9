#include "forms/SincronizzaFrm.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "forms/ArchiveNames.h"
#include "forms/SyncJob.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"

namespace {

const QString kCaption = QStringLiteral("Sincronizzazione");

QString u8(const std::string& s) { return QString::fromStdString(s); }

// A sentence after a colon: lower case first (unless an acronym), a full stop at the end.
QString clause(QString s) {
  s = s.trimmed();
  if (s.size() > 1 && s[0].isUpper() && s[1].isLower()) s[0] = s[0].toLower();
  if (!s.isEmpty() && !s.endsWith(QLatin1Char('.')) && !s.endsWith(QLatin1Char('!')) && !s.endsWith(QLatin1Char('?')))
    s += QLatin1Char('.');
  return s;
}

QString bookText(const QString& name, const QString& href) {
  return name.isEmpty() ? href : name + QStringLiteral(" (") + href + QLatin1Char(')');
}

}  // namespace

SincronizzaFrm::SincronizzaFrm(ProgramState& state, Platform& platform, PasswordKeeper& passwords, QWidget* parent,
                               syncservice::Connect connect)
    : QDialog(parent),
      state_(state),
      platform_(platform),
      passwords_(passwords),
      connect_(connect ? std::move(connect) : syncservice::network()) {
  setObjectName(QStringLiteral("SincronizzaFrm"));
  setWindowTitle(kCaption);
  const auto loaded = syncsettings::load(platform_.files(), platform_.programFolder() + syncsettings::FileName);
  if (loaded) accounts_ = *loaded;
  for (int i = 0; i < 3; ++i)
    if (state_.FileRubrica == state_.PercorsoProgramma + kArchivi[i].file) archive_ = i;
  build();
  ArchivioCmb->setCurrentIndex(archive_);
  ArchivioCmb_Change(archive_);
}

// The job stops before its next request; its destructor waits for that.
SincronizzaFrm::~SincronizzaFrm() = default;

void SincronizzaFrm::ArchivioCmb_Change(int index) {
  archive_ = index;
  const SyncAccount& a = accounts_[static_cast<std::size_t>(index)];
  ServerTxt->setText(u8(a.server));
  UtenteTxt->setText(u8(a.user));
  PasswordTxt->clear();
  AttivaChk->setChecked(a.enabled || a.server.empty());
  RubricheLst->clear();
  if (!a.addressBook.empty()) {
    auto* item = new QListWidgetItem(bookText(u8(a.addressBookName), u8(a.addressBook)), RubricheLst);
    item->setData(Qt::UserRole, u8(a.addressBook));
    item->setData(Qt::UserRole + 1, u8(a.addressBookName));
    RubricheLst->setCurrentItem(item);
  }
  report_ = syncrun::Report{};
  choices_.clear();
  RisultatoLbl->clear();
  AvanzamentoBar->setRange(0, 1);
  AvanzamentoBar->setValue(0);
  AvanzamentoBar->setTextVisible(false);  // nothing run yet: no percentage
  showConflicts();
  updateButtons();
}

SyncAccount SincronizzaFrm::accountFromFields() const {
  SyncAccount a = accounts_[static_cast<std::size_t>(archive_)];
  a.server = ServerTxt->text().trimmed().toStdString();
  a.user = UtenteTxt->text().trimmed().toStdString();
  a.enabled = AttivaChk->isChecked();
  if (QListWidgetItem* item = RubricheLst->currentItem()) {
    a.addressBook = item->data(Qt::UserRole).toString().toStdString();
    a.addressBookName = item->data(Qt::UserRole + 1).toString().toStdString();
  }
  return a;
}

bool SincronizzaFrm::saveSettings() {
  SyncAccount& a = accounts_[static_cast<std::size_t>(archive_)];
  const std::string oldServer = a.server;
  a = accountFromFields();
  if (a.server != oldServer) {  // fingerprints and address book belonged to the other server
    a.fingerprints.clear();
    a.addressBook.clear();
    a.addressBookName.clear();
    RubricheLst->clear();
  }
  if (auto e = syncsettings::save(platform_.files(), platform_.programFolder() + syncsettings::FileName, accounts_)) {
    platform_.messageBox(this, u8(errorText(*e)), MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
    return false;
  }
  return true;
}

QString SincronizzaFrm::password() {
  const SyncAccount& a = accounts_[static_cast<std::size_t>(archive_)];
  const QString key = secretstore::keyFor(u8(a.server), u8(a.user));
  if (!PasswordTxt->text().isEmpty()) {
    passwords_.keep(key, PasswordTxt->text());
    return PasswordTxt->text();
  }
  return passwords_.find(key).value_or(QString());
}

bool SincronizzaFrm::acceptCertificate(const QString& fingerprint) {
  const QString text = QStringLiteral(
                           "Il certificato del server non è verificabile.\r\nImpronta SHA-256:\r\n%1\r\n\r\n"
                           "Accettarlo e ricordarlo per questo server?")
                           .arg(fingerprint);
  // Trusting an unknown certificate is never the default.
  if (platform_.messageBox(this, text, MsgButtons::YesNoDefaultNo, MsgIcon::Exclamation, kCaption) != MsgAnswer::Yes)
    return false;
  accounts_[static_cast<std::size_t>(archive_)].fingerprints.push_back(fingerprint.toLower().toStdString());
  return saveSettings();
}

void SincronizzaFrm::ProvaCmd_Click() {
  if (running() || !saveSettings()) return;
  startJob(static_cast<int>(SyncJob::Task::Discover));
}

void SincronizzaFrm::SincronizzaCmd_Click() {
  if (running()) return;
  if (!AttivaChk->isChecked()) {
    announce(QStringLiteral("Sincronizzazione spenta per questo archivio: spuntare “Sincronizzazione attiva”."));
    return;
  }
  if (!saveSettings()) return;
  if (password().isEmpty()) {
    announce(QStringLiteral("Inserire la password."));
    PasswordTxt->setFocus();
    return;
  }
  startJob(static_cast<int>(SyncJob::Task::Sync));
}

void SincronizzaFrm::InterrompiCmd_Click() {
  if (!job_) return;
  job_->interrupt();
  InterrompiCmd->setEnabled(false);
  RisultatoLbl->setText(QStringLiteral("Interruzione dopo la richiesta in corso…"));
}

void SincronizzaFrm::done(int result) {
  if (job_) {
    closeWhenStopped_ = true;
    InterrompiCmd_Click();
    return;
  }
  QDialog::done(result);
}

void SincronizzaFrm::startJob(int task) {
  const bool sync = static_cast<SyncJob::Task>(task) == SyncJob::Task::Sync;
  SyncJob::Input in;
  in.task = static_cast<SyncJob::Task>(task);
  in.account = accounts_[static_cast<std::size_t>(archive_)];
  in.password = password();
  in.archivePath = platform_.programFolder() + kArchivi[archive_].file;
  in.archiveName = QString::fromUtf8(kArchivi[archive_].caption);
  in.choices = choices_;
  job_ = std::make_unique<SyncJob>(platform_.files(), connect_, std::move(in));
  connect(job_.get(), &SyncJob::asked, this, &SincronizzaFrm::onAsked);
  connect(job_.get(), &SyncJob::progress, this, &SincronizzaFrm::onProgress);
  connect(job_.get(), &SyncJob::finished, this, &SincronizzaFrm::onFinished);
  setRunning(true);
  RisultatoLbl->setText(sync ? QStringLiteral("Sincronizzazione in corso…")
                             : QStringLiteral("Ricerca delle rubriche in corso…"));
  AvanzamentoBar->setTextVisible(true);
  AvanzamentoBar->setFormat(QStringLiteral("%p%"));
  AvanzamentoBar->setRange(0, 0);  // busy until the first card is written
  job_->start();
}

void SincronizzaFrm::onAsked(int kind, const QString& text) {
  if (!job_) return;
  bool yes = false;
  if (kind == SyncJob::Certificate) {
    yes = acceptCertificate(text);
  } else {
    const MsgButtons buttons = kind == SyncJob::Destructive ? MsgButtons::YesNoDefaultNo : MsgButtons::YesNo;
    yes = platform_.messageBox(this, text, buttons, MsgIcon::Exclamation, kCaption) == MsgAnswer::Yes;
  }
  job_->answer(yes);
}

void SincronizzaFrm::onProgress(qlonglong done, qlonglong total) {
  AvanzamentoBar->setRange(0, static_cast<int>(total));
  AvanzamentoBar->setValue(static_cast<int>(done));
}

void SincronizzaFrm::onFinished() {
  // Deleted later: this runs inside the job's own signal.
  SyncJob* job = job_.release();
  job->deleteLater();
  const SyncJob::Output& out = job->output();
  accounts_[static_cast<std::size_t>(archive_)].fingerprints = out.account.fingerprints;
  setRunning(false);
  if (job->task() == SyncJob::Task::Discover)
    showFound(out.found, out.interrupted);
  else
    showSynced(out.sync, out.interrupted);
  if (closeWhenStopped_) QDialog::done(QDialog::Rejected);
  emit jobEnded();
}

void SincronizzaFrm::showFound(const syncservice::Found& found, bool interrupted) {
  endBar(found.books.ok());
  if (interrupted) return announce(QStringLiteral("Ricerca delle rubriche interrotta."));
  if (!found.books) {
    const QString text =
        QStringLiteral("Ricerca delle rubriche non riuscita: ") + clause(u8(found.books.error().description));
    announce(text);
    platform_.messageBox(this, text, MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
    return;
  }
  const std::string chosen = accounts_[static_cast<std::size_t>(archive_)].addressBook;
  RubricheLst->clear();
  for (const AddressBook& b : *found.books) {
    auto* item = new QListWidgetItem(bookText(b.name, b.href), RubricheLst);
    item->setData(Qt::UserRole, b.href);
    item->setData(Qt::UserRole + 1, b.name);
    if (b.href.toStdString() == chosen || RubricheLst->count() == 1) RubricheLst->setCurrentItem(item);
  }
  saveSettings();
  announce(QStringLiteral("Rubriche trovate: %1.").arg(found.books->size()));
}

void SincronizzaFrm::showSynced(const syncservice::Result& result, bool interrupted) {
  report_ = result.report;
  endBar(!report_.error && !report_.declined);
  const QString line = u8(syncrun::resultLine(report_));
  if (interrupted) {
    announce(QStringLiteral("Sincronizzazione interrotta: ") + line +
             QStringLiteral(". La prossima sincronizzazione completa il lavoro."));
  } else if (report_.declined) {
    announce(QStringLiteral("Sincronizzazione annullata: nulla è cambiato."));
  } else if (report_.error) {
    const QString text = QStringLiteral("Sincronizzazione non riuscita: ") + clause(u8(report_.error->description));
    announce(text);
    platform_.messageBox(this, text, MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
  } else {
    announce(line + QLatin1Char('.'));
    choices_.clear();
  }
  showConflicts();
}

// The bar ends full only after a success; otherwise it shows how far it got.
void SincronizzaFrm::endBar(bool success) {
  if (AvanzamentoBar->maximum() == 0) AvanzamentoBar->setRange(0, 1);
  if (success) {
    AvanzamentoBar->setValue(AvanzamentoBar->maximum());
    return;
  }
  AvanzamentoBar->setValue(std::max(0, AvanzamentoBar->value()));
  AvanzamentoBar->setFormat(QStringLiteral("%p%: non completata"));
}

void SincronizzaFrm::setRunning(bool on) {
  const QList<QWidget*> fields{ArchivioCmb, ServerTxt,   UtenteTxt,    PasswordTxt,  AttivaChk,
                               ProvaCmd,    RubricheLst, ConflittiLst, DifferenzeTbl};
  for (QWidget* w : fields) w->setEnabled(!on);
  InterrompiCmd->setEnabled(on);
  if (on) InterrompiCmd->setFocus();
  updateButtons();
}

void SincronizzaFrm::updateButtons() {
  const bool idle = !running();
  SincronizzaCmd->setEnabled(idle && AttivaChk->isChecked());
  AttivaLbl->setVisible(!AttivaChk->isChecked());
  const bool conflicts = idle && ConflittiLst->count() > 0;
  TieniLocaleCmd->setEnabled(conflicts);
  TieniServerCmd->setEnabled(conflicts);
}

// The result line takes the focus, so a screen reader reads it out.
void SincronizzaFrm::announce(const QString& text) {
  RisultatoLbl->setText(text);
  RisultatoLbl->setFocus(Qt::OtherFocusReason);
  QAccessibleEvent changed(RisultatoLbl, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
  QAccessibleEvent alert(RisultatoLbl, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}
