#include "forms/ProgramDialog.h"

#include <QKeyEvent>
#include <QShowEvent>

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
