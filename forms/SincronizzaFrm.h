#pragma once
// "Sincronizzazione": the server, user and password of an archive, the
// address book to sync with, one sync at a click, its result line and the
// conflicts left for the user to settle card by card.
#include <QDialog>
#include <QString>
#include <map>

#include "model/SyncRun.h"
#include "model/SyncSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class Platform;
class PasswordKeeper;
struct ProgramState;

class SincronizzaFrm : public QDialog {
  Q_OBJECT
 public:
  SincronizzaFrm(ProgramState& state, Platform& platform, PasswordKeeper& passwords, QWidget* parent = nullptr);

  void ProvaCmd_Click();
  void SincronizzaCmd_Click();
  void ArchivioCmb_Change(int index);
  // The choice for the conflict selected in the list.
  void Scegli(syncplan::Choice choice);

  const syncrun::Report& lastReport() const { return report_; }

 private:
  void build();
  void showConflicts();
  SyncAccount accountFromFields() const;
  bool saveSettings();
  QString password();
  bool acceptCertificate(const QString& fingerprint);

  ProgramState& state_;
  Platform& platform_;
  PasswordKeeper& passwords_;
  syncsettings::Accounts accounts_;
  int archive_ = 0;
  std::map<QString, QString> remembered_;  // passwords kept in memory where no store runs
  syncrun::Report report_;
  syncplan::Choices choices_;

  QComboBox* ArchivioCmb = nullptr;
  QLineEdit* ServerTxt = nullptr;
  QLineEdit* UtenteTxt = nullptr;
  QLineEdit* PasswordTxt = nullptr;
  QCheckBox* AttivaChk = nullptr;
  QPushButton* ProvaCmd = nullptr;
  QListWidget* RubricheLst = nullptr;
  QPushButton* SincronizzaCmd = nullptr;
  QProgressBar* AvanzamentoBar = nullptr;
  QLabel* RisultatoLbl = nullptr;
  QListWidget* ConflittiLst = nullptr;
  QPushButton* TieniLocaleCmd = nullptr;
  QPushButton* TieniServerCmd = nullptr;
  QPushButton* ChiudiCmd = nullptr;
};
