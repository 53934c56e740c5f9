#include "forms/ElencoFrm.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <array>

#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "forms/RubricaMdl.h"
#include "model/Ansi.h"
#include "model/NameList.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

constexpr int kClientWidth = 464;   // 6960 twips
constexpr int kClientHeight = 253;  // 3795 twips

// Every 1252 byte is one character of the Basic Multilingual Plane, so a
// line becomes a QString by a table look-up, byte by byte.
const std::array<char16_t, 256>& tabella1252() {
  static const std::array<char16_t, 256> t = [] {
    std::array<char16_t, 256> a{};
    for (int b = 0; b < 256; ++b) a[static_cast<std::size_t>(b)] = static_cast<char16_t>(ansi::toUnicode(static_cast<std::uint8_t>(b)));
    return a;
  }();
  return t;
}

QString rigaVisibile(const std::string& bytes) {
  const auto& t = tabella1252();
  QString s(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = s.data();
  for (const char c : bytes) *out++ = QChar(t[static_cast<unsigned char>(c)]);
  return s;
}

}  // namespace

ElencoFrm::ElencoFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : QDialog(parent), state_(state), platform_(platform) {
  setObjectName(QStringLiteral("ElencoFrm"));
  setWindowTitle(QStringLiteral("Elenco"));
  // A fixed tool window: a small title bar with only the close button.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);

  RubricaLst = new QListWidget(this);
  RubricaLst->setObjectName(QStringLiteral("RubricaLst"));
  place(RubricaLst, 0, 0, 6975, 3000);
  RubricaLst->setFont(fontCourier(8.25));
  RubricaLst->setSelectionMode(QAbstractItemView::SingleSelection);
  RubricaLst->setSortingEnabled(false);
  // Every line has the same height: the view then lays out 32767 lines at once.
  RubricaLst->setUniformItemSizes(true);
  RubricaLst->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(RubricaLst, &QListWidget::itemDoubleClicked, this, [this] { RubricaLst_DblClick(); });

  NomeElencoLbl = new QLabel(this);
  NomeElencoLbl->setObjectName(QStringLiteral("NomeElencoLbl"));
  NomeElencoLbl->move(px(120), px(3300));
  NomeElencoLbl->setFont(fontSans(13.5, true));
  NomeElencoLbl->setAutoFillBackground(false);  // transparent
  setForeground(NomeElencoLbl, QColor(0, 0, 255));

  UscitaCmd = new QPushButton(this);
  UscitaCmd->setObjectName(QStringLiteral("UscitaCmd"));
  place(UscitaCmd, 5640, 3250, 1215, 495);
  UscitaCmd->setToolTip(QStringLiteral("Uscita"));
  UscitaCmd->setAccessibleName(QStringLiteral("Uscita"));
  UscitaCmd->setAutoDefault(false);
  connect(UscitaCmd, &QPushButton::clicked, this, &ElencoFrm::UscitaCmd_Click);

  Form_Load();
}

void ElencoFrm::Form_Load() {
  CentraForm(this);
  UscitaCmd->setIcon(resourceIcon(10));
  UscitaCmd->setIconSize(QSize(32, 32));
}

void ElencoFrm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (primaAttivazione_ && !e->spontaneous()) {
    primaAttivazione_ = false;
    Form_Activate();
  }
}

void ElencoFrm::Form_Activate() {
  NomeElencoLbl->setText(QString::fromStdString(state_.NomeRubrica));
  NomeElencoLbl->adjustSize();
  RubricaLst->hide();
  righeDiRecord_ = false;
  const archive::LoadResult esito = CaricaRubrica(state_, platform_, this);
  if (esito == archive::LoadResult::Empty) {
    RubricaLst->show();
    platform_.messageBox(this,
                         QStringLiteral("E' inutile richiedere l'elenco...") + crlf() + QStringLiteral("L'archivio '") +
                             QString::fromStdString(state_.NomeRubrica) + QString::fromUtf8("' è vuoto!"),
                         MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Hey man, "));
    RubricaLst->addItem(QStringLiteral(". . . . . . ."));
    return;
  }
  // A failed load has been reported and left the table empty: the list stays
  // empty and no line stands for a record.
  QStringList righe;
  righe.reserve(static_cast<qsizetype>(state_.Archivio.size()));
  for (const RecordRubrica& r : state_.Archivio) righe << rigaVisibile(namelist::line(r));
  RubricaLst->addItems(righe);
  righeDiRecord_ = esito == archive::LoadResult::Loaded;
  RubricaLst->scrollToTop();
  RubricaLst->show();
}

void ElencoFrm::RubricaLst_DblClick() {
  const QList<QListWidgetItem*> scelti = RubricaLst->selectedItems();
  if (!righeDiRecord_ || scelti.isEmpty()) return;
  const int indice = RubricaLst->row(scelti.first());
  if (indice < 0 || static_cast<std::size_t>(indice) >= state_.Archivio.size()) return;
  state_.NomeDaCercare = namelist::chosenName(state_.Archivio[static_cast<std::size_t>(indice)]);
  close();
}

void ElencoFrm::UscitaCmd_Click() { close(); }
