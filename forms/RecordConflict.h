#pragma once
// When the record being saved or deleted was changed or deleted meanwhile
// by another instance: both versions shown, and the user chooses; typed
// fields are never dropped without that choice.
#include <QDialog>

#include "model/ArchiveSession.h"

class Platform;
class QWidget;
struct ProgramState;

// The choice window ("RecordConflictDlg"): one button per way out; closing
// it (Escape) chooses nothing.
class RecordConflictDlg : public QDialog {
  Q_OBJECT

 public:
  enum class Choice { None, Mine, Theirs, AsNew };

  RecordConflictDlg(const RecordRubrica& mine, const RecordWrite& refused, QWidget* parent = nullptr);
  Choice choice() const { return choice_; }

 private:
  Choice choice_ = Choice::None;
};

// The record's fields, one "Caption: text" line each (empty fields left out).
QString recordLines(const RecordRubrica& r);

// What became of "Salva": written; the other instance's version kept by the
// user's choice; a conflict left undecided (the choice window closed);
// a failure, reported.
enum class RecordSaved { Saved, KeptTheirs, Undecided, NotSaved };

// "Salva" of the record on screen: `edit` applied to the archive as it is
// now; a conflict is put to the user. Failures are reported; `posizione`
// takes where the record now lies (Saved) or the other's version (KeptTheirs;
// 0 when it was deleted).
RecordSaved SalvaRecord(ProgramState& state, Platform& platform, RecordEdit edit, QWidget* parent, int* posizione);
