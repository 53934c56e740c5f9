#include "forms/ProgramDialog.h"

#include <QKeyEvent>
#include <QShowEvent>

#include "forms/FormHelpers.h"

ProgramDialog::ProgramDialog(QWidget* parent) : QDialog(parent) { setFont(programFont()); }

void ProgramDialog::setVisible(bool visible) {
  QDialog::setVisible(visible);
  // Windows shows a tool window without activating it, so the window it
  // was opened from (blocked while this is modal) would keep the keyboard.
  if (visible && isVisible()) activateWindow();
}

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
