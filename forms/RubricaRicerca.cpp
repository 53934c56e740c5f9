// The main window's search by the first letters of the name and the
// drop-down list of names over the name field.
#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>

#include "forms/CampoTesto.h"
#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "forms/ResultLinesModel.h"
#include "forms/RubricaFrm.h"
#include "model/Ansi.h"
#include "model/ProgramState.h"
#include "model/Search.h"
#include "platform/Platform.h"

namespace {

constexpr int kLarghezzaTendina = 416;

// The popup is at least 416 pixels wide and follows a wider combo box: a box of 300 gives 416, one
// of 500 gives 500.
void allargaTendina(QComboBox* cmb) { cmb->view()->setMinimumWidth(std::max(kLarghezzaTendina, cmb->width())); }

}  // namespace

// Takes the name from state_.NomeDaCercare or, if that is empty, asks for it. No hit gives a
// message and the initial state, one hit is shown at once, and several open the drop-down list,
// where RubricaCmb_Click resolves the chosen line.
void RubricaFrm::TrovaRecord() {
  setCursor(Qt::WaitCursor);
  std::string testo = state_.NomeDaCercare;
  if (testo.empty()) {
    const QString prompt = QStringLiteral("Digitare il nome da trovare:") + crlf() +
                           QStringLiteral("-> Sono sufficienti anche i caratteri iniziali.") + crlf() +
                           QStringLiteral("-> Non c'e` differenza fra minuscole/MAIUSCOLE.");
    // Only a typed name is upper-cased here; one from NomeDaCercare goes to the search as it
    // stands.
    testo = ansi::upperAll(toAnsi(platform_.inputBox(this, prompt, QStringLiteral("Trova Record"))));
  }
  if (testo.empty()) {
    unsetCursor();
    StatoIniziale();
    return;
  }
  // Emptied before the search, so that an error leaves no positions of an earlier search behind.
  Trovati.clear();
  const search::Hits hits = search::find(state_.Archivio, testo);
  if (hits.error) {
    mostraErrore(platform_, this, *hits.error, QStringLiteral("Sub TrovaRecord"),
                 crlf() + (hits.error->number == errs::SubscriptOutOfRange ? QStringLiteral("Probabile archivio vuoto!")
                                                                           : QString()));
    unsetCursor();
    return;
  }
  Trovati = hits.positions;
  if (Trovati.empty()) {
    platform_.messageBox(this, QString::fromUtf8("Non è stato trovato NESSUN Record!"), MsgButtons::Ok,
                         MsgIcon::Information, QStringLiteral("Trova Record"));
    BloccaCampi();
    StatoIniziale();
  } else if (Trovati.size() == 1) {
    // The combo box must not go on showing an earlier line over this record.
    nascondiCombo();
    const int posizione = Trovati.front();
    MostraRecord(posizione);
    RecordCorrente = static_cast<std::int16_t>(posizione);
    StatoRecordTrovato();
  } else {
    allargaTendina(RubricaCmb);
    RubricaCmb->clear();
    RubricaCmb->raise();
    righe_->setLines(state_.Archivio, Trovati);
    // Index -1 also empties the edit field, so the first hit's line must be set after it.
    // RubricaCmb_Click reads that text, not the index.
    RubricaCmb->setCurrentIndex(-1);
    RubricaCmb->setEditText(righe_->line(0));
    RubricaCmb->showPopup();
  }
  BloccaCampi();
  unsetCursor();
}

// Works as a switch on ElencoAperto: one call opens the list of all names over the name field, the
// next closes it and puts the combo box back under RubricaTxt[0].
void RubricaFrm::MostraElenco() {
  setCursor(Qt::WaitCursor);
  RubricaCmb->clear();
  if (ElencoAperto) {
    ElencoAperto = false;
    RubricaCmb->hidePopup();
    RubricaCmb->stackUnder(RubricaTxt[0]);
    StatoIniziale();
  } else {
    RubricaCmb->raise();
    ElencoAperto = true;
    allargaTendina(RubricaCmb);
    const search::Hits all = search::listAll(state_.Archivio);
    righe_->setLines(state_.Archivio, all.positions);
    // The list counts as open by now, so a failure has to undo the popup, the stacking and the
    // flag; otherwise the next call would close instead of open.
    if (all.error) {
      mostraErrore(
          platform_, this, *all.error, QStringLiteral("Sub TrovaRecord"),
          crlf() + (all.error->number == errs::SubscriptOutOfRange ? QStringLiteral("Probabile archivio vuoto!")
                                                                   : QString()));
      RubricaCmb->hidePopup();
      RubricaCmb->stackUnder(RubricaTxt[0]);
      ElencoAperto = false;
      unsetCursor();
      return;
    }
    RubricaCmb->setCurrentIndex(-1);
    // Position 1 in the form of a list line, number first, so that RubricaCmb_Click can read the
    // position back from the text.
    RubricaCmb->setEditText(QStringLiteral("0001 ") +
                            fromAnsi(state_.Archivio.front().text(RecordRubrica::Nominativo)));
    RubricaCmb->showPopup();
  }
  unsetCursor();
}

void RubricaFrm::RubricaCmb_Click() {
  if (RubricaCmb->count() == 0) return;
  // With nothing in the edit field the first line counts as chosen.
  if (RubricaCmb->currentText().isEmpty()) RubricaCmb->setEditText(RubricaCmb->itemText(0));
  const int posizione = search::positionOf(toAnsi(RubricaCmb->currentText()));
  // A line that names no record of the table now loaded shows nothing.
  if (posizione < 1 || static_cast<std::size_t>(posizione) > state_.Archivio.size()) return;
  RecordCorrente = static_cast<std::int16_t>(posizione);
  MostraRecord(RecordCorrente);
  // The position has been read from the text by now, so the list can go. With no lines left, a
  // further call returns at the count check.
  RubricaCmb->clear();
  Trovati.clear();
  RubricaCmb->stackUnder(RubricaTxt[0]);
  ElencoAperto = false;
  StatoRecordTrovato();
}
