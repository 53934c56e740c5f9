#include "forms/ProgramDialog.h"

#include <QKeyEvent>
#include <QShowEvent>

#include "forms/FormHelpers.h"

ProgramDialog::ProgramDialog(QWidget* parent) : QDialog(parent) { setFont(programFont()); }

void ProgramDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!attivato_ && !e->spontaneous()) {
    attivato_ = true;
    Form_Activate();
  }
}

void ProgramDialog::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Cancel)) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}
