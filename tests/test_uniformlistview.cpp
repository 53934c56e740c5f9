// The list view that places its lines by arithmetic, beside the standard
// list view over the same lines: the same pixels, scroll bars, line
// rectangles, lines under the mouse, keys, scrolling and clicks.
#include <QDir>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <array>

#include "forms/FixedPitchLines.h"
#include "forms/FormHelpers.h"
#include "forms/UniformListView.h"

namespace {

// The data rows fill this by position: Settings{300, 3, true} means 300 rows, a grid 3 pixels
// taller than a line, scrolled by pixel. A new field goes at the end, or the existing rows change
// meaning.
struct Settings {
  int rows = 0;
  int gridExtra = -1;  // the grid's height beyond a line's; -1: no grid
  bool perPixel = false;
  bool noHorizontalBar = false;
  bool rightToLeft = false;
  bool quickLines = false;  // the fixed-pitch delegate
  int width = 300;          // the view's; narrower than a line shows the horizontal bar
  bool alternate = false;   // rows in alternating colours
};

}  // namespace

Q_DECLARE_METATYPE(Settings)

namespace {

QStringList someLines(int n) {
  QStringList l;
  // Only the first number is padded, so row 0 reads "0001 NOMINATIVO 0 VIA ROMA" and lines get
  // longer at rows 10 and 100.
  for (int i = 0; i < n; ++i) l << QStringLiteral("%1 NOMINATIVO %2 VIA ROMA").arg(i + 1, 4, 10, QLatin1Char('0')).arg(i);
  return l;
}

QStringList state(QListView* v);

// The standard view and ours, alike in everything but their class.
struct Twins {
  // The model is declared before the views, so it is built first and destroyed last, and neither
  // view outlives it.
  QStringListModel lines;
  QListView standard;
  UniformListView ours;
  explicit Twins(const Settings& s) : lines(someLines(s.rows)) {
    for (QListView* v : views()) {
      v->setModel(&lines);
      v->setFont(fontCourier(9.75));
      v->setUniformItemSizes(true);
      v->setEditTriggers(QAbstractItemView::NoEditTriggers);
      // A view does not own its delegate; as its parent it deletes it, and each view gets its own.
      if (s.quickLines) v->setItemDelegate(new FixedPitchLines(v));
      if (s.perPixel) v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
      if (s.noHorizontalBar) v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      if (s.rightToLeft) v->setLayoutDirection(Qt::RightToLeft);
      v->setAlternatingRowColors(s.alternate);
      v->resize(s.width, 211);
      v->show();
    }
    if (s.gridExtra >= 0)
      for (QListView* v : views()) {
        // The size hint depends on font and delegate, so it is asked for only after the loop
        // above. It also needs a row 0: a grid does not go with an empty list.
        const QSize line = v->sizeHintForIndex(lines.index(0, 0));
        v->setGridSize(QSize(line.width(), line.height() + s.gridExtra));
      }
    for (QListView* v : views()) focus(v);
  }
  // Each in turn has the focus, as the window in front.
  static void focus(QListView* v) {
    v->activateWindow();
    v->setFocus();
    // Activation arrives as an event, so events are run until the focus comes, but for three
    // rounds at most: a view that stays without it does not hang the test.
    for (int i = 0; i < 3 && !v->hasFocus(); ++i) QCoreApplication::processEvents();
  }
  std::array<QListView*, 2> views() { return {&standard, &ours}; }
  void settle() {
    // Views put off layout and painting to later events, and handling one event can post another,
    // hence several rounds.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // What the view answers and shows, with the focus.
  static std::pair<QStringList, QImage> look(QListView* v) {
    focus(v);
    return {state(v), v->viewport()->grab().toImage()};
  }
};

QString bars(QListView* v) {
  auto one = [](const QScrollBar* b) {
    return QStringLiteral("%1..%2 page %3 step %4 at %5 %6")
        .arg(b->minimum())
        .arg(b->maximum())
        .arg(b->pageStep())
        .arg(b->singleStep())
        .arg(b->value())
        .arg(b->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
  };
  return one(v->verticalScrollBar()) + QStringLiteral(" | ") + one(v->horizontalScrollBar()) +
         QStringLiteral(" | viewport %1x%2").arg(v->viewport()->width()).arg(v->viewport()->height());
}

// Everything the view shows and answers at its current scroll position.
QStringList state(QListView* v) {
  // The scroll bars stand first because sameState stops at the first difference: a wrong range is
  // reported before the line positions that follow from it.
  QStringList out{bars(v)};
  const QAbstractItemModel* m = v->model();
  // About 40 rows are sampled: 500 rows give a step of 12, while 17 rows give 0, raised to 1 so
  // that the loop moves on.
  for (int row = 0; row < m->rowCount(); row += std::max(1, m->rowCount() / 40)) {
    const QRect r = v->visualRect(m->index(row, 0));
    out << QStringLiteral("row %1 at %2,%3 %4x%5").arg(row).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  }
  // The points reach just outside the viewport on each side; a point on no line gives an invalid
  // index, written as row -1.
  for (int y = -3; y < v->viewport()->height() + 3; y += 4)
    for (int x : {-1, 0, 5, v->viewport()->width() - 1, v->viewport()->width() + 1})
      out << QStringLiteral("at %1,%2 row %3").arg(x).arg(y).arg(v->indexAt(QPoint(x, y)).row());
  out << QStringLiteral("current %1").arg(v->currentIndex().row());
  QStringList chosen;
  for (const QModelIndex& i : v->selectionModel()->selectedIndexes()) chosen << QString::number(i.row());
  out << QStringLiteral("chosen ") + chosen.join(QLatin1Char(','));
  return out;
}

bool sameState(Twins& t, const QString& when) {
  t.settle();
  const auto [a, pa] = Twins::look(&t.standard);
  const auto [b, pb] = Twins::look(&t.ours);
  for (int i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) {
      qWarning("%s: %s / %s", qPrintable(when), qPrintable(a[i]), qPrintable(b[i]));
      return false;
    }
  if (a.size() != b.size()) return false;
  if (pa != pb) {
    // The names are fixed, so the pictures of a later mismatch overwrite these.
    pa.save(QDir::temp().filePath(QStringLiteral("uniform-standard.png")));
    pb.save(QDir::temp().filePath(QStringLiteral("uniform-ours.png")));
    qWarning("%s: the pixels differ", qPrintable(when));
    return false;
  }
  return true;
}

}  // namespace

class TestUniformListView : public QObject {
  Q_OBJECT
 private slots:
  void likeTheStandardList_data() {
    QTest::addColumn<Settings>("s");
    auto add = [](const char* name, Settings s) { QTest::newRow(name) << s; };
    add("no line", Settings{0});
    add("one line", Settings{1});
    add("fewer than a page", Settings{7});
    add("a page and some", Settings{17});
    add("many", Settings{500});
    add("many, quick lines", Settings{500, -1, false, false, false, true});
    add("on a grid of the line", Settings{300, 0, false, false, false, true});
    add("on a taller grid", Settings{300, 5});
    add("scrolled by pixel", Settings{300, -1, true});
    add("on a grid, by pixel", Settings{300, 3, true});
    add("no horizontal bar", Settings{300, -1, false, true});
    add("right to left", Settings{300, -1, false, false, true});
    add("wider than lines", Settings{300, -1, false, false, false, false, 600});
    add("one line, wide", Settings{1, -1, false, false, false, false, 600});
    add("alternating, on a grid", Settings{40, 2, false, false, false, true, 300, true});
    add("alternating, few", Settings{5, -1, false, false, false, false, 300, true});
  }

  // One pair of views goes through the whole sequence, so each step starts from the scroll
  // position and current line the previous one left. Both views get the same input before they are
  // compared.
  void likeTheStandardList() {
    QFETCH(Settings, s);
    Twins t(s);
    QVERIFY(sameState(t, QStringLiteral("shown")));
    const int rows = s.rows;
    // Keys from the top, from the middle and from the end.
    const std::vector<Qt::Key> keys{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_PageUp,
                                    Qt::Key_End,      Qt::Key_PageUp,   Qt::Key_Up,   Qt::Key_PageDown,
                                    Qt::Key_Home,     Qt::Key_Left,     Qt::Key_Right};
    for (Qt::Key k : keys) {
      for (QListView* v : t.views()) QTest::keyClick(v, k);
      QVERIFY(sameState(t, QStringLiteral("after key %1").arg(QKeySequence(k).toString())));
    }
    for (int start : {rows / 2, rows - 1}) {
      for (QListView* v : t.views()) v->setCurrentIndex(t.lines.index(start, 0));
      for (Qt::Key k : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_PageDown}) {
        for (QListView* v : t.views()) QTest::keyClick(v, k);
        QVERIFY(sameState(t, QStringLiteral("from %1, key %2").arg(start).arg(QKeySequence(k).toString())));
      }
    }
    // Scrolled to a line by each hint.
    for (int row : {0, 3, rows / 2, rows - 2, rows - 1})
      for (auto hint : {QAbstractItemView::EnsureVisible, QAbstractItemView::PositionAtTop,
                        QAbstractItemView::PositionAtBottom, QAbstractItemView::PositionAtCenter}) {
        // Short lists ask for rows that do not exist: with one line, rows - 2 is -1 and row 3 is
        // past the end. Both views then get an invalid index.
        for (QListView* v : t.views()) v->scrollTo(t.lines.index(row, 0), hint);
        QVERIFY(sameState(t, QStringLiteral("scrolled to %1 by %2").arg(row).arg(int(hint))));
      }
    // The scroll bar moved by the user, and clicks on lines and below them.
    for (int value : {0, 1, 5, 1000000}) {
      // The bar clamps the value to its range, so 1000000 means the very end, and a list that fits
      // stays put.
      for (QListView* v : t.views()) v->verticalScrollBar()->setValue(value);
      QVERIFY(sameState(t, QStringLiteral("bar at %1").arg(value)));
      // Also just below the last line, where a short list ends.
      const QRect last = t.standard.visualRect(t.lines.index(t.lines.rowCount() - 1, 0));
      // bottom() is the last pixel inside: a line at y 32, 16 high, ends at 47, so 48 is the first
      // pixel below. The standard view's measure serves for both.
      for (int y : {1, 30, 200, last.bottom() + 1, last.bottom() + 2})
        for (QListView* v : t.views()) QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, y));
      QVERIFY(sameState(t, QStringLiteral("clicked, bar at %1").arg(value)));
    }
    // Lines taken away and added while shown.
    t.lines.removeRows(0, std::min(rows, 2));
    // The count was capped at the rows there are, so an empty list is unchanged and a single line
    // leaves none.
    QVERIFY(sameState(t, QStringLiteral("two lines fewer")));
    // Inserted rows hold empty strings, so the list now begins with five blank lines.
    t.lines.insertRows(0, 5);
    QVERIFY(sameState(t, QStringLiteral("five lines more")));
  }
};

QTEST_MAIN(TestUniformListView)
#include "test_uniformlistview.moc"
