#include "forms/LinkedExtraFeatures.h"

#include <QDialog>

#include "forms/PrintArchive.h"
#include "forms/SincronizzaFrm.h"
#include "platform/CallerChannel.h"
#include "platform/SecretStore.h"

namespace {

void openSync(ProgramState& state, Platform& platform, QWidget* parent, const std::function<void(QDialog&)>& runModal) {
  // One for the whole run: where no secret store runs it keeps the password until the program ends.
  static SystemPasswordKeeper passwords;
  SincronizzaFrm dlg(state, platform, passwords, parent);
  runModal(dlg);
}

bool listenForCallers(QObject* owner, const std::string& dataFolder,
                      std::function<QString(const QString& number, int archive)> handler) {
  auto* server = new CallerServer(std::move(handler), owner);
  return server->listen(callerChannelName(dataFolder));
}

}  // namespace

const ExtraFeatures* linkedExtraFeatures() {
  static const ExtraFeatures features{printArchive, exportPdf, openSync, listenForCallers};
  return &features;
}
