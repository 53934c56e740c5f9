#pragma once
// The main window over a test folder of its own, with the fake platform.
#include <QAction>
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
#include "forms/Drawing.h"
#include "forms/NameChooser.h"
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

// Whether an option's caption shows whole at this width, measured in the
// font it is drawn in.
inline bool captionFitsAt(const QAbstractButton* b, int width) {
  QRadioButton probe(b->text(), b->parentWidget());
  probe.setGeometry(QRect(b->pos(), QSize(width, b->height())));
  return captionShortfall(&probe) == 0;
}

// An option inside a frame as designed where its caption fits there in the
// font in use; where it does not, in its place, grown just enough and no
// further than the frame's border.
inline void checkSizedToCaption(const QRadioButton* o, const QRect& designed) {
  if (captionFitsAt(o, designed.width())) {
    QCOMPARE(o->geometry(), designed);
    return;
  }
  const int border = o->parentWidget()->width() - 3;
  const QString width = QString::number(o->width());
  QCOMPARE(o->pos(), designed.topLeft());
  QCOMPARE(o->height(), designed.height());
  QVERIFY2(o->x() + o->width() <= border, qPrintable(width));
  QVERIFY2(captionFitsAt(o, o->width()) || o->x() + o->width() == border, qPrintable(width));
  QVERIFY2(!captionFitsAt(o, o->width() - 1), qPrintable(width));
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
  // The window's controls, found by their names.
  template <class T = QWidget>
  T* child(const QString& name) const {
    T* w = frm->findChild<T*>(name);
    if (!w) qFatal("no control %s", qPrintable(name));
    return w;
  }
  CampoTesto* txt(int i) const { return child<CampoTesto>(QStringLiteral("RubricaTxt_%1").arg(i)); }
  QPushButton* cmd(int i) const { return child<QPushButton>(QStringLiteral("RubricaCmd_%1").arg(i)); }
  QRadioButton* opt(const char* group, int i) const {
    return child<QRadioButton>(QStringLiteral("%1Opt_%2").arg(QLatin1String(group)).arg(i));
  }
  QAction* action(const QString& name) const { return child<QAction>(name); }
  QAction* archiveItem(int i) const { return action(QStringLiteral("mnuOptions_%1").arg(i)); }
  QComboBox* combo() const { return child<QComboBox>(QStringLiteral("RubricaCmb")); }
  NameChooser* chooser() const { return frm->findChild<NameChooser*>(); }
  // The status bar, or nothing once "Esci" has destroyed it.
  BarraStato* bar() const { return frm->findChild<BarraStato*>(); }
  void click(int i) const { QTest::mouseClick(cmd(i), Qt::LeftButton); }
  // Enabled buttons 0 to 11 as a string of E and -.
  QString enabled() const {
    QString s;
    for (int i = 0; i < 12; ++i) s += cmd(i)->isEnabled() ? QLatin1Char('E') : QLatin1Char('-');
    return s;
  }
  bool fieldsReadOnly() const {
    for (int i = 0; i < 9; ++i)
      if (!txt(i)->isReadOnly()) return false;
    return true;
  }
  QString status(int part) const { return bar() ? bar()->text(part) : QString(); }
};
