#include "forms/ExtraFeatures.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

#include "platform/os/ProgramFolder.h"

namespace {

const ExtraFeatures* linkedFeatures = nullptr;

// Next to the program (a portable copy, Windows), then where the build and
// the installation put it beside the program's bin folder (lib/TRIPLET/rubrica).
QLibrary* load(const QString& name, QString* why) {
  // Loaded for the whole run, never unloaded: plain pointers in static
  // storage, so nothing of them is destroyed before the program ends.
  static QLibrary* loaded[4] = {};
  static QHash<QString, QString> failures;
  for (QLibrary* lib : loaded)
    if (lib && QFileInfo(lib->fileName()).fileName() == name) return lib;
  QString failure = failures.value(name);
  if (failure.isEmpty()) {
    // Read from the system: the options are read before any QApplication exists.
    const QString here = QString::fromLocal8Bit(runningProgramFolder().c_str());
    for (const QString& folder : {here, QDir(here).filePath(QStringLiteral(RUBRICA_MODULE_DIR))}) {
      const QString path = QDir(folder).filePath(name);
      if (!QFileInfo::exists(path)) continue;
      auto* lib = new QLibrary(path);
      if (lib->load()) {
        for (QLibrary*& slot : loaded)
          if (!slot) {
            slot = lib;
            break;
          }
        return lib;
      }
      failure = lib->errorString();
      delete lib;
    }
    if (failure.isEmpty()) failure = QStringLiteral("manca il modulo %1 accanto al programma").arg(name);
    failures.insert(name, failure);
  }
  if (why) *why = failure;
  return nullptr;
}

}  // namespace

QFunctionPointer moduleFunction(const QString& module, const char* name, QString* why) {
  QLibrary* lib = load(module, why);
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
    if (auto entry = reinterpret_cast<Entry>(
            moduleFunction(QStringLiteral(RUBRICA_EXTRA_MODULE), "rubrica_extra_features", why)))
      features = entry();
  }
  return features;
}

void useLinkedExtraFeatures(const ExtraFeatures* linked) { linkedFeatures = linked; }
