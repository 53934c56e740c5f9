/*
 * A line edit that puts typed characters through one filter and limits the length of what is typed
 * or pasted. Keys and input-method text go through filterChar, where the KeyPress handler may
 * change or drop the code, and then to insertText. Pastes by key, middle button or context menu
 * meet in incolla, which checks the whole text before insertText cuts it to the limit. Text set by
 * the program through setText passes none of these steps.
 */
#include "forms/CampoTesto.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>

#include "forms/FormHelpers.h"
#include "model/Ansi.h"
#include "platform/Platform.h"

namespace {

QString charOf(std::int16_t code) {
  return QString::fromUcs4(std::u32string(1, ansi::toUnicode(static_cast<std::uint8_t>(code))).c_str(), 1);
}

}  // namespace

CampoTesto::CampoTesto(Platform& platform, QWidget* parent) : QLineEdit(parent), platform_(platform) {
  // Dropped text would enter without meeting the limit or the 1252 check.
  setAcceptDrops(false);
  setDragEnabled(false);
}

void CampoTesto::insertText(const QString& text) {
  if (isReadOnly()) return;
  QString t = text;
  if (limite_ > 0) {
    // The selection counts as room because insert replaces it: with a limit of 10, a full box and
    // 3 characters selected, 3 more fit.
    const int room = limite_ - static_cast<int>(this->text().size()) + static_cast<int>(selectedText().size());
    if (room <= 0) return;
    t = t.left(room);
  }
  insert(t);
}

void CampoTesto::incolla(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  QString t = QGuiApplication::clipboard()->text(mode);
  // A single-line box takes only the first line: "a\r\nb" pastes "a", and a text that begins with
  // a line break pastes nothing.
  const auto cut = t.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  if (cut >= 0) t.truncate(cut);
  // All or nothing: one character outside 1252 refuses the whole paste, so no text goes in with
  // gaps.
  for (const char32_t c : t.toUcs4()) {
    if (!ansi::fromUnicode(c)) {
      platform_.beep();
      return;
    }
  }
  insertText(t);
}

std::int16_t CampoTesto::filterChar(char32_t c) {
  const auto byte = ansi::fromUnicode(c);
  if (!byte) {
    platform_.beep();
    return 0;
  }
  std::int16_t code = *byte;
  // The handler gets the code by reference; what it leaves there is what the callers act on.
  if (KeyPress) KeyPress(code);
  return code;
}

void CampoTesto::keyPressEvent(QKeyEvent* e) {
  // Delete types no character, although some systems give it the text 127.
  if (e->key() == Qt::Key_Delete) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  const bool ctrlV = e->key() == Qt::Key_V && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
  if (e->matches(QKeySequence::Paste) && !ctrlV) {
    incolla();  // Shift+Insert: no character is typed, so no filter sees it
    return;
  }
  // Ctrl+V is given code 22 whatever text the system supplies, so KeyPress can see the paste and
  // cancel it by setting 0.
  QString text = ctrlV ? QString(QChar(22)) : e->text();
  if (text.isEmpty()) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  // Counted in code points, so a character made of two UTF-16 units is still one and goes on to
  // the 1252 check.
  if (text.toUcs4().size() != 1) {
    platform_.beep();
    return;
  }
  const std::int16_t code = filterChar(text.toUcs4().value(0));
  if (code == 0) return;
  if (code == 22) {
    incolla();
    return;
  }
  if (code < 32 || code == 127) {
    // Backspace, Enter and the other control keys keep their usual effect.
    QLineEdit::keyPressEvent(e);
    return;
  }
  insertText(charOf(code));
}

void CampoTesto::inputMethodEvent(QInputMethodEvent* e) {
  const QString commit = e->commitString();
  if (commit.isEmpty()) {
    QLineEdit::inputMethodEvent(e);
    return;
  }
  // What an input method composes (a dead key and a letter) is typed too:
  // each character meets the filter and the limit as a key would.
  QInputMethodEvent resto(e->preeditString(), e->attributes());
  QLineEdit::inputMethodEvent(&resto);
  for (const char32_t c : commit.toUcs4()) {
    const std::int16_t code = filterChar(c);
    if (code == 0) continue;
    if (code >= 32 && code != 127) insertText(charOf(code));
  }
  e->accept();
}

void CampoTesto::mouseReleaseEvent(QMouseEvent* e) {
  // The middle button pastes the selection: a paste like any other.
  if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    if (!isReadOnly()) {
      // Otherwise the paste would replace the text selected in this box.
      deselect();
      incolla(QClipboard::Selection);
    }
    e->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}

void CampoTesto::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  SelezionaTesto(this);
}

void CampoTesto::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  for (QAction* a : menu->actions()) {
    if (a->objectName() == QLatin1String("edit-paste")) {
      // The menu's own paste would go straight to QLineEdit, so its connections are cut and
      // incolla takes their place.
      disconnect(a, &QAction::triggered, nullptr, nullptr);
      connect(a, &QAction::triggered, this, [this] { incolla(); });
    }
  }
  // popup returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}
