// A conversion run in the window: the progress figures, the stop by a second
// click or by "Esci", and what the output file holds afterwards.
#include "ConverFixture.h"
#include "forms/FormHelpers.h"

// Clicks through whole conversions and watches them from inside: the fixture records a snapshot at
// each move of the bar and can call back into the test there, which is how a second click, an edit
// or "Esci" arrives in the middle of a run. Afterwards the output is compared with the records
// expected, 163 bytes apiece. A callback at bar value 60 finds 61 records already converted, and a
// run stopped there saves those 61.
class TestConversione : public QObject {
  Q_OBJECT

 private slots:
  // The bar along the bottom, its steps and the percentage shown with each.
  void progress_data() {
    // The rows follow a step of one hundredth of the converted entries, rounded down and at least
    // 1: 250 / 100 gives 2, 150 / 100 gives 1, and 40 still gives 1. The first percentage is step
    // * 100 / converted, also rounded down, so 2 * 100 / 250 shows 0 % and 100 / 40 shows 2 %.
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("tutti");
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("firstPercent");
    QTest::addColumn<int>("lastValue");
    QTest::addColumn<QString>("lastPercent");
    QTest::newRow("100: step 1") << 100 << true << 100 << 1 << "1 %" << 100 << "100 %";
    QTest::newRow("250: step 2") << 250 << true << 250 << 2 << "0 %" << 250 << "100 %";
    QTest::newRow("201: the steps end at 200, the run at 201 and 100 %")
        << 201 << true << 201 << 2 << "0 %" << 201 << "100 %";
    QTest::newRow("40, first 100: every entry") << 40 << false << 40 << 1 << "2 %" << 40 << "100 %";
    QTest::newRow("40, all: every entry") << 40 << true << 40 << 1 << "2 %" << 40 << "100 %";
    QTest::newRow("150, first 100") << 150 << false << 100 << 1 << "1 %" << 100 << "100 %";
    QTest::newRow("150, all") << 150 << true << 150 << 1 << "0 %" << 150 << "100 %";
  }

  void progress() {
    QFETCH(int, entries);
    QFETCH(bool, tutti);
    QFETCH(int, converted);
    QFETCH(int, step);
    QFETCH(QString, firstPercent);
    QFETCH(int, lastValue);
    QFETCH(QString, lastPercent);
    ConverFixture fx;
    fx.listing(entries);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    if (tutti) fx.all();
    fx.go();

    QCOMPARE(fx.bars, 1);
    // One move a step, and one more to the end when the steps stop short of it.
    QCOMPARE(static_cast<int>(fx.passi.size()), (converted + step - 1) / step);
    QCOMPARE(fx.passi.front().percent, firstPercent);
    QCOMPARE(fx.passi.back().value, lastValue);
    QCOMPARE(fx.passi.back().percent, lastPercent);
    for (std::size_t k = 0; k < fx.passi.size(); ++k) {
      const Passo& p = fx.passi[k];
      // For 201 entries and step 2 there are (201 + 2 - 1) / 2 = 101 moves. The hundredth stands
      // at 200; the last would be 202 without the minimum, which brings it to 201.
      const int i = std::min(static_cast<int>(k + 1) * step, converted);  // the entry of this step
      QCOMPARE(p.entries, i);
      QCOMPARE(p.value, i);
      QCOMPARE(p.maximum, converted);
      QCOMPARE(p.percent, QString::number(i * 100 / converted) + QStringLiteral(" %"));
      QCOMPARE(p.label2, shownName(i));
      QCOMPARE(p.geometry, QRect(0, 198, 386, 20));
      QVERIFY(p.busy);
    }
    // The run is over: the bar is gone, the pointer back, the last figures stay.
    QVERIFY(!fx.frm->findChild<QProgressBar*>());
    QVERIFY(!fx.frm->InCorso);
    QCOMPARE(fx.frm->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(fx.frm->lblPercent->text(), lastPercent);
    QCOMPARE(fx.frm->Label2->text(), shownName(converted));
    QCOMPARE(fx.out(), convertedBytes(converted));
    QCOMPARE(fx.state.Archivio.size(), static_cast<std::size_t>(converted));
    QVERIFY(fx.fake.messages.empty());
  }

  // The screen follows the run once a frame, never once an entry, and what
  // the run last showed is on the screen when it ends: its end state, also
  // when the steps of the bar stop short of the last entry.
  void paintedOncePerFrame_data() {
    QTest::addColumn<int>("entries");
    QTest::newRow("the last step is the last entry") << 3000;
    QTest::newRow("the last step is 3000") << 3001;
  }
  void paintedOncePerFrame() {
    QFETCH(int, entries);
    ConverFixture fx;
    fx.listing(entries);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.all();
    // Drops the paints counted while the window was opened and filled, so that those of the run
    // alone weigh on the limit.
    fx.dipinto = Dipinto{};
    QElapsedTimer orologio;
    orologio.start();
    fx.go();
    const qint64 ms = orologio.elapsed();
    // One paint for each 16 ms of the run and two to spare: a run of 480 ms may paint 32 times.
    QVERIFY2(fx.dipinto.label2Paints <= ms / 16 + 2,
             qPrintable(QStringLiteral("%1 paints in %2 ms").arg(fx.dipinto.label2Paints).arg(ms)));
    QCOMPARE(fx.dipinto.label2, shownName(entries));
    QCOMPARE(fx.dipinto.percent, QStringLiteral("100 %"));
    QCOMPARE(fx.dipinto.bar, entries);
    QCOMPARE(fx.out(), convertedBytes(entries));
  }

  // A UTF-8 listing is stored in Windows-1252, as a 1252 listing of the same text.
  void utf8Listing_data() {
    QTest::addColumn<QByteArray>("mark");
    QTest::newRow("valid UTF-8") << QByteArray();
    QTest::newRow("with the byte order mark") << QByteArray("\xef\xbb\xbf");
  }
  void utf8Listing() {
    QFETCH(QByteArray, mark);
    ConverFixture fx;
    // The first entry leaves its second field empty and carries the address in the name field, so
    // "v.Libertà 1" also has to be split off as the street VIA LIBERTÀ 1.
    const QString testo =
        QString::fromUtf8("Nicolò Carità v.Libertà 1,,Galatina,0836-1\r\n\"Łukasz, Zoë\",Via Po,Cittò,1\r\n");
    writeBytes(fx.folder.file("elenco.txt"), (mark + testo.toUtf8()).toStdString());
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.go();
    QVERIFY(fx.fake.messages.empty());
    const std::string out = fx.out();
    // Neither the mark nor the two-byte letters of UTF-8 may lengthen the output. Within a record
    // the name takes bytes 0 to 24, the street 25 to 49, the postal code 50 to 54 and the city 55
    // to 69.
    QCOMPARE(out.size(), std::size_t(2 * 163));
    QCOMPARE(out.substr(0, 25), fitWidth("NICOL\xd2 CARIT\xc0", 25));
    QCOMPARE(out.substr(25, 25), fitWidth("VIA LIBERT\xc0 1", 25));
    QCOMPARE(out.substr(163, 25), fitWidth("?UKASZ, ZO\xcb", 25));  // no L with stroke in 1252
    QCOMPARE(out.substr(163 + 55, 15), fitWidth("CITT\xd2", 15));
    QCOMPARE(fx.frm->Label2->text(), QString::fromUtf8("?ukasz, Zoë").leftJustified(80, QLatin1Char(' ')));
    // Takes the other road to the same result: the text is turned into ANSI first, then parsed and
    // converted entry by entry. The postal code given here has to be the one the window held
    // during the run.
    ListingTable t;
    QVERIFY(!listing::parse(toAnsi(testo), t));
    RecordTable atteso(2);
    for (std::size_t i = 0; i < 2; ++i) listing::convertEntry(t[i], "73100", atteso[i]);
    QCOMPARE(out, recordsBytes(atteso));
  }

  // A Windows-1252 listing with accents reads as it always did.
  void ansiListingUnchanged() {
    ConverFixture fx;
    // The byte f2 before a blank and e0 before a comma are not valid UTF-8, so the listing is
    // taken as Windows-1252.
    writeBytes(fx.folder.file("elenco.txt"), "Nicol\xf2 Carit\xe0,Via Po,Lecce,1\r\n");
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.go();
    QCOMPARE(fx.out().substr(0, 25), fitWidth("NICOL\xd2 CARIT\xc0", 25));
  }

  void postalCodeReadForEachRecord() {
    ConverFixture fx;
    fx.listing(100);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    std::size_t before = 0;
    fx.onStep = [&](const Passo& p) {
      // With 100 entries the bar moves by 1, so it passes 50. The callback finds 51 records, which
      // is why the new code first shows in the record at index 51.
      if (p.value != 50) return;
      ConverFixture::duringRun([&] {
        before = fx.state.Archivio.size();
        fx.frm->CapTxt->clear();
        QTest::keyClicks(fx.frm->CapTxt, QStringLiteral("99999"));
      });
    };
    fx.go();
    QCOMPARE(before, std::size_t(51));
    QCOMPARE(fx.state.Archivio.size(), std::size_t(100));
    for (std::size_t i = 0; i < 100; ++i)
      QCOMPARE(fx.state.Archivio[i].raw(RecordRubrica::Cap), std::string(i < before ? "73100" : "99999"));
  }

  // A second click stops the run; it reads, deletes and writes nothing of its own.
  void secondClickStops() {
    ConverFixture fx;
    fx.listing(250);
    writeBytes(fx.folder.file("altro.dat"), "keep");
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.all();
    std::size_t atStop = 0;
    fx.onStep = [&](const Passo& p) {
      // 250 entries move the bar by 2, so the value has to be even; at 61 the callback would do
      // nothing.
      if (p.value != 60) return;
      ConverFixture::duringRun([&] {
        atStop = fx.state.Archivio.size();
        // These changes expose a second click that begins a run of its own: it would miss the
        // listing and report an error, or write over altro.dat. The run under way needs neither
        // the file on disk nor the box any more.
        std::filesystem::remove(fx.folder.file("elenco.txt"));
        fx.frm->FileOutTxt->clear();
        QTest::keyClicks(fx.frm->FileOutTxt, QStringLiteral("altro.dat"));
        fx.go();
      });
    };
    fx.go();
    QCOMPARE(atStop, std::size_t(61));
    QVERIFY(fx.fake.messages.empty());
    QCOMPARE(fx.out(), convertedBytes(61));
    QCOMPARE(fx.out("altro.dat"), std::string("keep"));
    QCOMPARE(fx.state.Archivio.size(), std::size_t(61));
    // A stopped run makes no closing move to the end, so the bar's last value is that of the step
    // where the click came.
    QCOMPARE(fx.passi.back().value, 60);
    QVERIFY(!fx.frm->InCorso);
    QVERIFY(!fx.frm->findChild<QProgressBar*>());
    QVERIFY(fx.frm->isVisible());
  }

  // A click that comes while a stopped run is still ending starts nothing.
  void clickWhileTheRunEnds() {
    ConverFixture fx;
    fx.listing(250);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.all();
    bool clicked = false;
    fx.onStep = [&](const Passo& p) {
      if (p.value != 60 || clicked) return;
      clicked = true;
      ConverFixture::duringRun([&] {
        // The first click stops the run and the second arrives before it has finished. Taken as a
        // new start, it would make a second bar, which the count of bars would show.
        fx.go();
        fx.go();
      });
    };
    fx.go();
    QCOMPARE(fx.bars, 1);
    QVERIFY(!fx.frm->findChild<QProgressBar*>());
    QCOMPARE(fx.out(), convertedBytes(61));
  }

  // The names are checked before the click is taken as a stop. An empty box therefore gives the
  // message, and the run goes on to all 250 entries and saves them under the name it started with.
  void secondClickWithoutNamesDoesNotStop() {
    ConverFixture fx;
    fx.listing(250);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.all();
    fx.onStep = [&](const Passo& p) {
      if (p.value != 60) return;
      ConverFixture::duringRun([&] {
        fx.frm->FileOutTxt->clear();
        fx.go();
      });
    };
    fx.go();
    QCOMPARE(fx.fake.messages.size(), std::size_t(1));
    QCOMPARE(fx.fake.messages[0].caption, QStringLiteral("Attenzione"));
    QCOMPARE(fx.fake.messages[0].text, QStringLiteral("Inserire i nomi dei files da convertire!"));
    QCOMPARE(fx.out(), convertedBytes(250));
  }

  // During a run "Esci" asks it to stop. Saving comes next and closing last; RigheElenco is then
  // empty, while Archivio keeps its 101 records.
  void esciDuringRun() {
    ConverFixture fx;
    fx.listing(250);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.all();
    std::size_t atStop = 0;
    bool visibleAtClick = false;
    fx.onStep = [&](const Passo& p) {
      if (p.value != 100) return;
      ConverFixture::duringRun([&] {
        atStop = fx.state.Archivio.size();
        QTest::mouseClick(fx.frm->EsciCmd, Qt::LeftButton);
        visibleAtClick = fx.frm->isVisible();  // open until what was converted is saved
      });
    };
    fx.go();
    QCOMPARE(atStop, std::size_t(101));
    QVERIFY(visibleAtClick);
    QVERIFY(!fx.frm->isVisible());
    QCOMPARE(fx.out(), convertedBytes(101));
    QVERIFY(fx.state.RigheElenco.empty());
    QCOMPARE(fx.state.Archivio.size(), std::size_t(101));
    QVERIFY(fx.fake.messages.empty());
  }

  void esciWhenIdleCloses() {
    ConverFixture fx;
    fx.listing(3);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.go();
    QCOMPARE(fx.state.RigheElenco.size(), std::size_t(3));
    QTest::mouseClick(fx.frm->EsciCmd, Qt::LeftButton);
    QVERIFY(!fx.frm->isVisible());
    QVERIFY(fx.state.RigheElenco.empty());
    QCOMPARE(fx.state.Archivio.size(), std::size_t(3));  // the converted records stay
  }

  void emptyListingGivesEmptyArchive() {
    ConverFixture fx;
    // A lone line end gives no entries and is no error, unlike a broken listing. The old output,
    // two records long, has to be replaced by an empty file; the check that it exists tells this
    // from a mere deletion.
    writeBytes(fx.folder.file("elenco.txt"), "\r\n");
    writeBytes(fx.folder.file("out.dat"), std::string(163 * 2, 'x'));
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("out.dat"));
    fx.go();
    QVERIFY(fx.fake.messages.empty());
    QVERIFY(std::filesystem::exists(fx.folder.file("out.dat")));
    QCOMPARE(fx.out(), std::string());
    QVERIFY(fx.state.Archivio.empty());
  }

  void namesWithAccents() {
    // A name typed with an accent names that very file on this system.
    ConverFixture fx;
    fx.listing(3, "elencò.txt");
    fx.frm->FileInTxt->setText(QString::fromUtf8("elencò.txt"));
    fx.frm->FileOutTxt->setText(QString::fromUtf8("città.dat"));
    fx.go();
    QVERIFY(fx.fake.messages.empty());
    // The boxes were set directly here and CapTxt was left empty, so the expected records have
    // five blanks for a postal code.
    QCOMPARE(fx.out("città.dat"), convertedBytes(3, "     "));
  }

  void outputReplacedByItsExactName() {
    ConverFixture fx;
    fx.listing(3);
    writeBytes(fx.folder.file("Rubrica.dat"), "first archive");
    // The star is an ordinary character here. Read as a pattern, the name would match Rubrica.dat
    // too, whose content must survive. The old file is nine records long, so a tail left behind
    // after the three new ones would show.
    writeBytes(fx.folder.file("R*.dat"), std::string(163 * 9, 'x'));
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("R*.dat"));
    fx.go();
    QCOMPARE(fx.out("R*.dat"), convertedBytes(3));
    QCOMPARE(fx.out("Rubrica.dat"), std::string("first archive"));
  }

  // Works because the listing is read whole before the output is written over it.
  void outputOverTheListing() {
    ConverFixture fx;
    fx.listing(3);
    fx.names(QStringLiteral("elenco.txt"), QStringLiteral("elenco.txt"));
    fx.go();
    QCOMPARE(fx.out("elenco.txt"), convertedBytes(3));
  }
};

QTEST_MAIN(TestConversione)
#include "test_conversione.moc"
