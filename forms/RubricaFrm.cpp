#include "forms/RubricaFrm.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "forms/ArchiveNames.h"
#include "forms/CampoTesto.h"
#include "forms/ComStatusMdl.h"
#include "forms/ContactExchange.h"
#include "forms/ConverFrm.h"
#include "forms/ElencoFrm.h"
#include "forms/FormHelpers.h"
#include "forms/InfoFrm.h"
#include "forms/PersFrm.h"
#include "forms/Reports.h"
#include "forms/ResultLinesModel.h"
#include "forms/RubricaMdl.h"
#include "model/Constants.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

RubricaFrm::RubricaFrm(ProgramState& state, Platform& platform, QWidget* parent)
    : QMainWindow(parent), state_(state), platform_(platform) {
  setObjectName(QStringLiteral("RubricaFrm"));
  setWindowTitle(QStringLiteral("Rubrica Clienti e Fornitori"));
  setWindowIcon(resourceIcon(1));
  // Minimise and close only: the window keeps its designed size.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setProperty("Tag", QStringLiteral("99"));
  costruisciMenu();
  costruisciControlli();
  Form_Load();
}

RubricaFrm::~RubricaFrm() = default;

void RubricaFrm::CaricaIcone() {
  for (int i = 0; i < 12; ++i) RubricaCmd[static_cast<std::size_t>(i)]->setIcon(resourceIcon(10 + i));
}

void RubricaFrm::MenuRadio(QAction* item, int) {
  // An exclusive group gives its checkable items the round bullet; the item
  // keeps its caption and check state.
  auto* group = findChild<QActionGroup*>(QStringLiteral("archivi"));
  if (!group) {
    group = new QActionGroup(this);
    group->setObjectName(QStringLiteral("archivi"));
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  }
  const bool checked = item->isChecked();
  group->addAction(item);
  item->setChecked(checked);
}

void RubricaFrm::ImpostaPercorso() {
  state_.PercorsoProgramma = platform_.programFolder();
  if (state_.PercorsoProgramma.empty() ||
      (state_.PercorsoProgramma.back() != '/' && state_.PercorsoProgramma.back() != '\\'))
    state_.PercorsoProgramma += '/';
}

void RubricaFrm::Form_Load() {
  CaricaIcone();
  IniziaControlli(ICC_BAR_CLASSES);
  adjustSize();
  CentraForm(this);
  for (int i = 0; i < 3; ++i) MenuRadio(mnuOptions[static_cast<std::size_t>(i)], i);
  SaltaAttivazione = false;
  ImpostaPercorso();
  state_.FileRubrica = state_.PercorsoProgramma + kArchivi[0].file;
  mnuOptions[0]->setChecked(true);
}

void RubricaFrm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (primaAttivazione_ && !e->spontaneous()) {
    primaAttivazione_ = false;
    Form_Activate();
  }
}

void RubricaFrm::nascondiCombo() {
  RubricaCmb->hidePopup();
  // Behind the name field it can still take the focus (Shift+Tab) and a
  // choice by the arrow keys: it keeps no line to choose.
  RubricaCmb->clear();
  Trovati.clear();
  RubricaCmb->stackUnder(RubricaTxt[0]);
  RubricaCmb->lower();
  ElencoAperto = false;
}

void RubricaFrm::Form_Activate() {
  if (!SaltaAttivazione) {
    nascondiCombo();
    PulisciCampi();
    StatoIniziale();
    BloccaCampi();
    if (!state_.NomeDaCercare.empty()) {
      if (CaricaRubrica(state_, platform_, this) == archive::LoadResult::Loaded) {
        TrovaRecord();
        BloccaCampi();
      }
    } else {
      RubricaTxt[0]->setFocus();
    }
  } else {
    SaltaAttivazione = false;
  }
  const QString sigla = QStringLiteral("by ") + QString::fromUtf8(costanti::AutoreSigla).toLower();
  for (QLabel* l : QuorLbl) {
    l->setText(sigla);
    l->adjustSize();
  }
  VerificaFileInt(state_, platform_, this);
  LeggiNomeRubrica();
  CreaBarraStato();
}

void RubricaFrm::LeggiNomeRubrica() {
  for (int i = 0; i < 3; ++i)
    if (mnuOptions[static_cast<std::size_t>(i)]->isChecked()) state_.NomeRubrica = kArchivi[i].caption;
}

void RubricaFrm::mnuOptions_Click(int Index) {
  if (Index < 0 || Index > 2) return;
  const bool altroArchivio = Index != OpzionePrecedente;
  mnuOptions[static_cast<std::size_t>(OpzionePrecedente)]->setChecked(false);
  OpzionePrecedente = static_cast<std::int16_t>(Index);
  state_.FileRubrica = state_.PercorsoProgramma + kArchivi[Index].file;
  mnuOptions[static_cast<std::size_t>(Index)]->setChecked(true);
  state_.NomeRubrica = kArchivi[Index].caption;
  if (!EsisteFile(platform_, state_.FileRubrica)) {
    platform_.messageBox(this,
                         QString::fromUtf8("Il file selezionato non esiste o è stato cancellato.") + crlf() + crlf() +
                             QStringLiteral("Provvedo, immediatamente, a crearlo e ad inizializzarlo!"),
                         MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Attenzione"));
    InitFileRub(state_, platform_, this);
  }
  ScriviStato(hBarraStato, 1, 0, QString::fromStdString(state_.NomeRubrica));
  // Choosing the same archive again leaves the window as it is.
  if (!altroArchivio) return;
  // What the fields show belongs to the archive left behind: back to idle,
  // so it can never be saved into or deleted from the new one.
  nascondiCombo();
  PulisciCampi();
  StatoIniziale();
  BloccaCampi();
}

void RubricaFrm::mnuEraseRub_Click() {
  const QString domanda = QStringLiteral("Attenzione") + crlf() + crlf() +
                          QString::fromUtf8("Questa procedura cancellerà tutti i dati contenuti nell'archivio:") +
                          crlf() + QFile::decodeName(QByteArray::fromStdString(state_.FileRubrica)) + crlf() +
                          QStringLiteral("Sei sicuro di voler continuare?");
  if (platform_.messageBox(this, domanda, MsgButtons::YesNo, MsgIcon::None, QStringLiteral("Cancella Archivio")) ==
      MsgAnswer::Yes) {
    InitFileRub(state_, platform_, this);
  } else {
    platform_.messageBox(this, QStringLiteral("Operazione annullata!"), MsgButtons::Ok, MsgIcon::Information,
                         QStringLiteral("Cancella Archivio"));
  }
}

void RubricaFrm::mnuEsci_Click() { close(); }

void RubricaFrm::mnuEsporta_Click() { exportArchive(state_, platform_, this); }

void RubricaFrm::mnuImporta_Click() {
  // The table now holds the archive with its new records: back to idle, so
  // no entry in progress is saved over one of them.
  if (importIntoArchive(state_, platform_, this)) Form_Activate();
}

void RubricaFrm::closeEvent(QCloseEvent* e) {
  // Nothing is asked and nothing is saved: an entry in progress is dropped.
  e->accept();
}

void RubricaFrm::apriModale(QDialog& dialog) {
  platform_.runModal(dialog);
  Form_Activate();
}

void RubricaFrm::mnuPers_Click() {
  PersFrm dlg(state_, platform_, this);
  apriModale(dlg);
}

void RubricaFrm::mnuElenco_Click() {
  LeggiNomeRubrica();
  ElencoFrm dlg(state_, platform_, this);
  apriModale(dlg);
}

void RubricaFrm::mnuInformazioni_Click() {
  InfoFrm dlg(state_, platform_, this);
  apriModale(dlg);
}

void RubricaFrm::RubricaLbl_MouseUp(int Index, Qt::MouseButton, int Shift) {
  constexpr int Ctrl = 2, Alt = 4;
  if (Index != 0 || Shift != (Ctrl | Alt)) return;
  ConverFrm dlg(state_, platform_, this);
  apriModale(dlg);
}

bool RubricaFrm::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::MouseMove:
      if (w && w != QuorLbl[0] && w != QuorLbl[1]) MostraSuggerimento(w);
      break;
    case QEvent::MouseButtonRelease:
      if (w == RubricaLbl[0]) {
        const auto* me = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers m = me->modifiers();
        const int shift =
            ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
        RubricaLbl_MouseUp(0, me->button(), shift);
      }
      break;
    case QEvent::MouseButtonDblClick:
      if (w == QuorLbl[0] || w == QuorLbl[1]) {
        mnuInformazioni_Click();
        return true;
      }
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}
