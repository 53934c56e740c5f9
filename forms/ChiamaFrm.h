#pragma once
// "Chiamata Telefonica": dials the shown contact through the modem at once,
// hangs up on "Conversazione" and again when it closes, so the call goes on
// on the handset.
#include <string>

#include "forms/ProgramDialog.h"

class QLabel;
class QPushButton;
class Platform;

// What the call dialog keeps from one call to the next; its owner keeps it
// beyond the dialog, so that the port of one call is still known at the next.
struct MembriChiamata {
  std::string Numero, Porta, ComandiAgg, TipoSelezione;
};

class ChiamaFrm : public ProgramDialog {
  Q_OBJECT
 public:
  // `numero` is the text of the field the record's option chooses;
  // `configModem` the settings' modem line.
  ChiamaFrm(QWidget* parent, Platform& platform, const QString& numero, const std::string& configModem,
            MembriChiamata& membri);

  // Events and routines by their own names.
  void Form_Load();
  void Form_Activate() override;
  void AnnullaCmd_Click();
  void EsciCmd_Click();
  void Form_Unload();
  void LeggiConfigModem();
  void ChiamaNumero();
  void Riaggancia();

  MembriChiamata& membri() { return membri_; }

  // Controls, by their names.
  QLabel* DeskLbl = nullptr;
  QLabel* ChiamaLbl = nullptr;
  QLabel* TeleImg = nullptr;
  QPushButton* AnnullaCmd = nullptr;
  QPushButton* EsciCmd = nullptr;

  // Every way of closing goes through here: the hang-up follows it.
  void done(int r) override;

 private:
  void buildControls();
  // Writes one command line to the port; a failure is reported under caption.
  void send(const std::string& bytes, const QString& caption);

  Platform& platform_;
  const QString numero_;
  const std::string configModem_;
  MembriChiamata& membri_;
  bool chiusura_ = false;  // a closing is under way: its hang-up is sent once
};
