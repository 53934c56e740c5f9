#pragma once
// A window of the program opened from the main window: its activation runs
// once, when it is first shown, and Esc presses no button of it.
#include <QDialog>

class ProgramDialog : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;
  virtual void Form_Activate() {}

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool attivato_ = false;
};
