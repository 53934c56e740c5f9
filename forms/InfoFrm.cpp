#include "forms/InfoFrm.h"

InfoFrm::InfoFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : QDialog(parent), state_(state), platform_(platform) {
  setObjectName(QStringLiteral("InfoFrm"));
}
