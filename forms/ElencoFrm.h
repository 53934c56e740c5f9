#pragma once
// The name list window: every record of the current archive as one line; a
// double-click hands that record's name back to the main window.
#include <future>

#include "forms/ProgramDialog.h"
#include "model/Archive.h"
#include "model/Error.h"

class QLabel;
class QListView;
class QPushButton;
class Platform;
struct ProgramState;

class ElencoFrm : public ProgramDialog {
  Q_OBJECT
 public:
  ElencoFrm(ProgramState& state, Platform& platform, QWidget* parent = nullptr);

  void Form_Load();
  void Form_Activate() override;
  void RubricaLst_DblClick();
  void UscitaCmd_Click();

  QListView* RubricaLst = nullptr;
  QLabel* NomeElencoLbl = nullptr;
  QPushButton* UscitaCmd = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  ProgramState& state_;
  Platform& platform_;
  // The archive as read while the window was being built and shown, or,
  // when long, once its first records were on screen.
  std::future<Result<archive::LoadResult>> lettura_;
  // The first records, shown while the rest is still being read.
  RecordTable testa_;
  bool inArrivo_ = false;  // the list shows testa_, the read not yet taken in
  bool lungo_ = false;     // more records than testa_ holds, as the file was when opened
  bool mostraTesta();
  void avviaLettura();
  void letturaDopoDisegno();
  void completaLettura();
  void mostraElenco();
  class Righe;
  Righe* righe_ = nullptr;
};
