// The main window's status bar and the hints under the mouse.
#include <QWidget>

#include "forms/ComStatusMdl.h"
#include "forms/RubricaFrm.h"
#include "model/Constants.h"
#include "model/Hints.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

constexpr int kAltezzaBarra = 20;
constexpr int kLarghezzaParte1 = 100;

QString saluto() {
  return QStringLiteral("Buon lavoro da ") + QString::fromUtf8(costanti::AutoreNome) + QStringLiteral(" ") +
         QString::fromUtf8(costanti::AutoreCognome) + QStringLiteral(", ") + QString::fromUtf8(costanti::AutoreSigla) +
         QStringLiteral("!");
}

}  // namespace

// The first call creates the bar; later ones fit it to the present size of clientArea and write
// both texts again.
void RubricaFrm::CreaBarraStato() {
  const QString testo = saluto();
  const bool nuova = hBarraStato == nullptr;
  if (nuova) {
    // On this path hBarraStato stays null, so the next call tries to create the bar again.
    if (!platform_.canCreate("msctls_statusbar32")) {
      platform_.messageBox(this, QStringLiteral("Uh oh..."), MsgButtons::Ok, MsgIcon::None, QString());
      return;
    }
    hBarraStato = new BarraStato(clientArea, testo);
    hBarraStato->show();
  }
  const int w = clientArea->width();
  const int h = clientArea->height();
  // A client area 400 pixels high puts the top of the bar at 380.
  hBarraStato->setGeometry(0, h - kAltezzaBarra, w, kAltezzaBarra);
  hBarraStato->raise();
  // The numbers are right edges: a width of 600 ends part 0 at 500, and -1 lets part 1 run to the
  // border.
  const bool parti = hBarraStato->setParts({w - kLarghezzaParte1, -1});
  // A new bar already got this text from its constructor.
  if (!nuova) ScriviStato(hBarraStato, 0, 0, testo);
  if (parti) ScriviStato(hBarraStato, 1, 0, QString::fromStdString(state_.NomeRubrica));
}

void RubricaFrm::MostraSuggerimento(QWidget* control) {
  const std::string tag = control->property("Tag").toString().toStdString();
  const std::string tooltip = hints::tooltipFor(tag);
  // An empty tooltip leaves the control's present one in place, while the hint in the bar is
  // rewritten regardless.
  if (!tooltip.empty()) control->setToolTip(QString::fromStdString(tooltip));
  ScriviStato(hBarraStato, 0, 0, QString::fromStdString(hints::hintFor(tag, state_.NomeRubrica)));
}
