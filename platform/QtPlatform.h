/*
 * Puts message boxes, file pickers, the clipboard, the serial port and other desktop services
 * behind the Platform interface, so callers need only that interface.
 */
#pragma once
#include <memory>

#include "platform/Platform.h"
#include "platform/os/OsFileSystem.h"

class QFileSystemWatcher;

class QtPlatform : public Platform {
 public:
  QtPlatform();
  /* Needs its body where QFileSystemWatcher is a complete type: watcher_ deletes one, and here it
     is only forward declared. */
  ~QtPlatform() override;
  MsgAnswer messageBox(QWidget* parent, const QString& text, MsgButtons buttons, MsgIcon icon,
                       const QString& caption) override;
  QString inputBox(QWidget* parent, const QString& prompt, const QString& caption) override;
  void setClipboardText(const QString& text) override;
  void openTarget(QWidget* owner, const std::string& target, const std::string& workingFolder) override;
  bool hasSchemeHandler(const std::string& scheme) override;
  std::optional<Error> writeSerial(const std::string& portName, const std::string& bytes) override;
  Registry& registry() override;
  bool startProgram(const std::string& path) override;
  void beep() override;
  /* Lends out the member itself, so the reference must not be used after this object is gone. */
  FileSystem& files() override { return files_; }
  std::string programFolder() override;
  void runModal(QDialog& dialog) override;
  /* The name is ignored: the answer is true whatever is asked, null included. */
  bool canCreate(const char*) override { return true; }
  void watchFile(const std::string& path, std::function<void()> changed) override;
  QString saveFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& folder,
                       QString* selectedFilter) override;
  QString openFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& folder,
                       QString* selectedFilter) override;

 private:
  OsFileSystem files_;
  std::unique_ptr<Registry> registry_;
  std::string folder_;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  std::string watchedPath_;
  std::function<void()> watchChanged_;
};
