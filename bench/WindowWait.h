#pragma once
// Waiting in a window benchmark until the pixels are there: the events run
// until a widget has been painted (and any other condition holds), then one
// round trip to the display server, so everything sent before it has been
// drawn there.
#include <QtGui/qguiapplication_platform.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <functional>

#ifdef WINDOW_WAIT_XCB
#include <xcb/xcb.h>
#endif

// Counts the paint events of a widget, or of the viewport of any view with
// this object name (a window not made yet).
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) : w_(w) { w_->installEventFilter(this); }
  explicit PaintCounter(const QString& viewName) : viewName_(viewName) { qApp->installEventFilter(this); }
  ~PaintCounter() override {
    if (w_)
      w_->removeEventFilter(this);
    else
      qApp->removeEventFilter(this);
  }
  PaintCounter(const PaintCounter&) = delete;
  PaintCounter& operator=(const PaintCounter&) = delete;
  int paints = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint) return false;
    if (w_ ? o == w_
           : (o->objectName() == QLatin1String("qt_scrollarea_viewport") && o->parent() &&
              o->parent()->objectName() == viewName_))
      ++paints;
    return false;
  }

 private:
  QWidget* w_ = nullptr;
  QString viewName_;
};

// The smallest request with an answer: the X server answers only after it has
// carried out every drawing request sent before. Offscreen, the pixels are
// in the window's image once it is painted.
inline void displayRoundTrip() {
#ifdef WINDOW_WAIT_XCB
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (xcb_connection_t* c = x11 ? x11->connection() : nullptr)
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
#endif
}

// Runs the events until `done` holds (false after `timeoutMs`).
inline bool runUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return true;
}

inline const char* platformName() {
  static const QByteArray name = QGuiApplication::platformName().toLatin1();
  return name.constData();
}
