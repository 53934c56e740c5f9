/*
 * Keeps one of three archives current by moving three things together: the index in
 * OpzionePrecedente, the check mark in the menu, and the file and caption in the program state.
 * start() groups the items and opens the first archive, choose() switches to another and announces
 * it, and erase() acts on whichever file the state names at that moment.
 */
#include "forms/ArchiveChoice.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QWidget>

#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "forms/RubricaMdl.h"
#include "model/ArchiveNames.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

ArchiveChoice::ArchiveChoice(QWidget* window, ProgramState& state, Platform& platform,
                             const std::array<QAction*, 3>& items)
    : QObject(window), window_(window), state_(state), platform_(platform), mnuOptions_(items) {
  setObjectName(QStringLiteral("ArchiveChoice"));
}

void ArchiveChoice::MenuRadio(QAction* item, int) {
  // An exclusive group gives its checkable items the round bullet; the item
  // keeps its caption and check state.
  auto* group = window_->findChild<QActionGroup*>(QStringLiteral("archivi"));
  if (!group) {
    group = new QActionGroup(window_);
    group->setObjectName(QStringLiteral("archivi"));
    // ExclusiveOptional allows a moment with no item checked, as between the two setChecked calls
    // in choose(). A click on the current item can clear its mark too; choose() sets it again.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  }
  const bool checked = item->isChecked();
  group->addAction(item);
  item->setChecked(checked);
}

void ArchiveChoice::start() {
  for (int i = 0; i < 3; ++i) MenuRadio(mnuOptions_[static_cast<std::size_t>(i)], i);
  // The path is plain concatenation, so PercorsoProgramma has to end with its separator.
  state_.open(state_.PercorsoProgramma + kArchivi[0].file, kArchivi[0].caption);
  mnuOptions_[0]->setChecked(true);
}

void ArchiveChoice::LeggiNomeRubrica() {
  // The name of the archive chosen, whatever the check marks show now.
  state_.open(state_.FileRubrica, kArchivi[OpzionePrecedente].caption);
}

bool ArchiveChoice::choose(int Index) {
  // Compared before OpzionePrecedente is overwritten, since the answer is needed at the end. Index
  // goes straight into the arrays and must be 0 to 2.
  const bool altroArchivio = Index != OpzionePrecedente;
  mnuOptions_[static_cast<std::size_t>(OpzionePrecedente)]->setChecked(false);
  OpzionePrecedente = static_cast<std::int16_t>(Index);
  state_.open(state_.PercorsoProgramma + kArchivi[Index].file, kArchivi[Index].caption);
  mnuOptions_[static_cast<std::size_t>(Index)]->setChecked(true);
  // This test reads FileRubrica, so it has to follow open(), which moves the state to the chosen
  // archive.
  if (!EsisteFile(platform_, state_.FileRubrica)) {
    platform_.messageBox(window_,
                         QString::fromUtf8("Il file selezionato non esiste o è stato cancellato.") + crlf() + crlf() +
                             QStringLiteral("Provvedo, immediatamente, a crearlo e ad inizializzarlo!"),
                         MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Attenzione"));
    InitFileRub(state_, platform_, window_);
  }
  // Sent last, when listeners can already read the new state. Choosing the same archive again
  // reopens it but sends nothing.
  if (altroArchivio) emit archiveChanged(Index);
  return altroArchivio;
}

bool ArchiveChoice::erase() {
  const QString caption = QStringLiteral("Cancella Archivio");
  const QString domanda = QStringLiteral("Attenzione") + crlf() + crlf() +
                          QString::fromUtf8("Questa procedura cancellerà tutti i dati contenuti nell'archivio:") +
                          crlf() + QFile::decodeName(QByteArray::fromStdString(state_.FileRubrica)) + crlf() +
                          QStringLiteral("Sei sicuro di voler continuare?");
  // Any answer but Yes leaves the file alone and returns false.
  if (platform_.messageBox(window_, domanda, MsgButtons::YesNoDefaultNo, MsgIcon::None, caption) == MsgAnswer::Yes)
    return InitFileRub(state_, platform_, window_);
  platform_.messageBox(window_, QStringLiteral("Operazione annullata!"), MsgButtons::Ok, MsgIcon::Information, caption);
  return false;
}
