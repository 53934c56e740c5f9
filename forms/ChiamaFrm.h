#pragma once
// "Chiamata Telefonica": dials the shown contact through the modem at once,
// hangs up on "Conversazione" and again when it closes, so the call goes on
// on the handset.
#include "forms/ProgramDialog.h"
#include "forms/RubricaFrm.h"

class QLabel;
class QPushButton;

class ChiamaFrm : public ProgramDialog {
  Q_OBJECT
 public:
  explicit ChiamaFrm(RubricaFrm& main);

  // Events and routines by their own names.
  void Form_Load();
  void Form_Activate() override;
  void AnnullaCmd_Click();
  void EsciCmd_Click();
  void Form_Unload();
  void LeggiConfigModem();
  void ChiamaNumero();
  void Riaggancia();

  // The dialog's members live in the main window, so that the port of one
  // call is still known at the next.
  RubricaFrm::MembriChiamata& membri() { return main_.chiamata; }

  // Controls, by their names.
  QLabel* DeskLbl = nullptr;
  QLabel* ChiamaLbl = nullptr;
  QLabel* TeleImg = nullptr;
  QPushButton* AnnullaCmd = nullptr;
  QPushButton* EsciCmd = nullptr;

  // Every way of closing goes through here: the hang-up follows it.
  void done(int r) override;

 protected:
  // Esc does nothing: "&Chiudi" is the way out.

 private:
  void costruisciControlli();
  // Writes one command line to the port; a failure is reported under caption.
  void invia(const std::string& bytes, const QString& caption);

  RubricaFrm& main_;
  bool chiusura_ = false;  // a closing is under way: its hang-up is sent once
};
