// The main window's frame: layout, menus, archives, activation and exit.
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <filesystem>

#include "MainWindowFixture.h"
#include "forms/ArchiveChoice.h"
#include "forms/MainWindowControls.h"
#include "forms/ResultLinesModel.h"

// Drives the real main window through MainWindowFixture and checks what it then shows, what its
// state holds and which bytes lie in the archive files. Each test builds its own fixture, so
// nothing carries over from one row or test to the next. Dialogs go to m.fake: answers and typed
// names must be queued before the click or trigger that asks for them, and the messages and modal
// windows it recorded are read afterwards. The _data functions supply the rows that the test of
// the same name fetches.
class TestRubricaFrm : public QObject {
  Q_OBJECT
 private slots:
  // Geometry is relative to each control's own parent, as QWidget::geometry gives it, so TipoOpt_1
  // at (112, 16) is not measured from the window's corner.
  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Esci") << "RubricaCmd_0" << QRect(3, 8, 37, 37);
    QTest::newRow("Internet") << "RubricaCmd_10" << QRect(394, 8, 37, 37);
    QTest::newRow("Chiama") << "RubricaCmd_11" << QRect(210, 165, 37, 37);
    QTest::newRow("name") << "RubricaTxt_0" << QRect(0, 82, 216, 25);
    // The combo box has the corner and width of the name field and is one pixel lower in height,
    // so whichever of the two is in front hides the other.
    QTest::newRow("combo over the name") << "RubricaCmb" << QRect(0, 82, 216, 24);
    QTest::newRow("fax") << "RubricaTxt_6" << QRect(328, 130, 105, 25);
    QTest::newRow("web") << "RubricaTxt_8" << QRect(184, 226, 250, 25);
    QTest::newRow("city label") << "RubricaLbl_3" << QRect(56, 112, 136, 17);
    QTest::newRow("call frame") << "ChiamaFra" << QRect(0, 160, 201, 41);
    QTest::newRow("Cliente") << "TipoOpt_1" << QRect(112, 16, 57, 17);
  }
  void layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    MainWindowFixture m;
    auto* w = m.frm->findChild<QWidget*>(name);
    // A failed QVERIFY returns from the test, so a name that finds no widget ends the row here,
    // before the null pointer is used.
    QVERIFY(w);
    if (const auto* option = qobject_cast<QRadioButton*>(w))
      checkSizedToCaption(option, geometry);  // in the font in use
    else
      QCOMPARE(w->geometry(), geometry);
  }

  void windowFrame() {
    MainWindowFixture m;
    QCOMPARE(m.frm->windowTitle(), QStringLiteral("Rubrica Clienti e Fornitori"));
    QCOMPARE(m.child(QStringLiteral("clientArea"))->size(), QSize(433, 274));
    QVERIFY(!(m.frm->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m.frm->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Equal minimum and maximum sizes keep the window from being resized, which the absolute
    // positions in layout_data rely on.
    QCOMPARE(m.frm->minimumSize(), m.frm->maximumSize());
    // The status bar: 20 pixels along the bottom, part 1 is 100 pixels wide.
    QVERIFY(m.bar());
    // The bar lies inside the client area: 274 pixels of height less the bar's 20 give its top at
    // 254.
    QCOMPARE(m.bar()->geometry(), QRect(0, 254, 433, 20));
    QCOMPARE(m.bar()->partRect(1).width(), 100);
    for (int i = 0; i < 12; ++i) QVERIFY(!m.cmd(i)->icon().isNull());
    QVERIFY(!m.frm->windowIcon().isNull());
  }

  void centredAtLoad() {
    MainWindowFixture m(false);
    // The whole screen counts, not the part left free by a task bar. Its x and y are added below
    // because a primary screen need not begin at (0, 0).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame's size includes title bar and borders, and pos() is the frame's corner too, so
    // both sides of the comparison speak of the same rectangle. The halves are whole numbers: 1487
    // spare pixels put the window at 743.
    const QSize size = m.frm->frameGeometry().size();
    QCOMPARE(m.frm->pos(), QPoint(screen.x() + (screen.width() - size.width()) / 2,
                                  screen.y() + (screen.height() - size.height()) / 2));
  }

  void startUp() {
    MainWindowFixture m;
    QCOMPARE(m.state.PercorsoProgramma, m.folder.path);
    QCOMPARE(m.state.FileRubrica, m.archive());
    QVERIFY(m.archiveItem(0)->isChecked());
    QVERIFY(!m.archiveItem(1)->isChecked() && !m.archiveItem(2)->isChecked());
    // The archive items have the radio look: an exclusive group.
    for (int i = 0; i < 3; ++i)
      QVERIFY(m.archiveItem(i)->actionGroup() && m.archiveItem(i)->actionGroup()->isExclusive());
    QCOMPARE(m.state.NomeRubrica, std::string("Rubrica"));
    QCOMPARE(m.status(1), QStringLiteral("Rubrica"));
    QCOMPARE(m.status(0), QStringLiteral("Buon lavoro da Gruppo Rubrica, GR-Soft!"));
    QCOMPARE(m.child<QLabel>(QStringLiteral("QuorLbl_0"))->text(), QStringLiteral("by gr-soft"));
    // Starting up names the archive but must not create its file. Creation belongs to choosing an
    // archive, as archiveSelection checks.
    QVERIFY(!std::filesystem::exists(m.archive()));
  }

  void archiveSelection() {
    MainWindowFixture m;
    const QString missing = QString::fromUtf8(
        "Il file selezionato non esiste o è stato cancellato.\r\n\r\nProvvedo, immediatamente, a crearlo e ad "
        "inizializzarlo!");
    // The fixture's folder has no Rubrica2.dat yet, so this choice has to tell the user, create an
    // empty file and switch to it, in one go.
    m.archiveItem(1)->trigger();
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].text, missing);
    QCOMPARE(m.fake.messages[0].caption, QStringLiteral("Attenzione"));
    QCOMPARE(m.fake.messages[0].icon, MsgIcon::Information);
    QCOMPARE(readBytes(m.archive("Rubrica2.dat")), std::string());
    QVERIFY(std::filesystem::exists(m.archive("Rubrica2.dat")));
    QCOMPARE(m.state.FileRubrica, m.archive("Rubrica2.dat"));
    QCOMPARE(m.status(1), QStringLiteral("Rubrica Due"));
    QVERIFY(m.archiveItem(1)->isChecked() && !m.archiveItem(0)->isChecked());

    m.archiveItem(1)->trigger();  // again: the file is there now
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QVERIFY(m.archiveItem(1)->isChecked());

    // Removing the file of the archive that is already current shows that its existence is looked
    // up at every choice and not remembered from the last one.
    std::filesystem::remove(m.archive("Rubrica2.dat"));
    m.archiveItem(1)->trigger();  // deleted meanwhile: told and created again
    QCOMPARE(m.fake.messages.size(), std::size_t(2));
    QVERIFY(std::filesystem::exists(m.archive("Rubrica2.dat")));

    m.archiveItem(2)->trigger();
    QCOMPARE(m.state.NomeRubrica, std::string("Rubrica Tre"));
    QVERIFY(m.archiveItem(2)->isChecked() && !m.archiveItem(1)->isChecked());
  }

  void archiveChoiceTellsOfAnotherArchive() {
    // The choice writes the file and the name, and says when the archive
    // changed; choosing the same one again says nothing.
    MainWindowFixture m;
    auto* choice = m.frm->findChild<ArchiveChoice*>(QStringLiteral("ArchiveChoice"));
    QVERIFY(choice);
    QSignalSpy changed(choice, &ArchiveChoice::archiveChanged);
    // With the file already there, the choice is a plain switch, and the signal is seen apart from
    // the creation of a missing file.
    writeBytes(m.archive("Rubrica3.dat"), "");
    m.archiveItem(2)->trigger();
    QCOMPARE(changed.size(), 1);
    // The first argument of the first emission is the item's index counted from 0, so 2 goes with
    // Rubrica3.dat.
    QCOMPARE(changed[0][0].toInt(), 2);
    QCOMPARE(m.state.NomeRubrica, std::string("Rubrica Tre"));
    QCOMPARE(m.state.FileRubrica, m.archive("Rubrica3.dat"));
    m.archiveItem(2)->trigger();
    QCOMPARE(changed.size(), 1);
    // Check marks taken off by hand change nothing of the name.
    m.archiveItem(2)->setChecked(false);
    // No item is checked now, so reading the name again finds no choice and has to leave the last
    // name standing.
    m.frm->LeggiNomeRubrica();
    QCOMPARE(m.state.NomeRubrica, std::string("Rubrica Tre"));
  }

  void modeIsStored() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI MARIO")}));
    QCOMPARE(m.frm->mode(), WindowMode::Idle);
    m.click(1);  // Aggiungi
    QCOMPARE(m.frm->mode(), WindowMode::Entering);
    m.click(6);  // Annulla
    QCOMPARE(m.frm->mode(), WindowMode::Idle);
    // The search text must be waiting before button 3 is clicked, because the click asks for it at
    // once.
    m.fake.inputs.push_back(QStringLiteral("ROSSI"));
    m.click(3);  // Cerca: one hit, shown
    QCOMPARE(m.frm->mode(), WindowMode::RecordShown);
    m.click(5);  // Modifica
    QCOMPARE(m.frm->mode(), WindowMode::Editing);
    QVERIFY(!m.fieldsReadOnly());
  }

  void chosenLineGivesItsPosition() {
    // The position comes from the line's model, whatever its text says.
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI MARIO"), makeRecord("VERDI"), makeRecord("ROSATI")}));
    m.fake.inputs.push_back(QStringLiteral("ROS"));
    m.click(3);
    QCOMPARE(m.combo()->count(), 2);
    QCOMPARE(m.combo()->itemData(1, ResultLinesModel::PositionRole).toInt(), 3);
    QSignalSpy chosen(m.chooser(), &NameChooser::chosen);
    m.combo()->setCurrentIndex(1);
    // The text now claims position 2. Code that read the number from the text would open VERDI,
    // while the model's role still says 3.
    m.combo()->setEditText(QStringLiteral("0002 VERDI"));
    // QComboBox emits activated only when the user picks a line, not for setCurrentIndex, so the
    // test emits it itself.
    emit m.combo()->activated(1);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].toInt(), 3);
    QCOMPARE(m.frm->recordCorrente(), std::int16_t(3));
  }

  void switchLeavesNoRecordOfTheOldArchive_data() {
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("name");  // what the name field shows afterwards
    QTest::newRow("another archive") << 1 << "";
    QTest::newRow("the same again") << 0 << "BIANCHI";
  }
  // Starts an entry in the first archive and then picks an archive item. Another archive must drop
  // the entry, while the current one picked again must leave it open.
  void switchLeavesNoRecordOfTheOldArchive() {
    QFETCH(int, chosen);
    QFETCH(QString, name);
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI MARIO")}));
    // The second archive exists beforehand, so the switch does not go through the creation of a
    // missing file.
    writeBytes(m.archive("Rubrica2.dat"), "");
    m.click(1);  // Aggiungi: entering a record of the first archive
    // The keys are lower case and the expected name is BIANCHI: the field turns letters into
    // capitals as they are typed.
    QTest::keyClicks(m.txt(0), "bianchi");
    m.archiveItem(chosen)->trigger();
    QCOMPARE(m.txt(0)->text(), name);
    QCOMPARE(m.fieldsReadOnly(), name.isEmpty());
    // Button 2 is "Salva". It must go off with the dropped entry, or the old archive's record
    // could be saved into the new one.
    QCOMPARE(m.cmd(2)->isEnabled(), !name.isEmpty());
    QCOMPARE(readBytes(m.archive("Rubrica2.dat")), std::string());
  }

  void eraseArchive_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
  }
  void eraseArchive() {
    QFETCH(bool, yes);
    MainWindowFixture m;
    const std::string bytes = recordsBytes({makeRecord("A"), makeRecord("B")});
    writeBytes(m.archive(), bytes);
    m.fake.answers.push_back(yes ? MsgAnswer::Yes : MsgAnswer::No);
    m.action(QStringLiteral("mnuEraseRub"))->trigger();
    // Taken after the trigger has returned, when both possible messages are already recorded, so
    // the reference is not upset by a later addition.
    const MessageCall& q = m.fake.messages.at(0);
    // "No" is the default button, so a hasty Enter keeps the data.
    QCOMPARE(q.buttons, MsgButtons::YesNoDefaultNo);
    QCOMPARE(q.icon, MsgIcon::None);
    QCOMPARE(q.caption, QStringLiteral("Cancella Archivio"));
    QCOMPARE(q.text, QString::fromUtf8("Attenzione\r\n\r\nQuesta procedura cancellerà tutti i dati contenuti "
                                       "nell'archivio:\r\n") +
                         QString::fromStdString(m.archive()) + QStringLiteral("\r\nSei sicuro di voler continuare?"));
    if (yes) {
      QCOMPARE(m.fake.messages.size(), std::size_t(1));
      QCOMPARE(readBytes(m.archive()), std::string());
    } else {
      QCOMPARE(m.fake.messages.size(), std::size_t(2));
      QCOMPARE(m.fake.messages[1].text, QStringLiteral("Operazione annullata!"));
      QCOMPARE(m.fake.messages[1].icon, MsgIcon::Information);
      QCOMPARE(m.fake.messages[1].caption, QStringLiteral("Cancella Archivio"));
      QCOMPARE(readBytes(m.archive()), bytes);
    }
  }

  // Nothing erased comes back: the erase empties the table and the window,
  // so a "Salva" of the entry under way cannot write the old records again.
  void eraseThenSaveWritesNothingBack_data() {
    QTest::addColumn<int>("during");
    QTest::newRow("Modifica") << 5;
    QTest::newRow("Aggiungi") << 1;
  }
  void eraseThenSaveWritesNothingBack() {
    QFETCH(int, during);
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI"), makeRecord("VERDI")}));
    // "Modifica" needs a record on show, so ROSSI is searched first; as the only hit it is shown
    // without a list. "Aggiungi" starts from the idle window.
    if (during == 5) {
      m.fake.inputs.push_back(QStringLiteral("ROSSI"));
      m.click(3);
    }
    m.click(during);
    // Proves that an entry is under way. Without this the checks after the erase would also pass
    // for a window that had never left idle.
    QVERIFY(m.cmd(2)->isEnabled());
    m.fake.answers.push_back(MsgAnswer::Yes);
    m.action(QStringLiteral("mnuEraseRub"))->trigger();
    QVERIFY(m.state.Archivio.empty());
    // One character for each button from 0 to 11, E for enabled. This is the idle pattern: 0, 1,
    // 3, 7, 8 and 11 are on, "Salva" (2) and "Annulla" (6) are off.
    QCOMPARE(m.enabled(), QStringLiteral("EE-E---EE--E"));
    QVERIFY(m.fieldsReadOnly());
    QVERIFY(m.txt(0)->text().isEmpty());
    m.frm->RubricaCmd_Click(2);  // even a "Salva" that got through writes nothing back
    QCOMPARE(readBytes(m.archive()), std::string());
  }

  void exitWays_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("button") << 0;
    QTest::newRow("menu") << 1;
    QTest::newRow("close box") << 2;
  }
  void exitWays() {
    QFETCH(int, way);
    MainWindowFixture m;
    if (way == 0) m.click(0);
    if (way == 1) m.action(QStringLiteral("mnuEsci"))->trigger();
    if (way == 2) m.frm->close();
    QVERIFY(!m.frm->isVisible());
    if (way == 0) QVERIFY(!m.bar());
  }

  void activationAfterModalWindow() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI MARIO")}));
    m.click(1);
    QTest::keyClicks(m.txt(0), "abc");
    m.action(QStringLiteral("mnuInformazioni"))->trigger();  // leaving for another window abandons the entry
    QCOMPARE(m.fake.modals.back(), QStringLiteral("InfoFrm"));
    // The three typed letters are gone and were not saved: coming back to the window puts it in
    // the idle state again.
    QCOMPARE(m.txt(0)->text(), QString());
    QCOMPARE(m.enabled(), QStringLiteral("EE-E---EE--E"));
    QVERIFY(m.fieldsReadOnly());
    QCOMPARE(m.status(0), QStringLiteral("Buon lavoro da Gruppo Rubrica, GR-Soft!"));
    // Only one status bar, however many activations.
    QCOMPARE(m.frm->findChildren<BarraStato*>().size(), 1);
  }

  void gestureOpensConversion_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Ctrl+Alt") << "RubricaLbl_0" << int(Qt::ControlModifier | Qt::AltModifier) << true;
    // The modifiers must match exactly; one key more is refused just as one key less is.
    QTest::newRow("Ctrl+Alt+Shift") << "RubricaLbl_0" << int(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)
                                    << false;
    QTest::newRow("Ctrl") << "RubricaLbl_0" << int(Qt::ControlModifier) << false;
    QTest::newRow("other label") << "RubricaLbl_1" << int(Qt::ControlModifier | Qt::AltModifier) << false;
  }
  void gestureOpensConversion() {
    QFETCH(QString, label);
    QFETCH(int, modifiers);
    MainWindowFixture m;
    auto* l = m.frm->findChild<QLabel*>(label);
    QTest::mouseClick(l, Qt::RightButton, Qt::KeyboardModifiers(modifiers));
    // The size is tested first, so modals[0] is not touched when no window was opened.
    QTEST(m.fake.modals.size() == 1 && m.fake.modals[0] == QStringLiteral("ConverFrm"), "opens");
  }

  void authorLabelOpensAbout_data() {
    QTest::addColumn<QString>("label");
    QTest::newRow("shadow") << "QuorLbl_0";
    QTest::newRow("highlight") << "QuorLbl_1";
  }
  void authorLabelOpensAbout() {
    QFETCH(QString, label);
    MainWindowFixture m;
    QTest::mouseDClick(m.child<QLabel>(label), Qt::LeftButton);
    QCOMPARE(m.fake.modals, std::vector<QString>{QStringLiteral("InfoFrm")});
  }
};

// The Q_OBJECT class is declared in a .cpp, so its generated meta-object code has to be included
// after it for the program to link.
QTEST_MAIN(TestRubricaFrm)
#include "test_rubricafrm.moc"
