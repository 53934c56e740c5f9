#pragma once
// "Modem e Intestazione stampe...": the letterhead lines and the modem
// configuration of "Intest.Dat", read afresh at each opening and written
// only by "Salva ed &Esci".
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "forms/ProgramDialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class CampoTesto;
class Platform;
struct ProgramState;

class PersFrm : public ProgramDialog {
  Q_OBJECT
 public:
  PersFrm(ProgramState& state, Platform& platform, QWidget* parent = nullptr);

  // Events and routines by their own names.
  void Form_Load();
  void Form_Activate() override;
  void PortaScroll_Change();
  void PortaScroll_Scroll();
  void AllineaOpt_Click(int Index);
  void SalvaCmd_Click();
  void ChiudiCmd_Click();
  void CaricaIntestazione();
  void AssegnaValModem();
  void ComponiConfigModem();
  void ComponiIntestazione();
  void MostraAllineamento();
  void ScegliAllineamento();

  // Members of the dialog object, set again by each load.
  std::uint8_t Allineamento = 0;
  std::uint8_t PortaScelta = 0;
  std::string ValoreRiga10;  // 1252 bytes
  std::string TestoIntest;   // 1252 bytes, the eleven lines joined by CR LF

  // Controls, by their names.
  std::array<QLabel*, 8> IntestLbl{};
  CampoTesto* Intest1Txt = nullptr;
  CampoTesto* Intest2Txt = nullptr;
  CampoTesto* IndirTxt = nullptr;
  CampoTesto* CapTxt = nullptr;
  CampoTesto* LocalitaTxt = nullptr;
  CampoTesto* ProvTxt = nullptr;
  CampoTesto* TelefonoTxt = nullptr;
  CampoTesto* FaxTxt = nullptr;
  QGroupBox* modemFra = nullptr;
  QCheckBox* ModemOkChk = nullptr;
  std::array<QRadioButton*, 2> ToneOpt{};
  std::array<QLabel*, 2> ModemLbl{};
  QLabel* PortaLbl = nullptr;
  QScrollBar* PortaScroll = nullptr;
  CampoTesto* AddsTxt = nullptr;
  QGroupBox* AllineaFra = nullptr;
  QLabel* AllineaPct = nullptr;
  std::array<QRadioButton*, 3> AllineaOpt{};
  QPushButton* SalvaCmd = nullptr;
  QPushButton* ChiudiCmd = nullptr;

 protected:
  // Esc does nothing here: only the two buttons close the dialog.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildControls();
  void buildModem();
  void buildPort();
  void buildAlignment();
  void showPreview(int numero);
  void showPort(int posizione);

  ProgramState& state_;
  Platform& platform_;
  std::array<CampoTesto*, 8> intestazione_{};  // the letterhead boxes, lines 1 to 8
  bool portaDecodificata_ = false;             // the load took the port from the configuration
  // Line 9 as read when its number does not fit Allineamento: written back
  // as it was unless the user picks an alignment.
  std::optional<std::string> riga9Intatta_;
};

// Reads "Intest.Dat" into DatiIntest, or creates it; touches no control.
// Defined in IntestMdl.cpp, beside SalvaFileIntest.
void VerificaFileInt(ProgramState& state, Platform& platform, QWidget* parent);
