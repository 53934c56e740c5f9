#include "forms/ExtraFeatures.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "platform/os/ProgramFolder.h"

namespace {

const ExtraFeatures* linkedFeatures = nullptr;

// Next to the program (a portable copy, Windows), then where the build and
// the installation put it beside the program's bin folder (lib/rubrica/modules).
QLibrary* module(QString* why) {
  static QLibrary* loaded = nullptr;
  static QString failure;
  if (!loaded && failure.isEmpty()) {
    const QString name = QStringLiteral(RUBRICA_EXTRA_MODULE);
    // Read from the system: the options are read before any QApplication exists.
    const QString here = QString::fromLocal8Bit(runningProgramFolder().c_str());
    for (const QString& folder : {here, QDir(here).filePath(QStringLiteral(RUBRICA_EXTRA_MODULE_DIR))}) {
      const QString path = QDir(folder).filePath(name);
      if (!QFileInfo::exists(path)) continue;
      auto* lib = new QLibrary(path);
      if (lib->load()) {
        loaded = lib;
        break;
      }
      failure = lib->errorString();
      delete lib;
    }
    if (!loaded && failure.isEmpty()) failure = QStringLiteral("manca il modulo %1 accanto al programma").arg(name);
  }
  if (!loaded && why) *why = failure;
  return loaded;
}

}  // namespace

QFunctionPointer extraModuleFunction(const char* name, QString* why) {
  QLibrary* lib = module(why);
  if (!lib) return nullptr;
  const QFunctionPointer f = lib->resolve(name);
  if (!f && why) *why = lib->errorString();
  return f;
}

const ExtraFeatures* extraFeatures(QString* why) {
  if (linkedFeatures) return linkedFeatures;
  static const ExtraFeatures* features = nullptr;
  if (!features) {
    using Entry = const ExtraFeatures* (*)();
    if (auto entry = reinterpret_cast<Entry>(extraModuleFunction("rubrica_extra_features", why))) features = entry();
  }
  return features;
}

void useLinkedExtraFeatures(const ExtraFeatures* linked) { linkedFeatures = linked; }
