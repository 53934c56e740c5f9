/*
 * Fills a menu bar from left to right and returns pointers to the menus and actions for the caller
 * to connect. Each entry, separators included, gets an object name by which it can be found. The
 * bar owns the menus and the menus own their actions, so the returned pointers hold as long as
 * these live. Nothing is connected here: choosing an entry runs no routine until the caller ties
 * one to it.
 */
#include "forms/MainMenus.h"

#include <QMenuBar>

#include "forms/CheckMenuItem.h"
#include "model/ArchiveNames.h"

namespace {

QAction* addItem(QMenu* menu, const char* caption, const char* name, const char* separatorBefore = nullptr) {
  // The separator goes in before the action because both are appended in call order.
  if (separatorBefore) menu->addSeparator()->setObjectName(QString::fromUtf8(separatorBefore));
  QAction* a = menu->addAction(QString::fromUtf8(caption));
  a->setObjectName(QString::fromUtf8(name));
  return a;
}

QMenu* addMenu(QMenuBar* bar, const char* caption, const char* name) {
  QMenu* m = bar->addMenu(QString::fromUtf8(caption));
  m->setObjectName(QString::fromUtf8(name));
  return m;
}

}  // namespace

MainMenus buildMainMenus(QMenuBar* bar) {
  MainMenus m;
  m.mnuFile = addMenu(bar, "&File", "mnuFile");
  for (int i = 0; i < 3; ++i) {
    QAction* a = m.mnuFile->addAction(QString::fromUtf8(kArchivi[i].caption));
    a->setObjectName(QStringLiteral("mnuOptions_%1").arg(i));
    // No action group joins the three, so checking one leaves the others as they are.
    a->setCheckable(true);
    m.mnuOptions[static_cast<std::size_t>(i)] = a;
  }
  m.mnuStampa = addItem(m.mnuFile, "Stampa...", "mnuStampa", "mnuBarStampa");
  m.mnuEsportaPdf = addItem(m.mnuFile, "Esporta PDF...", "mnuEsportaPdf");
  m.mnuEsci = addItem(m.mnuFile, "Esci", "mnuEsci", "mnuBar1");
  m.mnuStrume = addMenu(bar, "Strumenti", "mnuStrume");
  m.mnuPers = addItem(m.mnuStrume, "Personalizza...", "mnuPers");
  m.mnuConversione = addItem(m.mnuStrume, "Conversione elenco...", "mnuConversione");
  m.mnuElenco = addItem(m.mnuStrume, "Elenco", "mnuElenco", "mnuBar0");
  m.mnuEraseRub = addItem(m.mnuStrume, "Cancella Archivio", "mnuEraseRub", "mnuBar2");
  // What came after the first program has a menu of its own, so the seed's
  // "Strumenti" stays as it was and every new item is one access key away.
  m.mnuContatti = addMenu(bar, "&Contatti", "mnuContatti");
  m.mnuCercaOvunque = addItem(m.mnuContatti, "&Cerca ovunque...", "mnuCercaOvunque");
  m.mnuCercaOvunque->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  m.mnuEsporta = addItem(m.mnuContatti, "&Esporta...", "mnuEsporta", "mnuBarCerca");
  m.mnuImporta = addItem(m.mnuContatti, "&Importa...", "mnuImporta");
  m.mnuSincronizza = addItem(m.mnuContatti, "&Sincronizza...", "mnuSincronizza", "mnuBarSync");
  // The marked letter is "o" because "Cerca ovunque" has the C. The letters in this menu, C, E, I,
  // S, O, T and M, all differ; a new entry needs another one.
  m.mnuCopie = addItem(m.mnuContatti, "C&opie di sicurezza...", "mnuCopie");
  m.mnuTelefono = addItem(m.mnuContatti, "Chiama con l'applicazione &telefono", "mnuTelefono", "mnuBar3");
  m.mnuTelefono->setCheckable(true);
  m.mnuChiChiama = addItem(m.mnuContatti, "Mostra chi chiama (&modem)", "mnuChiChiama");
  m.mnuChiChiama->setCheckable(true);
  exposeAsCheckItem(m.mnuTelefono);
  m.mnuInfo = addMenu(bar, "&Infos...", "mnuInfo");
  m.mnuInformazioni = addItem(m.mnuInfo, "Informazioni", "mnuInformazioni");
  return m;
}
