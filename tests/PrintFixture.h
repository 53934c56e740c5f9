#pragma once
// The main window over a folder with an archive and a letterhead, for the
// print tests; the options window answered by script.
#include <QRadioButton>

#include "MainWindowFixture.h"
#include "forms/PrintOptionsDialog.h"

// The main window over a folder holding this archive and letterhead.
struct PrintFixture : MainWindowFixture {
  explicit PrintFixture(const std::string& archive, const std::string& line9 = "2") : MainWindowFixture(false) {
    if (!archive.empty()) writeBytes(this->archive(), archive);
    writeBytes(folder.file("Intest.Dat"), sampleSettings(line9));
    frm->show();
    QCoreApplication::processEvents();
  }
  QString pdf(const char* name) const { return QString::fromStdString(folder.file(name)); }
  // The rendering runs on a worker: until it has ended and its outcome is in.
  void settle() const { QTRY_VERIFY_WITH_TIMEOUT(!frm->findChild<QObject*>(QStringLiteral("PrintWork")), 60000); }
  // The options window: pick the records, press a button.
  void choose(const char* radio, const char* button) {
    fake.modalScripts.push_back([radio, button](QDialog& d) {
      QVERIFY(qobject_cast<PrintOptionsDialog*>(&d));
      d.findChild<QRadioButton*>(QString::fromLatin1(radio))->click();
      QTest::mouseClick(d.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    });
  }
};
