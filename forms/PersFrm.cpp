#include "forms/PersFrm.h"

PersFrm::PersFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : QDialog(parent), state_(state), platform_(platform) {
  setObjectName(QStringLiteral("PersFrm"));
}

void VerificaFileInt(ProgramState&, Platform&, QWidget*) {}
