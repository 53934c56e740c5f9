// "Stampa..." and "Esporta PDF..." of the main window, with the fake
// platform answering the dialogs; the PDFs read back by poppler.
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

#include "MainWindowFixture.h"
#include "PdfReader.h"
#include "PrintFixture.h"
#include "UserHome.h"
#include "forms/PrintOptionsDialog.h"

namespace {

// Gives the archive as the bytes of its file. The names the tests expect come from sampleNames and
// the three pages from the archive's length, so a change to the sample archive moves both.
std::string sample() { return recordsBytes(sampleArchive()); }

}  // namespace

// Drives the two menu items from the click to the finished file. Each test builds its own fixture,
// so no answer or message carries over to the next one. The order inside a test matters: what the
// user will choose is queued first, then the action is triggered and takes it from the queues,
// then settle() waits for the work to end, and only then are messages and files looked at.
class TestPrintFrm : public QObject {
  Q_OBJECT
 private slots:
  void menuItemsAboveEsci() {
    MainWindowFixture m;
    // The menu is looked up by object name, so its visible title plays no part in the test.
    auto* file = m.frm->menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(file);
    QStringList items;
    // Separators have no text of their own; writing them as "-" lets one comparison check the
    // grouping along with the items.
    for (QAction* a : file->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The whole list is compared, so an entry added to or moved within this menu has to be entered
    // here too.
    QCOMPARE(items,
             QStringList({"Rubrica", "Rubrica Due", "Rubrica Tre", "-", "Stampa...", "Esporta PDF...", "-", "Esci"}));
    QCOMPARE(m.action(QStringLiteral("mnuStampa"))->text(), QStringLiteral("Stampa..."));
    QCOMPARE(m.action(QStringLiteral("mnuEsportaPdf"))->text(), QStringLiteral("Esporta PDF..."));
  }

  // "radio" is the object name of the button to choose in the options window. The kind travels as
  // an int, a type QtTest columns already know, and is cast back where it is used.
  void exportPdf_data() {
    QTest::addColumn<QString>("radio");
    QTest::addColumn<int>("kind");
    QTest::newRow("all") << "allRecords" << int(Kind::All);
    QTest::newRow("customers") << "customersOnly" << int(Kind::Customers);
    QTest::newRow("suppliers") << "suppliersOnly" << int(Kind::Suppliers);
  }
  void exportPdf() {
    QFETCH(QString, radio);
    QFETCH(int, kind);
    PrintFixture m(sample());
    // constData() points into this array, so it needs a name of its own: a temporary would be gone
    // before choose() reads it.
    const QByteArray r = radio.toLatin1();
    m.choose(r.constData(), "exportButton");
    m.fake.saveNames.push_back(m.pdf("elenco"));  // ".pdf" is added
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    m.settle();
    // The size is checked before element 0 is read: a failed QCOMPARE leaves the function, so the
    // index below never meets an empty list.
    QCOMPARE(m.fake.saveNameCalls.size(), std::size_t(1));
    QCOMPARE(m.fake.saveNameCalls[0].first, QStringLiteral("Esporta PDF"));
    // Confirmed as the other exports are.
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].icon, MsgIcon::Information);
    // The count follows the chosen kind, not the whole archive, and the path shown is the one
    // really written, with the extension the user did not type.
    QCOMPARE(m.fake.messages[0].text, QStringLiteral("Esportati %1 contatti da 'Rubrica' in %2.")
                                          .arg(sampleNames(Kind(kind)).size())
                                          .arg(m.pdf("elenco.pdf")));
    const PdfFile pdf{m.pdf("elenco.pdf")};
    const QString text = pdf.layoutText();
    QString why;
    // Checks the order as well as the presence of the names; why is handed in for the reason and
    // printed if the check fails.
    QVERIFY2(namesInOrder(text, sampleNames(Kind(kind)), why), qPrintable(why));
    if (kind == int(Kind::All)) {
      QCOMPARE(pdf.pages(), 3);
      QVERIFY(text.contains(QStringLiteral("Pagina 1 di 3")));
      // "Tipo" stands once in the column header and once at the start of the legend: 3 pages by 2
      // makes 6. The next check finds 3 whole legends, which leaves one header a page.
      QCOMPARE(text.count(QStringLiteral("Tipo")), 6);  // the header whole, and the legend, on each page
      QCOMPARE(text.count(QStringLiteral("Tipo: C = cliente, F = fornitore")), 3);  // in every page's foot
    }
    // Line 9 says 2: the letterhead on the right.
    double x0 = 0, x1 = 0;
    // Start and end are the same word, so x0 and x1 come back as the two edges of that single word
    // on page 1.
    QVERIFY(pdf.lineSpan(QStringLiteral("INTESTAZIONE"), QStringLiteral("INTESTAZIONE"), 1, x0, x1));
    // 15 mm is 15 / 25.4 * 72 = 42.5 points. On a page 595 points wide the word must end near
    // 552.5, within one point, which a left or centred letterhead would miss.
    QVERIFY(qAbs(pdf.pageWidth() - 15 / 25.4 * 72 - x1) < 1.0);
    // The window's own table is left alone.
    QVERIFY(m.state.Archivio.empty());
  }

  // The same export is run twice over a file that exists; the answer to the question is all that
  // differs.
  void replaceOnlyWhenAsked_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Sì: replaced") << true;
    QTest::newRow("No: kept") << false;
  }
  void replaceOnlyWhenAsked() {
    QFETCH(bool, yes);
    PrintFixture m(sample());
    // The file has to be there before the export starts, or no question is asked. "old" is no PDF,
    // so the old content and the new cannot be taken for each other.
    writeBytes(m.pdf("vecchio.pdf").toStdString(), "old");
    m.choose("allRecords", "exportButton");
    m.fake.saveNames.push_back(m.pdf("vecchio.pdf"));
    // One answer is enough for both rows: with Yes the second message only reports the export.
    m.fake.answers.push_back(yes ? MsgAnswer::Yes : MsgAnswer::No);
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    m.settle();
    QCOMPARE(m.fake.messages.size(), std::size_t(yes ? 2 : 1));  // the question, then what was written
    QCOMPARE(m.fake.messages[0].buttons, MsgButtons::YesNoDefaultNo);
    QVERIFY(m.fake.messages[0].text.contains(QString::fromUtf8("esiste già")));
    if (yes)
      QCOMPARE(PdfFile{m.pdf("vecchio.pdf")}.pages(), 3);
    else
      QCOMPARE(readBytes(m.pdf("vecchio.pdf").toStdString()), std::string("old"));
  }

  // A large archive renders on a worker: the window's thread keeps running
  // its events until the file is there.
  void aLargeExportLeavesTheWindowAnswering() {
    // 6000 records keep the worker busy long enough for the test to look at the window in the
    // meantime. A much smaller archive could be finished before the checks that follow the
    // trigger.
    RecordTable big;
    for (int i = 0; i < 6000; ++i) big.push_back(makeRecord("NOME " + std::to_string(i), "VIA " + std::to_string(i)));
    PrintFixture m(recordsBytes(big));
    m.choose("allRecords", "exportButton");
    m.fake.saveNames.push_back(m.pdf("grande.pdf"));
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    // Has to come before settle(): the object is looked for while the export is still under way.
    QVERIFY(m.frm->findChild<QObject*>(QStringLiteral("PrintWork")));  // returned while rendering
    int ticks = 0;
    // The timer fires only when this thread handles its events, so a wait that blocked the thread
    // would leave ticks at 0. It is declared after the counter and so is destroyed before it.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    m.settle();
    QVERIFY(ticks > 0);
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QVERIFY(m.fake.messages[0].text.startsWith(QStringLiteral("Esportati 6000 contatti ")));
    // 6000 records on 100 pages would be 60 a page; more than 100 pages means fewer than that on
    // average.
    QVERIFY(PdfFile{m.pdf("grande.pdf")}.pages() > 100);
  }

  void anInterruptedExportWritesNothing() {
    RecordTable big;
    for (int i = 0; i < 6000; ++i) big.push_back(makeRecord("NOME " + std::to_string(i)));
    PrintFixture m(recordsBytes(big));
    // The user has already agreed to replace this file when the export is interrupted, which is
    // the case where the old content is most easily lost.
    writeBytes(m.pdf("vecchio.pdf").toStdString(), "old");
    m.choose("allRecords", "exportButton");
    m.fake.saveNames.push_back(m.pdf("vecchio.pdf"));
    m.fake.answers.push_back(MsgAnswer::Yes);  // replace it
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    // The progress window is there only during the export, so it is fetched straight after the
    // trigger, without settle() in between.
    auto* progress = m.frm->findChild<QProgressDialog*>(QStringLiteral("PrintProgress"));
    QVERIFY(progress);
    // findChild without a name returns the first push button it meets; a second button in the
    // progress window would need a name here.
    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);  // "Interrompi"
    m.settle();
    // The old bytes must survive a Yes followed by an interruption, so the export may not touch
    // the target before the new PDF is complete.
    QCOMPARE(readBytes(m.pdf("vecchio.pdf").toStdString()), std::string("old"));
    QCOMPARE(m.fake.messages.size(), std::size_t(1));  // only the question
  }

  void failedWriteKeepsTheOldFile() {
    PrintFixture m(sample());
    writeBytes(m.pdf("vecchio.pdf").toStdString(), "old");
    // Stands in for the disk: the error set in failReplace comes at the step that puts the new
    // file in the old one's place. The fixture holds only a pointer to it, so it has to live until
    // the export is over.
    FailingFileSystem failing;
    failing.failReplace = makeError(errs::DiskFull);
    m.fake.fileSystem = &failing;
    m.choose("allRecords", "exportButton");
    m.fake.saveNames.push_back(m.pdf("vecchio.pdf"));
    m.fake.answers.push_back(MsgAnswer::Yes);
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    m.settle();
    // The first message is the question about replacing, the second the error; there is no third
    // one saying that contacts were exported.
    QCOMPARE(m.fake.messages.size(), std::size_t(2));
    QCOMPARE(m.fake.messages[1].caption, QStringLiteral("Esporta PDF"));
    // The text names file and folder apart. chopped(1) takes the last character off the fixture's
    // path, since the message shows the folder without it.
    QCOMPARE(m.fake.messages[1].text,
             QString::fromUtf8("Impossibile scrivere 'vecchio.pdf' in '%1': il disco è pieno. Liberare spazio o "
                               "scegliere un'altra cartella.")
                 .arg(QString::fromStdString(m.folder.path).chopped(1)));
    QCOMPARE(readBytes(m.pdf("vecchio.pdf").toStdString()), std::string("old"));
  }

  // The file dialog opens in Documents suggesting "Rubrica.pdf", then where the last PDF went.
  void pdfDialogStartsInDocuments() {
    // Declared before the fixture, so it is in place when the window is built and is taken down
    // after it.
    UserHome home;
    PrintFixture m(sample());
    m.choose("allRecords", "exportButton");
    m.fake.saveNames.push_back(m.pdf("elenco.pdf"));
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    m.settle();
    // A choice serves one run of the options window, so it is queued again. No second file name is
    // queued: this run ends at the file dialog, after the folder it opened in has been recorded.
    m.choose("allRecords", "exportButton");
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    QCOMPARE(m.fake.fileDialogs.size(), std::size_t(2));
    QCOMPARE(m.fake.fileDialogs[0].folder, home.documents + QStringLiteral("/Rubrica.pdf"));
    // Only the folder of the last PDF is remembered. The suggested name is "Rubrica.pdf" again,
    // not the "elenco.pdf" typed before.
    QCOMPARE(m.fake.fileDialogs[1].folder, m.pdf("Rubrica.pdf"));
  }

  // Leaves the export at its two exits in turn, first in the options window, then in the file
  // dialog, with one fixture for both.
  void cancelledAnywhereWritesNothing() {
    PrintFixture m(sample());
    m.choose("allRecords", "cancelButton");
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    m.settle();
    QVERIFY(m.fake.saveNameCalls.empty());
    m.choose("allRecords", "exportButton");  // then no file name
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    m.settle();
    // The count covers both runs: the first never reached the file dialog, the second opened it
    // once.
    QCOMPARE(m.fake.saveNameCalls.size(), std::size_t(1));
    QVERIFY(m.fake.messages.empty());
    QCOMPARE(QDir(QString::fromStdString(m.folder.path)).entryList({"*.pdf"}), QStringList());
  }

  void nothingToPrint_data() {
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("message");
    const QString empty = QString::fromUtf8("L'archivio 'Rubrica' è vuoto!");
    // No bytes at all and 81 bytes that make no record must end in the same message about an empty
    // archive.
    QTest::newRow("no file") << QByteArray() << "allRecords" << empty;
    QTest::newRow("81 bytes") << QByteArray(81, 'A') << "allRecords" << empty;
    // One record of kind 'C' makes the archive not empty, yet the filter for suppliers leaves
    // nothing, and the message has to tell the two cases apart.
    QTest::newRow("no suppliers") << QByteArray::fromStdString(recordsBytes({makeRecord("ROSSI", "", "", 'T', 'C')}))
                                  << "suppliersOnly"
                                  << QStringLiteral("Nell'archivio 'Rubrica' non ci sono fornitori!");
  }
  void nothingToPrint() {
    QFETCH(QByteArray, archive);
    QFETCH(QString, radio);
    QFETCH(QString, message);
    for (const char* item : {"mnuStampa", "mnuEsportaPdf"}) {
      const bool printing = QByteArray(item) == "mnuStampa";
      // A new fixture for each menu item, so the count of messages starts from zero for both.
      PrintFixture m(archive.toStdString());
      const QByteArray r = radio.toLatin1();
      m.choose(r.constData(), printing ? "printButton" : "exportButton");
      m.action(QString::fromLatin1(item))->trigger();
      QCOMPARE(m.fake.messages.size(), std::size_t(1));
      QCOMPARE(m.fake.messages[0].text, message);
      QCOMPARE(m.fake.messages[0].caption, printing ? QStringLiteral("Stampa") : QStringLiteral("Esporta PDF"));
      // Only the options window, if anything: no print dialog, no file name.
      QVERIFY(m.fake.modals.size() <= 1);
      QVERIFY(m.fake.saveNameCalls.empty());
    }
  }

  // The scripts are taken in the order the dialogs open: choose() answers the options window, the
  // lambda after it the print dialog.
  void printThroughTheDialog() {
    PrintFixture m(sample(), "1");
    const QString out = m.pdf("stampa.pdf");
    m.choose("customersOnly", "printButton");
    m.fake.modalScripts.push_back([out](QDialog& d) {
      auto* pd = qobject_cast<QPrintDialog*>(&d);
      // Inside the lambda a failed check leaves only the lambda; the test is marked as failed, but
      // the code after the trigger still runs.
      QVERIFY(pd);
      // Page size and orientation are read before the script changes anything, so they are the
      // ones the program gave the printer.
      QCOMPARE(pd->printer()->pageLayout().pageSize().id(), QPageSize::A4);
      QCOMPARE(pd->printer()->pageLayout().orientation(), QPageLayout::Portrait);
      pd->printer()->setOutputFormat(QPrinter::PdfFormat);
      pd->printer()->setOutputFileName(out);
      // The qualified call passes over QPrintDialog's own done(), which would apply the dialog's
      // fields to the printer; the PDF output set above stays as it is.
      pd->QDialog::done(QDialog::Accepted);
    });
    m.action(QStringLiteral("mnuStampa"))->trigger();
    m.settle();
    QCOMPARE(m.fake.modals, std::vector<QString>({"PrintOptionsDialog", "PrintDialog"}));
    QVERIFY(m.fake.messages.empty());
    QString why;
    QVERIFY2(namesInOrder(PdfFile{out}.layoutText(), sampleNames(Kind::Customers), why), qPrintable(why));
  }

  void failingPrinterReports() {
    PrintFixture m(sample());
    // Nothing creates the folder "mancante", so the printer cannot open its output file. This
    // stands for a device that fails once the dialog has been accepted.
    const QString out = m.pdf("mancante/stampa.pdf");
    m.choose("allRecords", "printButton");
    m.fake.modalScripts.push_back([out](QDialog& d) {
      auto* pd = qobject_cast<QPrintDialog*>(&d);
      pd->printer()->setOutputFormat(QPrinter::PdfFormat);
      pd->printer()->setOutputFileName(out);
      pd->QDialog::done(QDialog::Accepted);
    });
    m.action(QStringLiteral("mnuStampa"))->trigger();
    m.settle();
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].caption, QStringLiteral("Stampa"));
    // The blank after 68 belongs to the check: without it a number such as 680 would pass too.
    QVERIFY(m.fake.messages[0].text.startsWith(QStringLiteral("Errore N.ro 68 ")));
    QVERIFY(!QFileInfo::exists(out));
  }
};

// Writes main() with the QApplication that widgets need, then runs the slots in the order they are
// declared.
QTEST_MAIN(TestPrintFrm)
#include "test_printfrm.moc"
