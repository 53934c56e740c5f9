#include "forms/ExtraMenus.h"

#include <QAction>

#include "forms/CercaOvunqueFrm.h"
#include "forms/ContactActions.h"
#include "forms/ContactExchange.h"
#include "forms/CopieFrm.h"
#include "forms/ExtraFeatures.h"
#include "forms/MainMenus.h"
#include "platform/Platform.h"

namespace {

// The printing and the sync come from their module, loaded on first use;
// without it the item says why and does nothing.
const ExtraFeatures* featuresFor(const MainWindowHooks& h, const QString& item) {
  QString why;
  const ExtraFeatures* f = extraFeatures(&why);
  if (!f)
    h.platform.messageBox(h.window, QStringLiteral("%1 non è disponibile: %2").arg(item, why), MsgButtons::Ok,
                          MsgIcon::Exclamation, QStringLiteral("Rubrica"));
  return f;
}

}  // namespace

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
    if (const ExtraFeatures* f = featuresFor(h, QStringLiteral("La stampa")))
      f->printArchive(h.state, h.platform, h.window);
  });
  QObject::connect(m.mnuEsportaPdf, &QAction::triggered, owner, [h] {
    h.readArchiveName();
    if (const ExtraFeatures* f = featuresFor(h, QStringLiteral("Il PDF"))) f->exportPdf(h.state, h.platform, h.window);
  });
  QObject::connect(m.mnuSincronizza, &QAction::triggered, owner, [h] {
    if (const ExtraFeatures* f = featuresFor(h, QStringLiteral("La sincronizzazione")))
      f->openSync(h.state, h.platform, h.window, h.runModal);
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
