#pragma once
// The about window: picture, title and version, the author's links and the
// system information launcher.
#include <QDialog>
#include <array>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;
class Platform;
struct ProgramState;

class InfoFrm : public QDialog {
  Q_OBJECT
 public:
  InfoFrm(ProgramState& state, Platform& platform, QWidget* parent = nullptr);
  // Shown, it takes the keyboard (Esc, Enter): a tool window does not on
  // Windows by itself.
  void setVisible(bool visible) override;

  void Form_Load();
  void Image1_Click();
  void lblDescription_Click(int Index);
  void cmdOK_Click();
  void cmdSysInfo_Click();
  void StartSysInfo();

  QGroupBox* InfoFra = nullptr;
  QLabel* picIcon = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* lblVersion = nullptr;
  std::array<QLabel*, 2> lblDescription{};
  QLabel* Image1 = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdSysInfo = nullptr;
  QLabel* lblDisclaimer = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  // Hands a link to the user's programs, if it is one that may be opened.
  void openLink(const std::string& target);

  ProgramState& state_;
  Platform& platform_;
  QObject* doppioClic_ = nullptr;  // the link whose double-click is under way
};
