// The clipboard card of the shown contact.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include "MainWindowFixture.h"
#include "model/ClipboardText.h"
#include "platform/QtPlatform.h"

using Fields = std::array<std::string, 9>;
// The alias is needed here: the comma inside std::array<std::string, 9> would split the macro's
// argument in two. QFETCH and addColumn need the type declared to the meta-type system.
Q_DECLARE_METATYPE(Fields)

namespace {

// Ends each expected card in build_data, with no line break after it.
const std::string kFirma = "Rubrica Clienti e Fornitori by gr-soft";

}  // namespace

// Checks the card at three levels: clipboardtext::build on nine fields given by a table, button 8
// of the main window with a fake platform that records the text, and QtPlatform on the system
// clipboard. The expected lines are joined by CR LF.
class TestClipboardText : public QObject {
  Q_OBJECT
 private slots:
  void build_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QByteArray>("card");
    // By index: 0 to 4 are name, street, postal code, city and province, which fill the first
    // three lines; 5 to 8 are telephone, cell or fax, e-mail and web, empty here so that a row can
    // fill one at a time.
    const Fields base{"ROSSI MARIO", "VIA ROMA 1", "00100", "ROMA", "RM", "", "", "", ""};
    // Changes a copy, so no row sees another row's value. The index must stay below 9, as
    // operator[] does not check it.
    auto with = [&base](std::size_t i, const std::string& v) {
      Fields f = base;
      f[i] = v;
      return f;
    };
    QTest::newRow("every field, nine lines")
        << Fields{"  ROSSI MARIO ", " VIA ROMA 1", "00100",    " ROMA ",    "RM ",
                  " 06123 ",        " 333444 ",    " a@b.it ", " www.b.it "}
        << QByteArray(
               "ROSSI MARIO\r\nVIA ROMA 1\r\n00100 ROMA RM\r\n\r\nTelefono: 06123 - Cell/Fax: 333444\r\n\r\n"
               "E-Mail: a@b.it\r\nIndirizzo Web: www.b.it\r\n") +
               QByteArray::fromStdString(kFirma);
    QTest::newRow("none of the last four")
        << base << QByteArray("ROSSI MARIO\r\nVIA ROMA 1\r\n00100 ROMA RM\r\n\r\n") + QByteArray::fromStdString(kFirma);
    QTest::newRow("telephone only: line 5 ends in the dash")
        << with(5, "06123")
        << QByteArray("ROSSI MARIO\r\nVIA ROMA 1\r\n00100 ROMA RM\r\n\r\nTelefono: 06123 - \r\n\r\n") +
               QByteArray::fromStdString(kFirma);
    QTest::newRow("fax only") << with(6, "333444")
                              << QByteArray(
                                     "ROSSI MARIO\r\nVIA ROMA 1\r\n00100 ROMA RM\r\n\r\nCell/Fax: 333444\r\n\r\n") +
                                     QByteArray::fromStdString(kFirma);
    QTest::newRow("e-mail only: the signature right under it")
        << with(7, "a@b.it")
        << QByteArray("ROSSI MARIO\r\nVIA ROMA 1\r\n00100 ROMA RM\r\n\r\nE-Mail: a@b.it\r\n") +
               QByteArray::fromStdString(kFirma);
    QTest::newRow("web only") << with(8, "www.b.it")
                              << QByteArray(
                                     "ROSSI MARIO\r\nVIA ROMA 1\r\n00100 ROMA RM\r\n\r\nIndirizzo Web: www.b.it\r\n") +
                                     QByteArray::fromStdString(kFirma);
    // The postal code is not trimmed: its two trailing blanks and the separator give three blanks
    // before ROMA.
    QTest::newRow("postal code of blanks kept")
        << with(2, "  1  ")
        << QByteArray("ROSSI MARIO\r\nVIA ROMA 1\r\n  1   ROMA RM\r\n\r\n") + QByteArray::fromStdString(kFirma);
    // Emptiness is judged before trimming: three blanks still bring out the label, with nothing
    // after it.
    QTest::newRow("a field of blanks counts as filled")
        << with(6, "   ")
        << QByteArray("ROSSI MARIO\r\nVIA ROMA 1\r\n00100 ROMA RM\r\n\r\nCell/Fax: \r\n\r\n") +
               QByteArray::fromStdString(kFirma);
    // The third line keeps its two separators even when postal code, city and province are empty.
    QTest::newRow("all empty") << Fields{} << QByteArray("\r\n\r\n  \r\n\r\n") + QByteArray::fromStdString(kFirma);
    // The byte CC alone is not valid UTF-8, so the card is compared as bytes and not as decoded
    // text.
    QTest::newRow("1252 bytes pass through")
        << with(3, "FORL\xCC")
        << QByteArray("ROSSI MARIO\r\nVIA ROMA 1\r\n00100 FORL\xCC RM\r\n\r\n") + QByteArray::fromStdString(kFirma);
  }
  void build() {
    QFETCH(Fields, fields);
    QFETCH(QByteArray, card);
    QCOMPARE(QByteArray::fromStdString(clipboardtext::build(fields)), card);
  }

  // Button 8 copies what the fields show, typed and not yet saved.
  void clipboardButtonCopiesTheFields() {
    MainWindowFixture m;
    // hasFocus is true only in the active window, so the focus checks below depend on this.
    m.frm->activateWindow();
    m.click(1);  // Aggiungi
    QTest::keyClicks(m.txt(0), "bianchi anna");
    QTest::keyClicks(m.txt(1), "piazza duomo 2");
    QTest::keyClicks(m.txt(2), "20121");
    typeText(m.txt(3), QString::fromUtf8("cantù"));
    QTest::keyClicks(m.txt(4), "co");
    QTest::keyClicks(m.txt(6), "3391234567");
    QTest::keyClicks(m.txt(7), "anna@example.it");
    QVERIFY(m.cmd(8)->isEnabled());
    // Puts the focus away from field 0, so that finding it there after the click shows that the
    // button moved it.
    m.txt(7)->setFocus();
    QVERIFY(m.txt(7)->hasFocus());
    m.click(8);
    QCOMPARE(m.fake.clipboardClears, 1);
    // Name, street, city and province come out in capitals while the e-mail stays as typed. Field
    // 5 was left empty, so its line starts at Cell/Fax.
    QCOMPARE(m.fake.clipboard,
             QString::fromUtf8("BIANCHI ANNA\r\nPIAZZA DUOMO 2\r\n20121 CANTÙ CO\r\n\r\nCell/Fax: 3391234567\r\n\r\n"
                               "E-Mail: anna@example.it\r\nRubrica Clienti e Fornitori by gr-soft"));
    QVERIFY(m.txt(0)->hasFocus());
    QVERIFY(m.fake.messages.empty());
  }

  // The real clipboard keeps nothing of what it held: only the card's text.
  void clipboardHoldsOnlyTheCard() {
    QClipboard* clip = QGuiApplication::clipboard();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Gives the clipboard a format other than text, which must be gone after the card is set.
    clip->setImage(picture);
    QVERIFY(clip->mimeData()->hasImage());
    QtPlatform platform;
    platform.setClipboardText(QStringLiteral("ROSSI\r\nfirma"));
    // Asked for again, because the earlier data object belongs to the clipboard and may not
    // outlive the change.
    const QMimeData* data = clip->mimeData();
    QVERIFY(data);
    QVERIFY(!data->hasImage());
    QCOMPARE(clip->text(), QStringLiteral("ROSSI\r\nfirma"));
  }
};

QTEST_MAIN(TestClipboardText)
#include "test_clipboardtext.moc"
