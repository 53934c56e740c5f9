#pragma once
// A ticked menu item as a screen reader should meet it: a check item that
// says whether it is ticked, also while it is not (Qt's own menu item tells
// only the ticked state, as a plain item).
class QAction;

// The checkable action of a menu is shown to assistive technology as a
// check item with its state, and each change of the tick is announced.
void exposeAsCheckItem(QAction* action);
