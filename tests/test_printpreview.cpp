// The print preview and the print dialog as the user meets them: size,
// keyboard, names, Italian texts; at scale 1 and 2.
#include <QGroupBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>

#include "PdfReader.h"
#include "PrintFixture.h"
#include "forms/PrintPreview.h"
#include "forms/PrintTranslation.h"

namespace {

// The counts of three pages below, in the label "di 3" as in the widget, depend on the length of
// this archive.
std::string sample() { return recordsBytes(sampleArchive()); }

// The program's language for one test: its translations and the Italian number format.
struct Italian {
  // Holds the default locale from before: members are initialised ahead of the constructor's body,
  // which then sets the Italian one.
  QLocale before;
  Italian() {
    installItalianTranslations();
    // Only locales made from now on by default construction follow the new default, so an Italian
    // object has to come before the window.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  }
  // Runs also when a failed check returns early, so the number format does not leak into the next
  // test.
  ~Italian() { QLocale::setDefault(before); }
  // A copy would restore the old locale a second time, at the end of its own life and perhaps in
  // the middle of a test.
  Italian(const Italian&) = delete;
  Italian& operator=(const Italian&) = delete;
};

// The widgets Tab reaches from `start`, in order, by object name, once round.
QStringList tabPath(QWidget* start) {
  // Walks with real Tab keys, so it sees the order the user meets. Focus moves only in an active
  // window, which the caller has to ensure beforehand.
  QStringList path;
  start->setFocus(Qt::TabFocusReason);
  // Read back instead of taking start itself, because a widget that refuses the focus would never
  // be met again and the round would not end there.
  QWidget* first = QApplication::focusWidget();
  // The limit of 40 ends the walk if Tab gets caught in a ring that does not include the first
  // widget.
  for (int i = 0; i < 40; ++i) {
    QWidget* w = QApplication::focusWidget();
    // On the first turn w is the first widget by definition, so the test for a full round starts
    // with the second. No focus at all also ends the walk.
    if (!w || (i > 0 && w == first)) break;
    path << w->objectName();
    QTest::keyClick(w, Qt::Key_Tab);
  }
  return path;
}

}  // namespace

// Opens the dialogs for real and works on them from queued scripts, one for each dialog in order
// of appearance. The dialogs run inside the trigger call, so the checks on a dialog sit in its
// script, while those on the whole run follow the trigger. Results needed outside go through
// variables captured by reference.
class TestPrintPreview : public QObject {
  Q_OBJECT
 private slots:
  // The preview fills most of the screen, fitted to the page width, every
  // control in sight and named, the zoom with a decimal comma.
  void previewFitsTheScreen() {
    // Made before the fixture so that the window is built with the Italian texts, and destroyed
    // after it.
    Italian italian;
    PrintFixture m(sample());
    m.choose("allRecords", "previewButton");
    m.fake.modalScripts.push_back([](QDialog& d) {
      auto* preview = qobject_cast<PrintPreview*>(&d);
      // Guards the pointer: if another dialog came up, the script stops here instead of using a
      // null preview.
      QVERIFY(preview);
      const QRect room = d.screen()->availableGeometry();
      QVERIFY2(
          d.width() >= room.width() * 0.8 && d.height() >= room.height() * 0.8,
          qPrintable(
              QStringLiteral("%1x%2 of %3x%4").arg(d.width()).arg(d.height()).arg(room.width()).arg(room.height())));
      // Either the frame or the bare window may be the one that fits, since the size of the frame
      // depends on the window system.
      QVERIFY(room.contains(d.frameGeometry()) || room.contains(d.geometry()));
      QCOMPARE(preview->pages()->zoomMode(), QPrintPreviewWidget::FitToWidth);
      // Demands a comma and exactly one decimal: "87,3%" passes, "87.3%" and "87%" do not.
      QVERIFY2(QRegularExpression(QStringLiteral("^\\d+,\\d%$")).match(preview->zoomText()).hasMatch(),
               qPrintable(preview->zoomText()));
      for (QWidget* w : d.findChildren<QWidget*>()) {
        if (!w->isVisible() ||
            !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)))
          continue;
        if (w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget())) continue;  // the zoom's own editor
        // A widget's position is relative to its parent, so its corner is mapped to the dialog
        // before being compared with the dialog's area.
        const QRect r(w->mapTo(&d, QPoint(0, 0)), w->size());
        QVERIFY2(d.rect().contains(r), qPrintable(w->objectName()));
        QVERIFY2(!w->accessibleName().isEmpty() || !static_cast<QAbstractButton*>(w)->text().isEmpty(),
                 qPrintable(w->objectName()));
      }
      for (const char* name : {"printButton", "pageSetupButton", "closeButton", "zoomFactor", "nextPage"})
        QVERIFY2(d.findChild<QWidget*>(QString::fromLatin1(name))->isVisible(), name);
      QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("closeButton"))->text(), QStringLiteral("Chiudi"));
      QCOMPARE(d.findChild<QLabel*>(QStringLiteral("pageCount"))->text(), QStringLiteral("di 3"));
      // A zoom typed the Italian way, or picked from the list.
      auto* zoom = d.findChild<QComboBox*>(QStringLiteral("zoomFactor"));
      zoom->setEditText(QStringLiteral("62,5%"));
      // setEditText only changes the text; the Return key makes the preview take it as the new
      // zoom.
      QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
      QCOMPARE(preview->pages()->zoomFactor(), 0.625);
      QCOMPARE(preview->zoomText(), QStringLiteral("62,5%"));
      zoom->setCurrentIndex(zoom->findText(QStringLiteral("12,5%")));
      // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
      // test emits it to play that part.
      emit zoom->activated(zoom->currentIndex());
      QCOMPARE(preview->pages()->zoomFactor(), 0.125);
    });
    m.action(QStringLiteral("mnuStampa"))->trigger();
    // The options window stands there twice: leaving the preview without printing leads back to
    // the choice of records.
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
      // Without an active window no widget gets the focus, and the path would come back empty.
      QVERIFY(QTest::qWaitForWindowActive(&d));
      path = tabPath(d.findChild<QWidget*>(QStringLiteral("fitWidth")));
      auto* close = d.findChild<QPushButton*>(QStringLiteral("closeButton"));
      close->setFocus(Qt::TabFocusReason);
      // Space presses the focused button, so the preview is closed without the mouse.
      QTest::keyClick(close, Qt::Key_Space);
      QVERIFY(!d.isVisible());
    });
    // Stays false both when another dialog follows the preview and when none does, so one check
    // covers the two cases.
    bool choiceAgain = false;
    m.fake.modalScripts.push_back([&choiceAgain](QDialog& d) {
      choiceAgain = qobject_cast<PrintOptionsDialog*>(&d) != nullptr;
      // Cancelling ends the run; otherwise the options would lead on to another dialog.
      QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    });
    m.action(QStringLiteral("mnuStampa"))->trigger();
    QVERIFY(choiceAgain);
    // Asks only that these names are present, so a new control may join the round without breaking
    // the test.
    for (const char* name : {"fitWidth", "fitPage", "zoomOut", "zoomFactor", "zoomIn", "firstPage", "previousPage",
                             "pageNumber", "nextPage", "lastPage", "printButton", "closeButton"})
      QVERIFY2(path.contains(QString::fromLatin1(name)),
               qPrintable(name + QStringLiteral(" not in ") + path.join(u' ')));
    QVERIFY(path.indexOf(QStringLiteral("lastPage")) < path.indexOf(QStringLiteral("printButton")));
  }

  // "Stampa..." of the preview: the system's print dialog, then the pages on the printer.
  void printFromThePreview() {
    PrintFixture m(sample());
    const QString out = m.pdf("dall-anteprima.pdf");
    m.choose("allRecords", "previewButton");
    m.fake.modalScripts.push_back([](QDialog& d) {
      // The click opens the print dialog, which is answered by the next script in the queue.
      QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("printButton")), Qt::LeftButton);
    });
    m.fake.modalScripts.push_back([out](QDialog& d) {
      auto* pd = qobject_cast<QPrintDialog*>(&d);
      QVERIFY(pd);
      pd->printer()->setOutputFormat(QPrinter::PdfFormat);
      pd->printer()->setOutputFileName(out);
      pd->QDialog::done(QDialog::Accepted);
    });
    m.action(QStringLiteral("mnuStampa"))->trigger();
    // Unlike after "Chiudi", the options window does not come back once the pages have been
    // printed.
    QCOMPARE(m.fake.modals, std::vector<QString>({"PrintOptionsDialog", "PrintPreviewDialog", "PrintDialog"}));
    QCOMPARE(PdfFile{out}.pages(), 3);
  }

  // What Qt's Italian lacks in the print dialog comes from the program's own
  // translation: no text of the dialog is left without one.
  void printDialogSpeaksItalian() {
    Italian italian;
    // A translator that translates nothing and notes each text it is asked for. Being asked last,
    // it hears only of those the others could not answer.
    struct Missing : QTranslator {
      // translate() is const in QTranslator, so the list has to be mutable to be filled from
      // there.
      mutable QStringList seen;
      QString translate(const char* context, const char* source, const char*, int) const override {
        const QString c = QString::fromLatin1(context);
        // Keeps to the contexts of the print dialogs; untranslated texts from elsewhere in Qt are
        // no concern of this test.
        if (c.startsWith(QLatin1String("QPrint")) || c.startsWith(QLatin1String("QPageSetup")) ||
            c.startsWith(QLatin1String("QCups")))
          seen << c + QStringLiteral(": ") + QString::fromUtf8(source);
        // A null string means "no translation" to Qt, so the search goes on as if this translator
        // were not there.
        return QString();
      }
      // A QTranslator with no file loaded calls itself empty; this one has to say otherwise to be
      // installed as a working translator.
      bool isEmpty() const override { return false; }
    } missing;
    // Asked only when no other translator answers.
    QCoreApplication::removeTranslator(&missing);
    // Qt asks the translator installed last first. The others are taken out and put back after
    // this one, which leaves it at the end of the queue. Only translators that are children of the
    // application are found and moved.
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
      // Lets the dialog finish what it does on being shown before its texts are gathered.
      QCoreApplication::processEvents();
      for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) texts << b->text() << b->toolTip();
      for (QLabel* l : dialog.findChildren<QLabel*>()) texts << l->text();
      for (QGroupBox* g : dialog.findChildren<QGroupBox*>()) texts << g->title();
      for (QTabWidget* t : dialog.findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
      // The properties window, with its "Avanzate" tab.
      QTimer::singleShot(0, [&texts] {
        // Runs inside the properties window's own event loop: the click below does not return
        // while that window is open, so the call had to be queued beforehand.
        for (QWidget* w : QApplication::topLevelWidgets()) {
          // The class is private to Qt and cannot be named in a cast, so it is recognised by its
          // class name.
          if (!w->isVisible() || w->metaObject()->className() != QByteArray("QPrintPropertiesDialog")) continue;
          for (QTabWidget* t : w->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
          // Closes the window, which lets the click that opened it return.
          static_cast<QDialog*>(w)->reject();
        }
      });
      if (auto* properties = dialog.findChild<QPushButton*>(QStringLiteral("properties"))) properties->click();
    }
    QCoreApplication::removeTranslator(&missing);
    QVERIFY2(missing.seen.isEmpty(), qPrintable(missing.seen.join(QStringLiteral("\n"))));
    // The list above knows only texts that went through a translator; these two checks look at
    // what the widgets really show.
    for (const char* italianText : {"Pagine", "Stampa fronte/retro", "Rilegatura sul lato lungo", "Avanzate"})
      QVERIFY2(texts.contains(QString::fromUtf8(italianText)), italianText);
    for (const char* english : {"Pages", "Double Sided Printing", "Long side binding", "Advanced"})
      QVERIFY2(!texts.contains(QString::fromLatin1(english)), english);
  }

  // The print dialog grown by "Opzioni >>" stays inside the screen, its buttons in sight.
  void printDialogStaysOnScreen() {
    Italian italian;
    PrintFixture m(sample());
    m.choose("allRecords", "printButton");
    m.fake.modalScripts.push_back([](QDialog& d) {
      // Puts the dialog a third of the way down, so that growing pushes it towards the lower edge:
      // in an area 900 high, only 600 are left below its top.
      d.move(d.screen()->availableGeometry().topLeft() + QPoint(0, d.screen()->availableGeometry().height() / 3));
      QCoreApplication::processEvents();
      const int before = d.height();
      // The button is found by its Italian text, mnemonic sign included. If the text changed,
      // nothing would be clicked and the wait for a taller dialog would run out.
      for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Opzioni >>")) b->click();
      // The options make the dialog taller; under load that can take a while.
      QTRY_VERIFY_WITH_TIMEOUT(d.height() > before, 5000);
      const QRect room = d.screen()->availableGeometry();
      // A dialog taller than the screen cannot have its bottom inside, so standing at the upper
      // edge is accepted as well. The check is repeated for up to 5 seconds, since the window may
      // be moved only after it has grown.
      QTRY_VERIFY2_WITH_TIMEOUT(d.frameGeometry().bottom() <= room.bottom() || d.frameGeometry().top() <= room.top(),
                                qPrintable(QStringLiteral("%1 in %2").arg(d.frameGeometry().bottom()).arg(room.bottom())),
                                5000);
    });
    m.action(QStringLiteral("mnuStampa"))->trigger();
    QCOMPARE(m.fake.modals, std::vector<QString>({"PrintOptionsDialog", "PrintDialog"}));
  }

  void previewShowsThePages() {
    PrintFixture m(sample());
    m.choose("allRecords", "previewButton");
    // -1 tells a script that never ran, or found no preview widget, from a preview with no pages.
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

// Each of these test files has its own main(), so each is built as a program of its own.
QTEST_MAIN(TestPrintPreview)
#include "test_printpreview.moc"
