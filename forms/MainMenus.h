#pragma once
// The main window's menu bar: "File" with the three archives and printing, "Strumenti",
// "Contatti" (exchange, sync and the other features beyond the first program) and "Infos...". The window connects the items to its routines.
#include <array>

class QAction;
class QMenu;
class QMenuBar;

struct MainMenus {
  QMenu* mnuFile = nullptr;
  QMenu* mnuStrume = nullptr;
  QMenu* mnuContatti = nullptr;
  QMenu* mnuInfo = nullptr;
  std::array<QAction*, 3> mnuOptions{};
  QAction* mnuStampa = nullptr;
  QAction* mnuEsportaPdf = nullptr;
  QAction* mnuEsci = nullptr;
  QAction* mnuPers = nullptr;
  QAction* mnuElenco = nullptr;
  QAction* mnuConversione = nullptr;  // the conversion window, also reached by the label gesture
  QAction* mnuEsporta = nullptr;
  QAction* mnuImporta = nullptr;
  QAction* mnuEraseRub = nullptr;
  QAction* mnuSincronizza = nullptr;
  QAction* mnuCopie = nullptr;  // the dated copies of the archive and the way back
  QAction* mnuTelefono = nullptr;  // checkable: "Chiama" through the phone application
  QAction* mnuInformazioni = nullptr;

  QAction* mnuCercaOvunque = nullptr;  // the search in every field (Ctrl+F)
  QAction* mnuChiChiama = nullptr;     // checkable: the modem's caller ID watched
};

MainMenus buildMainMenus(QMenuBar* bar);
