/*
 * Puts Qt's own texts into Italian by installing two translators in the application. Qt's qtbase
 * catalogue goes in first and the small table here second. Qt asks the newest translator first, so
 * a table entry wins, and a text the table lacks falls through to the catalogue.
 */
#include "forms/PrintTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cstring>

namespace {

// Context and source together form the key and are compared byte for byte, so an entry whose
// source differs from Qt's text by a single character never matches.
struct Entry {
  const char* context;
  const char* source;
  const char* italian;  // UTF-8
};

// Found by building each dialog with a last-resort translator that records
// what no translation answers; the messages appear only on a conflict.
const Entry kTable[] = {
    {"QPrintSettingsOutput", "Pages", "Pagine"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
     "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Indicare pagine o intervalli separati da virgole. Un intervallo è dato da due numeri separati da un "
     "trattino. Ad esempio 3,5-7,9 stampa le pagine 3, 5, 6, 7 e 9."},
    {"QPrintSettingsOutput", "Double Sided Printing", "Stampa fronte/retro"},
    {"QPrintSettingsOutput", "Off", "Disattivata"},
    {"QPrintSettingsOutput", "Long side binding", "Rilegatura sul lato lungo"},
    {"QPrintSettingsOutput", "Short side binding", "Rilegatura sul lato corto"},
    {"QPrintPropertiesWidget", "Advanced", "Avanzate"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "Alcune opzioni sono in conflitto: correggerle."},
    {"QPrintPropertiesDialog", "Page Setup Conflicts", "Conflitti nell'impostazione della pagina"},
    {"QPrintPropertiesDialog", "There are conflicts in page setup options. Do you want to fix them?",
     "Alcune opzioni della pagina sono in conflitto. Correggerle?"},
    {"QPrintPropertiesDialog", "Advanced Option Conflicts", "Conflitti nelle opzioni avanzate"},
    {"QPrintPropertiesDialog", "There are conflicts in some advanced options. Do you want to fix them?",
     "Alcune opzioni avanzate sono in conflitto. Correggerle?"},
    {"QPrintDialog", "Invalid Pages Definition", "Pagine indicate in modo non valido"},
    {"QPrintDialog",
     "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define ranges and "
     "make sure ranges do not intersect with each other.",
     "%1 non è scritto correttamente. Separare pagine e intervalli con ',', indicare gli intervalli con '-' e fare "
     "in modo che non si sovrappongano."},
    {"QPrintDialog", "Duplex Settings Conflicts", "Conflitti nelle impostazioni fronte/retro"},
    {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?",
     "Le impostazioni fronte/retro sono in conflitto. Correggerle?"},
    {"QCupsJobWidget", "Banner page at start", "Pagina di separazione all'inizio"},
    {"QCupsJobWidget", "Banner page at end", "Pagina di separazione alla fine"},
    // The completer of the output file's name.
    {"QAbstractFileIconProvider", "Folder", "Cartella"},
    {"QAbstractFileIconProvider", "Drive", "Unità"},
};

}  // namespace

// Returns a null string on a miss, which is how Qt knows to ask the next translator. Both parts of
// the key must match: "Pages" is found under QPrintSettingsOutput but not under QPrintDialog. The
// disambiguation and the plural count are ignored, so an entry has one Italian text for every use.
QString PrintDialogTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
  if (!context || !sourceText) return QString();
  for (const Entry& e : kTable)
    if (std::strcmp(e.context, context) == 0 && std::strcmp(e.source, sourceText) == 0)
      return QString::fromUtf8(e.italian);
  return QString();
}

// Needs the application object, which becomes the parent of both translators. A call made before
// it exists returns without setting the flag, so a later call can still do the work. Dialogs built
// before the installation keep the texts they already fetched.
void installItalianTranslations() {
  static bool installed = false;
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  auto* qt = new QTranslator(QCoreApplication::instance());
  // Tries the file for it_IT and then the more general Italian one. If none loads, the table below
  // is still installed and the remaining texts stay in Qt's source language.
  if (qt->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt);
  // Installed last, asked first: it answers only what it has.
  QCoreApplication::installTranslator(new PrintDialogTranslator(QCoreApplication::instance()));
}
