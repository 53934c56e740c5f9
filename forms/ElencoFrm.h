#pragma once
#include <QDialog>

class Platform;
struct ProgramState;

class ElencoFrm : public QDialog {
  Q_OBJECT
 public:
  ElencoFrm(ProgramState& state, Platform& platform, QWidget* parent = nullptr);

 private:
  ProgramState& state_;
  Platform& platform_;
};
