#include "forms/RubricaFrm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "forms/ArchiveChoice.h"
#include "forms/CallerWatch.h"
#include "forms/CampoTesto.h"
#include "forms/ContactActions.h"
#include "forms/ConverFrm.h"
#include "forms/ElencoFrm.h"
#include "forms/ExtraMenus.h"
#include "forms/FormHelpers.h"
#include "forms/InfoFrm.h"
#include "forms/MainMenus.h"
#include "forms/MainStatus.h"
#include "forms/MainWindowControls.h"
#include "forms/NameChooser.h"
#include "forms/NameListRead.h"
#include "forms/PersFrm.h"
#include "forms/Reports.h"
#include "forms/RecordConflict.h"
#include "forms/RubricaMdl.h"
#include "forms/SharedArchive.h"
#include "model/Ansi.h"
#include "model/Constants.h"
#include "model/ProgramState.h"
#include "model/Search.h"
#include "platform/Platform.h"

namespace {

constexpr int kClientWidth = 433;   // 6495 twips
constexpr int kClientHeight = 274;  // 4110 twips

}  // namespace

RubricaFrm::RubricaFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : QMainWindow(parent), state_(state), platform_(platform) {
  setObjectName(QStringLiteral("RubricaFrm"));
  setWindowTitle(QStringLiteral("Rubrica Clienti e Fornitori"));
  setWindowIcon(resourceIcon(1));
  // Minimise and close only: the window keeps its designed size.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setProperty("Tag", QStringLiteral("99"));
  // Drawn in the font its controls were measured for, whatever the application's.
  setFont(programFont());
  buildMenus();
  clientArea_ = new QWidget(this);
  clientArea_->setObjectName(QStringLiteral("clientArea"));
  clientArea_->setFixedSize(kClientWidth, kClientHeight);
  clientArea_->setProperty("Tag", QStringLiteral("99"));
  setCentralWidget(clientArea_);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  c_ = std::make_unique<MainWindowControls>(clientArea_, platform_, this);
  status_ = std::make_unique<MainStatus>(clientArea_, platform_);
  for (int i = 0; i < MainWindowControls::ButtonCount; ++i)
    connect(c_->button(i), &QPushButton::clicked, this, [this, i] { RubricaCmd_Click(i); });
  chooser_ = new NameChooser(c_->field(Txt::Nominativo));
  connect(chooser_, &NameChooser::chosen, this, &RubricaFrm::RubricaCmb_Click);
  fullList_ = new NameListRead(state_, platform_, *chooser_, this,
                               [this] { showEmptyArchive(QStringLiteral("E' inutile richiedere l'elenco...")); });
  // In the focus chain where it lies: after the buttons, before the name.
  setTabOrder(c_->button(Cmd::Chiama), chooser_->combo());
  setTabOrder(chooser_->combo(), c_->field(Txt::Nominativo));
  Form_Load();
}

RubricaFrm::~RubricaFrm() {
  // The controls' table goes before the widgets: no late signal may reach it.
  disconnect(chooser_, nullptr, this, nullptr);
  disconnect(chooser_, nullptr, fullList_, nullptr);
}

void RubricaFrm::buildMenus() {
  m_ = buildMainMenus(menuBar());
  archives_ = std::make_unique<ArchiveChoice>(this, state_, platform_, m_.mnuOptions);
  // What the fields show belongs to the archive left behind: back to idle,
  // so it can never be saved into or deleted from the new one.
  connect(archives_.get(), &ArchiveChoice::archiveChanged, this, [this] { resetToIdle(); });
  for (int i = 0; i < 3; ++i)
    connect(m_.mnuOptions[static_cast<std::size_t>(i)], &QAction::triggered, this, [this, i] { mnuOptions_Click(i); });
  const std::pair<QAction*, void (RubricaFrm::*)()> items[] = {
      {m_.mnuEsci, &RubricaFrm::mnuEsci_Click},         {m_.mnuPers, &RubricaFrm::mnuPers_Click},
      {m_.mnuElenco, &RubricaFrm::mnuElenco_Click},     {m_.mnuConversione, &RubricaFrm::mnuConversione_Click},
      {m_.mnuEraseRub, &RubricaFrm::mnuEraseRub_Click}, {m_.mnuInformazioni, &RubricaFrm::mnuInformazioni_Click},
  };
  for (const auto& [action, handler] : items) connect(action, &QAction::triggered, this, handler);
  connectExtraMenus(m_, MainWindowHooks{this, state_, platform_, [this] { LeggiNomeRubrica(); },
                                        [this](QDialog& d) { runModal(d); }, [this] { Form_Activate(); }});
}

void RubricaFrm::CaricaIcone() {
  for (int i = 0; i < MainWindowControls::ButtonCount; ++i) c_->button(i)->setIcon(resourceIcon(10 + i));
}

void RubricaFrm::ImpostaPercorso() {
  state_.PercorsoProgramma = platform_.programFolder();
  if (state_.PercorsoProgramma.empty() ||
      (state_.PercorsoProgramma.back() != '/' && state_.PercorsoProgramma.back() != '\\'))
    state_.PercorsoProgramma += '/';
}

void RubricaFrm::Form_Load() {
  CaricaIcone();
  adjustSize();
  CentraForm(this);
  SaltaAttivazione = false;
  ImpostaPercorso();
  archives_->start();
  m_.mnuTelefono->setChecked(readOptions(platform_, state_).callWithPhoneApp);
}

void RubricaFrm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (primaAttivazione_ && !e->spontaneous()) {
    primaAttivazione_ = false;
    Form_Activate();
  }
}

void RubricaFrm::Form_Activate() {
  if (!SaltaAttivazione) {
    resetToIdle();
    if (!state_.NomeDaCercare.empty()) {
      if (CaricaRubrica(state_, platform_, this) == archive::LoadResult::Loaded) TrovaRecord();
    } else {
      c_->field(Txt::Nominativo)->setFocus();
    }
  } else {
    SaltaAttivazione = false;
  }
  const QString sigla = QStringLiteral("by ") + QString::fromUtf8(costanti::AutoreSigla).toLower();
  for (QLabel* l : c_->authorLabels()) {
    l->setText(sigla);
    l->adjustSize();
  }
  VerificaFileInt(state_, platform_, this);
  LeggiNomeRubrica();
  CreaBarraStato();
  watchArchive();
}

void RubricaFrm::watchArchive() {
  platform_.watchFile(state_.FileRubrica, [this] { showArchiveState(); });
  showArchiveState();
}

void RubricaFrm::showArchiveState() {
  // Another instance has saved the archive since this one read it: say so,
  // touching nothing the user is typing.
  const bool changed = archiveChangedOnDisk(state_, platform_);
  status_->showArchive(state_.NomeRubrica + (changed ? " (aggiornato)" : ""));
}

void RubricaFrm::resetToIdle() {
  undecided_.reset();
  chooser_->hide();
  PulisciCampi();
  StatoIniziale();
}

void RubricaFrm::LeggiNomeRubrica() { archives_->LeggiNomeRubrica(); }

void RubricaFrm::mnuOptions_Click(int Index) {
  if (Index < 0 || Index > 2) return;
  // Choosing the same archive again leaves the window as it is; another
  // one resets it (archiveChanged).
  archives_->choose(Index);
  watchArchive();
}

void RubricaFrm::mnuEraseRub_Click() {
  // The table and the fields hold what was erased: an entry saved later
  // would write it all back.
  if (!archives_->erase()) return;
  state_.adopt(RecordTable());
  resetToIdle();
}

void RubricaFrm::mnuEsci_Click() { close(); }

void RubricaFrm::closeEvent(QCloseEvent* e) {
  // Nothing is asked and nothing is saved: an entry in progress is dropped.
  e->accept();
}

void RubricaFrm::runModal(QDialog& dialog) {
  platform_.runModal(dialog);
  Form_Activate();
}

void RubricaFrm::mnuPers_Click() {
  PersFrm dlg(state_, platform_, this);
  runModal(dlg);
}

void RubricaFrm::mnuElenco_Click() {
  LeggiNomeRubrica();
  ElencoFrm dlg(state_, platform_, this);
  runModal(dlg);
}

void RubricaFrm::mnuInformazioni_Click() {
  InfoFrm dlg(state_, platform_, this);
  runModal(dlg);
}

void RubricaFrm::RubricaLbl_MouseUp(int Index, Qt::MouseButton, int Shift) {
  constexpr int Ctrl = 2, Alt = 4;
  if (Index != 0 || Shift != (Ctrl | Alt)) return;
  mnuConversione_Click();
}

void RubricaFrm::mnuConversione_Click() {
  ConverFrm dlg(state_, platform_, this);
  runModal(dlg);
}

bool RubricaFrm::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  const bool autore = w == c_->authorLabels()[0] || w == c_->authorLabels()[1];
  switch (event->type()) {
    case QEvent::MouseMove:
      if (w && !autore) MostraSuggerimento(w);
      break;
    case QEvent::MouseButtonRelease:
      if (w == c_->caption(Txt::Nominativo)) {
        const auto* me = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers m = me->modifiers();
        const int shift =
            ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
        RubricaLbl_MouseUp(0, me->button(), shift);
      }
      break;
    case QEvent::MouseButtonDblClick:
      if (autore) {
        mnuInformazioni_Click();
        return true;
      }
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void RubricaFrm::CreaBarraStato() { status_->create(state_.NomeRubrica); }

void RubricaFrm::MostraSuggerimento(QWidget* control) {
  status_->showHint(control, state_.NomeRubrica, m_.mnuTelefono->isChecked());
}

void RubricaFrm::CopiaScheda() {
  copyCard(platform_, c_->fieldTexts());
  c_->field(Txt::Nominativo)->setFocus();
}

void RubricaFrm::openFieldAddress(int Index) {
  if (Index != 9 && Index != 10) return;
  openAddress(platform_, this, state_, c_->field(Index == 9 ? Txt::EMail : Txt::Web)->text(), Index == 9);
}

void RubricaFrm::AvviaChiamata() {
  if (m_.mnuTelefono->isChecked()) {
    callWithPhoneApp(platform_, this, state_, c_->numberToDial());
    return;
  }
  if (!modemConfigured(platform_, this, state_)) return;
  // The activation after the dialog keeps the called record on screen.
  SaltaAttivazione = true;
  // The caller ID lets the modem's port go while the call has it.
  const CallerPortReleased portForTheCall(this);
  ChiamaFrm dlg(this, platform_, c_->numberToDial(), state_.ConfigModem(), chiamata_);
  runModal(dlg);
}

WindowMode RubricaFrm::mode() const { return c_->mode(); }

void RubricaFrm::StatoIniziale() { c_->setMode(WindowMode::Idle); }

void RubricaFrm::StatoInserimento() { c_->setMode(WindowMode::Entering); }

void RubricaFrm::StatoRecordTrovato() { c_->setMode(WindowMode::RecordShown); }

void RubricaFrm::PulisciCampi() { c_->clear(); }

void RubricaFrm::MostraRecord(int posizione) {
  if (posizione < 1 || static_cast<std::size_t>(posizione) > state_.Archivio.size()) return;
  c_->showRecord(state_.Archivio[static_cast<std::size_t>(posizione) - 1]);
}

void RubricaFrm::RegistraCampi(int posizione) {
  if (posizione < 1 || static_cast<std::size_t>(posizione) > state_.Archivio.size()) return;
  RecordRubrica r = state_.Archivio[static_cast<std::size_t>(posizione) - 1];
  c_->storeInto(r);
  state_.putRecord(posizione, r);
}

void RubricaFrm::addRecord() {
  // The drop-down must not keep offering lines of the table being grown.
  chooser_->hide();
  StatoInserimento();
  const archive::LoadResult r = CaricaRubrica(state_, platform_, this);
  if (r == archive::LoadResult::Failed) {
    // The table is not the archive: a later save must not rewrite the file from it.
    StatoIniziale();
    return;
  }
  const Result<int> posizione = state_.appendBlank(r);
  if (!posizione) {
    showError(platform_, this, posizione.error(), QStringLiteral("Aggiungi"),
              crlf() + QString::fromUtf8("L'archivio contiene già il numero massimo di record."));
    StatoIniziale();
    return;
  }
  RecordCorrente = static_cast<std::int16_t>(*posizione);
  PulisciCampi();
}

void RubricaFrm::saveShown() {
  // The fields go into the archive as it is now: another instance's saves
  // meanwhile are kept, and an edit of a record that instance also changed
  // is put to the user.
  const int posizione = RecordCorrente;
  RecordEdit edit;
  if (undecided_) {
    edit = *undecided_;
  } else {
    if (posizione < 1 || static_cast<std::size_t>(posizione) > state_.Archivio.size()) return;
    edit.action = mode() == WindowMode::Entering ? RecordEdit::Action::Append : RecordEdit::Action::Put;
    edit.posizione = posizione;
    edit.asRead = state_.Archivio[static_cast<std::size_t>(posizione) - 1];
    // The blank record of "Aggiungi" is not in the file.
    edit.countRead = state_.Archivio.size() - (edit.action == RecordEdit::Action::Append ? 1 : 0);
  }
  edit.edited = edit.asRead;
  c_->storeInto(edit.edited);
  int dove = posizione;
  const RecordSaved saved = SalvaRecord(state_, platform_, edit, this, &dove);
  undecided_.reset();
  // No choice made: the typed fields stay as they are, still to be saved.
  if (saved == RecordSaved::Undecided) {
    undecided_ = edit;
    return;
  }
  if (saved == RecordSaved::Saved) RecordCorrente = static_cast<std::int16_t>(dove);
  if (saved == RecordSaved::KeptTheirs) {
    RecordCorrente = static_cast<std::int16_t>(dove);
    PulisciCampi();
    MostraRecord(dove);
  }
  StatoIniziale();
}

void RubricaFrm::showEmptyArchive(const QString& firstLine) {
  platform_.messageBox(this, firstLine + crlf() + QString::fromUtf8("L'archivio 'Rubrica' è vuoto!"), MsgButtons::Ok,
                       MsgIcon::Information, QStringLiteral("Hey man,"));
}

void RubricaFrm::searchRecord() {
  const archive::LoadResult r = CaricaRubrica(state_, platform_, this);
  if (r == archive::LoadResult::Loaded)
    TrovaRecord();
  else if (r == archive::LoadResult::Empty)
    showEmptyArchive(QStringLiteral("Ma cosa vuoi cercare se ancora non hai inserito nulla?"));
}

void RubricaFrm::listNames() {
  PulisciCampi();
  // A read still on its way is taken in first; a long archive is listed
  // from its first records while the rest is read.
  fullList_->takeIn();
  if (!chooser_->fullListOpen() && fullList_->offer()) return;
  const archive::LoadResult r = CaricaRubrica(state_, platform_, this);
  if (r == archive::LoadResult::Loaded)
    MostraElenco();
  else if (r == archive::LoadResult::Empty)
    showEmptyArchive(QStringLiteral("E' inutile richiedere l'elenco..."));
}

void RubricaFrm::RubricaCmd_Click(int Index) {
  // Every command finds the table as the open list's read left it.
  fullList_->takeIn();
  // Anything but "Salva" that leaves the entry ends an undecided one.
  if (Index >= 1 && Index <= 7 && Index != 2) undecided_.reset();
  switch (Index) {
    case 0:  // Esci
      status_->destroy();
      close();
      break;
    case 1:  // Aggiungi
      addRecord();
      break;
    case 2:  // Salva
      saveShown();
      break;
    case 3:  // Cerca
      searchRecord();
      break;
    case 4:  // Cancella
      CancellaRecord(state_, platform_, RecordCorrente, this);
      state_.NomeDaCercare.clear();
      PulisciCampi();
      StatoIniziale();
      break;
    case 5:  // Modifica
      c_->setMode(WindowMode::Editing);
      state_.NomeDaCercare.clear();
      break;
    case 6:  // Annulla
      state_.NomeDaCercare.clear();
      StatoIniziale();
      break;
    case 7:  // Elenco
      listNames();
      break;
    case 8:
      CopiaScheda();
      break;
    case 9:
    case 10:
      openFieldAddress(Index);
      break;
    case 11:
      AvviaChiamata();
      break;
    default:
      break;
  }
  if (Index != 0) showArchiveState();
}

void RubricaFrm::TrovaRecord() {
  BusyPointer busy(this);
  std::string testo = state_.NomeDaCercare;
  if (testo.empty()) {
    const QString prompt = QStringLiteral("Digitare il nome da trovare:") + crlf() +
                           QStringLiteral("-> Sono sufficienti anche i caratteri iniziali.") + crlf() +
                           QStringLiteral("-> Non c'e` differenza fra minuscole/MAIUSCOLE.");
    testo = ansi::upperAll(toAnsi(platform_.inputBox(this, prompt, QStringLiteral("Trova Record"))));
  }
  if (testo.empty()) {
    StatoIniziale();
    return;
  }
  const Result<std::vector<int>> hits = search::find(state_.Archivio, testo);
  if (!hits) {
    showError(platform_, this, hits.error(), QStringLiteral("Sub TrovaRecord"), emptyArchiveNote(hits.error()));
    return;
  }
  if (hits->empty()) {
    platform_.messageBox(this, QString::fromUtf8("Non è stato trovato NESSUN Record!"), MsgButtons::Ok,
                         MsgIcon::Information, QStringLiteral("Trova Record"));
    StatoIniziale();
  } else if (hits->size() == 1) {
    // The drop-down must not go on showing an earlier line over this record.
    chooser_->hide();
    RecordCorrente = static_cast<std::int16_t>(hits->front());
    MostraRecord(RecordCorrente);
    StatoRecordTrovato();
    // Where one more key can do no harm: never "Chiama", which would dial
    // at once, nor "Cancella".
    c_->button(Cmd::Modifica)->setFocus();
  } else {
    chooser_->offerHits(state_.Archivio, *hits);
  }
}

void RubricaFrm::MostraElenco() {
  BusyPointer busy(this);
  if (chooser_->fullListOpen()) {
    chooser_->hide();
    StatoIniziale();
    return;
  }
  // Every position in order: the list takes them from the table itself.
  if (const auto refused = search::listAllRefused(state_.Archivio)) {
    showError(platform_, this, *refused, QStringLiteral("Sub TrovaRecord"), emptyArchiveNote(*refused));
    chooser_->hide();
    return;
  }
  chooser_->offerAll(state_.Archivio);
}

void RubricaFrm::RubricaCmb_Click(int posizione) {
  // A line that names no record of the table now loaded shows nothing.
  if (posizione < 1 || static_cast<std::size_t>(posizione) > state_.Archivio.size()) return;
  RecordCorrente = static_cast<std::int16_t>(posizione);
  MostraRecord(RecordCorrente);
  chooser_->hide();
  StatoRecordTrovato();
  c_->button(Cmd::Modifica)->setFocus();
}
