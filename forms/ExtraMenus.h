#pragma once
// The menu items that reach beyond the main window's own routines: contacts
// in and out, printing, the sync, the phone application option. Each works
// on the current archive and talks back to the window only through these
// hooks.
#include <functional>

class QDialog;
class QWidget;
class Platform;
struct MainMenus;
struct ProgramState;

struct MainWindowHooks {
  QWidget* window;
  ProgramState& state;
  Platform& platform;
  std::function<void()> readArchiveName;   // the current archive's display name into the state
  std::function<void(QDialog&)> runModal;  // a window of the program, then the activation
  std::function<void()> activate;          // the window shown afresh (after an import)
};

void connectExtraMenus(const MainMenus& m, const MainWindowHooks& hooks);
