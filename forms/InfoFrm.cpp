/*
 * Builds the about window and answers its links and buttons. The constructor creates the controls,
 * sets the tab order and then runs Form_Load, which fills in the pictures, the version and the
 * author's texts and so needs the controls to exist. A link is followed through eventFilter or
 * through the LinkLabel's activated signal; both end in openLink, which checks the target before
 * the platform opens it. The system information button looks its program up in the registry.
 */
#include "forms/InfoFrm.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "forms/Accessibility.h"
#include "forms/Drawing.h"
#include "forms/FormHelpers.h"
#include "forms/LinkLabel.h"
#include "forms/Reports.h"
#include "model/Constants.h"
#include "model/ProgramState.h"
#include "model/SafeTarget.h"
#include "model/SysInfo.h"
#include "model/Versione.h"
#include "platform/Platform.h"

namespace {

// At 15 twips to the pixel, 5790 / 15 = 386 and 3390 / 15 = 226.
constexpr int kClientWidth = 386;   // 5790 twips
constexpr int kClientHeight = 226;  // 3390 twips

// Styles `l` when the caller passes one, such as a LinkLabel, and makes a plain QLabel otherwise;
// `parent` is used only for the new one, so a passed label keeps its own.
QLabel* makeLabel(QWidget* parent, const char* name, const QColor& colore, const QFont& font, QLabel* l = nullptr) {
  if (!l) l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(font);
  l->setAutoFillBackground(false);  // transparent
  setForeground(l, colore);
  return l;
}

QPushButton* makeButton(QWidget* parent, const char* name, int left, int top, const QString& tip) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  // 660 by 585 twips is 44 by 39 pixels, which leaves a border round the 32-pixel icon.
  place(b, left, top, 660, 585);
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  b->setIconSize(QSize(32, 32));
  // A push button in a QDialog is auto-default unless this is cleared, and Enter could then press
  // one that lacks the focus.
  b->setAutoDefault(false);
  return b;
}

// A horizontal line from x1 to x2 at y (twips), `spessore` pixels thick.
void makeRule(QWidget* parent, int x1, int x2, int y, int spessore, const QColor& colore) {
  // Both ends are rounded to pixels first and the + 1 includes the last one: 90 to 5654 twips
  // gives pixels 6 to 377, a width of 372.
  makeLine(parent, QRect(px(x1), px(y), px(x2) - px(x1) + 1, spessore), colore);
}

}  // namespace

InfoFrm::InfoFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : QDialog(parent), state_(state), platform_(platform) {
  setObjectName(QStringLiteral("InfoFrm"));
  // CustomizeWindowHint drops the default title bar hints, so the title and the close button have
  // to be asked for by name.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);
  setFont(programFont());
  buildControls();
  enterPressesButtons(this);
  // The links in reading order, then the buttons; the window opens on "Uscita".
  setTabOrder(lblDescription[1], Image1);
  // Each call places its second widget right after its first, so the pairs must be chained in this
  // order.
  setTabOrder(Image1, cmdOK);
  setTabOrder(cmdOK, cmdSysInfo);
  Form_Load();
  cmdOK->setFocus();
}

void InfoFrm::setVisible(bool visible) {
  QDialog::setVisible(visible);
  if (visible && isVisible()) activateWindow();
}

void InfoFrm::buildControls() {
  const QColor nero(0, 0, 0);
  InfoFra = new CaptionedFrame(this);
  InfoFra->setObjectName(QStringLiteral("InfoFra"));
  place(InfoFra, 840, 0, 4215, 1095);

  picIcon = new QLabel(InfoFra);
  picIcon->setObjectName(QStringLiteral("picIcon"));
  place(picIcon, 360, 360, 480, 480);
  picIcon->setAccessibleName(QString::fromUtf8(costanti::NomeProgramma));

  lblTitle = makeLabel(InfoFra, "lblTitle", nero, fontSans(12, true));
  place(lblTitle, 1200, 240, 2250, 300);
  lblTitle->setText(QStringLiteral("Titolo applicazione"));
  lblVersion = makeLabel(InfoFra, "lblVersion", QColor(0, 0, 192), fontSans(12, true));
  place(lblVersion, 1200, 600, 1080, 300);
  lblVersion->setText(QStringLiteral("Versione"));

  for (int i = 0; i < 2; ++i) {
    const std::string name = "lblDescription_" + std::to_string(i);
    // The second line is the mail link, reached from the keyboard too.
    QLabel* l = i == 1 ? new LinkLabel(this) : nullptr;
    lblDescription[static_cast<std::size_t>(i)] = makeLabel(this, name.c_str(), nero, fontSans(8.25), l);
    lblDescription[static_cast<std::size_t>(i)]->installEventFilter(this);
  }
  place(lblDescription[0], 240, 1200, 4725, 210);
  lblDescription[0]->setText(QStringLiteral("Numeri di telefono, indirizzi E-mail e siti Web a portata di mano."));
  // Only moved, not sized: its two lines of text are set in Form_Load, where adjustSize fits the
  // label to them.
  lblDescription[1]->move(px(240), px(1440));
  lblDescription[1]->setToolTip(QStringLiteral("Inviami un E-mail!"));

  auto* sito = new LinkLabel(this);
  Image1 = sito;
  Image1->setObjectName(QStringLiteral("Image1"));
  place(Image1, 4846, 1320, 480, 480);
  Image1->setToolTip(QStringLiteral("Visita il mio sito Web!"));
  Image1->setAccessibleName(QStringLiteral("Sito Web"));
  Image1->installEventFilter(this);
  connect(sito, &LinkLabel::activated, this, &InfoFrm::Image1_Click);
  // The cast holds because the loop above makes entry 1 a LinkLabel; entry 0 is a plain QLabel.
  connect(static_cast<LinkLabel*>(lblDescription[1]), &LinkLabel::activated, this, [this] { lblDescription_Click(1); });

  cmdOK = makeButton(this, "cmdOK", 4800, 2040, QStringLiteral("Uscita"));
  connect(cmdOK, &QPushButton::clicked, this, &InfoFrm::cmdOK_Click);
  cmdSysInfo = makeButton(this, "cmdSysInfo", 4800, 2640, QStringLiteral("System Info..."));
  connect(cmdSysInfo, &QPushButton::clicked, this, &InfoFrm::cmdSysInfo_Click);

  // An etched separator: a grey line over the 3-D highlight.
  makeRule(this, 90, 5654, 1965, 1, QColor(128, 128, 128));
  // Starts one pixel to the right of the grey line and one below it: x 7 against 6, y 132 against
  // 131.
  makeRule(this, 105, 5654, 1980, 2, QApplication::palette().color(QPalette::Light));

  lblDisclaimer = makeLabel(this, "lblDisclaimer", QColor(192, 0, 0), fontSans(8.25));
  place(lblDisclaimer, 240, 2160, 4455, 1065);
  lblDisclaimer->setWordWrap(true);
  lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblDisclaimer->setText(
      QString::fromUtf8("Attenzione: questo programma è fornito così com'è, senza garanzie di alcun tipo, esplicite o "
                        "implicite. L'autore non risponde di danni o perdite di dati derivanti dal suo uso: "
                        "conserva sempre una copia dei tuoi archivi."));
}

void InfoFrm::Form_Load() {
  CaricaCursore(state_);
  ImpostaCursore(lblDescription[1], state_);
  ImpostaCursore(Image1, state_);

  picIcon->setPixmap(resourcePixmap(5, QSize(32, 32)));
  Image1->setPixmap(resourcePixmap(22, QSize(32, 32)));
  cmdOK->setIcon(resourceIcon(10));
  cmdSysInfo->setIcon(resourceIcon(23));

  CentraForm(this);
  const QString nome = QString::fromUtf8(costanti::NomeProgramma);
  setWindowTitle(QStringLiteral("Informazioni su ") + nome);
  lblVersion->setText(
      QStringLiteral("Versione %1.%2.%3").arg(versione::Major).arg(versione::Minor).arg(versione::Revision));
  lblVersion->adjustSize();
  lblTitle->setText(nome);
  lblTitle->adjustSize();
  lblDescription[1]->setText(QString::fromUtf8("Programma di proprietà di ") + QString::fromUtf8(costanti::AutoreNome) +
                             QLatin1Char(' ') + QString::fromUtf8(costanti::AutoreCognome) +
                             QStringLiteral(", 1998-2002") + crlf() + QString::fromUtf8(costanti::PostaAutore));
  lblDescription[1]->adjustSize();
}

bool InfoFrm::eventFilter(QObject* watched, QEvent* event) {
  // A double-click is one click and a double-click, not two clicks: the
  // release that ends it opens the link no second time.
  if (event->type() == QEvent::MouseButtonDblClick) doppioClic_ = watched;
  if (event->type() == QEvent::MouseButtonRelease) {
    // A double-click arrives as press, release, double-click, release: the first release finds
    // `doppioClic_` null and opens the link, the last finds it equal to `watched` and opens
    // nothing. Clearing it here lets the next click count again.
    const bool fineDoppioClic = doppioClic_ == watched;
    doppioClic_ = nullptr;
    const auto* me = static_cast<QMouseEvent*>(event);
    auto* w = fineDoppioClic ? nullptr : qobject_cast<QWidget*>(watched);
    // A click: the left button released over the control it was pressed on.
    if (w && me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint())) {
      if (w == Image1)
        Image1_Click();
      else if (w == lblDescription[0])
        lblDescription_Click(0);
      else if (w == lblDescription[1])
        lblDescription_Click(1);
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The platform also gets the first three characters of the program's path, such as "C:\" from
// "C:\Dati\"; a shorter path is passed whole.
void InfoFrm::openLink(const std::string& target) {
  // Only what passes the check reaches the system's opener.
  if (const auto sicuro = safeTarget(target))
    platform_.openTarget(this, *sicuro, state_.PercorsoProgramma.substr(0, 3));
}

void InfoFrm::Image1_Click() { openLink(costanti::SitoAutore); }

void InfoFrm::lblDescription_Click(int) { openLink(std::string("mailto:") + costanti::PostaAutore); }

void InfoFrm::cmdOK_Click() { close(); }

void InfoFrm::cmdSysInfo_Click() { StartSysInfo(); }

// Tries two registry values in turn: the first is a complete path to start, the second a location
// to which the file name is added. The second is read only when GetKeyValue returns false for the
// first; a first value that is read but starts nothing leads straight to the message.
void InfoFrm::StartSysInfo() {
  Registry& reg = platform_.registry();
  std::string SysInfoPath;
  bool avviato = false;
  if (sysinfo::GetKeyValue(reg, Registry::HkeyLocalMachine, sysinfo::KeySysInfo, sysinfo::ValSysInfo, SysInfoPath)) {
    // An empty path (a value of another type) names no program.
    avviato = !SysInfoPath.empty() && platform_.startProgram(SysInfoPath);
  } else if (sysinfo::GetKeyValue(reg, Registry::HkeyLocalMachine, sysinfo::KeySysInfoLoc, sysinfo::ValSysInfoLoc,
                                  SysInfoPath)) {
    const std::string programma = SysInfoPath + sysinfo::SysInfoFile;
    avviato = EsisteFile(platform_, programma) && platform_.startProgram(programma);
  }
  if (!avviato)
    platform_.messageBox(this, QStringLiteral("Le informazioni sul sistema non sono disponibili in questa fase"),
                         MsgButtons::Ok, MsgIcon::None, QString());
}
