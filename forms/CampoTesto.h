#pragma once
// A text box whose keystrokes reach a KeyPress handler as Windows-1252 codes
// (Ctrl+V as 22), with a typing limit that binds only what is typed or
// pasted, and the whole text selected when it gets the focus.
#include <QClipboard>
#include <QLineEdit>
#include <cstdint>
#include <functional>

class Platform;

class CampoTesto : public QLineEdit {
  Q_OBJECT
 public:
  CampoTesto(Platform& platform, QWidget* parent = nullptr);

  // 0: no limit.
  void setLimite(int limite) { limite_ = limite; }
  int limite() const { return limite_; }
  // Receives the typed character's code; may replace it, 0 drops it.
  std::function<void(std::int16_t&)> KeyPress;

  // Pastes the clipboard's text (or the selection) as the box's own paste would, within the
  // typing limit; refused with the beep when 1252 cannot hold it.
  void incolla(QClipboard::Mode mode = QClipboard::Clipboard);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;

 private:
  // A typed character through the 1252 check and KeyPress: the code that
  // reaches the box, 0 when it is dropped.
  std::int16_t filterChar(char32_t c);
  // Inserts typed or pasted text, cut to the room left by the limit.
  void insertText(const QString& text);
  Platform& platform_;
  int limite_ = 0;
};
