// "Cerca ovunque" through its controls: the list kept up to date as one
// types, the hand-over to the main window by Enter and by a double-click,
// Esc, the keyboard and the names a screen reader reads.
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>

#include "MainWindowFixture.h"
#include "forms/CercaOvunqueFrm.h"

namespace {

// The order matters: tests with an empty box or several matches count on these rows. Two contacts
// share LECCE, and the phones use a dot, a slash and blanks as separators.
RecordTable someContacts() {
  RecordTable t;
  auto add = [&](const char* nome, const char* citta, const char* tel) {
    RecordRubrica r = makeRecord(nome, "VIA ROMA 1", tel);
    r.set(RecordRubrica::Citta, citta);
    t.push_back(r);
  };
  add("ROSSI MARIO", "LECCE", "0832.123456");
  add("BIANCHI ANNA", "BARI", "080/7654321");
  add("VERDI LUCA", "LECCE", "0832 999999");
  // Records hold single-byte text: D2 is "Ò" and CC is "Ì". The blank and the closing quote end
  // the hex escapes, which would otherwise swallow any hex digit that followed.
  add("NICCOL\xD2 NERI", "FORL\xCC", "0543 11111");
  return t;
}

// Reads column 0 from the model, so the result has the list's order and includes rows scrolled out
// of sight.
QStringList names(QAbstractItemView* v) {
  QStringList out;
  for (int i = 0; i < v->model()->rowCount(); ++i) out << v->model()->index(i, 0).data().toString();
  return out;
}

struct Window {
  MainWindowFixture m;
  // The contacts are on disk before any test can open the search.
  Window() { writeBytes(m.archive(), recordsBytes(someContacts())); }
  // Runs `script` while the window is open from the menu.
  void open(std::function<void(CercaOvunqueFrm&)> script) {
    // The script must be queued before the trigger, which opens the dialog. It runs inside open(),
    // so scripts may capture the test's locals by reference.
    m.fake.modalScripts.push_back([script](QDialog& d) { script(static_cast<CercaOvunqueFrm&>(d)); });
    m.action(QStringLiteral("mnuCercaOvunque"))->trigger();
  }
};

}  // namespace

class TestCercaOvunque : public QObject {
  Q_OBJECT
 private slots:
  void item_in_contatti_with_access_key_and_ctrl_f() {
    MainWindowFixture m;
    QAction* a = m.action(QStringLiteral("mnuCercaOvunque"));
    QCOMPARE(a->text(), QStringLiteral("&Cerca ovunque..."));
    QVERIFY(m.frm->menuBar()->findChild<QMenu*>(QStringLiteral("mnuContatti"))->actions().contains(a));
    QCOMPARE(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  }

  void list_follows_the_typing() {
    Window w;
    QStringList afterL, afterLecce, afterDigits, afterAccent, afterNothing;
    QString count;
    // A failed QCOMPARE in the lambda leaves only the lambda, so the lists are gathered here and
    // compared after open() returns.
    w.open([&](CercaOvunqueFrm& f) {
      QCOMPARE(QApplication::focusWidget(), f.CercaTxt);
      QCOMPARE(f.RisultatiLst->model()->rowCount(), 4);  // nothing typed: every record
      QTest::keyClicks(f.CercaTxt, QStringLiteral("lec"));
      afterL = names(f.RisultatiLst);
      // The box now reads "lecce ver". Both words must match, one in the city and one in the name,
      // which drops ROSSI MARIO and keeps VERDI LUCA.
      QTest::keyClicks(f.CercaTxt, QStringLiteral("ce ver"));
      afterLecce = names(f.RisultatiLst);
      count = f.TrovatiLbl->text();
      f.CercaTxt->clear();
      // Finds 0832.123456 although the prefix +39 and the dot differ; 0832 999999 shares the area
      // code but not the 12.
      QTest::keyClicks(f.CercaTxt, QStringLiteral("+39 0832 12"));
      afterDigits = names(f.RisultatiLst);
      f.CercaTxt->clear();
      // One word is typed with its accent and one without, city before name: neither accents, case
      // nor order may matter.
      typeText(f.CercaTxt, QString::fromUtf8("forlì niccolo"));
      afterAccent = names(f.RisultatiLst);
      // "niccolox" matches nothing, so the list empties and the button that would show a contact
      // goes off.
      QTest::keyClicks(f.CercaTxt, QStringLiteral("x"));
      afterNothing = names(f.RisultatiLst);
      QVERIFY(!f.MostraCmd->isEnabled());
      QTest::keyClick(f.CercaTxt, Qt::Key_Escape);
    });
    QCOMPARE(afterL, (QStringList{QStringLiteral("ROSSI MARIO"), QStringLiteral("VERDI LUCA")}));
    QCOMPARE(afterLecce, QStringList{QStringLiteral("VERDI LUCA")});
    QCOMPARE(count, QStringLiteral("1 contatto trovato"));
    QCOMPARE(afterDigits, QStringList{QStringLiteral("ROSSI MARIO")});
    QCOMPARE(afterAccent, QStringList{QString::fromUtf8("NICCOLÒ NERI")});
    QCOMPARE(afterNothing, QStringList());
    // Esc hands nothing over: the main window stays idle.
    QVERIFY(w.m.state.NomeDaCercare.empty());
    QCOMPARE(w.m.txt(0)->text(), QString());
    QCOMPARE(w.m.fake.modals, std::vector<QString>{QStringLiteral("CercaOvunqueFrm")});
  }

  void enter_in_the_box_shows_the_first_match() {
    Window w;
    bool closed = false;
    w.open([&](CercaOvunqueFrm& f) {
      QTest::keyClicks(f.CercaTxt, QStringLiteral("bari"));
      QTest::keyClick(f.CercaTxt, Qt::Key_Return);
      // Read while the script still has the dialog at hand; the test checks it afterwards.
      closed = !f.isVisible();
    });
    QVERIFY(closed);
    QCOMPARE(w.m.txt(0)->text(), QStringLiteral("BIANCHI ANNA"));
    QCOMPARE(w.m.txt(5)->text(), QStringLiteral("080/7654321"));
  }

  // "lecce" lists ROSSI MARIO, then VERDI LUCA. The first Down only enters the list, the second
  // moves to VERDI LUCA, so falling back on the first match would fail.
  void arrows_then_enter_show_the_chosen_line() {
    Window w;
    w.open([&](CercaOvunqueFrm& f) {
      QTest::keyClicks(f.CercaTxt, QStringLiteral("lecce"));
      QTest::keyClick(f.CercaTxt, Qt::Key_Down);  // into the list, on the first line
      QCOMPARE(QApplication::focusWidget(), f.RisultatiLst);
      QTest::keyClick(f.RisultatiLst, Qt::Key_Down);
      // The keypad's Enter is a different key code from the Return used in the box, so both are
      // covered.
      QTest::keyClick(f.RisultatiLst, Qt::Key_Enter, Qt::KeypadModifier);
    });
    QCOMPARE(w.m.txt(0)->text(), QStringLiteral("VERDI LUCA"));
  }

  void double_click_shows_that_line() {
    Window w;
    w.open([&](CercaOvunqueFrm& f) {
      // With nothing typed, row 3 is the last contact, which cannot be confused with a default
      // first line.
      const QModelIndex i = f.RisultatiLst->model()->index(3, 0);
      const QPoint p = f.RisultatiLst->visualRect(i).center();
      // visualRect is in viewport coordinates, so the events go to the viewport. The single click
      // comes first because a view accepts a double-click only on the index already pressed.
      QTest::mouseClick(f.RisultatiLst->viewport(), Qt::LeftButton, Qt::NoModifier, p);
      QTest::mouseDClick(f.RisultatiLst->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    });
    QCOMPARE(w.m.txt(0)->text(), QString::fromUtf8("NICCOLÒ NERI"));
  }

  void keyboard_and_screen_reader() {
    Window w;
    w.open([&](CercaOvunqueFrm& f) {
      // Every control reached by Tab, each with a name to read.
      QList<QWidget*> chain;
      QWidget* x = f.CercaTxt;
      // The inner loop skips widgets that Tab does not stop at. The focus chain is a ring, so a
      // missing control would bring an earlier one round again and the comparison would fail.
      for (int i = 0; i < 4; ++i, x = x->nextInFocusChain()) {
        while (!(x->focusPolicy() & Qt::TabFocus)) x = x->nextInFocusChain();
        chain << x;
      }
      QCOMPARE(chain, (QList<QWidget*>{f.CercaTxt, f.RisultatiLst, f.MostraCmd, f.ChiudiCmd}));
      // Buttons pass by their text. The box is empty here, so its text property does not help it:
      // it needs an accessible name.
      for (QWidget* c : chain)
        QVERIFY2(!c->accessibleName().isEmpty() || !c->property("text").toString().isEmpty(),
                 qPrintable(c->objectName()));
      // The label's access key reaches the box.
      QCOMPARE(f.findChild<QLabel*>(QStringLiteral("CercaLbl"))->buddy(), f.CercaTxt);
      QVERIFY(!f.RisultatiLst->model()->headerData(1, Qt::Horizontal).toString().isEmpty());
      QTest::keyClick(&f, Qt::Key_C, Qt::AltModifier);  // "&Chiudi"
    });
    // Closing by the access key, like Esc, leaves no name to search for.
    QVERIFY(w.m.state.NomeDaCercare.empty());
  }

  // Uses the bare fixture and not Window, which would write the four contacts.
  void empty_archive_says_so() {
    MainWindowFixture m;
    QString text;
    m.fake.modalScripts.push_back([&](QDialog& d) {
      auto& f = static_cast<CercaOvunqueFrm&>(d);
      text = f.TrovatiLbl->text();
      QTest::keyClick(f.CercaTxt, Qt::Key_Return);  // nothing to hand over
    });
    m.action(QStringLiteral("mnuCercaOvunque"))->trigger();
    QVERIFY2(text.contains(QString::fromUtf8("è vuoto")), qPrintable(text));
    QCOMPARE(m.txt(0)->text(), QString());
  }
};

// Focus, key and mouse events need the full widget application.
QTEST_MAIN(TestCercaOvunque)
#include "test_cercaovunque.moc"
