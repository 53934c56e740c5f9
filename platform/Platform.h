#pragma once
// Everything the windows need from the operating system, behind one
// interface: the real program passes QtPlatform, tests a scripted fake.
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "model/Error.h"
#include "model/FileSystem.h"
#include "model/Registry.h"

class QDialog;
class QWidget;

enum class MsgIcon { None, Information, Exclamation, Critical };
// YesNo for a question whose "Sì" only adds or keeps; YesNoDefaultNo for one
// whose "Sì" deletes or replaces, so one Enter never destroys anything.
enum class MsgButtons { Ok, YesNo, YesNoDefaultNo };
enum class MsgAnswer { Ok, Yes, No };

class Platform {
 public:
  virtual ~Platform() = default;

  // A message box; with YesNo, Yes is the default button, with
  // YesNoDefaultNo No is (also for Escape). An empty caption
  // stands for the program's title.
  virtual MsgAnswer messageBox(QWidget* parent, const QString& text, MsgButtons buttons, MsgIcon icon,
                               const QString& caption) = 0;
  // The input box with an empty default; the empty text when cancelled.
  virtual QString inputBox(QWidget* parent, const QString& prompt, const QString& caption) = 0;
  // The system's dialogs for the name of a file to write or to read; the
  // empty text when cancelled. `filter` as Qt writes it ("vCard (*.vcf);;CSV
  // (*.csv)"); `folder` is where the dialog opens (empty: its own choice);
  // `selectedFilter`, when given, holds the filter to start with and takes
  // the one chosen. Saving does not ask about an existing file: the caller does.
  virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& filter,
                               const QString& folder = QString(), QString* selectedFilter = nullptr) = 0;
  virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter,
                               const QString& folder = QString(), QString* selectedFilter = nullptr) = 0;
  // Empties the clipboard, then puts this plain text on it.
  virtual void setClipboardText(const QString& text) = 0;
  // Hands an already checked mail, web or phone target to the user's programs.
  virtual void openTarget(QWidget* owner, const std::string& target, const std::string& workingFolder) = 0;
  // Whether some application opens addresses of this scheme ("tel").
  virtual bool hasSchemeHandler(const std::string& scheme) = 0;
  virtual std::optional<Error> writeSerial(const std::string& portName, const std::string& bytes) = 0;
  virtual Registry& registry() = 0;
  virtual bool startProgram(const std::string& path) = 0;
  virtual void beep() = 0;
  virtual FileSystem& files() = 0;
  // The program folder, ending in the separator.
  virtual std::string programFolder() = 0;
  // Shows the window modally; returns once it has closed.
  virtual void runModal(QDialog& dialog) = 0;
  // Calls `changed` whenever the file at `path` changes on disk, also when
  // another program replaces it by a rename. One watch at a time: a call
  // replaces the one before; an empty path stops watching.
  virtual void watchFile(const std::string& path, std::function<void()> changed) = 0;
  // Whether a control created at run time by its class (the status bar,
  // the progress bar) can be made.
  virtual bool canCreate(const char* controlClass) = 0;
};
