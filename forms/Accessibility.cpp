/*
 * Answers Qt's requests for accessible interfaces and adds naming and Enter-key help to ordinary
 * widgets. Once installed, ourInterfaces looks at the decoration property first and at the class
 * name second, so a marked link stays silent. The status bar's interface makes its children on
 * demand and registers them with Qt; a child holds just the bar and a part number, and asks the
 * bar for text and rectangle at the moment of the call.
 */
#include "forms/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <vector>

#include "forms/ComStatusMdl.h"
#include "forms/LinkLabel.h"

namespace {

constexpr const char* kDecoration = "decorazione";

// One part of the status bar: its text is its name, so a screen reader can
// read the greeting, the archive's name and each hint.
class StatusPartAccessible : public QAccessibleInterface {
 public:
  StatusPartAccessible(BarraStato* bar, int part) : bar_(bar), part_(part) {}
  bool isValid() const override { return bar_ && part_ < bar_->partCount(); }
  // A part is no QObject, so Qt cannot find its interface through an object; the parent registers
  // it and keeps its id.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    const QAccessibleInterface* p = parent();
    return p ? p->window() : nullptr;
  }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    if (!bar_ || (t != QAccessible::Name && t != QAccessible::Value)) return QString();
    return bar_->text(part_);
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!bar_) return QRect();
    const QRect r = bar_->partRect(part_);
    // partRect is in the bar's coordinates while Qt expects screen ones; the size is the same in
    // both, so only the corner is mapped.
    return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    s.invisible = !bar_ || !bar_->isVisible();
    return s;
  }

 private:
  QPointer<BarraStato> bar_;
  int part_;
};

class StatusBarAccessible : public QAccessibleWidget {
 public:
  explicit StatusBarAccessible(BarraStato* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}
  // Registered interfaces live in Qt's cache and parts_ holds just their ids, so they have to be
  // deleted there.
  ~StatusBarAccessible() override {
    for (const QAccessible::Id id : parts_) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override { return bar()->partCount(); }
  QAccessibleInterface* child(int index) const override {
    // Earlier parts are made along with the one asked for: child(2) on an empty list makes 0, 1
    // and 2, so a position in parts_ is also the part number.
    if (index < 0 || index >= childCount()) return nullptr;
    // Made once per part and kept, so that events and look-ups agree.
    while (static_cast<int>(parts_.size()) <= index)
      parts_.push_back(
          QAccessible::registerAccessibleInterface(new StatusPartAccessible(bar(), static_cast<int>(parts_.size()))));
    return QAccessible::accessibleInterface(parts_[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    // Only parts already made can match. One whose number is now past the part count keeps its
    // interface but is no longer a child.
    for (int i = 0; i < static_cast<int>(parts_.size()); ++i)
      if (QAccessible::accessibleInterface(parts_[static_cast<std::size_t>(i)]) == c) return i < childCount() ? i : -1;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint p = bar()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i)
      if (bar()->partRect(i).contains(p)) return child(i);
    return nullptr;
  }

 private:
  BarraStato* bar() const { return static_cast<BarraStato*>(widget()); }
  mutable std::vector<QAccessible::Id> parts_;
};

// A link: its text is its name, its tooltip the description, and "press"
// opens it.
class LinkAccessible : public QAccessibleWidget {
 public:
  explicit LinkAccessible(LinkLabel* l) : QAccessibleWidget(l, QAccessible::Link) {}
  QString text(QAccessible::Text t) const override {
    // A name set on the widget wins over the link's text; simplified() turns line breaks and runs
    // of spaces into single spaces.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return static_cast<QLabel*>(widget())->text().simplified();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) emit static_cast<LinkLabel*>(widget())->activated();
  }
};

// Nothing to read and nothing to do: screen readers pass it by.
class DecorationAccessible : public QAccessibleWidget {
 public:
  explicit DecorationAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::NoRole) {}
  QString text(QAccessible::Text) const override { return QString(); }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = true;
    s.offscreen = true;
    return s;
  }
};

// Qt tries the class names from the object's own class up through its bases, so the name need not
// be that of the most derived class. Null leaves the object to Qt's other factories.
QAccessibleInterface* ourInterfaces(const QString& className, QObject* o) {
  if (!o || !o->isWidgetType()) return nullptr;
  auto* w = static_cast<QWidget*>(o);
  if (w->property(kDecoration).toBool()) return new DecorationAccessible(w);
  if (className == QLatin1String("BarraStato")) return new StatusBarAccessible(static_cast<BarraStato*>(w));
  if (className == QLatin1String("LinkLabel")) return new LinkAccessible(static_cast<LinkLabel*>(w));
  return nullptr;
}

// Enter presses the button it is installed on.
class EnterPresses : public QObject {
 public:
  // The button is the parent as well as the target, so the filter is deleted with it.
  explicit EnterPresses(QAbstractButton* b) : QObject(b), button_(b) { b->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != button_ || e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, which is masked out; Enter with Ctrl, Shift or
    // Alt passes on unhandled.
    if (!enter || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // A held key presses once: no run of deletions from one long press.
    if (!k->isAutoRepeat() && button_->isEnabled()) button_->click();
    // Swallowed even when no click was made, so a repeated key does not travel on to the window.
    return true;
  }

 private:
  QAbstractButton* button_;
};

}  // namespace

void installAccessibleFactories() {
  static const bool installed = [] {
    QAccessible::installFactory(ourInterfaces);
    return true;
  }();
  (void)installed;
}

void nameFromCaption(QWidget* field, QLabel* caption) {
  caption->setBuddy(field);
  QString name;
  const QString text = caption->text();
  // The character after an ampersand is taken without being tested: "&Via" gives "Via", "A && B"
  // gives "A & B", and a lone one at the end is dropped.
  for (qsizetype i = 0; i < text.size(); ++i) {
    // "&&" is an ampersand; a single one only marks the access key.
    if (text[i] == QLatin1Char('&') && ++i >= text.size()) break;
    name += text[i];
  }
  field->setAccessibleName(name);
}

// Mark a widget before its interface is first asked for: Qt keeps the interface it has built, and
// the property is read only while choosing one.
void markDecoration(QWidget* w) {
  installAccessibleFactories();
  w->setProperty(kDecoration, true);
  w->setFocusPolicy(Qt::NoFocus);
}

// The button owns the new filter. A second call adds a second filter, but the newest runs first
// and swallows the key, so one press still clicks once.
void enterPresses(QAbstractButton* button) { new EnterPresses(button); }

void enterPressesButtons(QWidget* window) {
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    // The search reaches nested children, but only those that exist now; buttons added later need
    // enterPresses.
    if (qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b)) continue;
    enterPresses(b);
  }
}
