#include "forms/ExtraMenus.h"

#include <QAction>

#include "forms/CercaOvunqueFrm.h"
#include "forms/ContactActions.h"
#include "forms/ContactExchange.h"
#include "forms/CopieFrm.h"
#include "forms/MainMenus.h"
#include "forms/PrintArchive.h"
#include "forms/SincronizzaFrm.h"
#include "platform/SecretStore.h"

void connectExtraMenus(const MainMenus& m, const MainWindowHooks& h) {
  QObject* owner = h.window;
  QObject::connect(m.mnuCercaOvunque, &QAction::triggered, owner, [h] {
    h.readArchiveName();
    CercaOvunqueFrm dlg(h.state, h.platform, h.window);
    h.runModal(dlg);
  });
  QObject::connect(m.mnuEsporta, &QAction::triggered, owner, [h] {
    h.readArchiveName();
    exportArchive(h.state, h.platform, h.window);
  });
  QObject::connect(m.mnuImporta, &QAction::triggered, owner, [h] {
    h.readArchiveName();
    // The table now holds the archive with its new records: back to idle,
    // so no entry in progress is saved over one of them.
    importIntoArchive(h.state, h.platform, h.window, [h](bool added) {
      if (added) h.activate();
    });
  });
  QObject::connect(m.mnuStampa, &QAction::triggered, owner, [h] {
    h.readArchiveName();
    printArchive(h.state, h.platform, h.window);
  });
  QObject::connect(m.mnuEsportaPdf, &QAction::triggered, owner, [h] {
    h.readArchiveName();
    exportPdf(h.state, h.platform, h.window);
  });
  QObject::connect(m.mnuSincronizza, &QAction::triggered, owner, [h] {
    // One for the whole run: where no secret store runs it keeps the password until the program ends.
    static SystemPasswordKeeper passwords;
    SincronizzaFrm dlg(h.state, h.platform, passwords, h.window);
    h.runModal(dlg);
  });
  QObject::connect(m.mnuCopie, &QAction::triggered, owner, [h] {
    h.readArchiveName();
    CopieFrm dlg(h.state, h.platform, h.window);
    h.runModal(dlg);
  });
  QObject::connect(m.mnuTelefono, &QAction::toggled, owner, [h](bool on) {
    options::Options o = readOptions(h.platform, h.state);
    if (o.callWithPhoneApp == on) return;
    o.callWithPhoneApp = on;
    writeOptions(h.platform, h.window, h.state, o);
  });
}
