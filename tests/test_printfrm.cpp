// "Stampa..." and "Esporta PDF..." of the main window, with the fake
// platform answering the dialogs; the PDFs read back by poppler.
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QGroupBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>

#include "MainWindowFixture.h"
#include "PdfReader.h"
#include "UserHome.h"
#include "forms/PrintOptionsDialog.h"
#include "forms/PrintPreview.h"
#include "forms/PrintTranslation.h"

namespace {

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

std::string sample() { return recordsBytes(sampleArchive()); }

// The program's language for one test: its translations and the Italian number format.
struct Italian {
  QLocale before;
  Italian() {
    installItalianTranslations();
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  }
  ~Italian() { QLocale::setDefault(before); }
  Italian(const Italian&) = delete;
  Italian& operator=(const Italian&) = delete;
};

// The widgets Tab reaches from `start`, in order, by object name, once round.
QStringList tabPath(QWidget* start) {
  QStringList path;
  start->setFocus(Qt::TabFocusReason);
  QWidget* first = QApplication::focusWidget();
  for (int i = 0; i < 40; ++i) {
    QWidget* w = QApplication::focusWidget();
    if (!w || (i > 0 && w == first)) break;
    path << w->objectName();
    QTest::keyClick(w, Qt::Key_Tab);
  }
  return path;
}

}  // namespace

class TestPrintFrm : public QObject {
  Q_OBJECT
 private slots:
  void menuItemsAboveEsci() {
    MainWindowFixture m;
    auto* file = m.frm->menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(file);
    QStringList items;
    for (QAction* a : file->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items,
             QStringList({"Rubrica", "Rubrica Due", "Rubrica Tre", "-", "Stampa...", "Esporta PDF...", "-", "Esci"}));
    QCOMPARE(m.action(QStringLiteral("mnuStampa"))->text(), QStringLiteral("Stampa..."));
    QCOMPARE(m.action(QStringLiteral("mnuEsportaPdf"))->text(), QStringLiteral("Esporta PDF..."));
  }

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
    const QByteArray r = radio.toLatin1();
    m.choose(r.constData(), "exportButton");
    m.fake.saveNames.push_back(m.pdf("elenco"));  // ".pdf" is added
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    m.settle();
    QCOMPARE(m.fake.saveNameCalls.size(), std::size_t(1));
    QCOMPARE(m.fake.saveNameCalls[0].first, QStringLiteral("Esporta PDF"));
    // Confirmed as the other exports are.
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QCOMPARE(m.fake.messages[0].icon, MsgIcon::Information);
    QCOMPARE(m.fake.messages[0].text, QStringLiteral("Esportati %1 contatti da 'Rubrica' in %2.")
                                          .arg(sampleNames(Kind(kind)).size())
                                          .arg(m.pdf("elenco.pdf")));
    const PdfFile pdf{m.pdf("elenco.pdf")};
    const QString text = pdf.layoutText();
    QString why;
    QVERIFY2(namesInOrder(text, sampleNames(Kind(kind)), why), qPrintable(why));
    if (kind == int(Kind::All)) {
      QCOMPARE(pdf.pages(), 3);
      QVERIFY(text.contains(QStringLiteral("Pagina 1 di 3")));
      QCOMPARE(text.count(QStringLiteral("Tipo")), 6);  // the header whole, and the legend, on each page
      QCOMPARE(text.count(QStringLiteral("Tipo: C = cliente, F = fornitore")), 3);  // in every page's foot
    }
    // Line 9 says 2: the letterhead on the right.
    double x0 = 0, x1 = 0;
    QVERIFY(pdf.lineSpan(QStringLiteral("INTESTAZIONE"), QStringLiteral("INTESTAZIONE"), 1, x0, x1));
    QVERIFY(qAbs(pdf.pageWidth() - 15 / 25.4 * 72 - x1) < 1.0);
    // The window's own table is left alone.
    QVERIFY(m.state.Archivio.empty());
  }

  void replaceOnlyWhenAsked_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Sì: replaced") << true;
    QTest::newRow("No: kept") << false;
  }
  void replaceOnlyWhenAsked() {
    QFETCH(bool, yes);
    PrintFixture m(sample());
    writeBytes(m.pdf("vecchio.pdf").toStdString(), "old");
    m.choose("allRecords", "exportButton");
    m.fake.saveNames.push_back(m.pdf("vecchio.pdf"));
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
    RecordTable big;
    for (int i = 0; i < 6000; ++i) big.push_back(makeRecord("NOME " + std::to_string(i), "VIA " + std::to_string(i)));
    PrintFixture m(recordsBytes(big));
    m.choose("allRecords", "exportButton");
    m.fake.saveNames.push_back(m.pdf("grande.pdf"));
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    QVERIFY(m.frm->findChild<QObject*>(QStringLiteral("PrintWork")));  // returned while rendering
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    m.settle();
    QVERIFY(ticks > 0);
    QCOMPARE(m.fake.messages.size(), std::size_t(1));
    QVERIFY(m.fake.messages[0].text.startsWith(QStringLiteral("Esportati 6000 contatti ")));
    QVERIFY(PdfFile{m.pdf("grande.pdf")}.pages() > 100);
  }

  void anInterruptedExportWritesNothing() {
    RecordTable big;
    for (int i = 0; i < 6000; ++i) big.push_back(makeRecord("NOME " + std::to_string(i)));
    PrintFixture m(recordsBytes(big));
    writeBytes(m.pdf("vecchio.pdf").toStdString(), "old");
    m.choose("allRecords", "exportButton");
    m.fake.saveNames.push_back(m.pdf("vecchio.pdf"));
    m.fake.answers.push_back(MsgAnswer::Yes);  // replace it
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    auto* progress = m.frm->findChild<QProgressDialog*>(QStringLiteral("PrintProgress"));
    QVERIFY(progress);
    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);  // "Interrompi"
    m.settle();
    QCOMPARE(readBytes(m.pdf("vecchio.pdf").toStdString()), std::string("old"));
    QCOMPARE(m.fake.messages.size(), std::size_t(1));  // only the question
  }

  void failedWriteKeepsTheOldFile() {
    PrintFixture m(sample());
    writeBytes(m.pdf("vecchio.pdf").toStdString(), "old");
    FailingFileSystem failing;
    failing.failReplace = makeError(errs::DiskFull);
    m.fake.fileSystem = &failing;
    m.choose("allRecords", "exportButton");
    m.fake.saveNames.push_back(m.pdf("vecchio.pdf"));
    m.fake.answers.push_back(MsgAnswer::Yes);
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    m.settle();
    QCOMPARE(m.fake.messages.size(), std::size_t(2));
    QCOMPARE(m.fake.messages[1].caption, QStringLiteral("Esporta PDF"));
    QCOMPARE(m.fake.messages[1].text,
             QString::fromUtf8("Impossibile scrivere 'vecchio.pdf' in '%1': il disco è pieno. Liberare spazio o "
                               "scegliere un'altra cartella.")
                 .arg(QString::fromStdString(m.folder.path).chopped(1)));
    QCOMPARE(readBytes(m.pdf("vecchio.pdf").toStdString()), std::string("old"));
  }

  // The file dialog opens in Documents suggesting "Rubrica.pdf", then where the last PDF went.
  void pdfDialogStartsInDocuments() {
    UserHome home;
    PrintFixture m(sample());
    m.choose("allRecords", "exportButton");
    m.fake.saveNames.push_back(m.pdf("elenco.pdf"));
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    m.settle();
    m.choose("allRecords", "exportButton");
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    QCOMPARE(m.fake.fileDialogs.size(), std::size_t(2));
    QCOMPARE(m.fake.fileDialogs[0].folder, home.documents + QStringLiteral("/Rubrica.pdf"));
    QCOMPARE(m.fake.fileDialogs[1].folder, m.pdf("Rubrica.pdf"));
  }

  void cancelledAnywhereWritesNothing() {
    PrintFixture m(sample());
    m.choose("allRecords", "cancelButton");
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    m.settle();
    QVERIFY(m.fake.saveNameCalls.empty());
    m.choose("allRecords", "exportButton");  // then no file name
    m.action(QStringLiteral("mnuEsportaPdf"))->trigger();
    m.settle();
    QCOMPARE(m.fake.saveNameCalls.size(), std::size_t(1));
    QVERIFY(m.fake.messages.empty());
    QCOMPARE(QDir(QString::fromStdString(m.folder.path)).entryList({"*.pdf"}), QStringList());
  }

  void nothingToPrint_data() {
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("message");
    const QString empty = QString::fromUtf8("L'archivio 'Rubrica' è vuoto!");
    QTest::newRow("no file") << QByteArray() << "allRecords" << empty;
    QTest::newRow("81 bytes") << QByteArray(81, 'A') << "allRecords" << empty;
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

  void printThroughTheDialog() {
    PrintFixture m(sample(), "1");
    const QString out = m.pdf("stampa.pdf");
    m.choose("customersOnly", "printButton");
    m.fake.modalScripts.push_back([out](QDialog& d) {
      auto* pd = qobject_cast<QPrintDialog*>(&d);
      QVERIFY(pd);
      QCOMPARE(pd->printer()->pageLayout().pageSize().id(), QPageSize::A4);
      QCOMPARE(pd->printer()->pageLayout().orientation(), QPageLayout::Portrait);
      pd->printer()->setOutputFormat(QPrinter::PdfFormat);
      pd->printer()->setOutputFileName(out);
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
    QVERIFY(m.fake.messages[0].text.startsWith(QStringLiteral("Errore N.ro 68 ")));
    QVERIFY(!QFileInfo::exists(out));
  }

  // The preview fills most of the screen, fitted to the page width, every
  // control in sight and named, the zoom with a decimal comma.
  void previewFitsTheScreen() {
    Italian italian;
    PrintFixture m(sample());
    m.choose("allRecords", "previewButton");
    m.fake.modalScripts.push_back([](QDialog& d) {
      auto* preview = qobject_cast<PrintPreview*>(&d);
      QVERIFY(preview);
      const QRect room = d.screen()->availableGeometry();
      QVERIFY2(d.width() >= room.width() * 0.8 && d.height() >= room.height() * 0.8,
               qPrintable(QStringLiteral("%1x%2 of %3x%4").arg(d.width()).arg(d.height()).arg(room.width()).arg(room.height())));
      QVERIFY(room.contains(d.frameGeometry()) || room.contains(d.geometry()));
      QCOMPARE(preview->pages()->zoomMode(), QPrintPreviewWidget::FitToWidth);
      QVERIFY2(QRegularExpression(QStringLiteral("^\\d+,\\d%$")).match(preview->zoomText()).hasMatch(),
               qPrintable(preview->zoomText()));
      for (QWidget* w : d.findChildren<QWidget*>()) {
        if (!w->isVisible() || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QLineEdit*>(w)))
          continue;
        if (w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget())) continue;  // the zoom's own editor
        const QRect r(w->mapTo(&d, QPoint(0, 0)), w->size());
        QVERIFY2(d.rect().contains(r), qPrintable(w->objectName()));
        QVERIFY2(!w->accessibleName().isEmpty() || !static_cast<QAbstractButton*>(w)->text().isEmpty(),
                 qPrintable(w->objectName()));
      }
      for (const char* name : {"printButton", "pageSetupButton", "closeButton", "zoomFactor", "nextPage"})
        QVERIFY2(d.findChild<QWidget*>(QString::fromLatin1(name))->isVisible(), name);
      QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("closeButton"))->text(), QStringLiteral("Chiudi"));
      QCOMPARE(d.findChild<QLabel*>(QStringLiteral("pageCount"))->text(), QStringLiteral("di 3"));
    });
    m.action(QStringLiteral("mnuStampa"))->trigger();
    QCOMPARE(m.fake.modals, std::vector<QString>({"PrintOptionsDialog", "PrintPreviewDialog", "PrintOptionsDialog"}));
  }

  // Tab reaches every control of the preview; "Chiudi" goes back to the choice of records.
  void previewByKeyboard() {
    Italian italian;
    PrintFixture m(sample());
    m.choose("allRecords", "previewButton");
    QStringList path;
    m.fake.modalScripts.push_back([&path](QDialog& d) {
      d.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      path = tabPath(d.findChild<QWidget*>(QStringLiteral("fitWidth")));
      auto* close = d.findChild<QPushButton*>(QStringLiteral("closeButton"));
      close->setFocus(Qt::TabFocusReason);
      QTest::keyClick(close, Qt::Key_Space);
      QVERIFY(!d.isVisible());
    });
    bool choiceAgain = false;
    m.fake.modalScripts.push_back([&choiceAgain](QDialog& d) {
      choiceAgain = qobject_cast<PrintOptionsDialog*>(&d) != nullptr;
      QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    });
    m.action(QStringLiteral("mnuStampa"))->trigger();
    QVERIFY(choiceAgain);
    for (const char* name : {"fitWidth", "fitPage", "zoomOut", "zoomFactor", "zoomIn", "firstPage", "previousPage",
                             "pageNumber", "nextPage", "lastPage", "printButton", "closeButton"})
      QVERIFY2(path.contains(QString::fromLatin1(name)), qPrintable(name + QStringLiteral(" not in ") + path.join(u' ')));
    QVERIFY(path.indexOf(QStringLiteral("lastPage")) < path.indexOf(QStringLiteral("printButton")));
  }

  // "Stampa..." of the preview: the system's print dialog, then the pages on the printer.
  void printFromThePreview() {
    PrintFixture m(sample());
    const QString out = m.pdf("dall-anteprima.pdf");
    m.choose("allRecords", "previewButton");
    m.fake.modalScripts.push_back(
        [](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("printButton")), Qt::LeftButton); });
    m.fake.modalScripts.push_back([out](QDialog& d) {
      auto* pd = qobject_cast<QPrintDialog*>(&d);
      QVERIFY(pd);
      pd->printer()->setOutputFormat(QPrinter::PdfFormat);
      pd->printer()->setOutputFileName(out);
      pd->QDialog::done(QDialog::Accepted);
    });
    m.action(QStringLiteral("mnuStampa"))->trigger();
    QCOMPARE(m.fake.modals, std::vector<QString>({"PrintOptionsDialog", "PrintPreviewDialog", "PrintDialog"}));
    QCOMPARE(PdfFile{out}.pages(), 3);
  }

  // What Qt's Italian lacks in the print dialog comes from the program's own
  // translation: no text of the dialog is left without one.
  void printDialogSpeaksItalian() {
    Italian italian;
    struct Missing : QTranslator {
      mutable QStringList seen;
      QString translate(const char* context, const char* source, const char*, int) const override {
        const QString c = QString::fromLatin1(context);
        if (c.startsWith(QLatin1String("QPrint")) || c.startsWith(QLatin1String("QPageSetup")) ||
            c.startsWith(QLatin1String("QCups")))
          seen << c + QStringLiteral(": ") + QString::fromUtf8(source);
        return QString();
      }
      bool isEmpty() const override { return false; }
    } missing;
    // Asked only when no other translator answers.
    QCoreApplication::removeTranslator(&missing);
    QList<QTranslator*> others;
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      others << t;
    }
    QCoreApplication::installTranslator(&missing);
    for (QTranslator* t : others) QCoreApplication::installTranslator(t);
    QPrinter printer(QPrinter::HighResolution);
    QStringList texts;
    {
      QPrintDialog dialog(&printer);
      dialog.show();
      QCoreApplication::processEvents();
      for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) texts << b->text() << b->toolTip();
      for (QLabel* l : dialog.findChildren<QLabel*>()) texts << l->text();
      for (QGroupBox* g : dialog.findChildren<QGroupBox*>()) texts << g->title();
      for (QTabWidget* t : dialog.findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
      // The properties window, with its "Avanzate" tab.
      QTimer::singleShot(0, [&texts] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
          if (!w->isVisible() || w->metaObject()->className() != QByteArray("QPrintPropertiesDialog")) continue;
          for (QTabWidget* t : w->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
          static_cast<QDialog*>(w)->reject();
        }
      });
      if (auto* properties = dialog.findChild<QPushButton*>(QStringLiteral("properties"))) properties->click();
    }
    QCoreApplication::removeTranslator(&missing);
    QVERIFY2(missing.seen.isEmpty(), qPrintable(missing.seen.join(QStringLiteral("\n"))));
    for (const char* italianText : {"Pagine", "Stampa fronte/retro", "Rilegatura sul lato lungo", "Avanzate"})
      QVERIFY2(texts.contains(QString::fromUtf8(italianText)), italianText);
    for (const char* english : {"Pages", "Double Sided Printing", "Long side binding", "Advanced"})
      QVERIFY2(!texts.contains(QString::fromLatin1(english)), english);
  }

  void previewShowsThePages() {
    PrintFixture m(sample());
    m.choose("allRecords", "previewButton");
    int pages = -1;
    QString title;
    m.fake.modalScripts.push_back([&](QDialog& d) {
      title = d.windowTitle();
      if (auto* w = d.findChild<QPrintPreviewWidget*>()) pages = w->pageCount();
    });
    m.action(QStringLiteral("mnuStampa"))->trigger();
    m.settle();
    QCOMPARE(title, QStringLiteral("Anteprima"));
    QCOMPARE(pages, 3);
    QVERIFY(m.fake.messages.empty());
  }
};

QTEST_MAIN(TestPrintFrm)
#include "test_printfrm.moc"
