#pragma once
// The conversion window: a telephone directory listing becomes an archive
// file, with a progress bar along the bottom while the run goes on; a second
// click on "Avvia conversione" stops the run.
#include <array>
#include <cstdint>
#include <string>

#include "forms/ProgramDialog.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QToolButton;
class CampoTesto;
class Platform;
struct ProgramState;

class ConverFrm : public ProgramDialog {
  Q_OBJECT
 public:
  ConverFrm(ProgramState& state, Platform& platform, QWidget* parent = nullptr);
  ~ConverFrm() override;

  // Events and routines by their own names.
  void Form_Load();
  void Form_Activate() override;
  void Form_Resize();
  void VaiCmd_Click();
  void EsciCmd_Click();
  bool VerificaNomiFile() const;
  // Reads the listing into RigheElenco; false when the reading failed (reported).
  bool LeggiFile();
  void ConversioneFile();
  // Writes Archivio as the output file; false when the write failed (reported).
  bool SalvaElenco();

  // Controls, by their names.
  QToolButton* VaiCmd = nullptr;
  QToolButton* EsciCmd = nullptr;
  std::array<QLabel*, 5> DescLbl{};
  QLabel* lblPercent = nullptr;
  QLabel* Label2 = nullptr;
  QGroupBox* RecFra = nullptr;
  QGroupBox* EsciFra = nullptr;
  std::array<QRadioButton*, 2> RecOpt{};
  CampoTesto* CapTxt = nullptr;
  CampoTesto* FileInTxt = nullptr;
  CampoTesto* FileOutTxt = nullptr;
  // The bar while a run goes on; nothing otherwise.
  QProgressBar* hProgresso = nullptr;

  std::int32_t NumDaConvertire = 0;
  bool InCorso = false;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 public slots:
  // Every way of closing (Esci, Esc, the window manager) comes here; during
  // a run it stops the run, which saves what it converted and then closes.
  void done(int r) override;

 private:
  bool startRun();
  void buildControls();
  // The "Converti:" frame: all records or the first 100.
  void buildChoice();
  void buildFileNames();
  // The bar along the bottom, shown; false when the system refuses it.
  bool createBar();
  void NomiMancanti();
  // Both names plain file names of the program folder; refused with a message otherwise.
  bool NomiNelProgramma();
  std::string pathOf(const std::string& nome) const;
  // A run goes on until its bar is gone: a stopped run that has not yet
  // ended still counts, so a click meanwhile cannot start another inside it.
  bool running() const { return InCorso || hProgresso != nullptr; }

  ProgramState& state_;
  Platform& platform_;
  bool chiudiDopo_ = false;  // closing was asked for during a run
  int barraLeft_ = 0;
  int barraTop_ = 0;
};
