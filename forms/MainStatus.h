#pragma once
// The main window's status bar along the bottom of its client area: the
// greeting, the archive's name and the hint for the control under the mouse.
#include <string>

class QWidget;
class BarraStato;
class Platform;

class MainStatus {
 public:
  MainStatus(QWidget* area, Platform& platform) : area_(area), platform_(platform) {}

  // Made once (a report when it cannot be), then laid out along the bottom
  // with the greeting and the archive's name.
  void create(const std::string& nomeRubrica);
  void showArchive(const std::string& nomeRubrica);
  // The control's hint in the first part, and its tooltip where it has one;
  // `phoneApp`: "Chiama" dials through the phone application, and says so.
  void showHint(QWidget* control, const std::string& nomeRubrica, bool phoneApp = false);
  // Gone until the next create().
  void destroy();

 private:
  QWidget* area_;
  Platform& platform_;
  BarraStato* bar_ = nullptr;
};
