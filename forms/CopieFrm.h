#pragma once
// "Copie di sicurezza": the dated copies of the current archive, newest
// first, one put back with "Ripristina"; and whether copies are made, and
// where.
#include <QDialog>
#include <vector>

#include "model/Backups.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class Platform;
struct ProgramState;

class CopieFrm : public QDialog {
  Q_OBJECT
 public:
  CopieFrm(ProgramState& state, Platform& platform, QWidget* parent = nullptr);

  void RipristinaCmd_Click();
  void ApplicaCmd_Click();
  // The list read again from the copies folder.
  void showCopies();
  const std::vector<backups::Entry>& copies() const { return copies_; }

 private:
  void build();
  void selectionChanged();
  const backups::Entry* selected() const;

  ProgramState& state_;
  Platform& platform_;
  std::vector<backups::Entry> copies_;

  QLabel* ArchivioLbl = nullptr;
  QTreeWidget* CopieLst = nullptr;
  QPushButton* RipristinaCmd = nullptr;
  QCheckBox* CopieChk = nullptr;
  QLineEdit* CartellaTxt = nullptr;
  QPushButton* ApplicaCmd = nullptr;
  QPushButton* ChiudiCmd = nullptr;
};
