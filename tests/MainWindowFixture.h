#pragma once
// The main window over a test folder of its own, with the fake platform.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/CampoTesto.h"
#include "forms/ComStatusMdl.h"
#include "forms/RubricaFrm.h"
#include "model/ProgramState.h"

// Types text key by key; characters beyond ASCII arrive as key events
// carrying only their text, as a keyboard layout would send them.
inline void typeText(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 128) {
      QTest::keyClick(w, c.toLatin1());
    } else {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(w, &press);
      QCoreApplication::sendEvent(w, &release);
    }
  }
}

struct MainWindowFixture {
  TestFolder folder;
  ProgramState state;
  FakePlatform fake;
  std::unique_ptr<RubricaFrm> frm;

  explicit MainWindowFixture(bool show = true) {
    fake.folder = folder.path;
    frm = std::make_unique<RubricaFrm>(state, fake);
    if (show) {
      frm->show();
      QCoreApplication::processEvents();
    }
  }
  std::string archive(const std::string& name = "Rubrica.dat") const { return folder.file(name); }
  CampoTesto* txt(int i) const { return frm->RubricaTxt[static_cast<std::size_t>(i)]; }
  QPushButton* cmd(int i) const { return frm->RubricaCmd[static_cast<std::size_t>(i)]; }
  void click(int i) const { QTest::mouseClick(cmd(i), Qt::LeftButton); }
  // Enabled buttons 0 to 11 as a string of E and -.
  QString enabled() const {
    QString s;
    for (auto* b : frm->RubricaCmd) s += b->isEnabled() ? QLatin1Char('E') : QLatin1Char('-');
    return s;
  }
  bool fieldsReadOnly() const {
    for (auto* t : frm->RubricaTxt)
      if (!t->isReadOnly()) return false;
    return true;
  }
  QString status(int part) const { return frm->hBarraStato ? frm->hBarraStato->text(part) : QString(); }
};
