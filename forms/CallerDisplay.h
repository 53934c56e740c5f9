#pragma once
// Who is calling, in the main window: the record whose telephone or fax is
// the caller's number brought up (the current archive first, then the
// others), or the question whether to add it. Used by the channel of
// "rubrica --caller" and by the modem's caller ID alike.
#include <QObject>
#include <QString>
#include <string>

#include "model/Record.h"

class RubricaFrm;
class Platform;
struct ProgramState;

class CallerDisplay : public QObject {
  Q_OBJECT
 public:
  CallerDisplay(RubricaFrm& frm, ProgramState& state, Platform& platform);

  // The window to the front with the caller's record; `archive` 1 to 3 looks
  // in that archive only, 0 in all. `name` is the caller's name when the
  // line gave one (for a record to add). The answer says what was done.
  QString show(const std::string& number1252, int archive, const std::string& name1252 = std::string());
  // A call whose number is withheld: said in the status bar, nothing else.
  void showWithheld();
  // A line of its own in the status bar.
  void note(const QString& text);

 private:
  int currentArchive() const;
  // The first record with this number in archive `i`, 0 when none (or the
  // archive cannot be read).
  int findIn(int i, const std::string& number) const;
  int findIn(int i, const std::string& number, RecordTable& t) const;
  // The result line of that record, read from the file; empty when none.
  QString lookUp(int i, const std::string& number) const;
  void askToAdd(const std::string& number, int archive, const std::string& name);
  void toFront();
  // The table holds the current archive as it is on disk now: no load needed.
  bool tableIsCurrent() const;
  // Something is being typed or a window of the program is open over the
  // main one: the fields are not to be replaced.
  bool busy() const;

  RubricaFrm& frm_;
  ProgramState& state_;
  Platform& platform_;
};
