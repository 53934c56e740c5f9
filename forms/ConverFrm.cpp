#include "forms/ConverFrm.h"

#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <new>

#include "forms/Accessibility.h"
#include "forms/BackupCopies.h"
#include "forms/CampoTesto.h"
#include "forms/Drawing.h"
#include "forms/FormHelpers.h"
#include "forms/FramePacer.h"
#include "forms/Reports.h"
#include "forms/SharedArchive.h"
#include "model/Listing.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

constexpr int kClientWidth = 386;   // 5790 twips
constexpr int kClientHeight = 218;  // 3270 twips
constexpr int kBarHeight = 20;

// Light cyan with a single black border, plain text centred. "Record
// corrente" is repainted at every entry of a run: one painter draws it all,
// and being opaque it spares the window beneath it.
class BorderedLabel : public QLabel {
 public:
  BorderedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setTextFormat(Qt::PlainText);  // a listing's name is never markup
    setContentsMargins(1, 1, 1, 1);
    setAlignment(Qt::AlignCenter);
    setForeground(this, Qt::black);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(192, 255, 255));
    // A listing's name comes blank-filled to its width: its text shows,
    // from its start, cut with an ellipsis when it is wider than the label.
    QString testo = text();
    while (testo.endsWith(QLatin1Char(' '))) testo.chop(1);
    testo = fontMetrics().elidedText(testo, Qt::ElideRight, contentsRect().width());
    style()->drawItemText(&p, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), testo,
                          QPalette::WindowText);
    // Last, so that a name wider than the label never covers it.
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

// What a run shows: the entry's name, the percentage and the bar.
struct RunDisplay {
  QLabel* name;
  QLabel* percent;
  QProgressBar* bar;

  // A step of the bar: the name and the figure first, so that the bar never
  // runs ahead of what they say.
  void step(const RecordElenco& voce, std::int32_t i, std::int32_t n, std::int32_t passo) const {
    name->setText(fromAnsi(voce.Nome.view()));
    percent->setText(QString::number(static_cast<qint64>(i) * 100 / n) + QStringLiteral(" %"));
    bar->setValue(std::min(bar->value() + passo, n));
  }
  // The run's end state, what the screen last shows: the last entry done and,
  // for a run that went to its end, the whole bar and "100 %" (the steps
  // alone stop short of them when the count is not a multiple of the step).
  void end(const ListingTable& righe, std::int32_t fatti, std::int32_t n) const {
    if (fatti > 0) name->setText(fromAnsi(righe[static_cast<std::size_t>(fatti - 1)].Nome.view()));
    if (fatti == n && bar->value() != n) {
      percent->setText(QStringLiteral("100 %"));
      bar->setValue(n);
    }
  }
};

QToolButton* pictureButton(const QString& caption, QWidget* parent) {
  // The picture above its caption, as on the main window's buttons.
  auto* b = new QToolButton(parent);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setIconSize(QSize(32, 32));
  b->setAutoRaise(false);
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

}  // namespace

ConverFrm::ConverFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : ProgramDialog(parent), state_(state), platform_(platform) {
  setObjectName(QStringLiteral("ConverFrm"));
  setWindowTitle(QStringLiteral("Conversione Elenco Telefonico"));
  // A fixed tool window with a bare title bar: no system menu, no close box.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);
  buildControls();
  enterPressesButtons(this);
  Form_Load();
}

ConverFrm::~ConverFrm() = default;

void ConverFrm::buildChoice() {
  RecFra = new CaptionedFrame(QStringLiteral(" Converti: "), this);
  RecFra->setObjectName(QStringLiteral("RecFra"));
  place(RecFra, 4080, 120, 1575, 855);
  static const char* const kRec[2] = {"Tutti Records", "Solo primi 100"};
  for (int i = 0; i < 2; ++i) {
    auto* o = new QRadioButton(QString::fromUtf8(kRec[i]), RecFra);
    o->setObjectName(QStringLiteral("RecOpt_%1").arg(i));
    place(o, 120, i == 0 ? 240 : 480, 1335, 255);
    widenToCaption(o, RecFra->width() - 3);
    RecOpt[static_cast<std::size_t>(i)] = o;
  }
}

void ConverFrm::buildFileNames() {
  FileInTxt = new CampoTesto(platform_, this);
  FileInTxt->setObjectName(QStringLiteral("FileInTxt"));
  place(FileInTxt, 120, 1920, 3825, 285);
  FileOutTxt = new CampoTesto(platform_, this);
  FileOutTxt->setObjectName(QStringLiteral("FileOutTxt"));
  place(FileOutTxt, 120, 2520, 3825, 285);
  nameFromCaption(FileInTxt, DescLbl[2]);
  nameFromCaption(FileOutTxt, DescLbl[3]);
  nameFromCaption(CapTxt, DescLbl[4]);
}

void ConverFrm::buildControls() {
  VaiCmd = pictureButton(QStringLiteral("Avvia conversione"), this);
  VaiCmd->setObjectName(QStringLiteral("VaiCmd"));
  place(VaiCmd, 120, 210, 1935, 735);
  connect(VaiCmd, &QToolButton::clicked, this, &ConverFrm::VaiCmd_Click);

  static const char* const kDesc[5] = {"% record elaborati", "Record corrente", "File da leggere",
                                       "File convertito da Scrivere", "C.A.P. Città:"};
  static const Place kDescPlace[5] = {{2280, 210, 1665, 240},
                                      {120, 1080, 3825, 240},
                                      {120, 1680, 3825, 240},
                                      {120, 2280, 3825, 240},
                                      {4080, 1080, 1545, 240}};
  for (int i = 0; i < 5; ++i) {
    const auto k = static_cast<std::size_t>(i);
    auto* l = new CaptionLabel(QString::fromUtf8(kDesc[i]), this);
    l->setObjectName(QStringLiteral("DescLbl_%1").arg(i));
    place(l, kDescPlace[i]);
    DescLbl[k] = l;
  }

  lblPercent = new BorderedLabel(QStringLiteral("0 %"), this);
  lblPercent->setObjectName(QStringLiteral("lblPercent"));
  lblPercent->setFont(fontSans(18, true));
  place(lblPercent, 2280, 450, 1665, 495);
  // Fixed, so that a new text never asks the window for a new layout: in a
  // run that would be one more posted event per entry.
  lblPercent->setFixedSize(lblPercent->size());

  buildChoice();

  Label2 = new BorderedLabel(QStringLiteral("Nessun Record ancora convertito..."), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setFont(fontSans(9.75));
  place(Label2, 120, 1320, 3825, 300);
  Label2->setFixedSize(Label2->size());

  CapTxt = new CampoTesto(platform_, this);
  CapTxt->setObjectName(QStringLiteral("CapTxt"));
  place(CapTxt, 4080, 1320, 1545, 300);
  CapTxt->setLimite(5);
  CapTxt->setAlignment(Qt::AlignCenter);
  CapTxt->KeyPress = [this](std::int16_t& k) { FiltroNumerico(k, platform_); };

  EsciFra = new CaptionedFrame(this);
  EsciFra->setObjectName(QStringLiteral("EsciFra"));
  place(EsciFra, 4080, 1650, 1575, 1125);
  EsciCmd = pictureButton(QStringLiteral("Esci"), EsciFra);
  EsciCmd->setObjectName(QStringLiteral("EsciCmd"));
  place(EsciCmd, 120, 240, 1335, 735);
  connect(EsciCmd, &QToolButton::clicked, this, &ConverFrm::EsciCmd_Click);

  buildFileNames();

  const std::array<QWidget*, 7> order = {FileInTxt, FileOutTxt, CapTxt, RecOpt[0], RecOpt[1], VaiCmd, EsciCmd};
  for (std::size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

void ConverFrm::Form_Load() {
  CentraForm(this);
  VaiCmd->setIcon(resourceIcon(11));
  EsciCmd->setIcon(resourceIcon(10));
  RecOpt[0]->setChecked(false);
  RecOpt[1]->setChecked(true);
}

void ConverFrm::Form_Activate() {
  FileInTxt->clear();
  FileOutTxt->clear();
  CapTxt->clear();
  FileInTxt->setFocus();
}

void ConverFrm::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  Form_Resize();
}

void ConverFrm::Form_Resize() {
  if (!hProgresso) return;
  hProgresso->setGeometry(barraLeft_, barraTop_, width() - barraLeft_, height() - barraTop_);
  hProgresso->update();
}

void ConverFrm::done(int r) {
  if (running()) {
    // The run stops after the entry in hand, saves, and then closes.
    InCorso = false;
    chiudiDopo_ = true;
    return;
  }
  state_.RigheElenco.clear();
  QDialog::done(r);
}

void ConverFrm::EsciCmd_Click() { close(); }

bool ConverFrm::VerificaNomiFile() const { return !FileInTxt->text().isEmpty() && !FileOutTxt->text().isEmpty(); }

std::string ConverFrm::pathOf(const std::string& nome) const {
  // The names are kept as 1252 bytes; the file system wants its own encoding.
  return state_.PercorsoProgramma + QFile::encodeName(fromAnsi(nome)).toStdString();
}

void ConverFrm::NomiMancanti() {
  platform_.messageBox(this, QStringLiteral("Inserire i nomi dei files da convertire!"), MsgButtons::Ok,
                       MsgIcon::Exclamation, QStringLiteral("Attenzione"));
}

bool ConverFrm::NomiNelProgramma() {
  for (const std::string* nome : {&state_.FileDaLeggere, &state_.FileDaScrivere}) {
    if (listing::isPlainFileName(*nome)) continue;
    platform_.messageBox(this,
                         QStringLiteral("Nome di file non valido: ") + fromAnsi(*nome) + crlf() +
                             QStringLiteral("Indicare solo il nome del file, senza cartelle: i files si "
                                            "leggono e si scrivono nella cartella del programma."),
                         MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Attenzione"));
    return false;
  }
  return true;
}

void ConverFrm::VaiCmd_Click() {
  if (running()) {
    // A click during a run only stops it; the run then saves what it converted.
    if (VerificaNomiFile())
      ConversioneFile();
    else
      NomiMancanti();
    return;
  }
  state_.FileDaLeggere = toAnsi(FileInTxt->text());
  state_.FileDaScrivere = toAnsi(FileOutTxt->text());
  if (!VerificaNomiFile()) {
    NomiMancanti();
    return;
  }
  if (!NomiNelProgramma()) return;
  // A listing that cannot be read converts nothing, and the old output stays.
  if (!LeggiFile()) return;
  // An earlier output file of exactly this name is not deleted here: the
  // write replaces it whole once the new one is complete, so a write that
  // fails, or a run cut short by a crash, leaves it as it was.
  ConversioneFile();
  SalvaElenco();
  if (chiudiDopo_) {
    chiudiDopo_ = false;
    close();
  }
}

bool ConverFrm::LeggiFile() {
  if (auto e = listing::read(platform_.files(), pathOf(state_.FileDaLeggere), state_.RigheElenco)) {
    showError(platform_, this, *e, QStringLiteral("Sub LeggiFile"));
    return false;
  }
  NumDaConvertire = listing::countToConvert(state_.RigheElenco.size(), RecOpt[0]->isChecked());
  return true;
}

bool ConverFrm::SalvaElenco() {
  // Under the lock file, as every write of an archive; the output replaces
  // whatever the file held, as the user asked, so there is nothing to check.
  // The archive the output replaces is kept first, as before any change of many records.
  const shared::LockOptions copies = bulkCopyOptions(state_, platform_, this, backups::Cause::Conversione);
  const ArchiveWrite w = state_.writeTo(platform_.files(), pathOf(state_.FileDaScrivere), &copies);
  if (w.kind == shared::WriteOutcome::Kind::Busy) {
    platform_.messageBox(this, QString::fromStdString(w.error->description), MsgButtons::Ok, MsgIcon::Exclamation,
                         QStringLiteral("Attenzione"));
    return false;
  }
  if (!w.done()) {
    showError(platform_, this, *w.error, QStringLiteral("Sub SalvaRubrica"));
    return false;
  }
  return true;
}

bool ConverFrm::createBar() {
  if (!platform_.canCreate("msctls_progress32")) return false;
  hProgresso = makeProgressBar(this);
  hProgresso->show();
  return true;
}

// The busy pointer, an empty table and the bar along the bottom; false (told)
// when the bar cannot be made.
bool ConverFrm::startRun() {
  setCursor(Qt::WaitCursor);
  state_.startTable(0);
  if (!createBar()) {
    platform_.messageBox(this, QStringLiteral("Uh oh..."), MsgButtons::Ok, MsgIcon::None, QString());
    unsetCursor();
    return false;
  }
  InCorso = true;
  barraTop_ = height() - kBarHeight;
  barraLeft_ = 0;
  Form_Resize();
  return true;
}

void ConverFrm::ConversioneFile() {
  if (running()) {
    // The stop: the running loop sees it after its yield and ends the run.
    InCorso = false;
    return;
  }
  if (!startRun()) return;

  // Never beyond the entries read, whatever the count says.
  const std::int32_t n = std::min<std::int32_t>(NumDaConvertire, static_cast<std::int32_t>(state_.RigheElenco.size()));
  hProgresso->setRange(0, n);
  hProgresso->setValue(0);
  // Below 100 entries the whole-number step would be 0: advance at every entry.
  const std::int32_t passo = std::max<std::int32_t>(1, n / 100);
  state_.startTable(static_cast<std::size_t>(n));
  // The screen shows the texts and the bar once a frame, each time with the
  // entry in hand: the name is set only for a frame, and at each step.
  FramePacer pacer({Label2, lblPercent, hProgresso});
  const RunDisplay display{Label2, lblPercent, hProgresso};
  // An entry's fields have fixed widths, so a few entries take well under a
  // microsecond: the clock, a tenth of an entry's cost, is read every 8.
  YieldClock clock(8);
  QString capTesto;
  std::string cap;
  bool leggiCap = true;
  std::int32_t fatti = 0;
  try {
    for (std::int32_t i = 1; i <= n; ++i) {
      const RecordElenco& voce = state_.RigheElenco[static_cast<std::size_t>(i - 1)];
      RecordRubrica& nuovo = state_.addRecord();
      if (leggiCap && CapTxt->text() != capTesto) {
        capTesto = CapTxt->text();
        cap = toAnsi(capTesto);
      }
      leggiCap = false;
      listing::convertEntry(voce, cap, nuovo);
      fatti = i;
      if (clock.due(i, n)) {
        if (pacer.beforeYield()) Label2->setText(fromAnsi(voce.Nome.view()));
        QCoreApplication::processEvents();
        pacer.afterYield();
        clock.yielded();
        leggiCap = true;
        if (!InCorso) break;
      }
      if (i % passo == 0) {
        display.step(voce, i, n, passo);
        clock.stepped();
      }
    }
  } catch (const std::bad_alloc&) {
    // Out of memory ends the run; what was converted is saved.
  }
  display.end(state_.RigheElenco, fatti, n);
  pacer.finish(this);
  delete hProgresso;
  hProgresso = nullptr;
  InCorso = false;
  unsetCursor();
}
