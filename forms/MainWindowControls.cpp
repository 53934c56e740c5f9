/*
 * Builds the main window's fields, buttons and option groups from constant tables and moves data
 * between them and a record. A row's position in the field or button table is the control's index
 * everywhere: in the arrays, in Txt or Cmd and, for the fields, in the record's list of text
 * fields. The constructor creates the controls and hooks them to the hint filter. After that
 * showRecord() or clear() fills them, setMode() decides what is enabled and locked, and
 * storeInto() reads them back. Filling the controls leaves the mode as it is.
 */
#include "forms/MainWindowControls.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "forms/Accessibility.h"
#include "forms/CampoTesto.h"
#include "forms/Drawing.h"
#include "forms/FormHelpers.h"
#include "model/Hints.h"

namespace {

constexpr int kClientWidth = 433;  // 6495 twips

enum class Filter { None, Upper, Digits };

// One caption and its field, placed in twips. The rows keep the order of Txt, so moving one would
// show a record's text in the wrong field.
struct FieldRow {
  const char* caption;
  Place label, text;
  const char* tag;
  int limit;
  Filter filter;
  bool centred;
};
const FieldRow kFields[9] = {
    {"Cognome e nome:", {0, 960, 3240, 255}, {0, 1230, 3240, 375}, "12", 25, Filter::Upper, false},
    {"Indirizzo e numero civico:", {3255, 960, 3240, 255}, {3255, 1230, 3240, 375}, "13", 25, Filter::Upper, false},
    {"C.A.P.:", {0, 1680, 840, 255}, {0, 1950, 835, 375}, "22", 5, Filter::Digits, true},
    {"Città:", {840, 1680, 2040, 255}, {840, 1950, 2035, 375}, "23", 15, Filter::Upper, false},
    {"Prov.:", {2880, 1680, 480, 255}, {2880, 1950, 475, 375}, "21", 2, Filter::Upper, true},
    {"Telefono:", {3360, 1680, 1545, 255}, {3360, 1950, 1550, 375}, "50", 12, Filter::Digits, false},
    {"Telefax/Cellulare:", {4920, 1680, 1575, 255}, {4920, 1950, 1575, 375}, "50", 12, Filter::Digits, false},
    {"Indirizzo E-mail:", {0, 3120, 2745, 255}, {0, 3390, 2750, 375}, "16", 22, Filter::None, false},
    {"Indirizzo Internet del Sito Web:",
     {2760, 3120, 3750, 255},
     {2760, 3390, 3750, 375},
     "17",
     30,
     Filter::None,
     false},
};

// Buttons 0 to 10 along the top, "Chiama" between the option groups.
const Place kButtons[12] = {{45, 120, 550, 550},   {600, 120, 550, 550},  {1155, 120, 550, 550},
                            {1725, 120, 550, 550}, {2280, 120, 550, 550}, {2835, 120, 550, 550},
                            {3390, 120, 550, 550}, {4050, 120, 550, 550}, {4620, 120, 550, 550},
                            {5355, 120, 550, 550}, {5910, 120, 550, 550}, {3150, 2475, 550, 550}};

// The place is relative to the group's frame, not to the window: the option at 360 in the frame at
// 3840 stands at 4200.
struct OptionRow {
  const char* caption;
  Place place;
};
// optionName is a pattern: "ChiamaOpt_%1" gives "ChiamaOpt_0" and "ChiamaOpt_1". The first option
// is the one clear() checks.
struct GroupRow {
  const char* name;
  const char* caption;
  Place place;
  const char* tag;
  const char* optionName;
  OptionRow options[2];
};
const GroupRow kGroups[2] = {
    {"ChiamaFra",
     " Effettua chiamata ",
     {0, 2400, 3015, 615},
     "14",
     "ChiamaOpt_%1",
     {{"al Telefono", {120, 240, 1095, 255}}, {"al Cellulare (Fax)", {1320, 240, 1575, 255}}}},
    {"TipoFra",
     "Il nominativo è un ",
     {3840, 2400, 2655, 615},
     "15",
     "TipoOpt_%1",
     {{"Fornitore", {360, 240, 1215, 255}}, {"Cliente", {1680, 240, 855, 255}}}},
};

// Enabled state of buttons 0 to 8 in each state; 9 and 10 follow the
// fields of a shown record, 11 is never changed.
constexpr bool kButtonSets[4][9] = {
    {true, true, false, true, false, false, false, true, true},     // Idle
    {false, false, true, false, false, false, true, false, true},   // Entering
    {false, false, false, false, true, true, true, false, false},   // RecordShown
    {false, false, true, false, false, false, true, false, false},  // Editing
};

}  // namespace

MainWindowControls::MainWindowControls(QWidget* area, Platform& platform, QObject* hints) {
  buildLines(area);
  buildButtons(area);
  buildAuthorLabel(area);
  buildFields(area, platform);
  buildOptions(area);
  // Mouse movements bring the hints; the labels also take the two gestures.
  QList<QWidget*> hinted;
  for (auto* w : RubricaTxt) hinted << w;
  for (auto* w : RubricaLbl) hinted << w;
  for (auto* w : RubricaCmd) hinted << w;
  hinted << ChiamaOpt[0] << ChiamaOpt[1] << TipoOpt[0] << TipoOpt[1] << ChiamaFra << TipoFra;
  for (QWidget* w : hinted) {
    // Without tracking a widget reports mouse moves just while a button is held, and no hint would
    // come on hovering.
    w->setMouseTracking(true);
    w->installEventFilter(hints);
  }
  for (auto* l : QuorLbl) l->installEventFilter(hints);
  // Nine fields make eight links, so Tab goes through them in the order of Txt.
  for (std::size_t i = 0; i + 1 < RubricaTxt.size(); ++i) QWidget::setTabOrder(RubricaTxt[i], RubricaTxt[i + 1]);
}

void MainWindowControls::buildLines(QWidget* area) {
  const QColor shadow = area->palette().color(QPalette::Dark);
  const QColor light = area->palette().color(QPalette::Light);
  // Etched lines under the menu bar and under the buttons.
  makeLine(area, QRect(0, 0, kClientWidth, 1), shadow);
  makeLine(area, QRect(0, 1, kClientWidth, 1), light);
  makeLine(area, QRect(0, px(840), px(4680), 1), shadow);
  makeLine(area, QRect(0, px(855), px(4680), 1), light);
  // The lower line leaves a gap from 4680 to 5580 twips; the author label, placed at 4800, starts
  // inside it.
  makeLine(area, QRect(px(5580), px(840), kClientWidth - px(5580), 1), shadow);
  makeLine(area, QRect(px(5580), px(855), kClientWidth - px(5580), 1), light);
}

void MainWindowControls::buildAuthorLabel(QWidget* area) {
  const QColor shadow = area->palette().color(QPalette::Dark);
  const QColor light = area->palette().color(QPalette::Light);
  // The embossed author label: the highlight copy lies one pixel off, behind.
  for (int i = 1; i >= 0; --i) {
    // The loop counts down because a later sibling lies on top: the light copy is made first and
    // the dark one covers it.
    auto* l = new QLabel(area);
    l->setObjectName(QStringLiteral("QuorLbl_%1").arg(i));
    l->setFont(fontSans(8.25, false, true));
    setForeground(l, i == 0 ? shadow : light);
    l->move(px(i == 0 ? 4800 : 4815), px(i == 0 ? 720 : 735));
    // A screen reader reads the text once, from the shadow copy.
    if (i == 1) markDecoration(l);
    QuorLbl[static_cast<std::size_t>(i)] = l;
  }
}

void MainWindowControls::buildButtons(QWidget* area) {
  for (std::size_t i = 0; i < RubricaCmd.size(); ++i) {
    const QString tag = QString::number(i);
    const QString name = QString::fromStdString(hints::tooltipFor(tag.toStdString()));
    auto* b = new QPushButton(area);
    b->setObjectName(QStringLiteral("RubricaCmd_%1").arg(i));
    b->setProperty("Tag", tag);
    // The buttons get no text here, so the tooltip also serves as the name a screen reader speaks.
    b->setAccessibleName(name);
    b->setToolTip(name);
    b->setIconSize(QSize(32, 32));
    // Tab reaches the button, but a click on it leaves the focus where it was, in a field for
    // example.
    b->setFocusPolicy(Qt::TabFocus);
    enterPresses(b);
    place(b, kButtons[i]);
    RubricaCmd[i] = b;
  }
}

void MainWindowControls::buildFields(QWidget* area, Platform& platform) {
  for (std::size_t i = 0; i < 9; ++i) {
    const FieldRow& row = kFields[i];
    auto* l = new CaptionLabel(QString::fromUtf8(row.caption), area);
    l->setObjectName(QStringLiteral("RubricaLbl_%1").arg(i));
    place(l, row.label);
    l->setProperty("Tag", QString::fromUtf8(row.tag));
    RubricaLbl[i] = l;

    auto* t = new CampoTesto(platform, area);
    t->setObjectName(QStringLiteral("RubricaTxt_%1").arg(i));
    t->setFont(fontCourier(9.75));
    place(t, row.text);
    t->setLimite(row.limit);
    t->setProperty("Tag", QString::fromUtf8(row.tag));
    if (row.centred) t->setAlignment(Qt::AlignCenter);
    nameFromCaption(t, l);
    // The key is passed by reference, so a filter can change it. The numeric filter keeps a
    // reference to the platform, which must outlive the fields.
    if (row.filter == Filter::Upper)
      t->KeyPress = [](std::int16_t& k) { FiltroMaiuscole(k); };
    else if (row.filter == Filter::Digits)
      t->KeyPress = [&platform](std::int16_t& k) { FiltroNumerico(k, platform); };
    RubricaTxt[i] = t;
  }
  // "Prov.:" is sized to its caption.
  RubricaLbl[4]->adjustSize();
  // adjustSize() sets the height too, so the 255 twips of the other captions are put back.
  RubricaLbl[4]->resize(RubricaLbl[4]->width(), px(255));
}

void MainWindowControls::buildOptions(QWidget* area) {
  std::array<QRadioButton*, 2>* options[2] = {&ChiamaOpt, &TipoOpt};
  QGroupBox** frames[2] = {&ChiamaFra, &TipoFra};
  for (std::size_t g = 0; g < 2; ++g) {
    const GroupRow& row = kGroups[g];
    auto* fra = new CaptionedFrame(QString::fromUtf8(row.caption), area);
    fra->setObjectName(QString::fromUtf8(row.name));
    place(fra, row.place);
    fra->setProperty("Tag", QString::fromUtf8(row.tag));
    for (std::size_t i = 0; i < 2; ++i) {
      // Radio buttons with the same parent exclude each other; having the frame as parent keeps
      // the two groups independent.
      auto* o = new QRadioButton(QString::fromUtf8(row.options[i].caption), fra);
      place(o, row.options[i].place);
      // Room for the caption, up to the next option or the frame's border.
      widenToCaption(o, i == 0 ? px(row.options[1].place.left) - 1 : fra->width() - 3);
      o->setObjectName(QString::fromUtf8(row.optionName).arg(i));
      o->setProperty("Tag", QString::fromUtf8(row.tag));
      (*options[g])[i] = o;
    }
    *frames[g] = fra;
  }
}

// Call it after the fields are filled: the mail and web buttons are set from the texts found at
// that moment and do not follow later typing. The mode's number picks the row of kButtonSets, so
// both must keep the same order. RecordShown, number 2, enables buttons 4, 5 and 6: Cancella,
// Modifica and Annulla.
void MainWindowControls::setMode(WindowMode mode) {
  mode_ = mode;
  const auto m = static_cast<std::size_t>(mode);
  for (std::size_t i = 0; i < 9; ++i) RubricaCmd[i]->setEnabled(kButtonSets[m][i]);
  const bool record = mode == WindowMode::RecordShown || mode == WindowMode::Editing;
  button(Cmd::Posta)->setEnabled(record && !field(Txt::EMail)->text().isEmpty());
  button(Cmd::Web)->setEnabled(record && !field(Txt::Web)->text().isEmpty());
  const bool locked = mode == WindowMode::Idle || mode == WindowMode::RecordShown;
  for (CampoTesto* t : RubricaTxt) t->setReadOnly(locked);
  if (mode == WindowMode::Idle) field(Txt::Nominativo)->setFocus();
}

void MainWindowControls::showRecord(const RecordRubrica& r) {
  for (std::size_t i = 0; i < 9; ++i) RubricaTxt[i]->setText(fromAnsi(r.textView(RecordRubrica::TextFields[i])));
  ChiamaOpt[r.dialsTelephone() ? 0 : 1]->setChecked(true);
  TipoOpt[r.isSupplier() ? 0 : 1]->setChecked(true);
}

void MainWindowControls::storeInto(RecordRubrica& r) const {
  for (std::size_t i = 0; i < 9; ++i) r.set(RecordRubrica::TextFields[i], toAnsi(RubricaTxt[i]->text()));
  // "F" has two meanings: here it stands for the second option, the mobile or fax number; in Tipo
  // below it stands for the first, the supplier.
  r.set(RecordRubrica::Chiamata, ChiamaOpt[0]->isChecked() ? "T" : "F");
  r.set(RecordRubrica::Tipo, TipoOpt[0]->isChecked() ? "F" : "C");
}

// The mode stays, and with it the lock on the fields and the set of enabled buttons; those change
// through setMode().
void MainWindowControls::clear() {
  for (CampoTesto* t : RubricaTxt) t->clear();
  ChiamaOpt[0]->setChecked(true);
  TipoOpt[0]->setChecked(true);
  field(Txt::Nominativo)->setFocus();
}

// The texts are UTF-8, unlike the ANSI ones storeInto() writes: "À" takes two bytes here, so the
// two forms cannot be compared byte by byte.
std::array<std::string, 9> MainWindowControls::fieldTexts() const {
  std::array<std::string, 9> out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = RubricaTxt[i]->text().toStdString();
  return out;
}

// Reads the controls, not a stored record, so a number still being edited counts; an empty field
// gives an empty string.
QString MainWindowControls::numberToDial() const {
  return field(ChiamaOpt[0]->isChecked() ? Txt::Telefono : Txt::Fax)->text();
}
