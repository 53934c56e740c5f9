#pragma once
// A home folder of the test's own, with a Documents folder in it, for as
// long as the object lives: where the file dialogs of the program open.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

struct UserHome {
  QTemporaryDir dir;
  QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
  QString documents = dir.filePath(QStringLiteral("Documents"));

  UserHome() {
    QDir().mkpath(documents);
    qputenv("HOME", QFile::encodeName(dir.path()));
    // No user-dirs file there: the Documents folder is the standard one.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".config"))));
  }
  ~UserHome() {
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", oldConfig);
  }
  UserHome(const UserHome&) = delete;
  UserHome& operator=(const UserHome&) = delete;
};
