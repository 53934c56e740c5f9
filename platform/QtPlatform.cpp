#include "platform/QtPlatform.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include "model/Ansi.h"
#include "model/Constants.h"
#include "platform/os/OsRegistry.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/ProgramStarter.h"
#include "platform/os/SchemeHandler.h"
#include "platform/os/SerialPort.h"
#ifdef _WIN32
#include "platform/os/ShellOpen.h"
#endif

QtPlatform::QtPlatform() : registry_(makeOsRegistry()) {}
QtPlatform::~QtPlatform() = default;

MsgAnswer QtPlatform::messageBox(QWidget* parent, const QString& text, MsgButtons buttons, MsgIcon icon,
                                 const QString& caption) {
  QMessageBox box(parent);
  box.setWindowTitle(caption.isEmpty() ? QString::fromUtf8(costanti::NomeProgramma) : caption);
  box.setText(text);
  switch (icon) {
    case MsgIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MsgIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MsgIcon::Exclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case MsgIcon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
  }
  if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(buttons == MsgButtons::YesNo ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return MsgAnswer::Ok;
}

QString QtPlatform::inputBox(QWidget* parent, const QString& prompt, const QString& caption) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, QString(), &ok);
  return ok ? text : QString();
}

QString QtPlatform::saveFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& folder,
                                 QString* selectedFilter) {
  // The caller asks its own question, naming the file, before replacing it.
  return QFileDialog::getSaveFileName(parent, caption, folder, filter, selectedFilter,
                                      QFileDialog::DontConfirmOverwrite);
}

QString QtPlatform::openFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& folder,
                                 QString* selectedFilter) {
  return QFileDialog::getOpenFileName(parent, caption, folder, filter, selectedFilter);
}

void QtPlatform::setClipboardText(const QString& text) {
  QClipboard* clip = QGuiApplication::clipboard();
  clip->clear();
  clip->setText(text);
}

void QtPlatform::openTarget(QWidget* owner, const std::string& target, const std::string& workingFolder) {
#ifdef _WIN32
  // The shell's own opener, which also takes the working folder; its ANSI
  // entry point wants Windows-1252, the windows hand over UTF-8.
  const auto ansiTarget = ansi::encode(target);
  if (ansiTarget && shellOpen(*ansiTarget, workingFolder)) return;
  const QString missing = QStringLiteral("Nessun programma del sistema è associato a questo tipo di indirizzo.");
#else
  (void)workingFolder;
  const QUrl url(QString::fromUtf8(target.c_str()), QUrl::TolerantMode);
  // An address that passed the safety rule can still be no address at all
  // (a web field "www.x.it;altro"): say so, not that the opener is missing.
  const bool webWithoutHost = url.scheme().startsWith(QLatin1String("http")) && url.host().isEmpty();
  QString missing = QStringLiteral("L'indirizzo non è valido: correggerlo nel record.");
  if (url.isValid() && !webWithoutHost) {
    if (QDesktopServices::openUrl(url)) return;
    // Qt says false only when it could start no opener at all; it has also
    // written a line on standard error, which the user of a menu entry never sees.
    missing =
        QStringLiteral("Manca xdg-open, il programma del sistema che apre questi indirizzi (pacchetto xdg-utils).");
  }
#endif
  const QString crlf = QStringLiteral("\r\n");
  messageBox(owner,
             QStringLiteral("Non è stato possibile aprire l'indirizzo:") + crlf + QString::fromUtf8(target.c_str()) +
                 crlf + crlf + missing,
             MsgButtons::Ok, MsgIcon::Exclamation, QString());
}

bool QtPlatform::hasSchemeHandler(const std::string& scheme) { return ::schemeHandlerExists(scheme); }

std::optional<Error> QtPlatform::writeSerial(const std::string& portName, const std::string& bytes) {
  return ::writeSerial(portName, bytes);
}

Registry& QtPlatform::registry() { return *registry_; }

bool QtPlatform::startProgram(const std::string& path) { return ::startProgram(path); }

void QtPlatform::beep() { QApplication::beep(); }

std::string QtPlatform::programFolder() {
  if (folder_.empty()) folder_ = ::programFolder();
  return folder_;
}

void QtPlatform::runModal(QDialog& dialog) { dialog.exec(); }

void QtPlatform::watchFile(const std::string& path, std::function<void()> changed) {
  watchChanged_ = std::move(changed);
  // The window asks again at every activation: the same file keeps its watch.
  if (watcher_ && path == watchedPath_) return;
  watcher_.reset();
  watchedPath_ = path;
  if (path.empty()) return;
  watcher_ = std::make_unique<QFileSystemWatcher>();
  const QString file = QFile::decodeName(QByteArray::fromStdString(path));
  // A save by rename drops a watch on the file alone: the folder tells of
  // it, and the file is watched again after each change.
  watcher_->addPath(QFileInfo(file).absolutePath());
  if (QFileInfo::exists(file)) watcher_->addPath(file);
  const auto notify = [this, file](const QString&) {
    if (QFileInfo::exists(file) && !watcher_->files().contains(file)) watcher_->addPath(file);
    if (watchChanged_) watchChanged_();
  };
  QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(), notify);
  QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(), notify);
}
