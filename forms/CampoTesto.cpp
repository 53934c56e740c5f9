#include "forms/CampoTesto.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>

#include "forms/FormHelpers.h"
#include "model/Ansi.h"
#include "platform/Platform.h"

CampoTesto::CampoTesto(Platform& platform, QWidget* parent) : QLineEdit(parent), platform_(platform) {
  setAcceptDrops(false);
  setDragEnabled(false);
}

void CampoTesto::inserisci(const QString& text) {
  if (isReadOnly()) return;
  QString t = text;
  if (limite_ > 0) {
    const int room = limite_ - static_cast<int>(this->text().size()) + static_cast<int>(selectedText().size());
    if (room <= 0) return;
    t = t.left(room);
  }
  insert(t);
}

void CampoTesto::incolla() {
  if (isReadOnly()) return;
  QString t = QGuiApplication::clipboard()->text();
  const auto cut = t.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  if (cut >= 0) t.truncate(cut);
  for (const char32_t c : t.toUcs4()) {
    if (!ansi::fromUnicode(c)) {
      platform_.beep();
      return;
    }
  }
  inserisci(t);
}

void CampoTesto::keyPressEvent(QKeyEvent* e) {
  const bool ctrlV = e->key() == Qt::Key_V && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
  if (e->matches(QKeySequence::Paste) && !ctrlV) {
    incolla();  // Shift+Insert: no character is typed, so no filter sees it
    return;
  }
  QString text = ctrlV ? QString(QChar(22)) : e->text();
  if (text.isEmpty()) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  const char32_t c = text.toUcs4().value(0);
  const auto byte = ansi::fromUnicode(c);
  if (!byte || text.toUcs4().size() != 1) {
    platform_.beep();
    return;
  }
  std::int16_t code = *byte;
  if (KeyPress) KeyPress(code);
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
  inserisci(QString::fromUcs4(std::u32string(1, ansi::toUnicode(static_cast<std::uint8_t>(code))).c_str(), 1));
}

void CampoTesto::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  SelezionaTesto(this);
  emit gotFocus();
}

void CampoTesto::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  for (QAction* a : menu->actions()) {
    if (a->objectName() == QLatin1String("edit-paste")) {
      disconnect(a, &QAction::triggered, nullptr, nullptr);
      connect(a, &QAction::triggered, this, &CampoTesto::incolla);
    }
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}
