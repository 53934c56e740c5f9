/*
 * Stands in for the platform the program's windows talk to, so that a test decides what each
 * dialog, port or registry query gives back. Queued calls take the front of their own queue and
 * fall back to a fixed result once it is empty. The calls defined here, except the canCreate
 * check, add a line to the log first, and many also keep their arguments, so a test can check both
 * the order and the content. The registry fake keeps a separate log and answers with numeric
 * codes, 0 for success.
 */
#include "FakePlatform.h"

#include <QCoreApplication>
#include <cstring>

#include "forms/LinkedExtraFeatures.h"
#include "platform/os/SerialPort.h"

namespace {
// The tests link the printing and the sync: the windows use these instead of loading the module.
[[maybe_unused]] const bool linkedExtras = (useLinkedExtraFeatures(linkedExtraFeatures()), true);
}  // namespace

// Hands out handles as one-based positions in open_: the first successful open gives 1, the second
// 2, even for the same key. Zero is therefore never a valid handle, which queryValue relies on.
// root is logged but plays no part in the lookup.
long FakeRegistry::openKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, std::uintptr_t& key) {
  log.push_back("open " + std::to_string(root) + " " + subKey + " " + std::to_string(access));
  if (!keys.count(subKey)) return 2;  // not found
  open_.push_back(subKey);
  key = open_.size();
  return 0;
}

// Follows the two-step size protocol: size is the buffer's capacity on entry and the value's
// length on return. With a 10-byte value and size 4, it returns 234, sets size to 10 and leaves
// data untouched, so the caller can retry with a larger buffer. type is already set by then.
long FakeRegistry::queryValue(std::uintptr_t key, const std::string& name, std::uint32_t& type, unsigned char* data,
                              std::uint32_t& size) {
  log.push_back("query " + name + " " + std::to_string(size));
  if (key == 0 || key > open_.size()) return 6;  // invalid handle
  const auto& values = keys[open_[key - 1]];
  const auto it = values.find(name);
  if (it == values.end()) return 2;
  type = it->second.type;
  const auto len = static_cast<std::uint32_t>(it->second.data.size());
  if (len > size) {
    size = len;
    return 234;  // more data
  }
  std::memcpy(data, it->second.data.data(), len);
  size = len;
  return 0;
}

// The entry stays in open_, because removing it would shift the positions that serve as the other
// handles.
long FakeRegistry::closeKey(std::uintptr_t) {
  log.push_back("close");
  return 0;
}

FakePlatform::FakePlatform() = default;

MsgAnswer FakePlatform::messageBox(QWidget*, const QString& text, MsgButtons buttons, MsgIcon icon,
                                   const QString& caption) {
  log.push_back(QStringLiteral("messageBox ") + caption);
  messages.push_back({text, buttons, icon, caption});
  // Without a queued answer, a box with only Ok is acknowledged and any other is agreed to. A
  // queued answer is returned as it is, whether or not the box offers that button.
  MsgAnswer a = buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
  if (!answers.empty()) {
    a = answers.front();
    answers.pop_front();
  }
  return a;
}

QString FakePlatform::inputBox(QWidget*, const QString& prompt, const QString& caption) {
  log.push_back(QStringLiteral("inputBox ") + caption);
  inputCalls.emplace_back(prompt, caption);
  if (inputs.empty()) return QString();
  QString t = inputs.front();
  inputs.pop_front();
  return t;
}

QString FakePlatform::saveFileName(QWidget*, const QString& caption, const QString& filter, const QString& folder,
                                   QString* selectedFilter) {
  log.push_back(QStringLiteral("saveFileName ") + caption);
  saveNameCalls.emplace_back(caption, filter);
  // The filter selected on entry is recorded, but the pointer is only read: the caller's selection
  // stays as it was.
  fileDialogs.push_back(
      {QStringLiteral("save"), caption, folder, filter, selectedFilter ? *selectedFilter : QString()});
  if (saveNames.empty()) return QString();
  QString t = saveNames.front();
  saveNames.pop_front();
  return t;
}

QString FakePlatform::openFileName(QWidget*, const QString& caption, const QString& filter, const QString& folder,
                                   QString* selectedFilter) {
  log.push_back(QStringLiteral("openFileName ") + caption);
  fileDialogs.push_back(
      {QStringLiteral("open"), caption, folder, filter, selectedFilter ? *selectedFilter : QString()});
  if (openNames.empty()) return QString();
  QString t = openNames.front();
  openNames.pop_front();
  return t;
}

void FakePlatform::setClipboardText(const QString& text) {
  log.push_back(QStringLiteral("clipboard"));
  ++clipboardClears;
  clipboard = text;
}

void FakePlatform::openTarget(QWidget*, const std::string& target, const std::string& workingFolder) {
  log.push_back(QStringLiteral("open ") + QString::fromStdString(target));
  opened.push_back(target);
  openedFolders.push_back(workingFolder);
}

std::optional<Error> FakePlatform::writeSerial(const std::string& portName, const std::string& bytes) {
  log.push_back(QStringLiteral("serial ") + QString::fromStdString(portName));
  serialWrites.emplace_back(portName, bytes);
  // The real port takes precedence, so queued results stay in the queue while realSerial is set.
  // In both modes the write has been recorded, and nullopt means no error.
  if (realSerial) return ::writeSerial(portName, bytes);
  if (!serialResults.empty()) {
    auto r = serialResults.front();
    serialResults.pop_front();
    return r;
  }
  return std::nullopt;
}

bool FakePlatform::startProgram(const std::string& path) {
  log.push_back(QStringLiteral("start ") + QString::fromStdString(path));
  started.push_back(path);
  return startSucceeds;
}

void FakePlatform::beep() {
  log.push_back(QStringLiteral("beep"));
  ++beeps;
}

// Shows the dialog without entering a modal loop of its own, so control returns once the script
// has run.
void FakePlatform::runModal(QDialog& dialog) {
  log.push_back(QStringLiteral("modal ") + dialog.objectName());
  modals.push_back(dialog.objectName());
  dialog.show();
  QCoreApplication::processEvents();
  if (!modalScripts.empty()) {
    // The script is copied and removed before it runs: if it opens another modal window, the
    // nested call takes the next script instead of this one again.
    auto script = modalScripts.front();
    modalScripts.pop_front();
    script(dialog);
  }
  // A script may have closed the dialog already by pressing a button; only one still visible is
  // closed here.
  if (dialog.isVisible()) dialog.close();
  QCoreApplication::processEvents();
}

bool FakePlatform::canCreate(const char* controlClass) { return refused.count(controlClass) == 0; }

int FakePlatform::countMessages(const QString& caption) const {
  int n = 0;
  for (const auto& m : messages) n += m.caption == caption ? 1 : 0;
  return n;
}

bool FakePlatform::hasSchemeHandler(const std::string& scheme) {
  log.push_back(QStringLiteral("hasSchemeHandler ") + QString::fromStdString(scheme));
  return schemeHandlers.count(scheme) > 0;
}
