#pragma once
// The scripted platform of the tests: answers come from queues, every call
// is logged, and nothing ever blocks.
#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/os/OsFileSystem.h"

struct MessageCall {
  QString text;
  MsgButtons buttons;
  MsgIcon icon;
  QString caption;
};

// Typed values under keys, answering like the platform's registry calls.
class FakeRegistry : public Registry {
 public:
  struct Value {
    std::uint32_t type;
    std::string data;
  };
  std::map<std::string, std::map<std::string, Value>> keys;  // key name -> value name -> value
  std::vector<std::string> log;                              // "open KEY mask", "query NAME", "close"
  long openKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, std::uintptr_t& key) override;
  long queryValue(std::uintptr_t key, const std::string& name, std::uint32_t& type, unsigned char* data,
                  std::uint32_t& size) override;
  long closeKey(std::uintptr_t key) override;

 private:
  std::vector<std::string> open_;
};

class FakePlatform : public Platform {
 public:
  FakePlatform();

  // Every call in order, one line each ("messageBox Caption", "beep", ...).
  std::vector<QString> log;

  std::deque<MsgAnswer> answers;  // next message box answers; Ok or Yes when empty
  std::vector<MessageCall> messages;

  std::deque<QString> inputs;                           // next input box texts; empty (cancel) when none
  std::vector<std::pair<QString, QString>> inputCalls;  // prompt, caption

  std::deque<QString> saveNames;                           // next file names chosen; empty (cancel) when none
  std::vector<std::pair<QString, QString>> saveNameCalls;  // caption, filter
  std::deque<QString> openNames;                           // the same for the files to read

  QString clipboard;
  int clipboardClears = 0;

  std::vector<std::string> opened;  // targets handed to the opener
  std::set<std::string> schemeHandlers{"mailto", "http", "https"};
  std::vector<std::string> openedFolders;

  // Serial writes: recorded; passed to the real port when realSerial is set.
  bool realSerial = false;
  std::vector<std::pair<std::string, std::string>> serialWrites;  // port, bytes
  std::deque<std::optional<Error>> serialResults;

  FakeRegistry fakeRegistry;
  std::vector<std::string> started;
  bool startSucceeds = true;

  int beeps = 0;

  OsFileSystem osFiles;
  FileSystem* fileSystem = &osFiles;  // a test may put a failing one here
  std::string folder;                 // the program folder, ending in '/'

  // Run in turn for each modal window, while it is shown; a window still
  // open afterwards is closed.
  std::deque<std::function<void(QDialog&)>> modalScripts;
  std::vector<QString> modals;  // object names of the windows shown

  std::set<std::string> refused;  // control classes that cannot be created

  // Every file dialog, of either kind.
  struct FileDialogCall {
    QString kind;  // "save" or "open"
    QString caption, folder, filters, selectedFilter;
  };
  std::vector<FileDialogCall> fileDialogs;

  MsgAnswer messageBox(QWidget* parent, const QString& text, MsgButtons buttons, MsgIcon icon,
                       const QString& caption) override;
  QString inputBox(QWidget* parent, const QString& prompt, const QString& caption) override;
  void setClipboardText(const QString& text) override;
  void openTarget(QWidget* owner, const std::string& target, const std::string& workingFolder) override;
  bool hasSchemeHandler(const std::string& scheme) override;
  std::optional<Error> writeSerial(const std::string& portName, const std::string& bytes) override;
  Registry& registry() override { return fakeRegistry; }
  bool startProgram(const std::string& path) override;
  void beep() override;
  FileSystem& files() override { return *fileSystem; }
  std::string programFolder() override { return folder; }
  void runModal(QDialog& dialog) override;
  bool canCreate(const char* controlClass) override;
  QString saveFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& folder,
                       QString* selectedFilter) override;
  QString openFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& folder,
                       QString* selectedFilter) override;
  // The watch asked for last; a test calls `watched` as the system would.
  void watchFile(const std::string& path, std::function<void()> changed) override {
    watchedPath = path;
    watched = std::move(changed);
  }
  std::string watchedPath;
  std::function<void()> watched;

  // Messages whose caption is this.
  int countMessages(const QString& caption) const;
};
