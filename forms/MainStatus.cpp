/*
 * Keeps a two-part bar at the bottom of the area: the greeting and the hints on the left, the
 * archive's name on the right. create() comes first and can be called again after the area changes
 * size, since it places the bar anew; the show methods write to the bar it made.
 */
#include "forms/MainStatus.h"

#include <QWidget>

#include "forms/ComStatusMdl.h"
#include "model/Constants.h"
#include "model/Hints.h"
#include "platform/Platform.h"

namespace {

constexpr int kHeight = 20;
constexpr int kPart1Width = 100;

QString greeting() {
  return QStringLiteral("Buon lavoro da ") + QString::fromUtf8(costanti::AutoreNome) + QStringLiteral(" ") +
         QString::fromUtf8(costanti::AutoreCognome) + QStringLiteral(", ") + QString::fromUtf8(costanti::AutoreSigla) +
         QStringLiteral("!");
}

}  // namespace

void MainStatus::create(const std::string& nomeRubrica) {
  const QString testo = greeting();
  const bool nuova = bar_ == nullptr;
  if (nuova) {
    if (!platform_.canCreate("msctls_statusbar32")) {
      platform_.messageBox(area_->window(), QStringLiteral("Uh oh..."), MsgButtons::Ok, MsgIcon::None, QString());
      return;
    }
    bar_ = new BarraStato(area_, testo);
    bar_->show();
  }
  const int w = area_->width();
  bar_->setGeometry(0, area_->height() - kHeight, w, kHeight);
  bar_->raise();
  // In an area 433 wide the first part ends at 333, which leaves the last 100 pixels to the
  // archive's name.
  const bool parti = bar_->setParts({w - kPart1Width, -1});
  // A new bar received the greeting through its constructor.
  if (!nuova) ScriviStato(bar_, 0, 0, testo);
  if (parti) showArchive(nomeRubrica);
}

void MainStatus::showArchive(const std::string& nomeRubrica) {
  ScriviStato(bar_, 1, 0, QString::fromStdString(nomeRubrica));
}

void MainStatus::showHint(QWidget* control, const std::string& nomeRubrica, bool phoneApp) {
  const std::string tag = control->property("Tag").toString().toStdString();
  const std::string tooltip = hints::tooltipFor(tag);
  if (!tooltip.empty()) control->setToolTip(QString::fromStdString(tooltip));
  const std::string hint = phoneApp && tag == "11" ? hints::phoneAppCallHint() : hints::hintFor(tag, nomeRubrica);
  ScriviStato(bar_, 0, 0, QString::fromStdString(hint));
}

void MainStatus::destroy() {
  delete bar_;
  // The null pointer is what makes the next create() build a new bar.
  bar_ = nullptr;
}
