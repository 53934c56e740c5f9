/*
 * Saves one edited record to the archive and, when another instance has changed or deleted it
 * meanwhile, lets the user settle the clash. SalvaRecord tries the write in a loop; a Changed
 * outcome opens RecordConflictDlg with the typed record beside the one now stored. The button
 * pressed either ends the loop or rewrites the edit for another try, so a further change by
 * someone else brings the window up again. recordLines turns a version into the text shown in its
 * pane.
 */
#include "forms/RecordConflict.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "forms/BackupCopies.h"
#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "forms/SharedArchive.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

QPlainTextEdit* versionBox(const QString& text, const QString& name, QWidget* parent) {
  auto* box = new QPlainTextEdit(text, parent);
  box->setReadOnly(true);
  box->setAccessibleName(name);
  box->setMinimumSize(260, 170);
  return box;
}

// The letter marked with & in the caption moves the focus to the buddy, so the pane has to exist
// before its caption is built.
QLabel* captionFor(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(buddy);
  return l;
}

}  // namespace

QString recordLines(const RecordRubrica& r) {
  // Paired by index with RecordRubrica::TextFields, so both must keep the same order and this list
  // must be no shorter. A record holding just the name Rossi and the CAP 00100 gives two lines,
  // "Nominativo: Rossi" and "CAP: 00100".
  static const char* const captions[] = {"Nominativo", "Indirizzo", "CAP", "Città",  "Prov.",
                                         "Telefono",   "Fax",       "E-mail", "Web"};
  QStringList lines;
  for (std::size_t i = 0; i < RecordRubrica::TextFields.size(); ++i) {
    const std::string t = r.text(RecordRubrica::TextFields[i]);
    if (!t.empty()) lines << QString::fromUtf8(captions[i]) + QStringLiteral(": ") + fromAnsi(t);
  }
  return lines.join(QLatin1Char('\n'));
}

RecordConflictDlg::RecordConflictDlg(const RecordRubrica& mine, const RecordWrite& refused, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("RecordConflictDlg"));
  setWindowTitle(QStringLiteral("Attenzione"));
  const bool deleted = refused.place.kind == RecordPlace::Kind::Deleted;
  const QString name = fromAnsi(mine.text(RecordRubrica::Nominativo));
  const QString which = name.isEmpty() ? QString() : QStringLiteral(" '%1'").arg(name);
  // Both values go into one arg call, which fills the places in a single pass: a name such as
  // "Sconto %2" stays as typed, where chained calls would put the verb inside it.
  auto* text = new QLabel(
      QString::fromUtf8("Il record%1 che si sta salvando è stato %2 da un altro utente dopo che è stato letto qui. "
                        "Scegliere quale versione tenere.")
          .arg(which, deleted ? QString::fromUtf8("cancellato") : QString::fromUtf8("modificato")),
      this);
  text->setObjectName(QStringLiteral("ConflictLbl"));
  text->setWordWrap(true);
  auto* minePane = versionBox(recordLines(mine), QStringLiteral("La mia versione"), this);
  minePane->setObjectName(QStringLiteral("MiaVersioneTxt"));
  auto* theirsPane = versionBox(deleted ? QStringLiteral("(cancellato)") : recordLines(refused.theirs),
                                QStringLiteral("L'altra versione"), this);
  theirsPane->setObjectName(QStringLiteral("AltraVersioneTxt"));

  auto* salvaMia = new QPushButton(QStringLiteral("&Salva la mia versione"), this);
  salvaMia->setObjectName(QStringLiteral("SalvaMiaCmd"));
  auto* tieniAltra = new QPushButton(QStringLiteral("&Tieni l'altra"), this);
  tieniAltra->setObjectName(QStringLiteral("TieniAltraCmd"));
  auto* nuovo = new QPushButton(QStringLiteral("Salva come &nuovo record"), this);
  nuovo->setObjectName(QStringLiteral("SalvaNuovoCmd"));
  // Keeping both loses nothing, so Enter does that.
  nuovo->setDefault(true);
  // Builds one slot per button; the choice is stored before accept() closes the window. Escape
  // skips these slots and leaves Choice::None.
  const auto choose = [this](Choice c) {
    return [this, c] {
      choice_ = c;
      accept();
    };
  };
  connect(salvaMia, &QPushButton::clicked, this, choose(Choice::Mine));
  connect(tieniAltra, &QPushButton::clicked, this, choose(Choice::Theirs));
  connect(nuovo, &QPushButton::clicked, this, choose(Choice::AsNew));

  auto* grid = new QGridLayout(this);
  grid->addWidget(text, 0, 0, 1, 3);
  grid->addWidget(captionFor(QStringLiteral("La &mia versione:"), minePane, this), 1, 0, 1, 1);
  grid->addWidget(captionFor(QStringLiteral("L'&altra versione:"), theirsPane, this), 1, 1, 1, 2);
  grid->addWidget(minePane, 2, 0, 1, 1);
  grid->addWidget(theirsPane, 2, 1, 1, 2);
  grid->addWidget(salvaMia, 3, 0);
  grid->addWidget(tieniAltra, 3, 1);
  grid->addWidget(nuovo, 3, 2);
}

RecordSaved SalvaRecord(ProgramState& state, Platform& platform, RecordEdit edit, QWidget* parent, int* posizione) {
  for (;;) {
    RecordWrite rw;
    // The callback returns only the ArchiveWrite part; rw, captured by reference, keeps the
    // position and the other version needed below.
    const ArchiveWrite w = withDayCopy(state, platform, parent, [&] {
      rw = state.writeRecord(platform.files(), edit);
      return static_cast<ArchiveWrite>(rw);
    });
    if (w.done()) {
      if (posizione) *posizione = rw.posizione;
      return RecordSaved::Saved;
    }
    if (w.kind != shared::WriteOutcome::Kind::Changed) {
      reportWrite(state, platform, parent, QStringLiteral("Sub SalvaRubrica"), w);
      return RecordSaved::NotSaved;
    }
    RecordConflictDlg dlg(edit.edited, rw, parent);
    platform.runModal(dlg);
    switch (dlg.choice()) {
      case RecordConflictDlg::Choice::None:
        return RecordSaved::Undecided;
      case RecordConflictDlg::Choice::Theirs:
        if (posizione) *posizione = rw.place.posizione;
        return RecordSaved::KeptTheirs;
      case RecordConflictDlg::Choice::AsNew:
        // The break leaves only the switch, so the loop tries again with the edit now an Append.
        edit.action = RecordEdit::Action::Append;
        break;
      case RecordConflictDlg::Choice::Mine:
        // Nothing is left to write over, so the typed record goes back in as a new one.
        if (rw.place.kind == RecordPlace::Kind::Deleted) {
          edit.action = RecordEdit::Action::Append;
        } else {
          // Over the version the user has seen, and only while it is still that one.
          edit.asRead = rw.theirs;
          edit.posizione = rw.place.posizione;
          edit.countRead = state.Archivio.size();
        }
        break;
    }
  }
}
