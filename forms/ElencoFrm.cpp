#include "forms/ElencoFrm.h"

ElencoFrm::ElencoFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : QDialog(parent), state_(state), platform_(platform) {
  setObjectName(QStringLiteral("ElencoFrm"));
}
