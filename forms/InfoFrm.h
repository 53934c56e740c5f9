#pragma once
#include <QDialog>

class Platform;
struct ProgramState;

class InfoFrm : public QDialog {
  Q_OBJECT
 public:
  InfoFrm(ProgramState& state, Platform& platform, QWidget* parent = nullptr);

 private:
  ProgramState& state_;
  Platform& platform_;
};
