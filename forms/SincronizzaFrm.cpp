/*
 * Lets the user edit the sync account of an archive, look for address books on its CardDAV server,
 * run the synchronisation and settle conflicts. accounts_ holds the settings and archive_ selects
 * the account shown; saveSettings copies the fields back into it and must run before either server
 * action, which work from accounts_. A run leaves its outcome in report_, from which showConflicts
 * fills the list. Scegli notes the answers in choices_ by href, and the next run takes them along.
 * A server certificate that cannot be verified leads to a question and, on Yes, to one more try.
 */
#include "forms/SincronizzaFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/ArchiveNames.h"
#include "model/Ansi.h"
#include "model/ProgramState.h"
#include "platform/CardDavClient.h"
#include "platform/Platform.h"
#include "platform/QtHttpTransport.h"
#include "platform/SecretStore.h"
#include "platform/SyncService.h"

namespace {

const QString kCaption = QStringLiteral("Sincronizzazione");

// Returns the pointer it was given, so a widget can be created, named and assigned in one
// expression.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QString u8(const std::string& s) { return QString::fromStdString(s); }

QString kindText(syncplan::ConflictKind k) {
  switch (k) {
    case syncplan::ConflictKind::BothChanged:
      return QStringLiteral("modificato qui e sul server");
    case syncplan::ConflictKind::DeletedHere:
      return QStringLiteral("eliminato qui, modificato sul server");
    // Covers the remaining kind, changed here and deleted on the server. A kind added to the enum
    // later would also get this text until it has a case of its own.
    default:
      return QStringLiteral("modificato qui, eliminato sul server");
  }
}

}  // namespace

SincronizzaFrm::SincronizzaFrm(ProgramState& state, Platform& platform, PasswordKeeper& passwords, QWidget* parent)
    : QDialog(parent), state_(state), platform_(platform), passwords_(passwords) {
  setObjectName(QStringLiteral("SincronizzaFrm"));
  setWindowTitle(kCaption);
  const auto loaded = syncsettings::load(platform_.files(), platform_.programFolder() + syncsettings::FileName);
  // If the settings cannot be loaded, accounts_ stays as constructed and the dialog opens all the
  // same.
  if (loaded) accounts_ = *loaded;
  // Preselects the archive open in the program by comparing full paths; without a match archive_
  // keeps its initial value.
  for (int i = 0; i < 3; ++i)
    if (state_.FileRubrica == state_.PercorsoProgramma + kArchivi[i].file) archive_ = i;
  build();
  ArchivioCmb->setCurrentIndex(archive_);
  // setCurrentIndex does not emit activated, the signal build() connects, so the fields have to be
  // filled by a direct call.
  ArchivioCmb_Change(archive_);
}

void SincronizzaFrm::build() {
  auto* form = new QFormLayout;
  ArchivioCmb = named(new QComboBox, "ArchivioCmb");
  for (const ArchiveName& a : kArchivi) ArchivioCmb->addItem(QString::fromUtf8(a.caption));
  ServerTxt = named(new QLineEdit, "ServerTxt");
  ServerTxt->setPlaceholderText(QStringLiteral("https://server.esempio.it/"));
  UtenteTxt = named(new QLineEdit, "UtenteTxt");
  PasswordTxt = named(new QLineEdit, "PasswordTxt");
  PasswordTxt->setEchoMode(QLineEdit::Password);
  AttivaChk = named(new QCheckBox(QStringLiteral("Sincronizzazione attiva")), "AttivaChk");
  form->addRow(QStringLiteral("Archivio:"), ArchivioCmb);
  form->addRow(QStringLiteral("Indirizzo del server:"), ServerTxt);
  form->addRow(QStringLiteral("Nome utente:"), UtenteTxt);
  form->addRow(QStringLiteral("Password:"), PasswordTxt);
  form->addRow(QString(), AttivaChk);
  ProvaCmd = named(new QPushButton(QStringLiteral("Prova")), "ProvaCmd");
  RubricheLst = named(new QListWidget, "RubricheLst");
  RubricheLst->setAccessibleName(QStringLiteral("Rubriche sul server"));
  RubricheLst->setMaximumHeight(80);
  SincronizzaCmd = named(new QPushButton(QStringLiteral("Sincronizza ora")), "SincronizzaCmd");
  AvanzamentoBar = named(new QProgressBar, "AvanzamentoBar");
  AvanzamentoBar->setAccessibleName(QStringLiteral("Avanzamento"));
  RisultatoLbl = named(new QLabel, "RisultatoLbl");
  RisultatoLbl->setWordWrap(true);
  ConflittiLst = named(new QListWidget, "ConflittiLst");
  ConflittiLst->setAccessibleName(QStringLiteral("Conflitti"));
  TieniLocaleCmd = named(new QPushButton(QStringLiteral("Tieni questo computer")), "TieniLocaleCmd");
  TieniServerCmd = named(new QPushButton(QStringLiteral("Tieni il server")), "TieniServerCmd");
  ChiudiCmd = named(new QPushButton(QStringLiteral("Chiudi")), "ChiudiCmd");

  // Installed on the dialog, the layout makes the widgets created above without a parent children
  // of the dialog, which deletes them with itself.
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addWidget(ProvaCmd);
  top->addWidget(RubricheLst);
  top->addWidget(SincronizzaCmd);
  top->addWidget(AvanzamentoBar);
  top->addWidget(RisultatoLbl);
  top->addWidget(new QLabel(QStringLiteral("Conflitti:")));
  top->addWidget(ConflittiLst);
  auto* choices = new QHBoxLayout;
  choices->addWidget(TieniLocaleCmd);
  choices->addWidget(TieniServerCmd);
  top->addLayout(choices);
  top->addWidget(ChiudiCmd);
  resize(420, 520);

  connect(ArchivioCmb, qOverload<int>(&QComboBox::activated), this, &SincronizzaFrm::ArchivioCmb_Change);
  connect(ProvaCmd, &QPushButton::clicked, this, &SincronizzaFrm::ProvaCmd_Click);
  connect(SincronizzaCmd, &QPushButton::clicked, this, &SincronizzaFrm::SincronizzaCmd_Click);
  connect(TieniLocaleCmd, &QPushButton::clicked, this, [this] { Scegli(syncplan::Choice::KeepLocal); });
  connect(TieniServerCmd, &QPushButton::clicked, this, [this] { Scegli(syncplan::Choice::KeepServer); });
  connect(ChiudiCmd, &QPushButton::clicked, this, &QDialog::accept);
}

// Shows the account of the chosen archive. What was typed for the previous one and not yet saved
// is replaced, and the password field is emptied so that its content is not kept under the other
// account's key.
void SincronizzaFrm::ArchivioCmb_Change(int index) {
  archive_ = index;
  const SyncAccount& a = accounts_[static_cast<std::size_t>(index)];
  ServerTxt->setText(u8(a.server));
  UtenteTxt->setText(u8(a.user));
  PasswordTxt->clear();
  // An account without a server has not been set up yet, so the box starts ticked; after that the
  // saved value counts.
  AttivaChk->setChecked(a.enabled || a.server.empty());
  RubricheLst->clear();
  if (!a.addressBook.empty()) {
    // Until a search fills the list, the saved address book is its only row. The address goes into
    // UserRole as well, because accountFromFields reads it from there and not from the label.
    auto* item = new QListWidgetItem(u8(a.addressBook), RubricheLst);
    item->setData(Qt::UserRole, u8(a.addressBook));
    RubricheLst->setCurrentItem(item);
  }
  // Report and choices belong to the archive left behind; its hrefs must not reach a run of
  // another one.
  report_ = syncrun::Report{};
  choices_.clear();
  RisultatoLbl->clear();
  showConflicts();
}

// Starts from the stored account, so that values without a field, such as the fingerprints,
// survive. With no row selected the stored address book stays too.
SyncAccount SincronizzaFrm::accountFromFields() const {
  SyncAccount a = accounts_[static_cast<std::size_t>(archive_)];
  a.server = ServerTxt->text().trimmed().toStdString();
  a.user = UtenteTxt->text().trimmed().toStdString();
  a.enabled = AttivaChk->isChecked();
  if (QListWidgetItem* item = RubricheLst->currentItem())
    a.addressBook = item->data(Qt::UserRole).toString().toStdString();
  return a;
}

bool SincronizzaFrm::saveSettings() {
  SyncAccount& a = accounts_[static_cast<std::size_t>(archive_)];
  // Must be read before the assignment below, which overwrites the address through the same
  // reference.
  const std::string oldServer = a.server;
  a = accountFromFields();
  if (a.server != oldServer) {  // fingerprints and address book belonged to the other server
    a.fingerprints.clear();
    // accountFromFields has just taken the address book from the selected row, so it is cleared
    // after the assignment. The list is emptied as well, or the next save would bring the old book
    // back.
    a.addressBook.clear();
    RubricheLst->clear();
  }
  // The file holds all accounts together. If writing fails, the new values still stay in accounts_
  // for as long as the dialog lives.
  if (auto e = syncsettings::save(platform_.files(), platform_.programFolder() + syncsettings::FileName, accounts_)) {
    platform_.messageBox(this, u8(errorText(*e)), MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
    return false;
  }
  return true;
}

// A typed password comes first and is kept for later calls. The key is made from the server and
// user in accounts_, so saveSettings must have run before; archives with the same server and user
// share one password. If none is known, the result is an empty string.
QString SincronizzaFrm::password() {
  const SyncAccount& a = accounts_[static_cast<std::size_t>(archive_)];
  const QString key = secretstore::keyFor(u8(a.server), u8(a.user));
  if (!PasswordTxt->text().isEmpty()) {
    // Where no secret store runs, the password lives only as long as the program.
    if (!passwords_.write(key, PasswordTxt->text())) remembered_[key] = PasswordTxt->text();
    return PasswordTxt->text();
  }
  if (remembered_.count(key)) return remembered_[key];
  if (auto kept = passwords_.read(key)) return *kept;
  return QString();
}

bool SincronizzaFrm::acceptCertificate(const QString& fingerprint) {
  const QString text = QStringLiteral(
                           "Il certificato del server non è verificabile.\r\nImpronta SHA-256:\r\n%1\r\n\r\n"
                           "Accettarlo e ricordarlo per questo server?")
                           .arg(fingerprint);
  if (platform_.messageBox(this, text, MsgButtons::YesNo, MsgIcon::Exclamation, kCaption) != MsgAnswer::Yes)
    return false;
  // Added before saveSettings, which starts from the stored account and so keeps it. If the server
  // field held another address by now, the fingerprints would be cleared instead.
  accounts_[static_cast<std::size_t>(archive_)].fingerprints.push_back(fingerprint.toLower().toStdString());
  // When saving fails the answer is false even after a Yes, and the caller makes no second try.
  return saveSettings();
}

void SincronizzaFrm::ProvaCmd_Click() {
  if (!saveSettings()) return;
  // A reference to the element itself, so what saveSettings changes during the loop is seen here
  // as well.
  const SyncAccount& a = accounts_[static_cast<std::size_t>(archive_)];
  if (auto problem = syncsettings::addressProblem(a.server)) {
    platform_.messageBox(this, u8(*problem), MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
    return;
  }
  // The second round exists for a certificate accepted in the first. The question is tied to
  // attempt 0, so the user is asked once at most, and each path of the second round returns.
  for (int attempt = 0; attempt < 2; ++attempt) {
    QStringList prints;
    // Built anew in each round, so that the second one includes the fingerprint just accepted.
    for (const std::string& f : accounts_[static_cast<std::size_t>(archive_)].fingerprints) prints << u8(f);
    QtHttpTransport http(u8(a.user), password(), prints);
    const QUrl start(u8(a.server));
    const auto found = CardDavClient::discover(http, start);
    if (found) {
      RubricheLst->clear();
      for (const AddressBook& b : *found) {
        auto* item = new QListWidgetItem(
            b.name.isEmpty() ? b.href : b.name + QStringLiteral(" (") + b.href + QLatin1Char(')'), RubricheLst);
        item->setData(Qt::UserRole, b.href);
        // The first row is selected as a default, and the saved address book takes over when its
        // row comes: if it is third, row 1 is selected first and then row 3.
        if (b.href.toStdString() == a.addressBook || RubricheLst->count() == 1) RubricheLst->setCurrentItem(item);
      }
      RisultatoLbl->setText(QStringLiteral("Rubriche trovate: %1").arg(found->size()));
      // Stores the address book now selected, so that a synchronisation can follow at once. A
      // failure has already been shown, so the result is not used.
      saveSettings();
      return;
    }
    // A certificate refused: one look at the server's own to learn its fingerprint.
    HttpResponse probe = http.send(HttpRequest{"OPTIONS", start, {}, {}});
    if (attempt == 0 && !probe.untrustedFingerprint.isEmpty() && acceptCertificate(probe.untrustedFingerprint))
      continue;
    // Shows the error of the search itself; the probe serves just to learn the fingerprint.
    platform_.messageBox(this, u8(found.error().description), MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
    return;
  }
}

void SincronizzaFrm::SincronizzaCmd_Click() {
  if (!saveSettings()) return;
  syncservice::Request r;
  r.account = accounts_[static_cast<std::size_t>(archive_)];
  r.password = password();
  r.archivePath = platform_.programFolder() + kArchivi[archive_].file;
  r.options.choices = choices_;
  // Whether the deletions are many enough to ask about is decided by the caller of this function;
  // here the question is put and the answer passed back.
  r.options.confirmDeletes = [this](std::size_t here, std::size_t there) {
    const QString text = QStringLiteral(
                             "Questa sincronizzazione eliminerebbe %1 contatti in questo archivio e %2 sul "
                             "server, più della metà.\r\nContinuare?")
                             .arg(here)
                             .arg(there);
    return platform_.messageBox(this, text, MsgButtons::YesNo, MsgIcon::Exclamation, kCaption) == MsgAnswer::Yes;
  };
  // The run keeps this thread busy, so pending events are handled here to repaint the bar, without
  // user input. The maximum is set first because QProgressBar ignores a value beyond its range.
  r.options.progress = [this](std::size_t done, std::size_t total) {
    AvanzamentoBar->setMaximum(static_cast<int>(total));
    AvanzamentoBar->setValue(static_cast<int>(done));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  // The dialog stays disabled over a possible second run too, so that none of its buttons can
  // start another one meanwhile.
  setEnabled(false);
  syncservice::Result result = syncservice::run(platform_.files(), r);
  // The question comes last in the condition, so it appears only after a failed run that brought a
  // fingerprint.
  if (result.report.error && !result.untrustedFingerprint.isEmpty() && acceptCertificate(result.untrustedFingerprint)) {
    // The request was filled before the certificate was accepted and needs the account again to
    // carry the new fingerprint.
    r.account = accounts_[static_cast<std::size_t>(archive_)];
    result = syncservice::run(platform_.files(), r);
  }
  setEnabled(true);
  report_ = result.report;
  // The bar is filled whatever the outcome; the label below tells how the run ended.
  AvanzamentoBar->setValue(AvanzamentoBar->maximum());
  if (report_.declined) {
    RisultatoLbl->setText(QStringLiteral("Sincronizzazione annullata: nulla è cambiato"));
  } else if (report_.error) {
    const QString text = QStringLiteral("Sincronizzazione non riuscita: ") + u8(report_.error->description);
    RisultatoLbl->setText(text);
    platform_.messageBox(this, text, MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
  } else {
    RisultatoLbl->setText(u8(syncrun::resultLine(report_)));
    // The answers are dropped only after a run without error. After a refusal or a failure they
    // stay, and the next try uses them again.
    choices_.clear();
  }
  showConflicts();
}

// Rebuilds the list from report_ and choices_, so it has to be called after either of them
// changes.
void SincronizzaFrm::showConflicts() {
  ConflittiLst->clear();
  for (const syncplan::Conflict& c : report_.conflicts) {
    // A record deleted here has no local version, so the server's gives the name; with neither,
    // the href stands in for it.
    const auto& r = c.local ? c.local : c.server;
    const QString name = r ? u8(ansi::decode(r->text(RecordRubrica::Nominativo))) : u8(c.href);
    QString text = name + QStringLiteral(": ") + kindText(c.kind);
    // Looked up with find, because operator[] would add an answer the user never gave.
    const auto chosen = choices_.find(c.href);
    if (chosen != choices_.end())
      text += chosen->second == syncplan::Choice::KeepLocal ? QStringLiteral(" - si tiene questo computer")
                                                            : QStringLiteral(" - si tiene il server");
    auto* item = new QListWidgetItem(text, ConflittiLst);
    item->setData(Qt::UserRole, u8(c.href));
  }
  // The first row is selected so that the two buttons have a conflict to act on.
  if (ConflittiLst->count() > 0) ConflittiLst->setCurrentRow(0);
  TieniLocaleCmd->setEnabled(ConflittiLst->count() > 0);
  TieniServerCmd->setEnabled(ConflittiLst->count() > 0);
}

// Notes the answer for the selected conflict; nothing is sent until the next run. A second answer
// for the same href replaces the first.
void SincronizzaFrm::Scegli(syncplan::Choice choice) {
  QListWidgetItem* item = ConflittiLst->currentItem();
  if (!item) return;
  // Read before showConflicts, which clears the list and deletes the item with it. Restoring the
  // row keeps the user's place, as showConflicts would leave the first one selected.
  const int row = ConflittiLst->currentRow();
  choices_[item->data(Qt::UserRole).toString().toStdString()] = choice;
  showConflicts();
  ConflittiLst->setCurrentRow(row);
  RisultatoLbl->setText(QStringLiteral("Scelte applicate al prossimo \"Sincronizza ora\""));
}
