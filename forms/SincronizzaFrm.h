#pragma once
// "Sincronizzazione": the server, user and password of an archive, the
// address book to sync with, one sync at a click, its result line and the
// conflicts left for the user to settle card by card. The search and the
// sync run on a worker (SyncJob); this window stays on its own thread and
// only answers the job's signals.
#include <QDialog>
#include <QString>
#include <memory>

#include "model/SyncRun.h"
#include "model/SyncSettings.h"
#include "platform/SyncService.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;
class Platform;
class PasswordKeeper;
class SyncJob;
struct ProgramState;

class SincronizzaFrm : public QDialog {
  Q_OBJECT
 public:
  // `connect` makes the connection of a sync (the network when empty).
  SincronizzaFrm(ProgramState& state, Platform& platform, PasswordKeeper& passwords, QWidget* parent = nullptr,
                 syncservice::Connect connect = {});
  ~SincronizzaFrm() override;

  void ProvaCmd_Click();
  void SincronizzaCmd_Click();
  void InterrompiCmd_Click();
  void ArchivioCmb_Change(int index);
  // The choice for the conflict selected in the list.
  void Scegli(syncplan::Choice choice);

  // Whether a search or a sync is under way.
  bool running() const { return job_ != nullptr; }

  // Closing while a job runs interrupts it and closes once it has stopped.
  void done(int result) override;

 signals:
  // A search or a sync ended and the window shows its outcome.
  void jobEnded();

 private:
  void build();
  QFormLayout* buildForm();
  QWidget* buildBody();
  void fitScreen();
  void showConflicts();
  void showDifferences();
  int chosenConflict() const;
  SyncAccount accountFromFields() const;
  bool saveSettings();
  QString password();
  bool acceptCertificate(const QString& fingerprint);
  void startJob(int task);
  void onAsked(int kind, const QString& text);
  void onProgress(qlonglong done, qlonglong total);
  void onFinished();
  void showFound(const syncservice::Found& found, bool interrupted);
  void showSynced(const syncservice::Result& result, bool interrupted);
  void setRunning(bool on);
  void updateButtons();
  void announce(const QString& text);
  void endBar(bool success);

  ProgramState& state_;
  Platform& platform_;
  PasswordKeeper& passwords_;
  syncservice::Connect connect_;
  syncsettings::Accounts accounts_;
  int archive_ = 0;
  syncrun::Report report_;
  syncplan::Choices choices_;
  std::unique_ptr<SyncJob> job_;
  bool closeWhenStopped_ = false;

  QComboBox* ArchivioCmb = nullptr;
  QLineEdit* ServerTxt = nullptr;
  QLineEdit* UtenteTxt = nullptr;
  QLineEdit* PasswordTxt = nullptr;
  QCheckBox* AttivaChk = nullptr;
  QLabel* AttivaLbl = nullptr;
  QPushButton* ProvaCmd = nullptr;
  QListWidget* RubricheLst = nullptr;
  QPushButton* SincronizzaCmd = nullptr;
  QPushButton* InterrompiCmd = nullptr;
  QProgressBar* AvanzamentoBar = nullptr;
  QLabel* RisultatoLbl = nullptr;
  QListWidget* ConflittiLst = nullptr;
  QTableWidget* DifferenzeTbl = nullptr;
  QPushButton* TieniLocaleCmd = nullptr;
  QPushButton* TieniServerCmd = nullptr;
  QPushButton* ChiudiCmd = nullptr;
};
