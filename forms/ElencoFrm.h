#pragma once
// The name list window: every record of the current archive as one line; a
// double-click hands that record's name back to the main window.
#include <QDialog>

class QLabel;
class QListView;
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

  QListView* RubricaLst = nullptr;
  QLabel* NomeElencoLbl = nullptr;
  QPushButton* UscitaCmd = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  ProgramState& state_;
  Platform& platform_;
  bool primaAttivazione_ = true;
  class Righe;
  Righe* righe_ = nullptr;
};
