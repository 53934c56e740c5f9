// The main window's controls and menus, placed as designed.
#include <QActionGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include "forms/ArchiveNames.h"
#include "forms/CampoTesto.h"
#include "forms/ComStatusMdl.h"
#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "forms/ResultLinesModel.h"
#include "forms/RubricaFrm.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

// Positions in this layout are in twips, 15 to the pixel: 6495 / 15 = 433 and 4110 / 15 = 274. The
// lowest fields end at 3390 + 375 = 3765 twips, row 251, which leaves 23 rows under them.
constexpr int kClientWidth = 433;   // 6495 twips
constexpr int kClientHeight = 274;  // 4110 twips

}  // namespace

// Every action is kept in a member as well as in its menu, so that other code can tick or trigger
// it. The menus belong to the menu bar and the actions to their menus, so nothing here is deleted
// by hand.
void RubricaFrm::costruisciMenu() {
  QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  for (int i = 0; i < 3; ++i) {
    mnuOptions[static_cast<std::size_t>(i)] = mnuFile->addAction(QString::fromUtf8(kArchivi[i].caption));
    mnuOptions[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("mnuOptions_%1").arg(i));
    // Qt flips the tick of a checkable action before it emits triggered, so the handler runs with
    // the tick already changed.
    mnuOptions[static_cast<std::size_t>(i)]->setCheckable(true);
    // The index is captured by value, as the loop variable is gone when the signal arrives.
    // mnuOptions_Click ignores numbers outside 0 to 2, so a longer list of archives needs that
    // check widened too.
    connect(mnuOptions[static_cast<std::size_t>(i)], &QAction::triggered, this, [this, i] { mnuOptions_Click(i); });
  }
  mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuBar1"));
  mnuEsci = mnuFile->addAction(QStringLiteral("Esci"));
  mnuEsci->setObjectName(QStringLiteral("mnuEsci"));
  connect(mnuEsci, &QAction::triggered, this, &RubricaFrm::mnuEsci_Click);

  QMenu* mnuStrume = menuBar()->addMenu(QStringLiteral("Strumenti"));
  mnuStrume->setObjectName(QStringLiteral("mnuStrume"));
  mnuPers = mnuStrume->addAction(QStringLiteral("Personalizza..."));
  mnuPers->setObjectName(QStringLiteral("mnuPers"));
  connect(mnuPers, &QAction::triggered, this, &RubricaFrm::mnuPers_Click);
  mnuStrume->addSeparator()->setObjectName(QStringLiteral("mnuBar0"));
  mnuElenco = mnuStrume->addAction(QStringLiteral("Elenco"));
  mnuElenco->setObjectName(QStringLiteral("mnuElenco"));
  connect(mnuElenco, &QAction::triggered, this, &RubricaFrm::mnuElenco_Click);
  mnuEsporta = mnuStrume->addAction(QStringLiteral("Esporta..."));
  mnuEsporta->setObjectName(QStringLiteral("mnuEsporta"));
  connect(mnuEsporta, &QAction::triggered, this, &RubricaFrm::mnuEsporta_Click);
  mnuImporta = mnuStrume->addAction(QStringLiteral("Importa..."));
  mnuImporta->setObjectName(QStringLiteral("mnuImporta"));
  connect(mnuImporta, &QAction::triggered, this, &RubricaFrm::mnuImporta_Click);
  mnuStrume->addSeparator()->setObjectName(QStringLiteral("mnuBar2"));
  mnuEraseRub = mnuStrume->addAction(QStringLiteral("Cancella Archivio"));
  mnuEraseRub->setObjectName(QStringLiteral("mnuEraseRub"));
  // The handler empties the table and the fields only if the erase went through; otherwise what is
  // on screen stays.
  connect(mnuEraseRub, &QAction::triggered, this, &RubricaFrm::mnuEraseRub_Click);

  QMenu* mnuInfo = menuBar()->addMenu(QStringLiteral("&Infos..."));
  mnuInfo->setObjectName(QStringLiteral("mnuInfo"));
  mnuInformazioni = mnuInfo->addAction(QStringLiteral("Informazioni"));
  mnuInformazioni->setObjectName(QStringLiteral("mnuInformazioni"));
  connect(mnuInformazioni, &QAction::triggered, this, &RubricaFrm::mnuInformazioni_Click);
}

// The order of the steps counts: Qt stacks a later sibling above an earlier one, and the closing
// loops over fields, captions and buttons need their arrays already filled.
void RubricaFrm::costruisciControlli() {
  clientArea = new QWidget(this);
  clientArea->setObjectName(QStringLiteral("clientArea"));
  clientArea->setFixedSize(kClientWidth, kClientHeight);
  clientArea->setProperty("Tag", QStringLiteral("99"));
  setCentralWidget(clientArea);
  // The main window's layout now dictates the window's size, so the user cannot stretch it and the
  // fixed client area never gains empty margins.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // Both colours are read once, while building, and shared by the etched lines and the author
  // label.
  const QColor ombra = palette().color(QPalette::Dark);
  const QColor luce = palette().color(QPalette::Light);
  // Etched lines under the menu bar and under the buttons.
  makeLine(clientArea, QStringLiteral("Line1_3"), QRect(0, 0, kClientWidth, 1), ombra);
  makeLine(clientArea, QStringLiteral("Line1_2"), QRect(0, 1, kClientWidth, 1), luce);
  // The rule under the buttons is a dark line at 840 twips (row 56) with a light one just below at
  // 855 (row 57). It stops at 4680 and resumes at 5580, leaving a gap for the author label that
  // starts at 4800.
  makeLine(clientArea, QStringLiteral("Line1_0"), QRect(0, px(840), px(4680), 1), ombra);
  makeLine(clientArea, QStringLiteral("Line1_1"), QRect(0, px(855), px(4680), 1), luce);
  makeLine(clientArea, QStringLiteral("Line2_0"), QRect(px(5580), px(840), kClientWidth - px(5580), 1), ombra);
  makeLine(clientArea, QStringLiteral("Line2_1"), QRect(px(5580), px(855), kClientWidth - px(5580), 1), luce);

  static const char* const kTooltip[12] = {"Esci",    "Aggiungi", "Salva modifiche", "Cerca",  "Cancella", "Modifica",
                                           "Annulla", "Elenco",   "Clipboard",       "E-mail", "Internet", "Chiama"};
  // Eleven places for twelve buttons: the last, "Chiama", is placed apart, from 3150 to 3700
  // twips, between the two option frames, which end at 3015 and begin at 3840.
  static const int kLeft[11] = {45, 600, 1155, 1725, 2280, 2835, 3390, 4050, 4620, 5355, 5910};
  for (int i = 0; i < 12; ++i) {
    auto* b = new QPushButton(clientArea);
    b->setObjectName(QStringLiteral("RubricaCmd_%1").arg(i));
    // Buttons take tags 0 to 11; captions, fields and frames start at 12, so a button's tag is
    // never shared with them.
    b->setProperty("Tag", QString::number(i));
    b->setAccessibleName(QString::fromUtf8(kTooltip[i]));
    b->setToolTip(QString::fromUtf8(kTooltip[i]));
    b->setIconSize(QSize(32, 32));
    // A click does not take the focus away from the field being typed in; the buttons are reached
    // with Tab.
    b->setFocusPolicy(Qt::TabFocus);
    if (i < 11)
      place(b, kLeft[i], 120, 550, 550);
    else
      place(b, 3150, 2475, 550, 550);
    // The index selects the case in RubricaCmd_Click, so the order of kTooltip and kLeft must
    // follow that switch: 2 saves, 4 deletes, 11 calls.
    connect(b, &QPushButton::clicked, this, [this, i] { RubricaCmd_Click(i); });
    RubricaCmd[static_cast<std::size_t>(i)] = b;
  }

  // The embossed author label: the highlight copy lies one pixel off, behind.
  for (int i = 1; i >= 0; --i) {
    // Counting down creates the light copy first, so the dark one, created second, is stacked over
    // it.
    auto* l = new QLabel(clientArea);
    l->setObjectName(QStringLiteral("QuorLbl_%1").arg(i));
    l->setFont(fontSans(8.25, false, true));
    setForeground(l, i == 0 ? ombra : luce);
    l->move(px(i == 0 ? 4800 : 4815), px(i == 0 ? 720 : 735));
    l->installEventFilter(this);
    QuorLbl[static_cast<std::size_t>(i)] = l;
  }

  // A rectangle in twips. The tables below are parallel: entry i of each describes the same field,
  // so a field added or moved must change in all of them.
  struct Posto {
    int left, top, width, height;
  };
  static const char* const kEtichetta[9] = {"Cognome e nome:",
                                            "Indirizzo e numero civico:",
                                            "C.A.P.:",
                                            "Città:",
                                            "Prov.:",
                                            "Telefono:",
                                            "Telefax/Cellulare:",
                                            "Indirizzo E-mail:",
                                            "Indirizzo Internet del Sito Web:"};
  // Each caption ends one pixel above its field: 960 + 255 = 1215, and the field starts at 1230.
  static const Posto kLbl[9] = {{0, 960, 3240, 255},     {3255, 960, 3240, 255}, {0, 1680, 840, 255},
                                {840, 1680, 2040, 255},  {2880, 1680, 480, 255}, {3360, 1680, 1545, 255},
                                {4920, 1680, 1575, 255}, {0, 3120, 2745, 255},   {2760, 3120, 3750, 255}};
  static const Posto kTxt[9] = {{0, 1230, 3240, 375},    {3255, 1230, 3240, 375}, {0, 1950, 835, 375},
                                {840, 1950, 2035, 375},  {2880, 1950, 475, 375},  {3360, 1950, 1550, 375},
                                {4920, 1950, 1575, 375}, {0, 3390, 2750, 375},    {2760, 3390, 3750, 375}};
  // A caption and its field share a tag. The two telephone fields both have 50, so the tag alone
  // does not tell them apart.
  static const char* const kTag[9] = {"12", "13", "22", "23", "21", "50", "50", "16", "17"};
  static const int kLimite[9] = {25, 25, 5, 15, 2, 12, 12, 22, 30};

  RubricaCmb = new QComboBox(clientArea);
  RubricaCmb->setObjectName(QStringLiteral("RubricaCmb"));
  RubricaCmb->setEditable(true);
  // Text typed into the editable box and confirmed with Enter is not added to the list as a new
  // line.
  RubricaCmb->setInsertPolicy(QComboBox::NoInsert);
  // The combo box is the model's parent and deletes it.
  righe_ = new ResultLinesModel(RubricaCmb);
  RubricaCmb->setModel(righe_);
  RubricaCmb->setFont(fontCourier(9.75));
  // Thousands of lines: measure one, not each of them.
  RubricaCmb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (auto* list = qobject_cast<QListView*>(RubricaCmb->view())) {
    list->setUniformItemSizes(true);
    // Lay out the first rows at once and the rest while the user looks.
    list->setLayoutMode(QListView::Batched);
    // The batch size takes effect only in Batched mode: rows are laid out 200 at a time, with
    // events handled in between.
    list->setBatchSize(200);
  }
  // Same corner and width as the name field but 360 high against 375, so the field covers it
  // completely.
  place(RubricaCmb, 0, 1230, 3240, 360);
  // activated comes only from a choice by the user, even of the line already current, so filling
  // the list from code does not open a record.
  connect(RubricaCmb, qOverload<int>(&QComboBox::activated), this, [this](int) { RubricaCmb_Click(); });

  for (int i = 0; i < 9; ++i) {
    const auto k = static_cast<std::size_t>(i);
    auto* l = new QLabel(QString::fromUtf8(kEtichetta[i]), clientArea);
    l->setObjectName(QStringLiteral("RubricaLbl_%1").arg(i));
    styleCaptionLabel(l);
    place(l, kLbl[i].left, kLbl[i].top, kLbl[i].width, kLbl[i].height);
    l->setProperty("Tag", QString::fromUtf8(kTag[i]));
    RubricaLbl[k] = l;

    auto* t = new CampoTesto(platform_, clientArea);
    t->setObjectName(QStringLiteral("RubricaTxt_%1").arg(i));
    t->setFont(fontCourier(9.75));
    place(t, kTxt[i].left, kTxt[i].top, kTxt[i].width, kTxt[i].height);
    t->setLimite(kLimite[i]);
    t->setProperty("Tag", QString::fromUtf8(kTag[i]));
    if (i == 2 || i == 4) t->setAlignment(Qt::AlignCenter);
    // The filters take the key by reference and can change it. Name, address, town and province
    // pass through FiltroMaiuscole, postal code and both telephone numbers through FiltroNumerico;
    // e-mail and web address (7 and 8) have no filter.
    if (i == 0 || i == 1 || i == 3 || i == 4)
      t->KeyPress = [](std::int16_t& k) { FiltroMaiuscole(k); };
    else if (i == 2 || i == 5 || i == 6)
      t->KeyPress = [this](std::int16_t& k) { FiltroNumerico(k, platform_); };
    RubricaTxt[k] = t;
  }
  // "Prov.:" is sized to its caption.
  RubricaLbl[4]->adjustSize();
  // adjustSize also changed the height, so the 255 twips of the other captions are put back.
  RubricaLbl[4]->resize(RubricaLbl[4]->width(), px(255));
  // The combo box lies under the name field until it offers names.
  RubricaCmb->stackUnder(RubricaTxt[0]);

  ChiamaFra = new QGroupBox(QStringLiteral(" Effettua chiamata "), clientArea);
  ChiamaFra->setObjectName(QStringLiteral("ChiamaFra"));
  place(ChiamaFra, 0, 2400, 3015, 615);
  ChiamaFra->setProperty("Tag", QStringLiteral("14"));
  // The frame is the parent, so positions count from its corner, and Qt keeps the buttons
  // exclusive within each frame: a choice here does not clear the one in TipoFra.
  ChiamaOpt[0] = new QRadioButton(QStringLiteral("al Telefono"), ChiamaFra);
  place(ChiamaOpt[0], 120, 240, 1095, 255);
  ChiamaOpt[1] = new QRadioButton(QStringLiteral("al Cellulare (Fax)"), ChiamaFra);
  place(ChiamaOpt[1], 1320, 240, 1575, 255);

  TipoFra = new QGroupBox(QString::fromUtf8("Il nominativo è un "), clientArea);
  TipoFra->setObjectName(QStringLiteral("TipoFra"));
  place(TipoFra, 3840, 2400, 2655, 615);
  TipoFra->setProperty("Tag", QStringLiteral("15"));
  TipoOpt[0] = new QRadioButton(QStringLiteral("Fornitore"), TipoFra);
  place(TipoOpt[0], 360, 240, 1215, 255);
  TipoOpt[1] = new QRadioButton(QStringLiteral("Cliente"), TipoFra);
  place(TipoOpt[1], 1680, 240, 855, 255);
  for (int i = 0; i < 2; ++i) {
    ChiamaOpt[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("ChiamaOpt_%1").arg(i));
    ChiamaOpt[static_cast<std::size_t>(i)]->setProperty("Tag", QStringLiteral("14"));
    TipoOpt[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("TipoOpt_%1").arg(i));
    TipoOpt[static_cast<std::size_t>(i)]->setProperty("Tag", QStringLiteral("15"));
  }

  // Mouse movements bring the hints; the labels also take the two gestures.
  QList<QWidget*> suggeriti;
  for (auto* w : RubricaTxt) suggeriti << w;
  for (auto* w : RubricaLbl) suggeriti << w;
  for (auto* w : RubricaCmd) suggeriti << w;
  suggeriti << ChiamaOpt[0] << ChiamaOpt[1] << TipoOpt[0] << TipoOpt[1] << ChiamaFra << TipoFra;
  for (QWidget* w : suggeriti) {
    // Without tracking, Qt sends mouse moves only while a button is held down, and eventFilter
    // would show no hint on plain hovering.
    w->setMouseTracking(true);
    w->installEventFilter(this);
  }
  // Chains the fields 0 to 8 in reading order. The loop stops at 7 because each step also uses i +
  // 1.
  setTabOrder(RubricaTxt[0], RubricaTxt[1]);
  for (int i = 1; i < 8; ++i)
    setTabOrder(RubricaTxt[static_cast<std::size_t>(i)], RubricaTxt[static_cast<std::size_t>(i + 1)]);
}
