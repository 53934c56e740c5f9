// The controls of "Sincronizzazione" and the conflict list with its detail.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "forms/ArchiveNames.h"
#include "forms/SincronizzaFrm.h"
#include "model/SyncTexts.h"

namespace {

// Returns the pointer it was given, still as W*, so that a control can be created, named and
// stored in one expression. The names also serve lookups: fitScreen() finds the scroll area by its
// own.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QString u8(const std::string& s) { return QString::fromStdString(s); }

// A visible caption with its access key, the list's buddy and name.
QLabel* captionFor(QWidget* list, const QString& text) {
  auto* label = new QLabel(text);
  label->setBuddy(list);
  // A screen reader gets the caption without its access key mark and colon: "R&ubriche sul
  // server:" becomes "Rubriche sul server".
  list->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
  return label;
}

}  // namespace

// Neither the layout nor its controls have a parent yet. They get one when buildBody() adds the
// layout to that of the body widget, which then owns them.
QFormLayout* SincronizzaFrm::buildForm() {
  auto* form = new QFormLayout;
  ArchivioCmb = named(new QComboBox, "ArchivioCmb");
  // The items follow the order of kArchivi, so the index handed to ArchivioCmb_Change() is also a
  // position in that array.
  for (const ArchiveName& a : kArchivi) ArchivioCmb->addItem(QString::fromUtf8(a.caption));
  ServerTxt = named(new QLineEdit, "ServerTxt");
  ServerTxt->setPlaceholderText(QStringLiteral("https://server.esempio.it/"));
  UtenteTxt = named(new QLineEdit, "UtenteTxt");
  PasswordTxt = named(new QLineEdit, "PasswordTxt");
  PasswordTxt->setEchoMode(QLineEdit::Password);
  AttivaChk = named(new QCheckBox(QStringLiteral("Sincronizzazione a&ttiva")), "AttivaChk");
  AttivaLbl = named(new QLabel(QStringLiteral("Spenta: né “Sincronizza ora” né il comando “rubrica --sync” "
                                              "sincronizzano questo archivio.")),
                    "AttivaLbl");
  AttivaLbl->setWordWrap(true);
  form->addRow(QStringLiteral("&Archivio:"), ArchivioCmb);
  form->addRow(QStringLiteral("&Indirizzo del server:"), ServerTxt);
  form->addRow(QStringLiteral("&Nome utente:"), UtenteTxt);
  form->addRow(QStringLiteral("Pass&word:"), PasswordTxt);
  // The empty label keeps the check box, and the note below it, in the column of the fields.
  form->addRow(QString(), AttivaChk);
  form->addRow(QString(), AttivaLbl);
  return form;
}

// Creates the controls first and lays them out afterwards, from top to bottom. The returned widget
// has no parent; build() hands it to the scroll area, which takes ownership.
QWidget* SincronizzaFrm::buildBody() {
  QFormLayout* form = buildForm();
  ProvaCmd = named(new QPushButton(QStringLiteral("&Prova")), "ProvaCmd");
  RubricheLst = named(new QListWidget, "RubricheLst");
  RubricheLst->setMaximumHeight(80);
  SincronizzaCmd = named(new QPushButton(QStringLiteral("&Sincronizza ora")), "SincronizzaCmd");
  InterrompiCmd = named(new QPushButton(QStringLiteral("Inte&rrompi")), "InterrompiCmd");
  AvanzamentoBar = named(new QProgressBar, "AvanzamentoBar");
  AvanzamentoBar->setAccessibleName(QStringLiteral("Avanzamento"));
  RisultatoLbl = named(new QLabel, "RisultatoLbl");
  RisultatoLbl->setWordWrap(true);
  RisultatoLbl->setAccessibleName(QStringLiteral("Risultato"));
  RisultatoLbl->setFocusPolicy(Qt::StrongFocus);
  RisultatoLbl->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  ConflittiLst = named(new QListWidget, "ConflittiLst");
  ConflittiLst->setMaximumHeight(90);
  // The three columns are filled by showDifferences() in this same order: field, value here, value
  // on the server.
  DifferenzeTbl = named(new QTableWidget(0, 3), "DifferenzeTbl");
  DifferenzeTbl->setHorizontalHeaderLabels(
      {QStringLiteral("Campo"), QStringLiteral("Qui"), QStringLiteral("Sul server")});
  DifferenzeTbl->verticalHeader()->hide();
  DifferenzeTbl->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  DifferenzeTbl->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DifferenzeTbl->setMaximumHeight(130);
  TieniLocaleCmd = named(new QPushButton(QStringLiteral("Tieni &questo computer")), "TieniLocaleCmd");
  TieniServerCmd = named(new QPushButton(QStringLiteral("Tieni il ser&ver")), "TieniServerCmd");

  auto* body = new QWidget;
  auto* top = new QVBoxLayout(body);
  top->addLayout(form);
  top->addWidget(ProvaCmd);
  top->addWidget(captionFor(RubricheLst, QStringLiteral("R&ubriche sul server:")));
  top->addWidget(RubricheLst);
  auto* run = new QHBoxLayout;
  run->addWidget(SincronizzaCmd);
  run->addWidget(InterrompiCmd);
  top->addLayout(run);
  top->addWidget(AvanzamentoBar);
  top->addWidget(RisultatoLbl);
  top->addWidget(captionFor(ConflittiLst, QStringLiteral("&Conflitti:")));
  top->addWidget(ConflittiLst);
  top->addWidget(captionFor(DifferenzeTbl, QStringLiteral("&Differenze del conflitto scelto:")));
  top->addWidget(DifferenzeTbl);
  auto* choices = new QHBoxLayout;
  choices->addWidget(TieniLocaleCmd);
  choices->addWidget(TieniServerCmd);
  top->addLayout(choices);
  return body;
}

// The order matters: the body and "Chiudi" must exist before fitScreen() measures them, and the
// signals are connected last, so that setting up the controls calls no handler.
void SincronizzaFrm::build() {
  auto* scroll = named(new QScrollArea, "CorpoScroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(buildBody());
  ChiudiCmd = named(new QPushButton(QStringLiteral("C&hiudi")), "ChiudiCmd");
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(scroll, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ChiudiCmd);
  outer->addLayout(bottom);
  InterrompiCmd->setEnabled(false);
  fitScreen();

  // activated() comes only from a choice by the user; setting the index from code does not call
  // the handler.
  connect(ArchivioCmb, qOverload<int>(&QComboBox::activated), this, &SincronizzaFrm::ArchivioCmb_Change);
  connect(AttivaChk, &QCheckBox::toggled, this, &SincronizzaFrm::updateButtons);
  connect(ProvaCmd, &QPushButton::clicked, this, &SincronizzaFrm::ProvaCmd_Click);
  connect(SincronizzaCmd, &QPushButton::clicked, this, &SincronizzaFrm::SincronizzaCmd_Click);
  connect(InterrompiCmd, &QPushButton::clicked, this, &SincronizzaFrm::InterrompiCmd_Click);
  // Both signals are needed because chosenConflict() looks at the selection first and at the
  // current row second, and either can change alone. When both fire, the table is simply rebuilt
  // twice.
  connect(ConflittiLst, &QListWidget::itemSelectionChanged, this, &SincronizzaFrm::showDifferences);
  connect(ConflittiLst, &QListWidget::currentRowChanged, this, &SincronizzaFrm::showDifferences);
  connect(TieniLocaleCmd, &QPushButton::clicked, this, [this] { Scegli(syncplan::Choice::KeepLocal); });
  connect(TieniServerCmd, &QPushButton::clicked, this, [this] { Scegli(syncplan::Choice::KeepServer); });
  // accept() ends in the overridden done(), so this button follows the same path as other ways of
  // closing while a job runs.
  connect(ChiudiCmd, &QPushButton::clicked, this, &QDialog::accept);
}

// As tall as its controls want, but never beyond the screen: the body scrolls
// and "Chiudi" stays in sight.
void SincronizzaFrm::fitScreen() {
  // The body is measured, not the scroll area, whose own size hint is capped and would come out
  // too small for a tall form.
  const QSize body = findChild<QScrollArea*>(QStringLiteral("CorpoScroll"))->widget()->sizeHint();
  // Room is added for a vertical scroll bar and the margins. With a body of 400 x 700, a scroll
  // bar of 16 and a button 30 high, this wants 440 x 770; on a screen with 1920 x 600 available
  // the window becomes 440 x 540.
  const QSize want = QSize(body.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24,
                           body.height() + ChiudiCmd->sizeHint().height() + 40)
                         .expandedTo(QSize(440, 300));
  const QScreen* s = screen();
  const QRect avail = s ? s->availableGeometry() : QRect(0, 0, want.width(), want.height());
  // The screen limit is applied after the minimum of 440 x 300, so on a very small screen the
  // limit wins.
  resize(std::min(want.width(), avail.width() - 40), std::min(want.height(), avail.height() - 60));
}

void SincronizzaFrm::showConflicts() {
  // Clearing and refilling would otherwise call showDifferences() on a half-built list. It stays
  // blocked until the method returns, hence the explicit call to showDifferences() below.
  const QSignalBlocker quiet(ConflittiLst);
  ConflittiLst->clear();
  for (const syncplan::Conflict& c : report_.conflicts) {
    QString text = u8(synctext::lineOf(c));
    // Choices are keyed by href, not by row, so they still match after the list is rebuilt. A
    // conflict without a choice shows its plain line.
    const auto chosen = choices_.find(c.href);
    if (chosen != choices_.end())
      text += chosen->second == syncplan::Choice::KeepLocal ? QStringLiteral(" – si tiene questo computer")
                                                            : QStringLiteral(" – si tiene il server");
    auto* item = new QListWidgetItem(text, ConflittiLst);
    // Scegli() reads the href back from here. The row itself must stay equal to the position in
    // report_.conflicts, which showDifferences() relies on, so the list must not be sorted or
    // filtered.
    item->setData(Qt::UserRole, u8(c.href));
  }
  if (ConflittiLst->count() > 0) ConflittiLst->setCurrentRow(0);
  showDifferences();
  updateButtons();
}

// The conflict the buttons act on: the selected one (by mouse, keyboard or a
// screen reader's selection), else the current one.
int SincronizzaFrm::chosenConflict() const {
  // With nothing selected and no current row the result is -1, which callers must check.
  const QList<QListWidgetItem*> selected = ConflittiLst->selectedItems();
  if (!selected.isEmpty()) return ConflittiLst->row(selected.front());
  return ConflittiLst->currentRow();
}

void SincronizzaFrm::showDifferences() {
  // Emptied before the checks, so that without a valid conflict the table stays blank and does not
  // keep the previous one's rows.
  DifferenzeTbl->setRowCount(0);
  const int row = chosenConflict();
  if (row < 0 || row >= static_cast<int>(report_.conflicts.size())) return;
  const auto diffs = synctext::differences(report_.conflicts[static_cast<std::size_t>(row)]);
  DifferenzeTbl->setRowCount(static_cast<int>(diffs.size()));
  for (std::size_t i = 0; i < diffs.size(); ++i) {
    const int r = static_cast<int>(i);
    DifferenzeTbl->setItem(r, 0, new QTableWidgetItem(u8(diffs[i].field)));
    DifferenzeTbl->setItem(r, 1, new QTableWidgetItem(u8(diffs[i].here)));
    DifferenzeTbl->setItem(r, 2, new QTableWidgetItem(u8(diffs[i].server)));
  }
}

// Only records the choice in choices_, replacing an earlier one for the same href; nothing is
// synced here.
void SincronizzaFrm::Scegli(syncplan::Choice choice) {
  const int row = chosenConflict();
  if (row < 0) return;
  choices_[ConflittiLst->item(row)->data(Qt::UserRole).toString().toStdString()] = choice;
  showConflicts();
  // showConflicts() has gone back to the first row, so the row is restored: after a choice on row
  // 2 the list is at 0 and returns to 2. Signals are live again by now, so the differences follow.
  ConflittiLst->setCurrentRow(row);
  announce(QStringLiteral("Scelte applicate al prossimo “Sincronizza ora”."));
  ConflittiLst->setFocus();  // the next conflict is one arrow away
}
