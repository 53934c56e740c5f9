#pragma once
#include <QDialog>

class Platform;
struct ProgramState;

class PersFrm : public QDialog {
  Q_OBJECT
 public:
  PersFrm(ProgramState& state, Platform& platform, QWidget* parent = nullptr);

 private:
  ProgramState& state_;
  Platform& platform_;
};

// Reads "Intest.Dat" into DatiIntest, or creates it; touches no control.
void VerificaFileInt(ProgramState& state, Platform& platform, QWidget* parent);
