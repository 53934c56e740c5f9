#pragma once
// The main window: one contact of the current archive in nine fields and two
// option groups, twelve command buttons, the archive menus and every other
// window opened from here.
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QDialog;
class BarraStato;
class CampoTesto;
class ResultLinesModel;
class Platform;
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
  void mnuInformazioni_Click();
  void mnuEraseRub_Click();
  void mnuEsporta_Click();
  void mnuImporta_Click();
  void RubricaCmd_Click(int Index);
  void RubricaLbl_MouseUp(int Index, Qt::MouseButton Button, int Shift);
  void RubricaCmb_Click();
  void LeggiNomeRubrica();

  // Record editing.
  void StatoIniziale();
  void StatoInserimento();
  void StatoRecordTrovato();
  void SbloccaCampi();
  void BloccaCampi();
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
  void apriIndirizzo(int Index);

  // Controls, by their names.
  std::array<CampoTesto*, 9> RubricaTxt{};
  std::array<QLabel*, 9> RubricaLbl{};
  std::array<QPushButton*, 12> RubricaCmd{};
  std::array<QRadioButton*, 2> ChiamaOpt{};
  std::array<QRadioButton*, 2> TipoOpt{};
  std::array<QLabel*, 2> QuorLbl{};
  std::array<QAction*, 3> mnuOptions{};
  QGroupBox* ChiamaFra = nullptr;
  QGroupBox* TipoFra = nullptr;
  QComboBox* RubricaCmb = nullptr;
  QAction* mnuEsci = nullptr;
  QAction* mnuPers = nullptr;
  QAction* mnuElenco = nullptr;
  QAction* mnuEraseRub = nullptr;
  QAction* mnuEsporta = nullptr;
  QAction* mnuImporta = nullptr;
  QAction* mnuInformazioni = nullptr;
  QWidget* clientArea = nullptr;

  // Members.
  std::int16_t RecordCorrente = 0;
  bool ElencoAperto = false;
  bool SaltaAttivazione = false;
  BarraStato* hBarraStato = nullptr;
  std::vector<int> Trovati;  // positions of the result lines of the last search
  std::int16_t OpzionePrecedente = 0;

  // What the call dialog keeps from one call to the next.
  struct MembriChiamata {
    std::string Numero, Porta, ComandiAgg, TipoSelezione;
  } chiamata;

  ProgramState& state() { return state_; }
  Platform& platform() { return platform_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void costruisciControlli();
  void costruisciMenu();
  void CaricaIcone();
  void ImpostaPercorso();
  void MenuRadio(QAction* item, int posizione);
  // Shows a window of the program modally, then activates this one again.
  void apriModale(QDialog& dialog);
  // Sends the combo box behind the name field, empty, and closes an open full list.
  void nascondiCombo();

  ProgramState& state_;
  Platform& platform_;
  ResultLinesModel* righe_ = nullptr;  // the lines RubricaCmb offers
  bool primaAttivazione_ = true;
};
