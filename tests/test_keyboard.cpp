// Everything the mouse does the keyboard does: Enter on buttons and on the
// lines of the list window, Tab past the hidden drop-down, the focus after a
// search, the conversion window from the menu, the about window's links,
// and the whole cycle of a record without the mouse.
#include <QListView>
#include <QMenu>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "forms/ConverFrm.h"
#include "forms/ElencoFrm.h"
#include "forms/InfoFrm.h"
#include "model/Constants.h"

namespace {

// Drives the program's windows with simulated key presses and checks what follows in the focus,
// the visibility of windows, the shared state and the bytes of the archive. Each test builds its
// own MainWindowFixture; its state and fake platform are also handed to the list, conversion and
// about windows, so a name one window leaves in m.state can be read or acted on by another.
// Answers to the search prompt are queued in m.fake.inputs before the press that starts the
// search, and the list tests write the archive before they open the window.
RecordTable people() { return {makeRecord("ROSSI MARIO", "VIA ROMA 12"), makeRecord("VERDI LUCA", "VIA PO 3")}; }

// Presses Tab (or Shift+Tab) on whatever has the focus until `target` has it.
bool tabTo(QWidget* window, QWidget* target, bool back = false) {
  // The focus is looked at before each press, so a target that already has it costs no key. The
  // limit of 60 ends the walk when the target is no Tab stop.
  for (int i = 0; i < 60; ++i) {
    if (window->focusWidget() == target) return true;
    // With no focus widget yet, the first Tab goes to the window itself.
    QWidget* at = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(at, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
  }
  // The 60th press may be the one that arrives, and the loop has not looked after it.
  return window->focusWidget() == target;
}

// The key goes to w whether or not it has the focus, so tests that care about the focus set or
// check it themselves.
void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

}  // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once for each
// row.
class TestKeyboard : public QObject {
  Q_OBJECT
 private slots:
  void listLineHandedOver_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("down");  // on the second line, or on the first as it opens
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    // The keypad key has its own key code and modifier, so a handler that knows Key_Return alone
    // would miss it.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
    QTest::newRow("Enter at once") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
  }
  void listLineHandedOver() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, down);
    MainWindowFixture m(false);
    writeBytes(m.archive(), recordsBytes(people()));
    ElencoFrm d(m.state, m.fake);
    d.show();
    // The later keys are sent straight to the list, so this check is what shows that the user
    // needs no Tab first.
    QCOMPARE(d.focusWidget(), d.RubricaLst);
    if (down) QTest::keyClick(d.RubricaLst, Qt::Key_Down);
    QTest::keyClick(d.RubricaLst, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m.state.NomeDaCercare, std::string(down ? "VERDI LUCA" : "ROSSI MARIO"));
    QVERIFY(!d.isVisible());
  }

  void placeholderHandsNothingOver() {
    MainWindowFixture m(false);
    // An archive of zero bytes holds no record, so Enter has no name to hand over and must leave
    // the window open.
    writeBytes(m.archive(), "");
    ElencoFrm d(m.state, m.fake);
    d.show();
    enter(d.RubricaLst);
    QVERIFY(m.state.NomeDaCercare.empty());
    QVERIFY(d.isVisible());
  }

  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
  }
  void enterPressesTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    MainWindowFixture m;
    m.cmd(1)->setFocus();
    QTest::keyClick(m.cmd(1), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!m.fieldsReadOnly());  // "Aggiungi": entering a new record
    QCOMPARE(m.frm->focusWidget(), m.txt(0));

    // The same in the other windows, whose buttons are no default buttons.
    ConverFrm c(m.state, m.fake);
    c.show();
    QTest::keyClick(c.EsciCmd, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!c.isVisible());
    InfoFrm i(m.state, m.fake);
    i.show();
    QCOMPARE(i.focusWidget(), i.cmdOK);
    QTest::keyClick(i.cmdOK, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!i.isVisible());
    // With records in the list, an exit button that wrongly handed over the current line would
    // show in NomeDaCercare below.
    writeBytes(m.archive(), recordsBytes(people()));
    ElencoFrm e(m.state, m.fake);
    e.show();
    QTest::keyClick(e.UscitaCmd, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!e.isVisible());
    QVERIFY(m.state.NomeDaCercare.empty());
  }

  void disabledButtonPressesNothing() {
    MainWindowFixture m;
    QVERIFY(!m.cmd(4)->isEnabled());
    enter(m.cmd(4));
    // The whole pattern is compared, so a press that switched another button on or off would fail
    // too.
    QCOMPARE(m.enabled(), QStringLiteral("EE-E---EE--E"));
  }

  void hiddenDropDownIsNoTabStop() {
    MainWindowFixture m;
    // Both names begin with ROS, so the later search has two hits and the drop-down has something
    // to offer.
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI MARIO"), makeRecord("ROSATI LUCA")}));
    QSet<QWidget*> reached;
    m.txt(0)->setFocus();
    for (int i = 0; i < 40; ++i) {
      QTest::keyClick(m.frm->focusWidget(), Qt::Key_Tab);
      reached << m.frm->focusWidget();
    }
    // Shows that the walk really got round the window; with a stuck focus the two checks below
    // would pass for nothing.
    QVERIFY(reached.contains(m.cmd(11)));
    QVERIFY(!reached.contains(m.combo()));
    QVERIFY(!reached.contains(m.combo()->lineEdit()));
    // Offering names, it is one.
    m.fake.inputs.push_back(QStringLiteral("ROS"));
    m.click(3);
    m.combo()->hidePopup();
    // Either the combo box or its inner edit may take the focus. The second walk runs only if the
    // first fails, and goes on from where that one stopped.
    QVERIFY(tabTo(m.frm.get(), m.combo()) || tabTo(m.frm.get(), m.combo()->lineEdit()));
  }

  void focusOnModificaAfterOneHit() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes(people()));
    // Typed in lower case, it must still find VERDI LUCA, the one name of the two that begins so.
    m.fake.inputs.push_back(QStringLiteral("ver"));
    m.cmd(3)->setFocus();
    enter(m.cmd(3));
    QCOMPARE(m.txt(0)->text(), QStringLiteral("VERDI LUCA"));
    QCOMPARE(m.frm->focusWidget(), m.cmd(5));
    // The same when the list window hands a name over.
    m.click(6);
    // Stands in for the list window: the name is put in the state, and the activation of the main
    // window picks it up.
    m.state.NomeDaCercare = "ROSSI MARIO";
    m.frm->Form_Activate();
    QCOMPARE(m.txt(0)->text(), QStringLiteral("ROSSI MARIO"));
    QCOMPARE(m.frm->focusWidget(), m.cmd(5));
  }

  void conversionFromTheMenu() {
    MainWindowFixture m;
    QAction* item = m.action(QStringLiteral("mnuConversione"));
    QCOMPARE(item->text(), QStringLiteral("Conversione elenco..."));
    QVERIFY(m.child<QMenu>(QStringLiteral("mnuStrume"))->actions().contains(item));
    // Gives the activation something to clear, so that the empty field checked at the end proves
    // the reset.
    m.txt(0)->setText(QStringLiteral("X"));
    item->trigger();
    QCOMPARE(m.fake.modals, std::vector<QString>{QStringLiteral("ConverFrm")});
    // Back in the main window: the activation has reset it, as after the gesture.
    QCOMPARE(m.txt(0)->text(), QString());
  }

  void aboutLinksFromTheKeyboard() {
    MainWindowFixture m(false);
    InfoFrm d(m.state, m.fake);
    d.show();
    QVERIFY(tabTo(&d, d.lblDescription[1]));
    enter(d.lblDescription[1]);
    QVERIFY(tabTo(&d, d.Image1));
    QTest::keyClick(d.Image1, Qt::Key_Space);
    QCOMPARE(m.fake.opened.size(), std::size_t(2));
    QCOMPARE(m.fake.opened[0], std::string("mailto:") + costanti::PostaAutore);
    // Enter on a link must not also press the OK button, which would close the window.
    QVERIFY(d.isVisible());
  }

  void wholeCycleByKeyboard() {
    MainWindowFixture m;
    QWidget* w = m.frm.get();
    // Add and save.
    QVERIFY(tabTo(w, m.cmd(1)));
    enter(m.cmd(1));
    QCOMPARE(w->focusWidget(), m.txt(0));
    QTest::keyClicks(m.txt(0), QStringLiteral("rossi"));
    QVERIFY(tabTo(w, m.cmd(2)));
    enter(m.cmd(2));
    // One record is 163 bytes, so exactly one was added.
    QCOMPARE(readBytes(m.archive()).size(), std::size_t(163));
    // Search, edit, save.
    m.fake.inputs.push_back(QStringLiteral("ros"));
    QVERIFY(tabTo(w, m.cmd(3)));
    enter(m.cmd(3));
    QCOMPARE(w->focusWidget(), m.cmd(5));
    enter(m.cmd(5));
    QVERIFY(tabTo(w, m.txt(1)));
    QTest::keyClicks(m.txt(1), QStringLiteral("via po"));
    QVERIFY(tabTo(w, m.cmd(2)));
    enter(m.cmd(2));
    // The name fills bytes 0 to 24, so the address begins at 25. Typed as "via po", it is stored
    // in capitals.
    QCOMPARE(readBytes(m.archive()).substr(25, 6), std::string("VIA PO"));
    // Search and delete.
    m.fake.inputs.push_back(QStringLiteral("ros"));
    QVERIFY(tabTo(w, m.cmd(3)));
    enter(m.cmd(3));
    // The search leaves the focus on button 5, so this walk goes backwards from there with
    // Shift+Tab.
    QVERIFY(tabTo(w, m.cmd(4), true));
    enter(m.cmd(4));
    // Deleting the only record must shorten the file to nothing, not leave a blanked record of 163
    // bytes.
    QCOMPARE(readBytes(m.archive()).size(), std::size_t(0));
  }
};

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
