#pragma once
// The main window: one contact of the current archive in nine fields and two
// option groups, twelve command buttons, the archive menus and every other
// window opened from here. Its controls (MainWindowControls) and the name
// drop-down (NameChooser) are pieces of their own; this class holds the
// routines that tie them to the archive.
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "forms/ChiamaFrm.h"
#include "forms/MainMenus.h"
#include "model/ArchiveSession.h"

class QAction;
class QDialog;
class ArchiveChoice;
class MainStatus;
class MainWindowControls;
class NameChooser;
class NameListRead;
class Platform;
enum class WindowMode;
struct ProgramState;

class RubricaFrm : public QMainWindow {
  Q_OBJECT
 public:
  RubricaFrm(ProgramState& state, Platform& platform, QWidget* parent = nullptr);
  ~RubricaFrm() override;

  // Events and routines by their own names.
  void Form_Load();
  void Form_Activate();
  void mnuOptions_Click(int Index);
  void mnuEsci_Click();
  void mnuPers_Click();
  void mnuElenco_Click();
  void mnuConversione_Click();
  void mnuInformazioni_Click();
  void mnuEraseRub_Click();
  void RubricaCmd_Click(int Index);
  void RubricaLbl_MouseUp(int Index, Qt::MouseButton Button, int Shift);
  void RubricaCmb_Click(int posizione);
  void LeggiNomeRubrica();

  // Record editing.
  void StatoIniziale();
  void StatoInserimento();
  void StatoRecordTrovato();
  void PulisciCampi();
  void MostraRecord(int posizione);
  void RegistraCampi(int posizione);

  // Search.
  void TrovaRecord();
  void MostraElenco();

  // Status bar and hints.
  void CreaBarraStato();
  void MostraSuggerimento(QWidget* control);

  // Contact actions.
  void CopiaScheda();
  void AvviaChiamata();
  // "E-mail" (9) and "Internet" (10): the field's address to the user's programs.
  void openFieldAddress(int Index);

  std::int16_t recordCorrente() const { return RecordCorrente; }
  // Which of the four states the window is in, as last set.
  WindowMode mode() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildMenus();
  void CaricaIcone();
  void ImpostaPercorso();
  // Shows a window of the program modally, then activates this one again.
  void runModal(QDialog& dialog);
  // Back to idle with empty fields: nothing shown belongs to a table any more.
  void resetToIdle();
  // The archive's name in the status bar, marked when another instance has
  // changed the file since this one read it; watched for such changes.
  void showArchiveState();
  void watchArchive();
  void showEmptyArchive(const QString& firstLine);
  void addRecord();
  void saveShown();
  // "Cerca" and "Elenco": the archive loaded, then searched or listed.
  void searchRecord();
  void listNames();

  ProgramState& state_;
  Platform& platform_;
  QWidget* clientArea_ = nullptr;
  std::unique_ptr<MainWindowControls> c_;
  NameChooser* chooser_ = nullptr;
  NameListRead* fullList_ = nullptr;  // "Elenco" over a long archive
  std::unique_ptr<MainStatus> status_;
  MainMenus m_;
  std::unique_ptr<ArchiveChoice> archives_;

  std::int16_t RecordCorrente = 0;
  // A "Salva" whose conflict the user left undecided: the record as first
  // read, so that the next "Salva" asks again rather than overwrite.
  std::optional<RecordEdit> undecided_;
  bool SaltaAttivazione = false;
  MembriChiamata chiamata_;
  bool primaAttivazione_ = true;
};
