/*
 * Presents chosen menu actions to assistive technology as check boxes, with name, state and a way
 * to toggle them. exposeAsCheckItem marks the action with a property and makes sure that the
 * factory checkItems is installed; Qt calls the factory when an interface for an object is wanted,
 * and it answers for marked actions. The interface stores nothing but a guarded pointer to the
 * action and works out each answer from the action and its menu when asked. A toggle is announced
 * through an accessibility event.
 */
#include "forms/CheckMenuItem.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr const char* kCheckItem = "voceDiSpunta";

class CheckMenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit CheckMenuItemAccessible(QAction* action) : action_(action) {}

  // Not valid once the action is destroyed or no longer sits in a menu.
  bool isValid() const override { return action_ && menu(); }
  QObject* object() const override { return action_.data(); }
  QWindow* window() const override {
    QMenu* m = menu();
    return m && m->window() ? m->window()->windowHandle() : nullptr;
  }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    if (!action_) return QString();
    if (t == QAccessible::Name) return withoutAccessKey(action_->text());
    if (t == QAccessible::Accelerator) return action_->shortcut().toString(QKeySequence::NativeText);
    return QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    QMenu* m = menu();
    if (!m || !action_) return QRect();
    const QRect r = m->actionGeometry(action_);
    // actionGeometry is relative to the menu, while accessibility clients expect screen
    // coordinates.
    return QRect(m->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::CheckBox; }
  QAccessible::State state() const override {
    QAccessible::State s;
    QMenu* m = menu();
    s.checkable = true;
    s.checked = action_ && action_->isChecked();
    s.disabled = !action_ || !action_->isEnabled();
    s.focusable = true;
    // The item is no widget and never holds the keyboard focus; the menu's active action stands
    // for it.
    s.focused = m && m->activeAction() == action_;
    s.invisible = !m || !m->isVisible() || !action_->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // Clients reach doAction only through this cast; without it the item could be read but not
    // operated.
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  // Both names lead to the same trigger, so a client that knows only "press" can toggle the item
  // as well.
  QStringList actionNames() const override { return {toggleAction(), pressAction()}; }
  void doAction(const QString& name) override {
    // A disabled item ignores the request, as it would a click.
    if (!action_ || !action_->isEnabled() || !actionNames().contains(name)) return;
    // As a click on the item: the menu closes, the action runs.
    if (QMenu* m = menu()) m->hide();
    action_->trigger();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QMenu* menu() const {
    if (!action_) return nullptr;
    // An action can be attached to several widgets; the first menu among them is taken.
    for (QObject* o : action_->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(o)) return m;
    return nullptr;
  }
  static QString withoutAccessKey(const QString& text) {
    QString name;
    // "R&&D" gives "R&D": the first & moves i on to the second, which is copied. "&Apri" gives
    // "Apri", and a lone & at the end is dropped.
    for (qsizetype i = 0; i < text.size(); ++i) {
      // "&&" is an ampersand; a single one only marks the access key.
      if (text[i] == QLatin1Char('&') && ++i >= text.size()) break;
      name += text[i];
    }
    return name;
  }

  // Becomes null when the action is deleted, which may happen while a client still holds this
  // interface; hence the checks in the methods above.
  QPointer<QAction> action_;
};

QAccessibleInterface* checkItems(const QString&, QObject* o) {
  auto* action = qobject_cast<QAction*>(o);
  // nullptr leaves the object to Qt's other factories, so unmarked actions are not affected.
  return action && action->property(kCheckItem).toBool() ? new CheckMenuItemAccessible(action) : nullptr;
}

}  // namespace

void exposeAsCheckItem(QAction* action) {
  // A static is initialised once, so the factory is registered a single time however many actions
  // are exposed.
  static const bool installed = [] {
    QAccessible::installFactory(checkItems);
    return true;
  }();
  (void)installed;
  action->setProperty(kCheckItem, true);
  QObject::connect(action, &QAction::toggled, action, [action] {
    QAccessible::State changed;
    // In this event a set flag means that the property changed, not that it is now on: it is true
    // for unchecking too, and the client reads the new value from state().
    changed.checked = true;
    QAccessibleStateChangeEvent e(action, changed);
    QAccessible::updateAccessibility(&e);
  });
}
