#pragma once
// The application's own style (the one Qt picks for the desktop), except that
// the arrow a menu bar keeps for menus that do not fit is read from its file
// only when first drawn. Every menu bar asks for it as it is made, and reading
// it makes Qt look through all of its image plug-ins (loading the SVG library
// among them) before the first window is on screen; the main window's menus
// always fit, so the arrow is normally never drawn at all.
#include <QProxyStyle>

class DeferredIconStyle : public QProxyStyle {
 public:
  // Over `base` (taken over), or over the desktop's style when none is given.
  explicit DeferredIconStyle(QStyle* base = nullptr);

  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};
