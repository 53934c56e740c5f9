/*
 * Searches the current archive as the user types and hands the chosen record's name to the rest of
 * the program. Form_Activate loads the archive and builds index_ and typing_ over it; until then a
 * change of text does nothing. Each change runs typing_->find and gives the resulting positions to
 * trovati_, the model that reads the records from state_.Archivio when the view asks for a cell.
 * MostraCmd_Click, reached by button, Enter or double-click, stores the name in
 * state_.NomeDaCercare and closes the window.
 */
#include "forms/CercaOvunqueFrm.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "forms/FixedPitchLines.h"
#include "forms/FormHelpers.h"
#include "forms/RubricaMdl.h"
#include "model/FindAll.h"
#include "model/NameList.h"
#include "model/ProgramState.h"

// The matching records, three columns each, made when the view asks for
// them: a keystroke costs the filtering and the few lines on screen.
class CercaOvunqueFrm::Trovati : public QAbstractTableModel {
 public:
  // The table is held by reference, so the positions shown are good only for the contents they
  // were searched in; after a reload the search must run again.
  Trovati(const RecordTable& tabella, QObject* parent) : QAbstractTableModel(parent), tabella_(tabella) {}

  void show(std::vector<int> posizioni) {
    // The reset makes the view forget its current line and selection, which is why CercaTxt_Change
    // sets the current line again after each call.
    beginResetModel();
    posizioni_ = std::move(posizioni);
    endResetModel();
  }
  const RecordRubrica* record(int riga) const {
    if (riga < 0 || static_cast<std::size_t>(riga) >= posizioni_.size()) return nullptr;
    // Positions count from 1: position 1 is tabella_[0]. Position 0 or one past the table's size
    // gives nullptr, which data shows as an empty cell.
    const auto p = static_cast<std::size_t>(posizioni_[static_cast<std::size_t>(riga)]);
    return p >= 1 && p <= tabella_.size() ? &tabella_[p - 1] : nullptr;
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // A flat table: Qt asks for the rows under a cell too, and there are none.
    return parent.isValid() ? 0 : static_cast<int>(posizioni_.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return QVariant();
    const RecordRubrica* r = record(index.row());
    if (!r) return QVariant();
    static const Field campi[3] = {RecordRubrica::Nominativo, RecordRubrica::Citta, RecordRubrica::Telefono};
    // The column is clamped to 0 to 2 before it indexes campi, so an odd index cannot read outside
    // the array.
    return fromAnsi(r->textView(campi[std::min(2, std::max(0, index.column()))]));
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    static const char* const titoli[3] = {"Nominativo", "Città", "Telefono"};
    return section >= 0 && section < 3 ? QVariant(QString::fromUtf8(titoli[section])) : QVariant();
  }

 private:
  const RecordTable& tabella_;
  std::vector<int> posizioni_;
};

CercaOvunqueFrm::CercaOvunqueFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : ProgramDialog(parent), state_(state), platform_(platform) {
  setObjectName(QStringLiteral("CercaOvunqueFrm"));
  setWindowTitle(QStringLiteral("Cerca ovunque"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(px(7200), px(5040));
  buildControls();
  CentraForm(this);
}

CercaOvunqueFrm::~CercaOvunqueFrm() = default;

// The list of matches, its model and how it looks.
void CercaOvunqueFrm::buildList() {
  // The model belongs to the form through its parent, and state_ must outlive it.
  trovati_ = new Trovati(state_.Archivio, this);
  // A table of rows of one height: a new list of matches costs the rows on
  // screen, not a layout of every row (as a tree view's would).
  RisultatiLst = new QTableView(this);
  RisultatiLst->setObjectName(QStringLiteral("RisultatiLst"));
  RisultatiLst->setModel(trovati_);
  place(RisultatiLst, 120, 540, 6960, 3720);
  // Drawn as the name list draws its lines: in a fixed-pitch font, without
  // shaping each cell anew at every key.
  RisultatiLst->setFont(fontCourier(8.25));
  RisultatiLst->horizontalHeader()->setFont(programFont());
  RisultatiLst->setItemDelegate(new FixedPitchLines(RisultatiLst));
  RisultatiLst->verticalHeader()->hide();
  RisultatiLst->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Worked out after setFont, since it depends on the list's font: a font 14 pixels high gives
  // rows of 18.
  RisultatiLst->verticalHeader()->setDefaultSectionSize(RisultatiLst->fontMetrics().height() + 4);
  RisultatiLst->horizontalHeader()->setHighlightSections(false);
  RisultatiLst->horizontalHeader()->setStretchLastSection(true);
  RisultatiLst->setShowGrid(false);
  RisultatiLst->setWordWrap(false);
  RisultatiLst->setCornerButtonEnabled(false);
  // Tab goes on to the buttons; the arrows move from line to line.
  RisultatiLst->setTabKeyNavigation(false);
  RisultatiLst->setSelectionMode(QAbstractItemView::SingleSelection);
  RisultatiLst->setSelectionBehavior(QAbstractItemView::SelectRows);
  RisultatiLst->setEditTriggers(QAbstractItemView::NoEditTriggers);
  RisultatiLst->setAccessibleName(QStringLiteral("Contatti trovati"));
  RisultatiLst->setAccessibleDescription(
      QString::fromUtf8("Nominativo, città e telefono; Invio o doppio clic mostra il contatto, Esc chiude"));
  // Only the first two widths are set; the telephone column stretches over what is left.
  RisultatiLst->horizontalHeader()->resizeSection(0, px(3000));
  RisultatiLst->horizontalHeader()->resizeSection(1, px(1800));
  // The form sees the list's keys before the view does, so Enter can choose the line in
  // eventFilter.
  RisultatiLst->installEventFilter(this);
  connect(RisultatiLst, &QTableView::doubleClicked, this, [this] { MostraCmd_Click(); });
}

void CercaOvunqueFrm::buildControls() {
  auto* etichetta = new QLabel(QStringLiteral("&Testo da cercare:"), this);
  etichetta->setObjectName(QStringLiteral("CercaLbl"));
  place(etichetta, 120, 150, 2000, 255);
  CercaTxt = new QLineEdit(this);
  CercaTxt->setObjectName(QStringLiteral("CercaTxt"));
  place(CercaTxt, 2160, 105, 4920, 315);
  CercaTxt->setAccessibleName(QStringLiteral("Testo da cercare"));
  CercaTxt->setAccessibleDescription(
      QString::fromUtf8("Parole di nome, indirizzo, città, e-mail o cifre del telefono; Invio mostra il contatto"));
  CercaTxt->setMaxLength(200);
  // The label's access key, Alt+T, puts the focus in the box.
  etichetta->setBuddy(CercaTxt);
  CercaTxt->installEventFilter(this);
  connect(CercaTxt, &QLineEdit::textChanged, this, [this] { CercaTxt_Change(); });

  buildList();

  TrovatiLbl = new QLabel(this);
  TrovatiLbl->setObjectName(QStringLiteral("TrovatiLbl"));
  place(TrovatiLbl, 120, 4440, 3600, 255);
  TrovatiLbl->setAccessibleName(QStringLiteral("Numero dei contatti trovati"));

  MostraCmd = new QPushButton(QStringLiteral("&Mostra"), this);
  MostraCmd->setObjectName(QStringLiteral("MostraCmd"));
  place(MostraCmd, 4320, 4380, 1335, 435);
  // In a dialog, Enter presses an auto-default button; here eventFilter decides what Enter does in
  // the box and the list.
  MostraCmd->setAutoDefault(false);
  connect(MostraCmd, &QPushButton::clicked, this, [this] { MostraCmd_Click(); });
  ChiudiCmd = new QPushButton(QStringLiteral("&Chiudi"), this);
  ChiudiCmd->setObjectName(QStringLiteral("ChiudiCmd"));
  place(ChiudiCmd, 5745, 4380, 1335, 435);
  ChiudiCmd->setAutoDefault(false);
  connect(ChiudiCmd, &QPushButton::clicked, this, &QDialog::close);
  setTabOrder(CercaTxt, RisultatiLst);
  setTabOrder(RisultatiLst, MostraCmd);
  setTabOrder(MostraCmd, ChiudiCmd);
}

void CercaOvunqueFrm::Form_Activate() {
  const archive::LoadResult esito = CaricaRubrica(state_, platform_, this);
  // After a failed load the table is empty (and reported): nothing is listed.
  typing_.reset();
  index_ = std::make_unique<findall::Index>(state_.Archivio);
  typing_ = std::make_unique<findall::AsYouType>(*index_);
  // Runs the search again with the text already in the box, so that the list matches the table
  // just loaded.
  CercaTxt_Change();
  // Comes after CercaTxt_Change, which writes the count into the same label and would overwrite
  // this message.
  if (esito == archive::LoadResult::Empty)
    TrovatiLbl->setText(QStringLiteral("L'archivio '") + QString::fromStdString(state_.NomeRubrica) +
                        QString::fromUtf8("' è vuoto."));
  CercaTxt->setFocus();
}

void CercaOvunqueFrm::CercaTxt_Change() {
  if (!typing_) return;
  std::vector<int> posizioni = typing_->find(toAnsi(CercaTxt->text()));
  // Taken now, because the vector is moved into the model on the next line.
  const auto n = posizioni.size();
  trovati_->show(std::move(posizioni));
  // The first match becomes the current line without being highlighted, so Enter typed in the box
  // shows it straight away.
  if (n > 0) RisultatiLst->selectionModel()->setCurrentIndex(trovati_->index(0, 0), QItemSelectionModel::NoUpdate);
  // Only 1 takes the singular; no match reads "0 contatti trovati" and disables the button below.
  TrovatiLbl->setText(n == 1 ? QStringLiteral("1 contatto trovato")
                             : QStringLiteral("%1 contatti trovati").arg(static_cast<qulonglong>(n)));
  MostraCmd->setEnabled(n > 0);
}

void CercaOvunqueFrm::MostraCmd_Click() {
  QModelIndex riga = RisultatiLst->currentIndex();
  // With an empty list this index is invalid too: its row is -1, record returns nullptr, and the
  // window stays open with NomeDaCercare untouched.
  if (!riga.isValid()) riga = trovati_->index(0, 0);
  const RecordRubrica* r = trovati_->record(riga.row());
  if (!r) return;
  state_.NomeDaCercare = namelist::chosenName(*r);
  close();
}

bool CercaOvunqueFrm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return ProgramDialog::eventFilter(watched, e);
  const auto* k = static_cast<QKeyEvent*>(e);
  // The Enter key of the numeric keypad carries KeypadModifier, which is masked out so that both
  // Enter keys count; with Ctrl, Shift or Alt the key is left to the base class.
  const bool invio = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                     (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (invio && (watched == CercaTxt || watched == RisultatiLst)) {
    // A key held down chooses nothing by its repeats, but they are still swallowed so that neither
    // the widget nor the dialog acts on them.
    if (!k->isAutoRepeat()) MostraCmd_Click();
    return true;
  }
  // From the box, the arrows go on into the list, the box keeping its text.
  const bool freccia =
      k->key() == Qt::Key_Down || k->key() == Qt::Key_Up || k->key() == Qt::Key_PageDown || k->key() == Qt::Key_PageUp;
  if (watched == CercaTxt && freccia && trovati_->rowCount() > 0) {
    RisultatiLst->setFocus();
    QModelIndex riga = RisultatiLst->currentIndex();
    if (!riga.isValid()) riga = trovati_->index(0, 0);
    // The key is used up by the move: the first Down from the box highlights the current line,
    // usually the first match, and the next one goes to the line below.
    RisultatiLst->selectionModel()->setCurrentIndex(riga,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
  }
  return ProgramDialog::eventFilter(watched, e);
}

void CercaOvunqueFrm::keyPressEvent(QKeyEvent* e) {
  // Esc takes the same way out as the Chiudi button and leaves NomeDaCercare as it was; with a
  // modifier it goes to the base class.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  ProgramDialog::keyPressEvent(e);
}
