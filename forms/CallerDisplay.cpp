#include "forms/CallerDisplay.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "forms/ArchiveNames.h"
#include "forms/CampoTesto.h"
#include "forms/ComStatusMdl.h"
#include "forms/FormHelpers.h"
#include "forms/RubricaFrm.h"
#include "forms/RubricaMdl.h"
#include "forms/SharedArchive.h"
#include "model/Archive.h"
#include "model/CallerId.h"
#include "model/FindAll.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

namespace {

constexpr int kTelefono = 5;  // the main window's field of the telephone
constexpr std::size_t kTelefonoWidth = RecordRubrica::Telefono.width;

}  // namespace

CallerDisplay::CallerDisplay(RubricaFrm& frm, ProgramState& state, Platform& platform)
    : QObject(&frm), frm_(frm), state_(state), platform_(platform) {}

int CallerDisplay::currentArchive() const {
  for (int i = 0; i < 3; ++i)
    if (auto* a = frm_.findChild<QAction*>(QStringLiteral("mnuOptions_%1").arg(i)); a && a->isChecked()) return i;
  return 0;
}

int CallerDisplay::findIn(int i, const std::string& number) const {
  RecordTable t;
  return findIn(i, number, t);
}

int CallerDisplay::findIn(int i, const std::string& number, RecordTable& t) const {
  std::int16_t n = 0;
  const std::string path = state_.PercorsoProgramma + kArchivi[i].file;
  if (!platform_.files().exists(path) || !archive::load(platform_.files(), path, t, n)) return 0;
  const std::vector<int> hits = findall::sameNumber(t, number);
  return hits.empty() ? 0 : hits.front();
}

QString CallerDisplay::lookUp(int i, const std::string& number) const {
  RecordTable t;
  const int position = findIn(i, number, t);
  if (position == 0) return QString();
  return fromAnsi(findall::resultLine(position, t[static_cast<std::size_t>(position) - 1]));
}

bool CallerDisplay::tableIsCurrent() const {
  return !state_.Archivio.empty() && state_.archiveOnDisk.path == state_.FileRubrica &&
         !archiveChangedOnDisk(state_, platform_);
}

bool CallerDisplay::busy() const {
  if (QApplication::activeModalWidget()) return true;
  auto* salva = frm_.findChild<QPushButton*>(QStringLiteral("RubricaCmd_2"));
  return salva && salva->isEnabled();
}

void CallerDisplay::toFront() {
  if (frm_.isMinimized()) frm_.showNormal();
  frm_.show();
  frm_.raise();
  frm_.activateWindow();
}

void CallerDisplay::note(const QString& text) {
  if (auto* bar = frm_.findChild<BarraStato*>()) ScriviStato(bar, 0, 0, text);
}

void CallerDisplay::showWithheld() { note(QStringLiteral("Numero privato")); }

QString CallerDisplay::show(const std::string& number, int archive, const std::string& name) {
  if (!callerid::plausibleNumber(number) || archive < 0 || archive > 3)
    return QStringLiteral("ERRORE numero non valido");
  toFront();
  const QString shown = fromAnsi(number);
  const int current = currentArchive();
  std::vector<int> order;
  if (archive > 0) {
    order.push_back(archive - 1);
  } else {
    order.push_back(current);
    for (int i = 0; i < 3; ++i)
      if (i != current) order.push_back(i);
  }
  for (const int i : order) {
    if (busy()) {
      // What is being typed stays: the caller is named in the status bar only.
      if (const QString who = lookUp(i, number); !who.isEmpty()) {
        note(QStringLiteral("Chiamata da ") + shown + QStringLiteral(": ") +
             who.mid(who.indexOf(QLatin1Char(' ')) + 1));
        return QStringLiteral("OCCUPATA ") + who;
      }
      continue;
    }
    // The archive shown is loaded as "Cerca" loads it (unless the table
    // already holds the file as it is on disk), and searched there; another
    // is read on its own first, and made current only when it has the number.
    if (i != current && findIn(i, number) == 0) continue;
    if (i != current) frm_.mnuOptions_Click(i);
    if (!tableIsCurrent() && CaricaRubrica(state_, platform_, &frm_) != archive::LoadResult::Loaded) continue;
    const std::vector<int> now = findall::sameNumber(state_.Archivio, number);
    if (now.empty()) continue;
    frm_.RubricaCmb_Click(now.front());
    note(QStringLiteral("Chiamata da ") + shown);
    // Drawn before the answer goes back, so a sender that waits for it sees the record.
    frm_.repaint();
    return QStringLiteral("MOSTRATO ") + QString::fromUtf8(kArchivi[i].caption) + QStringLiteral(": ") +
           fromAnsi(findall::resultLine(now.front(), state_.Archivio[static_cast<std::size_t>(now.front()) - 1]));
  }
  if (busy()) {
    note(QStringLiteral("Chiamata da ") + shown + QStringLiteral(": nessun contatto con questo numero"));
    return QStringLiteral("OCCUPATA nessun contatto con questo numero");
  }
  // Asked once the sender has its answer: the question waits for the user.
  const int target = archive > 0 ? archive - 1 : current;
  QTimer::singleShot(0, this, [this, number, target, name] { askToAdd(number, target, name); });
  return QStringLiteral("NUOVO nessun contatto con questo numero");
}

void CallerDisplay::askToAdd(const std::string& number, int archive, const std::string& name) {
  const QString question = QStringLiteral("Chiamata da ") + fromAnsi(number) +
                           QStringLiteral(": nessun contatto con questo numero. Aggiungerlo?");
  if (platform_.messageBox(&frm_, question, MsgButtons::YesNo, MsgIcon::Information,
                           QStringLiteral("Chiamata in arrivo")) != MsgAnswer::Yes)
    return;
  if (busy()) return;  // something was started meanwhile: it is not thrown away
  if (archive != currentArchive()) frm_.mnuOptions_Click(archive);
  frm_.RubricaCmd_Click(1);  // "Aggiungi"
  if (!busy()) return;       // the archive is full or could not be read: reported
  auto* tel = frm_.findChild<CampoTesto*>(QStringLiteral("RubricaTxt_%1").arg(kTelefono));
  auto* nome = frm_.findChild<CampoTesto*>(QStringLiteral("RubricaTxt_0"));
  // The field holds twelve characters: a longer number goes in without its
  // separators and prefix.
  const std::string fits = number.size() <= kTelefonoWidth ? number : findall::phoneDigits(number);
  if (tel) tel->setText(fromAnsi(fits.substr(0, kTelefonoWidth)));
  if (nome && !name.empty()) nome->setText(fromAnsi(name.substr(0, RecordRubrica::Nominativo.width)));
  if (nome) nome->setFocus();
}
