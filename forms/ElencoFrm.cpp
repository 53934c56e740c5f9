#include "forms/ElencoFrm.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <system_error>

#include "forms/Accessibility.h"
#include "forms/BackgroundRead.h"
#include "forms/CachedScrollBarStyle.h"
#include "forms/FixedPitchLines.h"
#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "forms/RubricaMdl.h"
#include "forms/SlicedScrollBarStyle.h"
#include "forms/UniformListView.h"
#include "model/Ansi.h"
#include "model/FileSystem.h"
#include "model/NameList.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

constexpr int kClientWidth = 464;   // 6960 twips
constexpr int kClientHeight = 253;  // 3795 twips
// Records shown before the whole archive is in: more than the list shows.
constexpr std::size_t kTesta = 64;

// The table's room made on this thread before the read starts on its own:
// memory taken there would come from that thread's own heap and stay there.
// Returns the records the file holds now.
std::uint64_t roomForArchive(ProgramState& state, FileSystem& files) {
  FileStat st;
  if (files.stat(state.FileRubrica, st) || !st.exists) return 0;
  const std::uint64_t records = std::min<std::uint64_t>(archive::countRecords(st.length), archive::MaxRecords);
  state.Archivio.reserve(static_cast<std::size_t>(records));
  return records;
}

// The list's scroll bar, the same at every opening: it keeps the looks it has
// drawn from one opening to the next, and draws a new one in bands, so that
// no fill waits for other threads (the archive's read has one of them).
QStyle* listBarStyle() {
  static QPointer<CachedScrollBarStyle> style;
  if (!style) {
    style = new CachedScrollBarStyle(new SlicedScrollBarStyle);
    style->setParent(QCoreApplication::instance());
  }
  return style;
}

}  // namespace

// The list's lines, made when the view asks for them: the view shows a few
// dozen of up to 32767 lines, so filling the list costs next to nothing.
// Line k shows record k + 1 of the program's table, which nothing changes
// while this modal window is open; every access is still checked against it.
class ElencoFrm::Righe : public QAbstractListModel {
 public:
  Righe(const RecordTable& tabella, QObject* parent) : QAbstractListModel(parent), tabella_(tabella) {}

  void showRecords() {
    beginResetModel();
    testa_ = nullptr;
    righe_ = static_cast<int>(tabella_.size());
    segnaposto_.clear();
    endResetModel();
  }
  // `righe` lines, of which only the first ones are in `testa` yet; the
  // others show blank, as wide as a line, until the whole table is in.
  void showHead(const RecordTable& testa, int righe) {
    beginResetModel();
    testa_ = &testa;
    vuota_ = QString(fromAnsi(namelist::line(testa.front())).size(), QLatin1Char(' '));
    righe_ = righe;
    segnaposto_.clear();
    endResetModel();
  }
  // The whole table in place of the head: the same lines where it holds as
  // many, so the view keeps its place and its current line.
  void headDone() {
    if (!testa_) return;
    if (righe_ != static_cast<int>(tabella_.size())) return showRecords();
    testa_ = nullptr;
    if (righe_ > 0) emit dataChanged(index(0, 0), index(righe_ - 1, 0));
  }
  void showPlaceholder(const QString& riga) {
    beginResetModel();
    testa_ = nullptr;
    righe_ = 0;
    segnaposto_ = riga;
    endResetModel();
  }
  // The record behind line `riga`; none for the placeholder.
  const RecordRubrica* record(int riga) const {
    if (riga < 0 || riga >= righe_ || static_cast<std::size_t>(riga) >= tabella_.size()) return nullptr;
    return &tabella_[static_cast<std::size_t>(riga)];
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    if (parent.isValid()) return 0;
    return segnaposto_.isEmpty() ? righe_ : 1;
  }
  // The view asks for every line's index while it lays the list out: the
  // same answer as the base class without its two virtual calls per line.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
    const int righe = segnaposto_.isEmpty() ? righe_ : 1;
    if (parent.isValid() || column != 0 || row < 0 || row >= righe) return QModelIndex();
    return createIndex(row, column);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return QVariant();
    if (!segnaposto_.isEmpty()) return index.row() == 0 ? QVariant(segnaposto_) : QVariant();
    if (testa_) {
      if (index.row() < 0 || index.row() >= righe_) return QVariant();
      const auto riga = static_cast<std::size_t>(index.row());
      return riga < testa_->size() ? QVariant(fromAnsi(namelist::line((*testa_)[riga]))) : QVariant(vuota_);
    }
    const RecordRubrica* r = record(index.row());
    return r ? QVariant(fromAnsi(namelist::line(*r))) : QVariant();
  }

 private:
  const RecordTable& tabella_;
  const RecordTable* testa_ = nullptr;  // while the whole table is still being read
  QString vuota_;  // a line not read yet
  int righe_ = 0;  // records listed
  QString segnaposto_;
};

ElencoFrm::ElencoFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : ProgramDialog(parent), state_(state), platform_(platform) {
  // A short archive is read on a thread of its own while the window is
  // built and shown: nothing here touches the table until the activation has
  // the result, and the file is read at each opening as before. A long one
  // is shown from its first records, and read once the list is on screen
  // (see mostraTesta).
  lungo_ = roomForArchive(state_, platform_.files()) > kTesta;
  if (!lungo_) {
    try {
      lettura_ = std::async(std::launch::async, [this] { return state_.load(platform_.files()); });
    } catch (const std::system_error&) {
      // No thread to be had: the activation reads it.
    }
  }
  setObjectName(QStringLiteral("ElencoFrm"));
  setWindowTitle(QStringLiteral("Elenco"));
  // A fixed tool window: a small title bar with only the close button.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);

  righe_ = new Righe(state_.Archivio, this);
  RubricaLst = new UniformListView(this);
  RubricaLst->setModel(righe_);
  RubricaLst->setObjectName(QStringLiteral("RubricaLst"));
  RubricaLst->verticalScrollBar()->setStyle(listBarStyle());
  place(RubricaLst, 0, 0, 6975, 3000);
  RubricaLst->setFont(fontCourier(8.25));
  RubricaLst->setSelectionMode(QAbstractItemView::SingleSelection);
  // Every line has the same height, so the view need not measure each of them.
  RubricaLst->setUniformItemSizes(true);
  RubricaLst->setItemDelegate(new FixedPitchLines(RubricaLst));
  RubricaLst->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(RubricaLst, &QListView::doubleClicked, this, [this] { RubricaLst_DblClick(); });
  RubricaLst->installEventFilter(this);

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
  enterPressesButtons(this);

  Form_Load();
}

void ElencoFrm::Form_Load() {
  CentraForm(this);
  UscitaCmd->setIcon(resourceIcon(10));
  UscitaCmd->setIconSize(QSize(32, 32));
}

void ElencoFrm::Form_Activate() {
  NomeElencoLbl->setText(QString::fromStdString(state_.NomeRubrica));
  NomeElencoLbl->adjustSize();
  RubricaLst->hide();
  if (mostraTesta()) return;
  archive::LoadResult esito;
  if (lettura_.valid()) {
    BusyPointer busy(this);
    esito = reportLoad(lettura_.get(), platform_, this);
  } else {
    esito = CaricaRubrica(state_, platform_, this);
  }
  if (esito == archive::LoadResult::Empty) {
    RubricaLst->show();
    platform_.messageBox(this,
                         QStringLiteral("E' inutile richiedere l'elenco...") + crlf() + QStringLiteral("L'archivio '") +
                             QString::fromStdString(state_.NomeRubrica) + QString::fromUtf8("' è vuoto!"),
                         MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Hey man, "));
    RubricaLst->setGridSize(QSize());
    righe_->showPlaceholder(QStringLiteral(". . . . . . ."));
    RubricaLst->setFocus();
    return;
  }
  // After a failed load (reported, the table empty) the list stays empty.
  righe_->showRecords();
  mostraElenco();
}

// A long archive is shown from its first records, read at once: the list is
// on screen without waiting for the whole file, which is read once the list
// is painted and taken in as soon as it is in (see completaLettura). A short
// one, or one that shrank since the window was made, is shown whole as before.
bool ElencoFrm::mostraTesta() {
  if (!lungo_ || lettura_.valid()) return false;
  std::string dati;
  std::uint64_t lunghezza = 0;
  if (platform_.files().openRead(state_.FileRubrica, 0, kTesta * RecordRubrica::Size, dati, lunghezza)) return false;
  const std::uint64_t conta = archive::countRecords(lunghezza);
  if (conta <= kTesta || conta > static_cast<std::uint64_t>(archive::MaxRecords)) return false;
  testa_.resize(std::min<std::size_t>(kTesta, dati.size() / RecordRubrica::Size));
  for (std::size_t i = 0; i < testa_.size(); ++i)
    std::memcpy(testa_[i].bytes.data(), dati.data() + i * RecordRubrica::Size, RecordRubrica::Size);
  if (testa_.empty()) return false;
  inArrivo_ = true;
  righe_->showHead(testa_, static_cast<int>(conta));
  mostraElenco();
  // The read starts once the list is painted (see eventFilter): before,
  // it would take from the window being built, drawn and shown the very
  // processor time and memory traffic the user waits on.
  RubricaLst->viewport()->installEventFilter(this);
  return true;
}

void ElencoFrm::letturaDopoDisegno() {
  if (inArrivo_) avviaLettura();
}

// The rest of a long archive read on a thread of its own, and taken in as
// soon as it is done; with no thread to be had, it is read when taken in.
void ElencoFrm::avviaLettura() {
  if (lettura_.valid()) return;
  // Taken in already by a line chosen or the window hidden, or still on its way.
  readInBackground(
      this, lettura_, [this] { return state_.load(platform_.files()); }, [this] { return inArrivo_; },
      [this] { completaLettura(); });
}

// The whole table in place of the first records: errors reported as a read
// at the opening reports them, and the list mended where the file no longer
// holds what its head showed.
void ElencoFrm::completaLettura() {
  if (!inArrivo_) return;
  avviaLettura();  // a line chosen, or the window hidden, before the list was painted
  inArrivo_ = false;
  archive::LoadResult esito;
  {
    BusyPointer busy(this);
    esito = reportLoad(lettura_.get(), platform_, this);
  }
  if (esito == archive::LoadResult::Empty) {  // emptied since its head was read
    RubricaLst->setGridSize(QSize());
    righe_->showPlaceholder(QStringLiteral(". . . . . . ."));
    return;
  }
  const int prima = righe_->rowCount();
  righe_->headDone();  // after a failed read (reported, the table empty) the list is empty
  if (righe_->rowCount() != prima) mostraElenco();
}

// The list on screen from its first line, the keyboard on it.
void ElencoFrm::mostraElenco() {
  // Every line is the size of the first: given as the grid, the view places
  // the lines without asking each one for its size.
  if (righe_->rowCount() > 0) RubricaLst->setGridSize(RubricaLst->sizeHintForIndex(righe_->index(0, 0)));
  RubricaLst->scrollToTop();
  RubricaLst->show();
  RubricaLst->setAccessibleName(QStringLiteral("Elenco nominativi in ") + QString::fromStdString(state_.NomeRubrica));
  // The keyboard starts on the first line, not yet chosen.
  if (righe_->rowCount() > 0)
    RubricaLst->selectionModel()->setCurrentIndex(righe_->index(0, 0), QItemSelectionModel::NoUpdate);
  RubricaLst->setFocus();
}

void ElencoFrm::hideEvent(QHideEvent* e) {
  // The main window goes on with the table this window read.
  completaLettura();
  ProgramDialog::hideEvent(e);
}

bool ElencoFrm::eventFilter(QObject* watched, QEvent* e) {
  // The list painted from its first records: the rest of the archive is read
  // once this paint is done and on screen.
  if (watched == RubricaLst->viewport() && e->type() == QEvent::Paint) {
    RubricaLst->viewport()->removeEventFilter(this);
    if (inArrivo_) QTimer::singleShot(0, this, &ElencoFrm::letturaDopoDisegno);
  }
  // Enter, keypad Enter and Space on a line hand it over as a double-click does.
  if (watched == RubricaLst && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    const bool tasto = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space;
    if (tasto && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      const QModelIndex riga = RubricaLst->currentIndex();
      if (riga.isValid()) RubricaLst->selectionModel()->select(riga, QItemSelectionModel::ClearAndSelect);
      if (!k->isAutoRepeat()) RubricaLst_DblClick();
      return true;
    }
  }
  return ProgramDialog::eventFilter(watched, e);
}

void ElencoFrm::RubricaLst_DblClick() {
  completaLettura();
  const QModelIndexList scelte = RubricaLst->selectionModel()->selectedRows();
  if (scelte.isEmpty()) return;
  const RecordRubrica* r = righe_->record(scelte.first().row());
  if (!r) return;  // the placeholder: no record to hand over
  state_.NomeDaCercare = namelist::chosenName(*r);
  close();
}

void ElencoFrm::UscitaCmd_Click() { close(); }
