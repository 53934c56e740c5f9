// Every caption shows whole in the font the windows are drawn in, frames
// hold their controls below their border, the entry in hand of a conversion
// and the drop-down's line show their start, and every dialog lies on the
// screen. Run at scale 1 and, on a 1600 x 1000 screen, at scale 2.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCursor>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "forms/ChiamaFrm.h"
#include "forms/ConverFrm.h"
#include "forms/Drawing.h"
#include "forms/ElencoFrm.h"
#include "forms/FixedPitchLines.h"
#include "forms/FormHelpers.h"
#include "forms/InfoFrm.h"
#include "forms/PersFrm.h"
#include "forms/PrintOptionsDialog.h"

namespace {

// The "&" that marks a shortcut letter is not drawn, so measuring it would make a caption seem
// wider than it appears: "&Porta" is measured as "Porta".
QString plain(QString t) {
  t.remove(QLatin1Char('&'));
  return t;
}

// horizontalAdvance() measures a single run of text, so the text is split at its line ends and the
// longest line counts. An empty text gives 0.
int widest(const QFontMetrics& fm, const QString& text) {
  int w = 0;
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n"))))
    w = std::max(w, fm.horizontalAdvance(line));
  return w;
}

// Many controls may have no object name; their class name then keeps the failure message readable.
QString nameOf(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// A control lies inside its parent; inside a frame, inside its border.
void checkInsideParent(const QWidget* w) {
  const QWidget* p = w->parentWidget();
  // A top-level window is placed on the screen, not in its parent's coordinates, so there is
  // nothing to compare.
  if (!p || w->isWindow()) return;
  // A window's own controls may touch its edge by the designed pixel.
  QRect area = p->rect().adjusted(0, 0, 1, 1);
  // The one-pixel allowance just added is taken back here. For a 100 x 50 frame with borderTop()
  // 6, the area becomes x 1 to 98 and y 8 to 48, which leaves the outermost column on each side to
  // the border.
  if (const auto* f = qobject_cast<const CaptionedFrame*>(p)) area = area.adjusted(1, f->borderTop() + 2, -2, -2);
  QVERIFY2(area.contains(w->geometry()), qPrintable(nameOf(w) + QStringLiteral(" is out of ") + nameOf(p)));
}

// The check is made on font metrics, not on pixels: the widest line must fit the contents
// rectangle across, and all lines together must fit it in height. Labels that are empty or hold a
// picture have no caption to cut.
void checkLabel(const QLabel* l) {
  if (l->text().isEmpty() || !l->pixmap().isNull()) return;
  const QRect c = l->contentsRect();
  const QFontMetrics fm = l->fontMetrics();
  // A wrapping label breaks its text to its own width, so only the height that width calls for can
  // be too large.
  if (l->wordWrap()) {
    QVERIFY2(l->heightForWidth(l->width()) <= l->height(), qPrintable(nameOf(l)));
    return;
  }
  // QLabel treats "&" as a shortcut mark only when it has a buddy. Without one the character is
  // drawn and must be counted.
  const QString text = l->buddy() ? plain(l->text()) : l->text();
  QVERIFY2(widest(fm, text) <= c.width(),
           qPrintable(
               QStringLiteral("%1: \"%2\" needs %3 of %4").arg(nameOf(l), text).arg(widest(fm, text)).arg(c.width())));
  const int righe = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
  // One pixel of shortage is accepted: two lines of height 13 need 26 and pass in 25, but not in
  // 24.
  QVERIFY2(fm.height() * righe <= c.height() + 1, qPrintable(nameOf(l) + QStringLiteral(" too low")));
}

// How much room a caption has depends on the kind of button, so each kind is measured in its own
// way; a button without text passes at once.
void checkButton(const QAbstractButton* b) {
  if (b->text().isEmpty()) return;
  const QString text = plain(b->text());
  if (qobject_cast<const QRadioButton*>(b) || qobject_cast<const QCheckBox*>(b)) {
    QVERIFY2(captionShortfall(b) == 0, qPrintable(nameOf(b) + QStringLiteral(" cuts its caption")));
  } else if (const auto* p = qobject_cast<const QPushButton*>(b)) {
    // The style is asked for the area it leaves inside the bevel, which differs from style to
    // style. It needs the option filled in with the button's rectangle, state and text to answer.
    QStyleOptionButton o;
    o.initFrom(p);
    o.text = p->text();
    const QRect c = p->style()->subElementRect(QStyle::SE_PushButtonContents, &o, p);
    QVERIFY2(b->fontMetrics().horizontalAdvance(text) <= c.width(), qPrintable(nameOf(b)));
  } else {
    // Other buttons, such as tool buttons, need two pixels on each side: a caption 40 wide asks
    // for a button at least 44 wide.
    QVERIFY2(b->fontMetrics().horizontalAdvance(text) + 4 <= b->width(), qPrintable(nameOf(b)));
  }
}

// The caption and the border above what the frame holds.
void checkFrame(const CaptionedFrame* f) {
  const QFontMetrics fm = f->fontMetrics();
  // The title starts 8 pixels in and must end 2 before the right edge, so a title 80 wide needs a
  // frame of at least 90.
  if (!f->title().isEmpty()) QVERIFY2(8 + fm.horizontalAdvance(f->title()) <= f->width() - 2, qPrintable(nameOf(f)));
  const QRect caption(8, 0, fm.horizontalAdvance(f->title()), fm.height());
  // Only direct children are compared, because the position of a deeper control is relative to
  // another parent. Hidden children are checked too.
  for (const QWidget* c : f->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    QVERIFY2(c->y() > f->borderTop() + 1, qPrintable(nameOf(c) + QStringLiteral(" under the border")));
    if (!f->title().isEmpty())
      QVERIFY2(!caption.intersects(c->geometry()), qPrintable(nameOf(c) + QStringLiteral(" under the caption")));
  }
  // These lines are not child widgets, so the loop above does not meet them; they must keep the
  // same distance from the border.
  for (const QRect& line : linesOf(f)) QVERIFY2(line.top() > f->borderTop() + 1, qPrintable(nameOf(f)));
}

// Goes through all the controls below the window and stops at the first failure. A failed QVERIFY2
// returns only from the helper it stands in, so after each helper currentTestFailed() decides
// whether to go on; without it one fault would be followed by a string of others.
void checkWindow(QWidget* window) {
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // isVisibleTo() asks whether the control would show if the window did, so it works on a window
    // not yet shown. The second test leaves out controls that belong to a window of their own
    // below this one.
    if (!w->isVisibleTo(window) || w->window() != window) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) checkLabel(l);
    if (QTest::currentTestFailed()) return;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) checkButton(b);
    if (QTest::currentTestFailed()) return;
    if (auto* f = qobject_cast<CaptionedFrame*>(w)) checkFrame(f);
    if (QTest::currentTestFailed()) return;
    // Parts of a composite control, such as the viewport of a list, are arranged by that control,
    // so the rule is applied only to what lies directly in the window or in a frame.
    if (w->parentWidget() == window || qobject_cast<CaptionedFrame*>(w->parentWidget())) checkInsideParent(w);
    if (QTest::currentTestFailed()) return;
  }
}

// Wholly inside the screen's free area, frame included.
void checkOnScreen(const QWidget* window) {
  // pos() includes the window's frame but size() does not, so the margins are added to the size
  // alone. With margins of 4 at the sides and bottom and 30 at the top, 300 x 200 becomes 308 x
  // 234. The dialog tests call this before show(), so it is the place chosen during construction
  // that is tested.
  const QRect outer(window->pos(), window->size().grownBy(frameMargins(window)));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QVERIFY2(area.contains(outer), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7")
                                                .arg(nameOf(window))
                                                .arg(outer.x())
                                                .arg(outer.y())
                                                .arg(outer.width())
                                                .arg(outer.height())
                                                .arg(area.width())
                                                .arg(area.height())));
}

// Returns the first column, from the left, with a pixel that is not exactly the background colour,
// or -1 if there is none. Columns 0 and 1 and the two top and bottom rows are left out so that a
// border does not count as ink. Columns are image pixels, so at scale 2 each is half a logical
// pixel.
int firstInkColumn(const QImage& img, const QColor& background) {
  for (int x = 0; x < img.width(); ++x)
    for (int y = 2; y < img.height() - 2; ++y)
      if (img.pixelColor(x, y) != background && x > 1) return x;
  return -1;
}

}  // namespace

// Each window test builds a fresh fixture and window, so no state passes from one to the next. The
// later tests compare pictures of two ways of drawing the same thing.
class TestRendering : public QObject {
  Q_OBJECT
 private slots:
  void mainWindow() {
    MainWindowFixture m;
    checkWindow(m.frm.get());
    checkOnScreen(m.frm.get());
  }

  void settings() {
    MainWindowFixture m(false);
    PersFrm d(m.state, m.fake);
    checkOnScreen(&d);
    d.show();
    checkWindow(&d);
    // checkFrame() loops over these lines and would pass without testing anything if there were
    // none, so their number is fixed here.
    QCOMPARE(linesOf(d.modemFra).size(), std::size_t(2));
  }

  void listWindow() {
    MainWindowFixture m(false);
    // The archive is written before the dialog is built, so that the list has a record to show.
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI MARIO")}));
    m.state.NomeRubrica = "Rubrica Tre";
    ElencoFrm d(m.state, m.fake);
    checkOnScreen(&d);
    d.show();
    checkWindow(&d);
  }

  void conversionWindow() {
    MainWindowFixture m(false);
    ConverFrm d(m.state, m.fake);
    checkOnScreen(&d);
    d.show();
    checkWindow(&d);
  }

  void aboutWindow() {
    MainWindowFixture m(false);
    InfoFrm d(m.state, m.fake);
    checkOnScreen(&d);
    d.show();
    checkWindow(&d);
  }

  void callWindow() {
    MainWindowFixture m(false);
    MembriChiamata membri;
    ChiamaFrm d(m.frm.get(), m.fake, QStringLiteral("0832123456"), "TCOM1:    ", membri);
    checkOnScreen(&d);
    d.show();
    checkWindow(&d);
  }

  void printOptions() {
    PrintOptionsDialog d(PrintOptionsDialog::Purpose::Print);
    d.show();
    checkWindow(&d);
  }

  void entryInHandShowsItsName() {
    MainWindowFixture m(false);
    ConverFrm d(m.state, m.fake);
    d.show();
    // This must equal the label's background exactly. With any other colour the first column
    // examined, number 2, would count as ink in every picture, and the comparisons below would
    // hold whatever was drawn.
    const QColor cyan(192, 255, 255);
    // Blank-filled to 80 characters, it shows as its text alone: centred.
    d.Label2->setText(QStringLiteral("Cliente Numero 94").leftJustified(80, QLatin1Char(' ')));
    const QImage filled = d.Label2->grab().toImage();
    d.Label2->setText(QStringLiteral("Cliente Numero 94"));
    QCOMPARE(d.Label2->grab().toImage(), filled);
    const int left = firstInkColumn(filled, cyan);
    // The picture is mirrored left to right, so the same scan measures the right margin. Up to 3
    // pixels of difference are accepted, since an odd remainder and the space around the outer
    // letters keep the margins from being equal.
    const int right = firstInkColumn(filled.mirrored(true, false), cyan);
    QVERIFY2(std::abs(left - right) <= 3, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
    // Longer than the label, it shows its start.
    d.Label2->setText(QString(80, QLatin1Char('W')));
    QVERIFY(firstInkColumn(d.Label2->grab().toImage(), cyan) <= 6);
  }

  void dropDownShowsTheStartOfItsLine() {
    MainWindowFixture m;
    writeBytes(m.archive(), recordsBytes({makeRecord("ROSSI MARIO ANTONIO GIUSEPPE", "VIA GIUSEPPE GARIBALDI 120"),
                                          makeRecord("ROSSI LUCA", "VIA ROMA 1")}));
    m.fake.inputs.push_back(QStringLiteral("ROSSI"));
    m.click(3);
    // A QLineEdit scrolls to keep its cursor in view. With the cursor at the end, a line longer
    // than the field would show its tail and hide the name; position 0 keeps the start in view.
    QCOMPARE(m.combo()->lineEdit()->cursorPosition(), 0);
    m.combo()->hidePopup();
    m.click(7);  // closes the list
    m.click(7);  // every name
    QCOMPARE(m.combo()->lineEdit()->cursorPosition(), 0);
  }

  // A caption label looks as the style sheet it replaces drew it: grey,
  // a black single border, the caption in blue, placed alike.
  void captionLabelsLookAsBefore_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QSize>("size");
    QTest::addRow("field") << QStringLiteral("Nominativo:") << false << QSize(110, 17);
    QTest::addRow("centred") << QStringLiteral("Porta:") << true << QSize(52, 17);
    // This caption does not fit in 60 pixels, so the row compares where the two labels cut it.
    QTest::addRow("wider than its label") << QStringLiteral("File convertito da Scrivere") << false << QSize(60, 16);
  }
  void captionLabelsLookAsBefore() {
    QFETCH(QString, caption);
    QFETCH(bool, centred);
    QFETCH(QSize, size);
    QWidget window;
    // Set on the parent before the labels are made, so both take the same font from it.
    window.setFont(programFont());
    auto* before = new QLabel(caption, &window);
    before->setStyleSheet(QStringLiteral(
        "QLabel { background-color: rgb(224, 224, 224); color: rgb(0, 0, 255); border: 1px solid black; }"));
    before->setAlignment(centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    auto* now = new CaptionLabel(caption, &window, centred);
    before->setGeometry(QRect(QPoint(0, 0), size));
    now->setGeometry(QRect(QPoint(0, 30), size));
    window.show();
    // The preferred size must match as well as the pixels, or a layout would place the new label
    // differently.
    QCOMPARE(now->sizeHint(), before->sizeHint());
    // QImage counts pictures of different formats as different, so both are brought to one format
    // without alpha first.
    QCOMPARE(now->grab().toImage().convertToFormat(QImage::Format_RGB32),
             before->grab().toImage().convertToFormat(QImage::Format_RGB32));
  }

  // The quick drawing of fixed-pitch lines gives the pixels the standard
  // delegate gives: plain, chosen, focused and cut-off lines, in the list
  // window's font and the drop-down's, and a line the font cannot show.
  void fixedPitchLinesLookStandard_data() {
    QTest::addColumn<double>("points");
    QTest::addRow("list window") << 8.25;
    QTest::addRow("drop-down") << 9.75;
  }
  void fixedPitchLinesLookStandard() {
    QFETCH(double, points);
    QStandardItemModel lines;
    // The lines include an "&" that must be drawn as it is, an empty line and an accented capital;
    // the longer ones run past the edge of the 300 pixel view and are cut.
    for (const char* t : {"ROSSI MARIO               VIA ROMA 1                0832123456",
                          "0012 BIANCHI LUCA               VIA GIUSEPPE GARIBALDI 120 LECCE",
                          "VERDI & FIGLI S.N.C.      P.ZZA DUOMO, 3",
                          "", "CAFFÈ NAPOLI              VIA ROMA 2", "\u4E2D\u6587 NOT IN THE FONT"})
      lines.appendRow(new QStandardItem(QString::fromUtf8(t)));
    auto draw = [&](bool quick) {
      QListView view;
      view.setModel(&lines);
      view.setFont(fontCourier(points));
      view.setUniformItemSizes(true);
      view.resize(300, 160);
      // setItemDelegate() does not take ownership, so the view is passed as parent and deletes the
      // delegate with itself.
      if (quick) view.setItemDelegate(new FixedPitchLines(&view));
      view.show();
      // NoUpdate moves the current line without selecting it. Row 2 is then focused but not
      // chosen, row 1 chosen but not focused, and the others are plain, so one picture holds all
      // three states.
      view.selectionModel()->setCurrentIndex(lines.index(2, 0), QItemSelectionModel::NoUpdate);
      view.selectionModel()->select(lines.index(1, 0), QItemSelectionModel::Select);
      view.setFocus();
      return view.grab().toImage();
    };
    const QImage standard = draw(false);
    const QImage quick = draw(true);
    // Both pictures are saved before the comparison, because a failing QCOMPARE leaves the
    // function at once.
    if (standard != quick) {
      standard.save(QDir::temp().filePath(QStringLiteral("lines-standard.png")));
      quick.save(QDir::temp().filePath(QStringLiteral("lines-quick.png")));
    }
    QCOMPARE(quick, standard);
  }

  // The list window places its lines on a grid of the first line's size and
  // draws them with the quick lines, as does the drop-down; the pixels are
  // those of the plain view.
  void longListsLookPlain() {
    MainWindowFixture m;
    RecordTable t;
    for (int i = 1; i <= 40; ++i)
      t.push_back(makeRecord("NOME " + std::to_string(i), "VIA ROMA " + std::to_string(i), "0832123456"));
    writeBytes(m.archive(), recordsBytes(t));
    // The checks run inside a script called while the dialog is open, and a failing QVERIFY there
    // returns only from the script. The flag is set on its last line, so the test fails if the
    // script was never run or stopped early.
    bool checked = false;
    m.fake.modalScripts.push_back([&](QDialog& d) {
      auto* list = d.findChild<QListView*>(QStringLiteral("RubricaLst"));
      QVERIFY(dynamic_cast<FixedPitchLines*>(list->itemDelegate()));
      QVERIFY(list->gridSize().isValid());
      // The pointer kept off the list: a style that marks the line under it
      // (Windows' own) would otherwise mark it in one picture and not the other.
      QCursor::setPos(d.mapToGlobal(QPoint(d.width() + 50, d.height() + 50)));
      QCoreApplication::processEvents();
      list->scrollTo(list->model()->index(25, 0));
      const QImage onGrid = list->grab().toImage();
      // An empty size switches the grid off. The quick delegate stays in place, so the two
      // pictures differ in the placing of the lines alone.
      list->setGridSize(QSize());
      QCoreApplication::processEvents();
      list->scrollTo(list->model()->index(25, 0));
      QCOMPARE(onGrid, list->grab().toImage());
      checked = true;
    });
    m.frm->mnuElenco_Click();
    QVERIFY(checked);
    QVERIFY(dynamic_cast<FixedPitchLines*>(m.combo()->itemDelegate()));
  }

  void keptInside_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("kept");
    // Kept for the reader: keptInside() below builds the same rectangle itself, and the two must
    // change together.
    const QRect area(0, 0, 800, 470);  // 1600 x 1000 at twice the scale, less a panel
    QTest::addRow("inside stays") << QRect(100, 100, 300, 200) << QRect(100, 100, 300, 200);
    // The frame's lower edge is at 139 + 411 = 550, past 470, so its top becomes 470 - 411 = 59.
    // The next row does the same across: 800 - 200 = 600.
    QTest::addRow("below moves up") << QRect(219, 139, 353, 411) << QRect(219, 59, 353, 411);
    QTest::addRow("right moves left") << QRect(700, 10, 200, 100) << QRect(600, 10, 200, 100);
    QTest::addRow("above moves down") << QRect(10, -30, 200, 100) << QRect(10, 0, 200, 100);
    // Moving up to fit would put the top at 470 - 600 = -130. The top edge takes precedence, so it
    // stops at 0 and the frame runs out below, where the title bar is not lost.
    QTest::addRow("too tall keeps its top") << QRect(10, 10, 200, 600) << QRect(10, 0, 200, 600);
    (void)area;
  }
  void keptInside() {
    QFETCH(QRect, frame);
    QFETCH(QRect, kept);
    // The leading :: is needed because this test slot has the same name and would hide the free
    // function.
    QCOMPARE(::keptInside(frame, QRect(0, 0, 800, 470)), kept);
  }
};

QTEST_MAIN(TestRendering)
#include "test_rendering.moc"
