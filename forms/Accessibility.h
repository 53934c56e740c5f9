#pragma once
// What a person who cannot see the screen or use the mouse needs of every
// window: names for the controls, an accessible interface for the hand-drawn
// status bar and the links, decorations kept silent, and the keys that do
// what the mouse does.
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

// The interfaces of our own hand-drawn widgets; safe to call more than once.
void installAccessibleFactories();

// The field takes its caption's text, without the access key's ampersand,
// as its accessible name; the caption becomes its buddy.
void nameFromCaption(QWidget* field, QLabel* caption);

// A purely decorative widget (a shadow copy of a text): no name, no role,
// never shown to a screen reader.
void markDecoration(QWidget* w);

// Enter (either key) on a focused command button of this window presses it,
// as Space does.
void enterPressesButtons(QWidget* window);
void enterPresses(QAbstractButton* button);
