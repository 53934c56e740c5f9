#pragma once
// A window of the program opened from the main window: its activation runs
// once, when it is first shown, and Esc presses no button of it. It draws
// in the program's own font, whatever the application's font, so that what
// is measured is what is shown. Shown, it takes the keyboard: a tool
// window does not on Windows by itself.
#include <QDialog>

class ProgramDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ProgramDialog(QWidget* parent = nullptr);
  virtual void Form_Activate() {}
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool attivato_ = false;
};
