#pragma once
// A list view whose lines all have the size of the first: line k lies at k
// line heights, so laying out, scrolling and finding a line cost the same
// for 32,767 lines as for one. The standard list view instead walks every
// line at each layout, and copies every line's position whenever it sets its
// scroll bar; on a long list that was most of the time the list took to
// appear. It draws, scrolls, selects and moves the cursor as the standard
// list does, in the standard list's own settings for a plain list: one
// column, top to bottom without wrapping, no spacing, no hidden lines.
#include <QListView>

class UniformListView : public QListView {
  Q_OBJECT
 public:
  explicit UniformListView(QWidget* parent = nullptr);

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void doItemsLayout() override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* e) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  // The content made `width` wide until the next layout, as the standard
  // view's resizeContents() makes it.
  void setContentWidth(int width);
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  int lines() const;
  QModelIndex rowIndex(int row) const;
  bool rowEnabled(int row) const;
  // The content's size: as wide as a line, as tall as all of them.
  QSize contents() const;
  void updateScrollBars();
  // Line `row`'s rectangle in the content, before scrolling; none outside the list.
  QRect lineRect(int row) const;
  // The rows whose lines meet `area` of the content: [first, last], empty when last < first.
  std::pair<int, int> rowsAcross(const QRect& area) const;
  QModelIndex closest(const QRect& target, int first, int last) const;
  QModelIndex pageMove(const QModelIndex& current, bool down) const;

  int rows_ = 0;  // lines at the last layout
  QSize item_;    // every line's size then
  QSize step_;    // from one line to the next: the grid, or the line's size
  int width_ = -1;  // the content's width when set, until the next layout
  QPersistentModelIndex hover_;
};
