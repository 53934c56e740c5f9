#pragma once
// The whole interface in Italian: Qt's own translation, and after it the
// program's translation of what Qt's Italian lacks in its print dialogs
// ("Pages", "Double Sided Printing", the "Advanced" tab, ...).
#include <QTranslator>

// The strings of Qt's print dialogs that Qt's Italian leaves in English,
// by context and source text.
class PrintDialogTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }
};

// Loads Qt's Italian translation, then ours over it, into the application
// (which owns them from then on). Safe to call more than once.
void installItalianTranslations();
