/*
 * Puts off loading one standard icon until its pixels or sizes are asked for. The style answers a
 * request for the extension arrow with a QIcon around a DeferredIconEngine, and the engine's
 * paint, pixmap and size calls all pass through icon(), which fetches the real picture from the
 * base style and keeps it.
 */
#include "forms/DeferredIconStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

namespace {

// The style's own icon, asked for on the first call that needs its pixels.
class DeferredIconEngine : public QIconEngine {
 public:
  DeferredIconEngine(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  // The style always has this picture: asking is no reason to read it.
  bool isNull() override { return loaded_ && icon_.isNull(); }
  QString key() const override { return QStringLiteral("rubrica-deferred-style"); }
  // The clone starts unloaded, even when this engine has its picture, and fetches its own on first
  // use.
  QIconEngine* clone() const override { return new DeferredIconEngine(style_, which_); }

 private:
  QIcon& icon() {
    if (!loaded_ && style_) {
      icon_ = style_->standardIcon(which_);
      loaded_ = true;
    }
    return icon_;
  }

  // Turns null when the style is destroyed, since an icon may outlive it; icon() then returns what
  // it has.
  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  QIcon icon_;
  bool loaded_ = false;
};

}  // namespace

DeferredIconStyle::DeferredIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const {
  // The engine gets the base style, not this one: asking this one again would return another
  // deferred icon, without end. A request with an option goes straight through, as the engine
  // keeps no option.
  if (standardIcon == SP_ToolBarHorizontalExtensionButton && !option)
    return QIcon(new DeferredIconEngine(baseStyle(), standardIcon));
  return QProxyStyle::standardIcon(standardIcon, option, widget);
}
