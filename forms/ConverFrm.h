#pragma once
#include <QDialog>

class Platform;
struct ProgramState;

class ConverFrm : public QDialog {
  Q_OBJECT
 public:
  ConverFrm(ProgramState& state, Platform& platform, QWidget* parent = nullptr);

 private:
  ProgramState& state_;
  Platform& platform_;
};
