#include "forms/ConverFrm.h"

ConverFrm::ConverFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : QDialog(parent), state_(state), platform_(platform) {
  setObjectName(QStringLiteral("ConverFrm"));
}
