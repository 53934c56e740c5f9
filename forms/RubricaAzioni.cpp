// The main window's contact actions: the clipboard card, mail, web, call.
#include "forms/RubricaFrm.h"

void RubricaFrm::CopiaScheda() {}
void RubricaFrm::AvviaChiamata() {}
void RubricaFrm::apriIndirizzo(int) {}
