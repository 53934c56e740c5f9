#include "forms/NameChooser.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "forms/CachedScrollBarStyle.h"
#include "forms/FixedPitchLines.h"
#include "forms/FormHelpers.h"
#include "forms/ResultLinesModel.h"
#include "forms/UniformListView.h"

namespace {

constexpr int kListWidth = 416;  // the open list is wider than the box

// The open list's lines placed by arithmetic, drawn as the box's own list
// draws them: a chosen line highlighted across its whole width, in the box's
// font, the lines as wide as the list, the empty part of a menu-like list
// painted as a menu.
class NameListView : public UniformListView {
 public:
  explicit NameListView(QComboBox* combo) : combo_(combo) {}

 protected:
  void initViewItemOption(QStyleOptionViewItem* option) const override {
    UniformListView::initViewItemOption(option);
    option->showDecorationSelected = true;
    option->font = combo_->font();
  }
  void resizeEvent(QResizeEvent* e) override {
    setContentWidth(viewport()->width());
    UniformListView::resizeEvent(e);
  }
  void paintEvent(QPaintEvent* e) override {
    QStyleOptionComboBox box;
    box.initFrom(combo_);
    box.editable = combo_->isEditable();
    if (combo_->style()->styleHint(QStyle::SH_ComboBox_Popup, &box, combo_)) {
      QStyleOptionMenuItem menu;
      menu.initFrom(this);
      menu.palette = palette();
      menu.state = QStyle::State_None;
      menu.checkType = QStyleOptionMenuItem::NotCheckable;
      menu.menuRect = e->rect();
      menu.maxIconWidth = 0;
      menu.reservedShortcutWidth = 0;
      menu.menuItemType = QStyleOptionMenuItem::EmptyArea;
      QPainter p(viewport());
      combo_->style()->drawControl(QStyle::CE_MenuEmptyArea, &menu, &p, this);
    }
    UniformListView::paintEvent(e);
  }

 private:
  QComboBox* combo_;
};

}  // namespace

NameChooser::NameChooser(QWidget* nameField)
    : QObject(nameField), nameField_(nameField), combo_(new QComboBox(nameField->parentWidget())) {
  combo_->setObjectName(QStringLiteral("RubricaCmb"));
  // The lines first: the list and the text part's completer are then made
  // over them, not made over the box's own model and moved over.
  lines_ = new ResultLinesModel(combo_);
  combo_->setModel(lines_);
  combo_->setEditable(true);
  // Thousands of lines: the open list places them without visiting each.
  combo_->setView(new NameListView(combo_));
  // The list's bar looks the same at every opening: drawn once, then copied.
  auto* barStyle = new CachedScrollBarStyle;
  barStyle->setParent(combo_);
  combo_->view()->verticalScrollBar()->setStyle(barStyle);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  // Named after the hint of the button that opens it.
  const QString nome = QStringLiteral("Elenco nominativi");
  combo_->setAccessibleName(nome);
  combo_->lineEdit()->setAccessibleName(nome);
  combo_->view()->setAccessibleName(nome);
  // Set through the box, or it puts its own back.
  combo_->setItemDelegate(new FixedPitchLines(combo_));
  combo_->setFont(fontCourier(9.75));
  // Thousands of lines: measure one, not each of them.
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (auto* list = qobject_cast<QListView*>(combo_->view())) {
    // One size for every line: the whole list is laid out in one pass, before
    // its one paint, without asking each line for its size.
    list->setUniformItemSizes(true);
  }
  // The list's own window: closed by a key it leaves the full list closed,
  // so the next "Elenco" opens it again.
  combo_->view()->window()->installEventFilter(this);
  place(combo_, 0, 1230, 3240, 360);
  combo_->setFocusPolicy(Qt::NoFocus);
  combo_->stackUnder(nameField_);
  // Typing into the text part is no choice, also when the focus leaves it:
  // only the list and the arrow keys choose.
  disconnect(combo_->lineEdit(), &QLineEdit::editingFinished, combo_, nullptr);
  // A line longer than the box shows its start: the number and the name.
  connect(combo_, &QComboBox::currentIndexChanged, this, [this] { combo_->lineEdit()->setCursorPosition(0); });
  connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int row) {
    emit choosing();
    if (combo_->count() == 0) return;
    if (row < 0 || row >= combo_->count()) row = combo_->currentIndex();
    if (combo_->currentText().isEmpty() || row < 0 || row >= combo_->count()) {
      combo_->setEditText(combo_->itemText(0));
      row = 0;
    }
    // The line's position as the model holds it, never read back from its text.
    emit chosen(combo_->itemData(row, ResultLinesModel::PositionRole).toInt());
  });
}

bool NameChooser::eventFilter(QObject* watched, QEvent* event) {
  // A mouse press that closes the list (on "Elenco", say) keeps it counted
  // open: the click that follows is the one that closes it, as before.
  if (event->type() == QEvent::Hide && watched == combo_->view()->window() &&
      QGuiApplication::mouseButtons() == Qt::NoButton)
    fullListOpen_ = false;
  if (event->type() == QEvent::Hide && watched == combo_->view()->window()) emit listHidden();
  return QObject::eventFilter(watched, event);
}

void NameChooser::hide() {
  combo_->hidePopup();
  // Behind the name field it can still take the focus (Shift+Tab) and a
  // choice by the arrow keys: it keeps no line to choose.
  combo_->clear();
  combo_->stackUnder(nameField_);
  combo_->lower();
  // Hidden, it is no stop of Tab and Shift+Tab.
  combo_->setFocusPolicy(Qt::NoFocus);
  fullListOpen_ = false;
}

void NameChooser::raiseWide() {
  combo_->view()->setMinimumWidth(std::max(kListWidth, combo_->width()));
  combo_->clear();
  combo_->setFocusPolicy(Qt::StrongFocus);
  combo_->raise();
}

void NameChooser::offerHits(const RecordTable& table, const std::vector<int>& positions) {
  raiseWide();
  lines_->setLines(table, positions);
  combo_->setCurrentIndex(-1);
  combo_->setEditText(lines_->line(0));
  combo_->lineEdit()->setCursorPosition(0);
  combo_->showPopup();
}

void NameChooser::offerAll(const RecordTable& table) {
  raiseWide();
  fullListOpen_ = true;
  lines_->setAllLines(table);
  combo_->setCurrentIndex(-1);
  primo_ = QStringLiteral("0001 ") + fromAnsi(table.front().textView(RecordRubrica::Nominativo));
  combo_->setEditText(primo_);
  combo_->lineEdit()->setCursorPosition(0);
  combo_->showPopup();
}

void NameChooser::offerHead(const RecordTable& head, const RecordRubrica& last, std::size_t count,
                            std::function<const RecordTable*()> rest) {
  raiseWide();
  fullListOpen_ = true;
  lines_->setHead(head, last, count, std::move(rest));
  combo_->setCurrentIndex(-1);
  primo_ = QStringLiteral("0001 ") + fromAnsi(head.front().textView(RecordRubrica::Nominativo));
  combo_->setEditText(primo_);
  combo_->lineEdit()->setCursorPosition(0);
  combo_->showPopup();
}

bool NameChooser::fillIn(const RecordTable& table) {
  if (table.empty() || !lines_->fillIn(table)) return false;
  // The box still showing the first record as offered: as the table holds it.
  const QString primo = QStringLiteral("0001 ") + fromAnsi(table.front().textView(RecordRubrica::Nominativo));
  if (combo_->currentIndex() < 0 && combo_->currentText() == primo_ && primo != primo_) {
    combo_->setEditText(primo);
    combo_->lineEdit()->setCursorPosition(0);
  }
  primo_ = primo;
  return true;
}
