#include "forms/UniformListView.h"

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

UniformListView::UniformListView(QWidget* parent) : QListView(parent) { setUniformItemSizes(true); }

int UniformListView::lines() const {
  // Rows removed since the last layout are gone already.
  return model() ? std::min(rows_, model()->rowCount(rootIndex())) : 0;
}

QModelIndex UniformListView::rowIndex(int row) const {
  return model() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

bool UniformListView::rowEnabled(int row) const {
  const QModelIndex i = rowIndex(row);
  return i.isValid() && (model()->flags(i) & Qt::ItemIsEnabled);
}

void UniformListView::setContentWidth(int width) { width_ = width; }

QSize UniformListView::contents() const {
  int width = width_ >= 0 ? width_ : step_.width();
  if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) width = viewport()->width();
  return QSize(width, lines() * step_.height());
}

void UniformListView::doItemsLayout() {
  // What the standard layout finds for lines of one size, without visiting
  // each line: the size of the last line (the largest, as the standard view
  // assumes too), placed on the grid when there is one.
  const State was = state();
  setState(ExpandingState);
  setViewportMargins(viewportMargins());  // the viewport at its size first
  rows_ = 0;
  item_ = QSize();
  if (model() && model()->columnCount(rootIndex()) > 0) {
    rows_ = model()->rowCount(rootIndex());
    const QModelIndex last = rowIndex(rows_ - 1);
    if (const QAbstractItemDelegate* delegate = last.isValid() ? itemDelegateForIndex(last) : nullptr) {
      QStyleOptionViewItem option;
      initViewItemOption(&option);
      item_ = delegate->sizeHint(option, last);
    }
  }
  step_ = gridSize().isValid() ? gridSize() : item_;
  width_ = -1;
  QAbstractItemView::doItemsLayout();
  setState(was);
}

void UniformListView::updateGeometries() {
  if (geometry().isEmpty() || lines() <= 0 || model()->columnCount(rootIndex()) <= 0) {
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
  } else {
    updateScrollBars();
  }
  QAbstractItemView::updateGeometries();
  // The scroll bars shown or hidden now, not at the next event, as the
  // standard view does: setting the margins lays the scroll area out.
  setViewportMargins(viewportMargins());
  if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) horizontalScrollBar()->setRange(0, 0);
}

void UniformListView::updateScrollBars() {
  const QSize content = contents();
  const QSize area = contentsRect().marginsRemoved(viewportMargins()).size();
  // Both bars as needed: each shows only when the content needs it even
  // after the other has taken its room.
  const bool bothAuto =
      verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();

  h->setSingleStep(item_.width());
  h->setPageStep(viewport()->width());
  const bool tall = content.height() > area.height();
  const bool wide = content.width() > (tall ? area.width() - v->width() : area.width());
  if (bothAuto && !wide)
    h->setRange(0, 0);
  else
    h->setRange(0, content.width() - viewport()->width());

  if (verticalScrollMode() == ScrollPerItem) {
    // One step a line; a page is as many whole lines as the viewport holds.
    const int rows = lines();
    int page = rows + 1;
    if (content.height() > viewport()->height()) page = step_.height() > 0 ? viewport()->height() / step_.height() : 0;
    v->setSingleStep(1);
    v->setPageStep(page);
    v->setRange(0, rows - page);
  } else {
    v->setSingleStep(item_.height());
    v->setPageStep(viewport()->height());
    const bool needed = content.height() > (content.width() > area.width() ? area.height() - h->height() : area.height());
    if (bothAuto && !needed)
      v->setRange(0, 0);
    else
      v->setRange(0, content.height() - viewport()->height());
  }
}

int UniformListView::horizontalOffset() const {
  const QScrollBar* h = horizontalScrollBar();
  return isRightToLeft() ? h->maximum() - h->value() : h->value();
}

int UniformListView::verticalOffset() const {
  const int value = verticalScrollBar()->value();
  if (verticalScrollMode() != ScrollPerItem || lines() <= 0) return value;
  return value > lines() + 1 ? 0 : value * step_.height();
}

void UniformListView::scrollContentsBy(int dx, int dy) {
  // The standard view's own handling with nothing to move: it stops a
  // pending scroll to the line just clicked, as a scroll by the user does.
  QListView::scrollContentsBy(0, 0);
  if (lines() <= 0) return;
  if (verticalScrollMode() == ScrollPerItem && dy != 0) {
    const int now = std::clamp(verticalScrollBar()->value(), 0, lines());
    const int before = std::clamp(now + dy, 0, lines());
    dy = (before - now) * step_.height();
  }
  QAbstractItemView::scrollContentsBy(isRightToLeft() ? -dx : dx, dy);
}

QRect UniformListView::lineRect(int row) const {
  const_cast<UniformListView*>(this)->executeDelayedItemsLayout();
  if (row < 0 || row >= lines()) return QRect();
  const QRect r(0, row * step_.height(), std::max(item_.width(), viewport()->width()), item_.height());
  if (!isRightToLeft()) return r;
  const int edge = std::max(viewport()->width(), contents().width());
  return QRect(edge - r.x() - r.width(), r.y(), r.width(), r.height());
}

QRect UniformListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
      index.column() != modelColumn() || isRowHidden(index.row()))
    return QRect();
  QRect r = lineRect(index.row());
  if (!r.isValid()) return r;
  // As wide as the view, or as the content when that is wider.
  r.setWidth(std::max(r.width(), std::max(viewport()->width(), contents().width())));
  return r.translated(-horizontalOffset(), -verticalOffset());
}

std::pair<int, int> UniformListView::rowsAcross(const QRect& area) const {
  const_cast<UniformListView*>(this)->executeDelayedItemsLayout();
  const int rows = lines();
  const int h = step_.height();
  const QRect a = area.normalized();
  // The lines start at the left edge and reach as far right as anything.
  const int right = isRightToLeft() ? std::max(viewport()->width(), contents().width()) - a.left() : a.right();
  if (rows <= 0 || right < 0 || a.top() > rows * h) return {0, -1};
  int first = 0;
  if (a.top() >= 0) first = h > 0 ? std::min(a.top() / h, rows - 1) : rows - 1;
  int last = first - 1;
  if (a.bottom() >= 0) last = h > 0 ? std::min(a.bottom() / h, rows - 1) : rows - 1;
  return {first, last};
}

QModelIndex UniformListView::indexAt(const QPoint& point) const {
  const auto [first, last] = rowsAcross(QRect(point.x() + horizontalOffset(), point.y() + verticalOffset(), 1, 1));
  if (last < first) return QModelIndex();
  const QModelIndex i = rowIndex(last);
  return i.isValid() && visualRect(i).contains(point) ? i : QModelIndex();
}

void UniformListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (index.parent() != rootIndex() || index.column() != modelColumn()) return;
  const QRect rect = visualRect(index);
  if (!rect.isValid()) return;
  const QRect area = viewport()->rect();
  if (hint == EnsureVisible && area.contains(rect)) {
    viewport()->update(rect);
    return;
  }
  const bool above = hint == EnsureVisible && rect.top() < area.top();
  const bool below = hint == EnsureVisible && rect.bottom() > area.bottom();
  QScrollBar* v = verticalScrollBar();
  if (verticalScrollMode() != ScrollPerItem) {
    int value = v->value();
    if (hint == PositionAtTop || above)
      value += rect.top();
    else if (hint == PositionAtBottom || below)
      value += std::min(rect.top(), rect.bottom() - area.height() + 1);
    else if (hint == PositionAtCenter)
      value += rect.top() - (area.height() - rect.height()) / 2;
    v->setValue(value);
    return;
  }
  if (above) hint = PositionAtTop;
  if (below) hint = PositionAtBottom;
  if (hint == EnsureVisible) return;
  // The lines from `row` upwards that fit in the viewport with it.
  const int row = index.row();
  int top = row;
  while (top > 0 && (row - top + 1) * step_.height() + rect.height() <= area.height()) --top;
  const int shown = row - top + 1;
  if (hint == PositionAtTop) v->setValue(row);
  if (hint == PositionAtBottom) v->setValue(row - shown + 1);
  if (hint == PositionAtCenter) v->setValue(row - shown / 2);
}

void UniformListView::paintEvent(QPaintEvent* e) {
  // The standard view's drawing of the lines the area shows.
  if (!itemDelegate()) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  QPainter painter(viewport());
  const auto [first, last] = rowsAcross(e->rect().translated(horizontalOffset(), verticalOffset()));
  const QModelIndex current = currentIndex();
  const QItemSelectionModel* selections = selectionModel();
  const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
  const QStyle::State state = option.state;
  const bool enabled = (state & QStyle::State_Enabled) != 0;
  const int widest = std::max(viewport()->width(), contents().width());
  for (int row = first; row <= last; ++row) {
    if (isRowHidden(row)) continue;
    const QModelIndex index = rowIndex(row);
    if (!index.isValid()) continue;
    option.rect = visualRect(index);
    option.rect.setWidth(std::min(widest, option.rect.width()));
    option.state = state;
    if (selections && selections->isSelected(index)) option.state |= QStyle::State_Selected;
    if (enabled) {
      const bool on = model()->flags(index) & Qt::ItemIsEnabled;
      if (!on) option.state &= ~QStyle::State_Enabled;
      option.palette.setCurrentColorGroup(on ? QPalette::Normal : QPalette::Disabled);
    }
    if (focus && current == index) {
      option.state |= QStyle::State_HasFocus;
      if (this->state() == EditingState) option.state |= QStyle::State_Editing;
    }
    option.state.setFlag(QStyle::State_MouseOver, index == hover_);
    if (alternatingRowColors()) {
      option.features.setFlag(QStyleOptionViewItem::Alternate, (row & 1) != 0);
      // The row's own background; the delegate draws the rest.
      const QStyle::State drawn = option.state;
      option.state &= ~QStyle::State_Selected;
      style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
      option.state = drawn;
    }
    itemDelegateForIndex(index)->paint(&painter, option, index);
  }
}

bool UniformListView::viewportEvent(QEvent* e) {
  // The line under the mouse, which the standard view keeps to itself.
  if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverMove)
    hover_ = indexAt(static_cast<QHoverEvent*>(e)->position().toPoint());
  else if (e->type() == QEvent::HoverLeave)
    hover_ = QPersistentModelIndex();
  return QListView::viewportEvent(e);
}

QModelIndex UniformListView::closest(const QRect& target, int first, int last) const {
  // The line nearest `target` of those from `first` to `last`, as the
  // standard view picks it: all lie in one column, so by their middles.
  QModelIndex best;
  int shortest = 0;
  for (int row = first; row <= last; ++row) {
    const QModelIndex i = rowIndex(row);
    if (!i.isValid() || isRowHidden(row)) continue;
    const int d = std::abs(lineRect(row).center().y() - target.center().y());
    if (!best.isValid() || d < shortest) {
      best = i;
      shortest = d;
    }
  }
  return best;
}

QModelIndex UniformListView::pageMove(const QModelIndex& current, bool down) const {
  // The standard view's page step: a line-sized box moved by the viewport's
  // height, then pixel by pixel back until the line it meets is the farthest
  // that still shows together with the current one.
  const QRect start = lineRect(current.row());
  QRect box = start;
  if (gridSize().isValid()) box.setSize(gridSize());
  const int height = viewport()->height();
  const int end = contents().height();
  const int top = start.top(), bottom = start.bottom();
  QModelIndex found = current;
  bool met = false;
  if (down) {
    box.moveTop(box.top() + height - 1);
    if (box.bottom() > end - box.height()) {
      box.setTop(end - 1);
      box.setBottom(end);
    }
    while (!met || lineRect(found.row()).bottom() >= top + height || box.bottom() > end) {
      box.translate(0, -1);
      if (box.top() >= end) return current;
      const auto [first, last] = rowsAcross(box);
      met = last >= first;
      found = closest(start, first, last);
    }
  } else {
    box.moveTop(box.top() - height + 1);
    if (box.top() < box.height()) {
      box.setTop(0);
      box.setBottom(1);
    }
    while (!met || lineRect(found.row()).top() <= bottom - height || box.top() <= 0) {
      box.translate(0, 1);
      if (box.bottom() <= 0) return current;
      const auto [first, last] = rowsAcross(box);
      met = last >= first;
      found = closest(start, first, last);
    }
  }
  return found;
}

QModelIndex UniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const int rows = model() ? model()->rowCount(rootIndex()) : 0;
  auto available = [&](int row, int step) {
    for (; row >= 0 && row < rows; row += step)
      if (!isRowHidden(row) && rowEnabled(row)) return row;
    return -1;
  };
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return rowIndex(available(0, 1));
  if (cursorAction == MoveUp || cursorAction == MovePrevious) {
    const int row = available(current.row() - 1, -1);
    return row < 0 ? current : rowIndex(row);
  }
  if (cursorAction == MoveDown || cursorAction == MoveNext) {
    const int row = available(current.row() + 1, 1);
    return row < 0 ? current : rowIndex(row);
  }
  const QRect here = lineRect(current.row());
  if (here.isEmpty()) return rowIndex(0);
  const int boxHeight = gridSize().isValid() ? gridSize().height() : here.height();
  switch (cursorAction) {
    case MovePageUp:
    case MovePageDown:
      if (boxHeight >= viewport()->height())
        return moveCursor(cursorAction == MovePageUp ? MoveUp : MoveDown, modifiers);
      return pageMove(current, cursorAction == MovePageDown);
    case MoveHome:
      return rowIndex(0);
    case MoveEnd:
      return rowIndex(lines() - 1);
    default:  // one column: nothing lies left or right
      return current;
  }
}

void UniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (!selectionModel()) return;
  auto rowAt = [&](int x, int y) {
    const auto [first, last] = rowsAcross(QRect(x + horizontalOffset(), y + verticalOffset(), 1, 1));
    return last >= first ? last : -1;
  };
  QItemSelection selection;
  if (rect.width() == 1 && rect.height() == 1) {
    // A click: the line under it.
    const int row = rowAt(rect.left(), rect.top());
    if (row >= 0 && rowEnabled(row)) selection.select(rowIndex(row), rowIndex(row));
  } else if (state() == DragSelectingState) {
    // A rubber band: every line it meets, the band taken as the standard
    // view takes it, unscrolled.
    const auto [first, last] = rowsAcross(rect);
    if (last >= first) selection.select(rowIndex(first), rowIndex(last));
  } else {
    // From the line at one corner to the line at the other.
    const int from = rowAt(rect.left(), rect.top()), to = rowAt(rect.right(), rect.bottom());
    if (from >= 0 && to >= 0 && rowEnabled(from) && rowEnabled(to))
      selection.select(rowIndex(std::min(from, to)), rowIndex(std::max(from, to)));
  }
  selectionModel()->select(selection, command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const QRect area = viewport()->rect();
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.topLeft().parent() != rootIndex()) continue;
    const QRect r(visualRect(rowIndex(range.top())).topLeft(), visualRect(rowIndex(range.bottom())).bottomRight());
    if (area.intersects(r)) region += r;
  }
  return region;
}

void UniformListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // A screen reader told which line has the focus, by its row.
  if (QAccessible::isActive() && current.isValid() && hasFocus()) {
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(current.row());
    QAccessible::updateAccessibility(&event);
  }
  QAbstractItemView::currentChanged(current, previous);
}

void UniformListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  if (QAccessible::isActive()) {
    const QModelIndex added = selected.indexes().value(0);
    if (added.isValid()) {
      QAccessibleEvent event(this, QAccessible::SelectionAdd);
      event.setChild(added.row());
      QAccessible::updateAccessibility(&event);
    }
    const QModelIndex removed = deselected.indexes().value(0);
    if (removed.isValid()) {
      QAccessibleEvent event(this, QAccessible::SelectionRemove);
      event.setChild(removed.row());
      QAccessible::updateAccessibility(&event);
    }
  }
  QAbstractItemView::selectionChanged(selected, deselected);
}
