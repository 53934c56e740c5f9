// The status bar and the hints under the mouse.
#include "MainWindowFixture.h"

namespace {

// Sends the widget a mouse move with no button pressed, at a point just inside its corner. The
// real pointer is not involved, so the result does not depend on where it happens to be.
void moveOver(QWidget* w) {
  QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
  // sendEvent() delivers before it returns and does not take ownership, so the event can live on
  // the stack and the status bar can be read straight afterwards.
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace

class TestHints : public QObject {
  Q_OBJECT
 private slots:
  // An empty tooltip column means that the tooltip is not checked, not that it must be empty.
  void hintByControl_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("Cerca") << "RubricaCmd_3"
                           << "Cerca nell'archivio il record specificato"
                           << "Cerca";
    QTest::newRow("Salva") << "RubricaCmd_2"
                           << "Salva Record e/o Modifiche"
                           << "Salva modifiche";
    QTest::newRow("Chiama") << "RubricaCmd_11"
                            << QString::fromUtf8("Effettua chiamata telefonica (se è presente il Modem...)")
                            << "Chiama";
    QTest::newRow("Elenco") << "RubricaCmd_7"
                            << "Elenco nominativi in Rubrica"
                            << "Elenco";
    QTest::newRow("name field") << "RubricaTxt_0"
                                << "Cognome e nome per Max. 25 caratteri"
                                << "";
    // A label gives the same hint as the field it belongs to, so pointing at either one explains
    // the field.
    QTest::newRow("name label") << "RubricaLbl_0"
                                << "Cognome e nome per Max. 25 caratteri"
                                << "";
    QTest::newRow("telephone") << "RubricaTxt_5"
                               << "Inserire Telefono e Fax completi di Prefisso"
                               << "";
    QTest::newRow("fax label") << "RubricaLbl_6"
                               << "Inserire Telefono e Fax completi di Prefisso"
                               << "";
    QTest::newRow("postal code") << "RubricaLbl_2" << QString::fromUtf8("C.A.P. della città (solo numeri)") << "";
    QTest::newRow("province") << "RubricaTxt_4"
                              << "Sigla della Provincia"
                              << "";
    QTest::newRow("call option") << "ChiamaOpt_1"
                                 << "Specifica dove effettuare la chiamata."
                                 << "";
    QTest::newRow("kind frame") << "TipoFra" << QString::fromUtf8("Indica se il nominativo è Cliente o Fornitore")
                                << "";
  }
  void hintByControl() {
    QFETCH(QString, control);
    QFETCH(QString, tooltip);
    MainWindowFixture m;
    // The control is looked up by its object name, so renaming one in the window makes the row
    // fail at the next line.
    auto* w = m.frm->findChild<QWidget*>(control);
    QVERIFY(w);
    moveOver(w);
    QTEST(m.status(0), "hint");
    if (!tooltip.isEmpty()) QCOMPARE(w->toolTip(), tooltip);
  }

  // With the phone application chosen, "Chiama" says which way it dials; with the modem the seed's hint.
  void chiamaHintFollowsTheWayOfDialling() {
    // The menu item works as a switch: the first trigger chooses the phone application and the
    // second goes back to the modem.
    MainWindowFixture m;
    m.action(QStringLiteral("mnuTelefono"))->trigger();
    moveOver(m.cmd(11));
    QCOMPARE(m.status(0), QStringLiteral("Chiama: con l'applicazione telefono"));
    QCOMPARE(m.cmd(11)->toolTip(), QStringLiteral("Chiama"));
    m.action(QStringLiteral("mnuTelefono"))->trigger();
    // The hint is written when the mouse moves over the button, so the move has to be repeated
    // after the choice changes.
    moveOver(m.cmd(11));
    QCOMPARE(m.status(0), QString::fromUtf8("Effettua chiamata telefonica (se è presente il Modem...)"));
  }

  void elencoHintNamesTheArchive() {
    MainWindowFixture m;
    // Item 1 is the archive "Rubrica Due". Its name must appear both in the button's hint and in
    // part 1 of the bar.
    m.archiveItem(1)->trigger();
    moveOver(m.cmd(7));
    QCOMPARE(m.status(0), QStringLiteral("Elenco nominativi in Rubrica Due"));
    QCOMPARE(m.status(1), QStringLiteral("Rubrica Due"));
  }

  void lastHintStays() {
    MainWindowFixture m;
    moveOver(m.txt(1));
    const QString hint = m.status(0);
    QCOMPARE(hint, QStringLiteral("Indirizzo e numero civico per Max. 25 caratteri"));
    // The combo box, this label and the empty area have no hint of their own, and passing over
    // them must leave part 0 as it was.
    moveOver(m.combo());
    moveOver(m.child<QLabel>(QStringLiteral("QuorLbl_0")));
    moveOver(m.child(QStringLiteral("clientArea")));
    QCOMPARE(m.status(0), hint);
    // The greeting comes back with the next activation.
    m.action(QStringLiteral("mnuPers"))->trigger();
    QCOMPARE(m.status(0), QStringLiteral("Buon lavoro da Gruppo Rubrica, GR-Soft!"));
  }

  void drawingTypes_data() {
    QTest::addColumn<int>("type");
    QTest::newRow("sunken") << 0;
    QTest::newRow("no borders") << 256;
    QTest::newRow("raised") << 512;
  }
  void drawingTypes() {
    QFETCH(int, type);
    MainWindowFixture m;
    // The type is written together with the text and then read back. Part 1 is checked as well, to
    // show that writing to part 0 leaves its neighbour at type 0.
    ScriviStato(m.bar(), 0, static_cast<std::int16_t>(type), QStringLiteral("abc"));
    QCOMPARE(int(LeggiStileStato(m.bar(), 0)), type);
    // The mask keeps the low 16 bits, which hold the length of the text: 3 for "abc", whatever the
    // type.
    QCOMPARE(m.bar()->textLengthAndType(0) & 0xFFFF, 3u);
    QCOMPARE(int(LeggiStileStato(m.bar(), 1)), 0);
    ScriviStato(nullptr, 0, 0, QStringLiteral("no bar: nothing happens"));
  }

  void barThatCannotBeMade() {
    MainWindowFixture m(false);
    // The refusal must be in place before show(), because showing the window is what first tries
    // to make the bar.
    m.fake.refused.insert("msctls_statusbar32");
    m.frm->show();
    QVERIFY(!m.bar());
    // The failure is reported by a single message, and the window stays usable without its bar.
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].text, QStringLiteral("Uh oh..."));
    QCOMPARE(m.fake.messages[0].icon, MsgIcon::None);
    QCOMPARE(m.fake.messages[0].caption, QString());  // the program's title
    moveOver(m.cmd(3));                               // hints go nowhere, tooltips still come
    QCOMPARE(m.cmd(3)->toolTip(), QStringLiteral("Cerca"));
    // With the refusal lifted, the activation is called by hand; it must notice that the bar is
    // absent, make it and fill in the archive's name.
    m.fake.refused.clear();
    m.frm->Form_Activate();  // a later activation tries again
    QVERIFY(m.bar());
    QCOMPARE(m.status(1), QStringLiteral("Rubrica"));
  }
};

QTEST_MAIN(TestHints)
#include "test_hints.moc"
