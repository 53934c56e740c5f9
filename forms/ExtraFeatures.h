#pragma once
// What needs the network, the secret store or the printer (the sync, the
// printing and the PDF, the channel "rubrica --caller" speaks through) is
// built into a module of its own, loaded on first use: the window starts
// without loading those libraries.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <string>

class QDialog;
class QObject;
class QWidget;
class Platform;
struct ProgramState;

struct ExtraFeatures {
  void (*printArchive)(ProgramState& state, Platform& platform, QWidget* parent);
  void (*exportPdf)(ProgramState& state, Platform& platform, QWidget* parent);
  // The sync window, shown through `runModal`.
  void (*openSync)(ProgramState& state, Platform& platform, QWidget* parent,
                   const std::function<void(QDialog&)>& runModal);
  // Listens on the data folder's channel with a listener owned by `owner`;
  // each number received goes to `handler`, whose text goes back. False
  // when another window already listens.
  bool (*listenForCallers)(QObject* owner, const std::string& dataFolder,
                           std::function<QString(const QString& number, int archive)> handler);
};

// The module's features, loaded on the first call; nothing, with the reason
// in `why`, when the module cannot be loaded.
const ExtraFeatures* extraFeatures(QString* why = nullptr);
// A function that the module in file `module` (found as the windows' module
// is) exports by this name, or nothing (the reason in `why`).
QFunctionPointer moduleFunction(const QString& module, const char* name, QString* why = nullptr);
// A program that links the features itself (the tests) hands them over instead.
void useLinkedExtraFeatures(const ExtraFeatures* linked);
