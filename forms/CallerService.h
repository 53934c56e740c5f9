#pragma once
// Everything that brings a caller up in the main window: the channel that
// "rubrica --caller" hands numbers over by, and the modem's caller ID behind
// the "Mostra chi chiama (modem)" item, both ending in one CallerDisplay.
#include <QObject>
#include <string>

class CallerDisplay;
class CallerWatch;
class RubricaFrm;
class Platform;
struct ProgramState;

class CallerService : public QObject {
  Q_OBJECT
 public:
  CallerService(RubricaFrm& frm, ProgramState& state, Platform& platform);
  ~CallerService() override;

  // Listens on this data folder's channel; false when another window does.
  bool listen();
  CallerDisplay& display() { return *display_; }
  CallerWatch& watch() { return *watch_; }

 private:
  ProgramState& state_;
  Platform& platform_;
  CallerDisplay* display_;
  CallerWatch* watch_;
};
