/*
 * Shows the dated copies of the current archive, puts a chosen one back, and stores whether and
 * where copies are made. The constructor builds the controls and then calls showCopies, which
 * reads the options and the copies folder from scratch. Restoring and applying settings come back
 * to showCopies once they have run, so the window shows what is on disk rather than what it last
 * knew. Row i of the tree stands for copies_[i]; selected() depends on that match to turn the
 * current row into an entry, and the button state follows from it.
 */
#include "forms/CopieFrm.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "forms/BackupCopies.h"
#include "forms/ContactActions.h"
#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "forms/RubricaMdl.h"
#include "forms/SharedArchive.h"
#include "model/Archive.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

const QString kCaption = QStringLiteral("Copie di sicurezza");

// Paths are kept as raw bytes in the file system's encoding, so they go through QFile's own
// conversion in both directions; other texts here use fromStdString, which reads UTF-8.
QString fromPath(const std::string& p) { return QFile::decodeName(QByteArray::fromStdString(p)); }
std::string toPath(const QString& p) { return QFile::encodeName(p).toStdString(); }

// Hands the same pointer back, so a control can be created, named and assigned in one expression.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromUtf8(name));
  return w;
}

}  // namespace

CopieFrm::CopieFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : QDialog(parent), state_(state), platform_(platform) {
  setObjectName(QStringLiteral("CopieFrm"));
  setWindowTitle(kCaption);
  // The controls must exist before showCopies, which writes into them without checking for null.
  build();
  showCopies();
}

void CopieFrm::build() {
  auto* top = new QVBoxLayout(this);
  ArchivioLbl = named(new QLabel(this), "ArchivioLbl");
  top->addWidget(ArchivioLbl);
  CopieLst = named(new QTreeWidget(this), "CopieLst");
  // The order of these headings must match the order of the strings showCopies puts in each row.
  CopieLst->setHeaderLabels(
      {QStringLiteral("Data e ora"), QStringLiteral("Causa"), QStringLiteral("Record"), QStringLiteral("File")});
  CopieLst->setRootIsDecorated(false);
  CopieLst->setAccessibleName(QStringLiteral("Copie"));
  CopieLst->setMinimumSize(560, 220);
  CopieLst->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  top->addWidget(CopieLst);
  auto* row = new QHBoxLayout;
  RipristinaCmd = named(new QPushButton(QStringLiteral("&Ripristina"), this), "RipristinaCmd");
  row->addWidget(RipristinaCmd);
  row->addStretch();
  top->addLayout(row);
  CopieChk = named(new QCheckBox(QStringLiteral("&Fai le copie di sicurezza"), this), "CopieChk");
  top->addWidget(CopieChk);
  auto* folderRow = new QHBoxLayout;
  auto* folderLbl = new QLabel(QStringLiteral("C&artella delle copie:"), this);
  CartellaTxt = named(new QLineEdit(this), "CartellaTxt");
  CartellaTxt->setAccessibleName(QStringLiteral("Cartella delle copie"));
  // The buddy makes the label's mnemonic, Alt+A, move the focus to the folder field.
  folderLbl->setBuddy(CartellaTxt);
  ApplicaCmd = named(new QPushButton(QStringLiteral("A&pplica"), this), "ApplicaCmd");
  folderRow->addWidget(folderLbl);
  folderRow->addWidget(CartellaTxt, 1);
  folderRow->addWidget(ApplicaCmd);
  top->addLayout(folderRow);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  ChiudiCmd = named(new QPushButton(QStringLiteral("&Chiudi"), this), "ChiudiCmd");
  bottom->addWidget(ChiudiCmd);
  top->addLayout(bottom);
  connect(RipristinaCmd, &QPushButton::clicked, this, &CopieFrm::RipristinaCmd_Click);
  connect(ApplicaCmd, &QPushButton::clicked, this, &CopieFrm::ApplicaCmd_Click);
  connect(ChiudiCmd, &QPushButton::clicked, this, &QDialog::accept);
  connect(CopieLst, &QTreeWidget::currentItemChanged, this, [this] { selectionChanged(); });
}

// Discards whatever was typed or ticked but not applied, because the box and the folder field are
// set again from the stored options.
void CopieFrm::showCopies() {
  const options::Options o = readOptions(platform_, state_);
  CopieChk->setChecked(o.makeCopies);
  const std::string folder = backups::folderFor(state_.PercorsoProgramma, o.copiesFolder);
  CartellaTxt->setText(fromPath(folder));
  ArchivioLbl->setText(QStringLiteral("Copie dell'archivio '") + QString::fromStdString(state_.NomeRubrica) +
                       QStringLiteral("', la più recente prima:"));
  CopieLst->clear();
  copies_.clear();
  // When the folder cannot be listed, the error is shown and copies_ stays empty, so the tree is
  // empty too and there is nothing to restore.
  const auto found = backups::list(platform_.files(), folder, state_.FileRubrica);
  if (!found)
    showError(platform_, this, found.error(), kCaption);
  else
    copies_ = *found;
  for (const backups::Entry& e : copies_) {
    // A damaged copy is still listed, with a word in place of its record count.
    const QString records = e.damaged ? QStringLiteral("danneggiata") : QString::number(e.records);
    auto* item = new QTreeWidgetItem({QString::fromStdString(backups::whenText(e.what)),
                                      QString::fromStdString(backups::causeText(e.what)), records, fromPath(e.name)});
    CopieLst->addTopLevelItem(item);
  }
  // Row 0 becomes current, so the button has a copy to act on without a click.
  if (!copies_.empty()) CopieLst->setCurrentItem(CopieLst->topLevelItem(0));
  // Needed for an empty list: no row becomes current then, so this call is what disables the
  // button.
  selectionChanged();
}

// With no current row the index is -1 and the result is null. The pointer leads into copies_, so
// it must not be kept across showCopies, which refills that vector.
const backups::Entry* CopieFrm::selected() const {
  const int at = CopieLst->indexOfTopLevelItem(CopieLst->currentItem());
  return at < 0 || static_cast<std::size_t>(at) >= copies_.size() ? nullptr : &copies_[static_cast<std::size_t>(at)];
}

void CopieFrm::selectionChanged() {
  const backups::Entry* e = selected();
  RipristinaCmd->setEnabled(e && !e->damaged);
}

void CopieFrm::RipristinaCmd_Click() {
  const backups::Entry* chosen = selected();
  if (!chosen) return;
  // Taken by value, so the steps after the message boxes do not depend on a pointer into copies_.
  const backups::Entry e = *chosen;
  // The button is disabled for a damaged copy, but this method is public and can be called without
  // it.
  if (e.damaged) {
    platform_.messageBox(
        this,
        QStringLiteral("La copia '") + fromPath(e.name) + QString::fromUtf8("' è danneggiata: non viene ripristinata."),
        MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
    return;
  }
  // The archive as the question shows it: a change made meanwhile stops the restore.
  shared::Fingerprint known = shared::currentFingerprint(platform_.files(), state_.FileRubrica);
  // The count comes from the file length alone, without reading the records; an archive that does
  // not exist counts as 0.
  const std::uint64_t now = known.stat.exists ? archive::countRecords(known.stat.length) : 0;
  const QString question = QString::fromStdString(backups::restoreQuestion(state_.NomeRubrica, now, e));
  if (platform_.messageBox(this, question, MsgButtons::YesNo, MsgIcon::None, kCaption) != MsgAnswer::Yes) return;
  // Worked out after the Yes, so a refused question leaves before any plan is made.
  const backups::Plan plan = backupPlan(state_, platform_, this, backups::Cause::Ripristino);
  const shared::WriteOutcome w =
      backups::restore(platform_.files(), state_.FileRubrica, e.name, plan, known, state_.lockOptions);
  // Done and Changed both mean that the file may differ from what the program has loaded, so both
  // call CaricaRubrica. Busy and Failed only report.
  switch (w.kind) {
    case shared::WriteOutcome::Kind::Done:
      CaricaRubrica(state_, platform_, this);
      platform_.messageBox(this,
                           QStringLiteral("Ripristinata la copia del ") +
                               QString::fromStdString(backups::whenText(e.what)) + QStringLiteral("."),
                           MsgButtons::Ok, MsgIcon::Information, kCaption);
      break;
    case shared::WriteOutcome::Kind::Changed:
      platform_.messageBox(this, changedText(state_), MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
      CaricaRubrica(state_, platform_, this);
      break;
    case shared::WriteOutcome::Kind::Busy:
      platform_.messageBox(this, busyText(QStringLiteral("L'archivio"), w.holder), MsgButtons::Ok, MsgIcon::Exclamation,
                           kCaption);
      break;
    case shared::WriteOutcome::Kind::Failed:
      // A failure that carries no error of its own is reported as a path or file access error.
      showError(platform_, this, w.error ? *w.error : makeError(errs::PathFileAccess), kCaption);
      break;
  }
  // Runs after every outcome of the restore, also a failed one, since the folder's contents may
  // have moved on meanwhile.
  showCopies();
}

// Starts from the stored options and changes two fields, so the other settings are written back as
// they were read.
void CopieFrm::ApplicaCmd_Click() {
  options::Options o = readOptions(platform_, state_);
  const std::string typed = toPath(CartellaTxt->text().trimmed());
  // The default folder, needed both for a blank field and for the comparison further down.
  const std::string standard = backups::folderFor(state_.PercorsoProgramma, std::string());
  const std::string folder = typed.empty() ? standard : backups::folderFor(state_.PercorsoProgramma, typed);
  // The folder is tested only when copies are wanted; with the box cleared, the name is stored
  // without this test.
  if (CopieChk->isChecked())
    if (auto e = checkCopiesFolder(platform_.files(), folder)) {
      platform_.messageBox(this,
                           QStringLiteral("Nella cartella '") + fromPath(folder) +
                               QString::fromUtf8("' non si possono scrivere le copie: ") +
                               QString::fromStdString(errorText(*e)) + QStringLiteral("."),
                           MsgButtons::Ok, MsgIcon::Exclamation, kCaption);
      // Leaves before writeOptions and showCopies: the stored settings stay as they were, and the
      // typed folder remains in the field to be corrected.
      return;
    }
  o.makeCopies = CopieChk->isChecked();
  // The default is stored as an empty string, not as a path, so folderFor goes on working it out
  // from PercorsoProgramma.
  o.copiesFolder = folder == standard ? std::string() : folder;
  writeOptions(platform_, this, state_, o);
  showCopies();
}
