#pragma once
// "Cerca ovunque": a text box and the records of the current archive that
// match it in any field, the list brought up to date at each key. Enter or
// a double-click hands the record over to the main window as the name list
// window does; Esc closes.
#include <memory>
#include <vector>

#include "forms/ProgramDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class Platform;
struct ProgramState;
namespace findall {
class AsYouType;
class Index;
}  // namespace findall

class CercaOvunqueFrm : public ProgramDialog {
  Q_OBJECT
 public:
  CercaOvunqueFrm(ProgramState& state, Platform& platform, QWidget* parent = nullptr);
  ~CercaOvunqueFrm() override;

  void Form_Activate() override;
  // The records matching the box's text, listed.
  void CercaTxt_Change();
  // The chosen line's record (the first line when none is chosen) to the main window.
  void MostraCmd_Click();

  QLineEdit* CercaTxt = nullptr;
  QTableView* RisultatiLst = nullptr;
  QLabel* TrovatiLbl = nullptr;
  QPushButton* MostraCmd = nullptr;
  QPushButton* ChiudiCmd = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void buildControls();
  void buildList();

  ProgramState& state_;
  Platform& platform_;
  std::unique_ptr<findall::Index> index_;
  std::unique_ptr<findall::AsYouType> typing_;
  class Trovati;
  Trovati* trovati_ = nullptr;
};
