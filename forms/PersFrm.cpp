#include "forms/PersFrm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <algorithm>

#include "forms/Accessibility.h"
#include "forms/CampoTesto.h"
#include "forms/Drawing.h"
#include "forms/FormHelpers.h"
#include "forms/IntestMdl.h"
#include "model/ProgramState.h"
#include "model/Record.h"
#include "model/Settings.h"
#include "platform/Platform.h"

namespace {

// The caption above each letterhead box, the box and its typing limit (0: none).
struct Riga {
  const char* etichetta;
  const char* nome;
  Place lbl, txt;
  int limite;
};
const Riga kRighe[8] = {
    {"Primo rigo dell'intestazione:", "Intest1Txt", {120, 50, 4935, 250}, {120, 300, 4935, 330}, 30},
    {"Secondo rigo dell'intestazione:", "Intest2Txt", {120, 705, 4935, 250}, {120, 960, 4935, 330}, 0},
    {"Indirizzo (Via e numero civico):", "IndirTxt", {120, 1350, 4935, 250}, {120, 1600, 4935, 330}, 0},
    {"C.A.P. ", "CapTxt", {120, 2025, 735, 250}, {120, 2275, 735, 330}, 5},
    {"Località", "LocalitaTxt", {960, 2025, 2535, 250}, {960, 2275, 2535, 330}, 20},
    {"Provincia:", "ProvTxt", {3600, 2025, 1455, 250}, {3600, 2275, 1455, 330}, 13},
    {"Numero di telefono:", "TelefonoTxt", {120, 2675, 2415, 255}, {120, 2925, 2415, 330}, 15},
    {"Numero di Telefax:", "FaxTxt", {2640, 2675, 2415, 255}, {2640, 2925, 2415, 330}, 15},
};

const QColor kRossoCornice(192, 0, 0);

// Frame captions in dark red; what the frame holds keeps the usual text
// colour. Call it once the frame's controls are made.
void colourFrameCaption(QGroupBox* fra) {
  const QColor normale = fra->palette().color(QPalette::WindowText);
  setForeground(fra, kRossoCornice);
  for (QWidget* w : fra->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) setForeground(w, normale);
}

// Tab enters an option group at its selected option, as the system's own
// dialogs do; left to itself the toolkit enters at the first one. Qt moves
// the stop to whichever option takes the focus, which after a click or an
// arrow key is the selected one.
void makeTabStop(QRadioButton* scelta) {
  for (QRadioButton* o : scelta->parentWidget()->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
    o->setFocusPolicy(o == scelta ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace

PersFrm::PersFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : ProgramDialog(parent), state_(state), platform_(platform) {
  setObjectName(QStringLiteral("PersFrm"));
  setWindowTitle(QStringLiteral("Modem e Intestazione stampe..."));
  // A tool window: narrow caption, no system menu, no close button, no
  // taskbar entry; the two buttons are the way out.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(px(5175), px(5745));
  buildControls();
  // The designed place on the screen, not centred.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint origine = screen ? screen->geometry().topLeft() : QPoint();
  placeOnScreen(this, origine + QPoint(px(3285), px(2085)));
  enterPressesButtons(this);
  Form_Load();
  ChiudiCmd->setFocus();
}

void PersFrm::buildControls() {
  CampoTesto** caselle[8] = {&Intest1Txt,  &Intest2Txt, &IndirTxt,    &CapTxt,
                             &LocalitaTxt, &ProvTxt,    &TelefonoTxt, &FaxTxt};
  for (std::size_t i = 0; i < 8; ++i) {
    const Riga& r = kRighe[i];
    auto* l = new CaptionLabel(QString::fromUtf8(r.etichetta), this);
    l->setObjectName(QStringLiteral("IntestLbl_%1").arg(i));
    place(l, r.lbl);
    IntestLbl[i] = l;

    auto* t = new CampoTesto(platform_, this);
    t->setObjectName(QString::fromUtf8(r.nome));
    t->setFont(fontCourier(9));
    t->setLimite(r.limite);
    place(t, r.txt);
    nameFromCaption(t, l);
    *caselle[i] = t;
    intestazione_[i] = t;
  }

  buildModem();
  buildAlignment();

  SalvaCmd = new QPushButton(QStringLiteral("Salva ed &Esci"), this);
  SalvaCmd->setObjectName(QStringLiteral("SalvaCmd"));
  place(SalvaCmd, 3120, 4560, 1815, 495);
  // The default button: Enter in any control but a button clicks it.
  SalvaCmd->setDefault(true);
  connect(SalvaCmd, &QPushButton::clicked, this, &PersFrm::SalvaCmd_Click);

  ChiudiCmd = new QPushButton(QStringLiteral("&Chiudi"), this);
  ChiudiCmd->setObjectName(QStringLiteral("ChiudiCmd"));
  place(ChiudiCmd, 3120, 5160, 1815, 495);
  connect(ChiudiCmd, &QPushButton::clicked, this, &PersFrm::ChiudiCmd_Click);

  QWidget* ordine[] = {ChiudiCmd,  SalvaCmd,    Intest1Txt, Intest2Txt,  IndirTxt,      CapTxt,        LocalitaTxt,
                       ProvTxt,    TelefonoTxt, FaxTxt,     AllineaPct,  AllineaOpt[0], AllineaOpt[1], AllineaOpt[2],
                       ModemOkChk, ToneOpt[0],  ToneOpt[1], PortaScroll, AddsTxt};
  for (std::size_t i = 0; i + 1 < std::size(ordine); ++i) setTabOrder(ordine[i], ordine[i + 1]);
}

void PersFrm::buildModem() {
  auto* cornice = new CaptionedFrame(QStringLiteral("Configurazione Modem:"), this);
  modemFra = cornice;
  modemFra->setObjectName(QStringLiteral("modemFra"));
  place(modemFra, 120, 3360, 4935, 975);

  ModemOkChk = new QCheckBox(QStringLiteral("Abilita l'uso del Modem"), modemFra);
  ModemOkChk->setObjectName(QStringLiteral("ModemOkChk"));
  place(ModemOkChk, 240, 240, 1935, 195);
  widenToCaption(ModemOkChk, px(2400) - 1);

  static const char* const kToni[2] = {"A Toni", "A Impulsi"};
  static const Place kToniPlace[2] = {{240, 600, 855, 195}, {1200, 600, 975, 195}};
  for (std::size_t i = 0; i < 2; ++i) {
    ToneOpt[i] = new QRadioButton(QString::fromUtf8(kToni[i]), modemFra);
    ToneOpt[i]->setObjectName(QStringLiteral("ToneOpt_%1").arg(i));
    place(ToneOpt[i], kToniPlace[i]);
    widenToCaption(ToneOpt[i], i == 0 ? px(1200) : px(2400) - 1);
    connect(ToneOpt[i], &QRadioButton::toggled, this, [o = ToneOpt[i]](bool on) {
      if (on) makeTabStop(o);
    });
  }

  // The etched separator: shadow, then highlight, one pixel apart; it
  // starts below the frame's border, whatever the caption's font.
  const QColor colori[2] = {palette().color(QPalette::Dark), palette().color(QPalette::Light)};
  const int alto = std::max(px(120), cornice->borderTop() + 3);
  for (std::size_t i = 0; i < 2; ++i)
    makeLine(modemFra, QRect(px(i == 0 ? 2400 : 2415), alto, 1, px(960) - alto), colori[i]);

  static const char* const kModemLbl[2] = {"Porta:", "Comandi aggiuntivi:"};
  static const Place kModemLblPlace[2] = {{2520, 270, 775, 255}, {3400, 270, 1440, 255}};
  for (std::size_t i = 0; i < 2; ++i) {
    auto* l = new CaptionLabel(QString::fromUtf8(kModemLbl[i]), modemFra, i == 0);
    l->setObjectName(QStringLiteral("ModemLbl_%1").arg(i));
    place(l, kModemLblPlace[i]);
    l->adjustSize();  // sized to its caption, inside the frame
    fitCaptionLabel(l, modemFra->width() - 4);
    ModemLbl[i] = l;
  }

  buildPort();

  AddsTxt = new CampoTesto(platform_, modemFra);
  AddsTxt->setObjectName(QStringLiteral("AddsTxt"));
  AddsTxt->setLimite(4);
  place(AddsTxt, 3400, 550, 1440, 285);
  AddsTxt->KeyPress = [](std::int16_t& k) { FiltroMaiuscole(k); };
  nameFromCaption(AddsTxt, ModemLbl[1]);
  colourFrameCaption(modemFra);
}

void PersFrm::buildPort() {
  PortaLbl = new QLabel(modemFra);
  PortaLbl->setObjectName(QStringLiteral("PortaLbl"));
  PortaLbl->setStyleSheet(QStringLiteral("QLabel { background-color: palette(base); border: 1px solid black; }"));
  PortaLbl->setAlignment(Qt::AlignCenter);
  place(PortaLbl, 2520, 550, 255, 285);

  PortaScroll = new QScrollBar(Qt::Horizontal, modemFra);
  PortaScroll->setObjectName(QStringLiteral("PortaScroll"));
  place(PortaScroll, 2800, 550, 495, 285);
  // The range narrows to the four ports at the activation.
  PortaScroll->setRange(0, 32767);
  PortaScroll->setSingleStep(1);
  PortaScroll->setPageStep(1);
  PortaScroll->setFocusPolicy(Qt::StrongFocus);
  PortaScroll->installEventFilter(this);
  connect(PortaScroll, &QScrollBar::valueChanged, this, [this] { PortaScroll_Change(); });
  connect(PortaScroll, &QScrollBar::sliderMoved, this, [this] { PortaScroll_Scroll(); });
  nameFromCaption(PortaScroll, ModemLbl[0]);
}

void PersFrm::buildAlignment() {
  AllineaFra = new CaptionedFrame(QStringLiteral("Allineamento Intestazione:"), this);
  AllineaFra->setObjectName(QStringLiteral("AllineaFra"));
  place(AllineaFra, 120, 4440, 2775, 1215);

  AllineaPct = new QLabel(AllineaFra);
  AllineaPct->setObjectName(QStringLiteral("AllineaPct"));
  AllineaPct->setAccessibleName(QStringLiteral("Anteprima dell'allineamento"));
  AllineaPct->setFocusPolicy(Qt::TabFocus);
  place(AllineaPct, 120, 265, 1260, 795);

  static const char* const kAllinea[3] = {"A &Sinistra", "Al &Centro", "A &Destra"};
  static const Place kAllineaPlace[3] = {{1560, 240, 1095, 195}, {1560, 480, 1095, 375}, {1560, 840, 1095, 315}};
  for (std::size_t i = 0; i < 3; ++i) {
    auto* o = new QRadioButton(QString::fromUtf8(kAllinea[i]), AllineaFra);
    o->setObjectName(QStringLiteral("AllineaOpt_%1").arg(i));
    place(o, kAllineaPlace[i]);
    widenToCaption(o, px(2775) - 2);
    // Selected by a click, a key or the load alike.
    connect(o, &QRadioButton::toggled, this, [this, i, o](bool on) {
      if (!on) return;
      makeTabStop(o);
      AllineaOpt_Click(static_cast<int>(i));
    });
    AllineaOpt[i] = o;
  }
  colourFrameCaption(AllineaFra);
}

void PersFrm::Form_Load() {
  VerificaFileInt(state_, platform_, this);
  CaricaIntestazione();
  MostraAllineamento();
}

void PersFrm::Form_Activate() {
  PortaScroll->setRange(1, 4);
  if (!portaDecodificata_) PortaScroll->setValue(2);
  PortaScroll_Change();
  ChiudiCmd->setFocus();
}

bool PersFrm::eventFilter(QObject* watched, QEvent* e) {
  // Qt's horizontal scroll bar takes Left and Right the wrong way round
  // (its controls are inverted for the sake of vertical bars); here Left
  // goes down a port and Right up, as the arrows and Up, Down do.
  if (watched == PortaScroll && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if ((k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right)) {
      PortaScroll->triggerAction(k->key() == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                          : QAbstractSlider::SliderSingleStepAdd);
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void PersFrm::PortaScroll_Change() { showPort(PortaScroll->value()); }

// While dragged, the thumb's place is the position.
void PersFrm::PortaScroll_Scroll() { showPort(PortaScroll->sliderPosition()); }

void PersFrm::showPort(int posizione) {
  PortaLbl->setText(QString::number(posizione));
  PortaScelta = static_cast<std::uint8_t>(posizione);
}

void PersFrm::AllineaOpt_Click(int) { ScegliAllineamento(); }

void PersFrm::SalvaCmd_Click() {
  ComponiIntestazione();
  SalvaFileIntest(state_, platform_, TestoIntest, this);
  accept();
}

void PersFrm::ChiudiCmd_Click() { reject(); }

void PersFrm::CaricaIntestazione() {
  for (std::size_t i = 0; i < 8; ++i) {
    CampoTesto* t = intestazione_[i];
    QString testo = fromAnsi(trimBlanks(state_.DatiIntest[i]));
    // A box holds no more than its limit, also of what the file says.
    if (t->limite() > 0) testo.truncate(t->limite());
    t->setText(testo);
  }
  if (const auto a = settings::alignmentOf(state_.DatiIntest[8])) {
    Allineamento = *a;
    riga9Intatta_.reset();
  } else {
    // A value with no option: none is shown, and the line goes back as read.
    Allineamento = 255;
    riga9Intatta_ = trimBlanks(state_.DatiIntest[8]);
  }
  ValoreRiga10 = trimBlanks(state_.DatiIntest[9]);
  if (ValoreRiga10.empty()) ValoreRiga10 = "0";
  AssegnaValModem();
}

void PersFrm::AssegnaValModem() {
  const settings::ModemSettings m = settings::decodeModem(state_.ConfigModem());
  portaDecodificata_ = m.enabled;
  if (m.enabled) {
    ModemOkChk->setChecked(true);
    ToneOpt[m.tone ? 0 : 1]->setChecked(true);
    PortaScroll->setValue(m.port);
    PortaScelta = static_cast<std::uint8_t>(m.port);
    AddsTxt->setText(fromAnsi(m.extra));
  } else {
    ModemOkChk->setChecked(false);
    AddsTxt->clear();
  }
}

void PersFrm::ComponiConfigModem() {
  state_.DatiIntest[10] =
      settings::composeModem(ModemOkChk->isChecked(), ToneOpt[0]->isChecked(), PortaScelta, toAnsi(AddsTxt->text()));
}

void PersFrm::ComponiIntestazione() {
  ComponiConfigModem();
  settings::Lines pezzi;
  for (std::size_t i = 0; i < 8; ++i) pezzi[i] = trimBlanks(toAnsi(intestazione_[i]->text()));
  pezzi[8] = riga9Intatta_ ? *riga9Intatta_ : std::to_string(Allineamento);
  pezzi[9] = ValoreRiga10;
  pezzi[10] = state_.DatiIntest[10];
  TestoIntest = settings::joinLines(pezzi);
}

void PersFrm::showPreview(int numero) {
  const QPixmap pm = resourcePixmap(numero);
  AllineaPct->setPixmap(pm);
  // The picture box takes the size of its picture.
  if (!pm.isNull()) AllineaPct->resize(pm.deviceIndependentSize().toSize());
}

void PersFrm::MostraAllineamento() {
  if (Allineamento > 2) return;
  showPreview(50 + Allineamento);
  AllineaOpt[Allineamento]->setChecked(true);
}

void PersFrm::ScegliAllineamento() {
  int valore = 2;
  if (AllineaOpt[0]->isChecked())
    valore = 0;
  else if (AllineaOpt[1]->isChecked())
    valore = 1;
  showPreview(50 + valore);
  Allineamento = static_cast<std::uint8_t>(valore);
  riga9Intatta_.reset();
}
