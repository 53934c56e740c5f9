#include "forms/ChiamaFrm.h"

#include "forms/RubricaFrm.h"

ChiamaFrm::ChiamaFrm(RubricaFrm& main) : QDialog(&main), main_(main) {
  setObjectName(QStringLiteral("ChiamaFrm"));
}
