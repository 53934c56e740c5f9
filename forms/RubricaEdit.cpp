// The main window's record editing: fields, button sets and the commands
// that add, save, delete, edit and cancel.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "forms/CampoTesto.h"
#include "forms/ComStatusMdl.h"
#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "forms/RubricaFrm.h"
#include "forms/RubricaMdl.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

// Enabled state of buttons 0 to 8 in each set; 9 and 10 follow the fields,
// 11 is never changed.
constexpr bool kIniziale[9] = {true, true, false, true, false, false, false, true, true};
// Leaves Salva (2), Annulla (6) and the card copy (8): Cerca and Elenco, which load the table
// afresh, cannot be pressed while a new record is being typed.
constexpr bool kInserimento[9] = {false, false, true, false, false, false, true, false, true};
// Salva (2) is off here; Modifica turns it on once the fields can be changed.
constexpr bool kTrovato[9] = {false, false, false, false, true, true, true, false, false};

}  // namespace

void RubricaFrm::StatoIniziale() {
  for (int i = 0; i < 9; ++i) RubricaCmd[static_cast<std::size_t>(i)]->setEnabled(kIniziale[i]);
  RubricaCmd[9]->setEnabled(false);
  RubricaCmd[10]->setEnabled(false);
  RubricaTxt[0]->setFocus();
}

void RubricaFrm::StatoInserimento() {
  for (int i = 0; i < 9; ++i) RubricaCmd[static_cast<std::size_t>(i)]->setEnabled(kInserimento[i]);
  RubricaCmd[9]->setEnabled(false);
  RubricaCmd[10]->setEnabled(false);
}

// Call it after the fields are filled: buttons 9 and 10 follow what fields 7 and 8 hold at this
// moment.
void RubricaFrm::StatoRecordTrovato() {
  for (int i = 0; i < 9; ++i) RubricaCmd[static_cast<std::size_t>(i)]->setEnabled(kTrovato[i]);
  RubricaCmd[9]->setEnabled(!RubricaTxt[7]->text().isEmpty());
  RubricaCmd[10]->setEnabled(!RubricaTxt[8]->text().isEmpty());
}

void RubricaFrm::SbloccaCampi() {
  for (CampoTesto* t : RubricaTxt) t->setReadOnly(false);
}

void RubricaFrm::BloccaCampi() {
  for (CampoTesto* t : RubricaTxt) t->setReadOnly(true);
}

// The first option of each pair is checked, so a new record saved without touching them gets "T"
// in Chiamata and "F" in Tipo.
void RubricaFrm::PulisciCampi() {
  for (CampoTesto* t : RubricaTxt) t->clear();
  ChiamaOpt[0]->setChecked(true);
  TipoOpt[0]->setChecked(true);
  RubricaTxt[0]->setFocus();
}

void RubricaFrm::MostraRecord(int posizione) {
  // Positions count from 1. Out of range, the fields keep what they showed.
  if (posizione < 1 || static_cast<std::size_t>(posizione) > state_.Archivio.size()) return;
  const RecordRubrica& r = state_.Archivio[static_cast<std::size_t>(posizione) - 1];
  for (std::size_t i = 0; i < 9; ++i) RubricaTxt[i]->setText(fromAnsi(r.text(RecordRubrica::TextFields[i])));
  ChiamaOpt[r.dialsTelephone() ? 0 : 1]->setChecked(true);
  TipoOpt[r.isSupplier() ? 0 : 1]->setChecked(true);
}

// The reverse of MostraRecord: the fields go into the table in memory only, at a position that
// must already exist there.
void RubricaFrm::RegistraCampi(int posizione) {
  if (posizione < 1 || static_cast<std::size_t>(posizione) > state_.Archivio.size()) return;
  RecordRubrica& r = state_.Archivio[static_cast<std::size_t>(posizione) - 1];
  for (std::size_t i = 0; i < 9; ++i) r.set(RecordRubrica::TextFields[i], toAnsi(RubricaTxt[i]->text()));
  // The letter F has two meanings: the second option in Chiamata, but the first one in Tipo.
  // MostraRecord has to read them back with the same pairing.
  r.set(RecordRubrica::Chiamata, ChiamaOpt[0]->isChecked() ? "T" : "F");
  r.set(RecordRubrica::Tipo, TipoOpt[0]->isChecked() ? "F" : "C");
}

// Index follows the numbering of the state tables above. Aggiungi, Cerca and Elenco load the
// archive first and branch on the LoadResult; Salva, Cancella and Modifica work on the position
// left in RecordCorrente.
void RubricaFrm::RubricaCmd_Click(int Index) {
  switch (Index) {
    case 0:  // Esci
      if (hBarraStato) {
        delete hBarraStato;
        hBarraStato = nullptr;
      }
      close();
      break;
    case 1: {  // Aggiungi
      // The combo box must not keep offering lines of the table being grown.
      nascondiCombo();
      StatoInserimento();
      // Loaded before the table grows, so the new record's position follows from the archive's
      // present count.
      const archive::LoadResult r = CaricaRubrica(state_, platform_, this);
      if (r == archive::LoadResult::Failed) {
        // The table is not the archive: a later save must not rewrite the file from it.
        StatoIniziale();
        BloccaCampi();
        return;
      }
      if (r == archive::LoadResult::Empty) {
        state_.Archivio.assign(1, RecordRubrica());
        RecordCorrente = 1;
      } else {
        // Checked before the count is raised and narrowed to 16 bits. From 12 records, NumRecord
        // and RecordCorrente become 13 and a blank record 13 is added.
        if (state_.NumRecord >= archive::MaxRecords) {
          mostraErrore(platform_, this, makeError(errs::Overflow), QStringLiteral("Aggiungi"),
                       crlf() + QString::fromUtf8("L'archivio contiene già il numero massimo di record."));
          // StatoInserimento has already switched the buttons, so leaving early has to put them
          // back.
          StatoIniziale();
          BloccaCampi();
          return;
        }
        state_.NumRecord = static_cast<std::int16_t>(state_.NumRecord + 1);
        state_.Archivio.resize(static_cast<std::size_t>(state_.NumRecord));
        RecordCorrente = state_.NumRecord;
      }
      SbloccaCampi();
      PulisciCampi();
      break;
    }
    case 2:  // Salva
      // The fields must reach the table before SalvaRubrica is given it; the other way round the
      // typed text would miss the save.
      RegistraCampi(RecordCorrente);
      SalvaRubrica(state_, platform_, this);
      StatoIniziale();
      BloccaCampi();
      break;
    case 3: {  // Cerca
      const archive::LoadResult r = CaricaRubrica(state_, platform_, this);
      if (r == archive::LoadResult::Loaded) {
        TrovaRecord();
        BloccaCampi();
      } else if (r == archive::LoadResult::Empty) {
        platform_.messageBox(this,
                             QStringLiteral("Ma cosa vuoi cercare se ancora non hai inserito nulla?") + crlf() +
                                 QString::fromUtf8("L'archivio 'Rubrica' è vuoto!"),
                             MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Hey man,"));
      } else {
        BloccaCampi();
      }
      break;
    }
    case 4:  // Cancella
      CancellaRecord(state_, platform_, RecordCorrente, this);
      state_.NomeDaCercare.clear();
      StatoIniziale();
      // StatoIniziale resets only buttons and focus; without this the record's text and options
      // would stay on screen.
      PulisciCampi();
      BloccaCampi();
      break;
    case 5:  // Modifica
      // RecordCorrente is left alone, so the Salva turned on here writes to the same position.
      // Cancella and Modifica go off while the record is being edited.
      SbloccaCampi();
      state_.NomeDaCercare.clear();
      RubricaCmd[2]->setEnabled(true);
      RubricaCmd[4]->setEnabled(false);
      RubricaCmd[5]->setEnabled(false);
      break;
    case 6:  // Annulla
      state_.NomeDaCercare.clear();
      StatoIniziale();
      BloccaCampi();
      break;
    case 7: {  // Elenco
      PulisciCampi();
      const archive::LoadResult r = CaricaRubrica(state_, platform_, this);
      // After a failed load the list is not opened and the fields stay cleared.
      if (r == archive::LoadResult::Loaded) {
        MostraElenco();
      } else if (r == archive::LoadResult::Empty) {
        platform_.messageBox(this,
                             QStringLiteral("E' inutile richiedere l'elenco...") + crlf() +
                                 QString::fromUtf8("L'archivio 'Rubrica' è vuoto!"),
                             MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Hey man,"));
      }
      break;
    }
    case 8:
      CopiaScheda();
      break;
    case 9:
    case 10:
      apriIndirizzo(Index);
      break;
    case 11:
      AvviaChiamata();
      break;
    default:
      break;
  }
}
