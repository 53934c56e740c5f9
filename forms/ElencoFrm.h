#pragma once
// The name list window: every record of the current archive as one line; a
// double-click hands that record's name back to the main window.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class Platform;
struct ProgramState;

class ElencoFrm : public QDialog {
  Q_OBJECT
 public:
  ElencoFrm(ProgramState& state, Platform& platform, QWidget* parent = nullptr);

  void Form_Load();
  void Form_Activate();
  void RubricaLst_DblClick();
  void UscitaCmd_Click();

  QListWidget* RubricaLst = nullptr;
  QLabel* NomeElencoLbl = nullptr;
  QPushButton* UscitaCmd = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  ProgramState& state_;
  Platform& platform_;
  bool primaAttivazione_ = true;
  // Lines that stand for records; false for the placeholder or after a failed load.
  bool righeDiRecord_ = false;
};
