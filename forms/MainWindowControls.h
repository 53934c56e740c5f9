#pragma once
// The main window's controls, built from one table a kind, and the one
// switch between the window's four states.
#include <QString>
#include <array>
#include <cstddef>

#include "model/Record.h"

class QGroupBox;
class QLabel;
class QObject;
class QPushButton;
class QRadioButton;
class QWidget;
class CampoTesto;
class Platform;

// Idle: nothing shown, fields locked. Entering: a new record being typed.
// RecordShown: a found record, locked. Editing: that record being changed.
enum class WindowMode { Idle, Entering, RecordShown, Editing };

// The seed's indices of the button and field arrays, by name (RubricaCmd_Click
// and the hint table still use the numbers).
enum class Cmd : std::size_t {
  Esci,
  Aggiungi,
  Salva,
  Cerca,
  Cancella,
  Modifica,
  Annulla,
  Elenco,
  Scheda,
  Posta,
  Web,
  Chiama
};
enum class Txt : std::size_t { Nominativo, Indirizzo, Cap, Citta, Prov, Telefono, Fax, EMail, Web };

class MainWindowControls {
 public:
  // Builds every control inside `area`; `hints` receives their mouse moves.
  MainWindowControls(QWidget* area, Platform& platform, QObject* hints);

  // The button set and the read-only state of the fields together.
  void setMode(WindowMode mode);
  WindowMode mode() const { return mode_; }

  QPushButton* button(Cmd c) const { return RubricaCmd[static_cast<std::size_t>(c)]; }
  QPushButton* button(int Index) const { return RubricaCmd[static_cast<std::size_t>(Index)]; }
  CampoTesto* field(Txt t) const { return RubricaTxt[static_cast<std::size_t>(t)]; }
  QLabel* caption(Txt t) const { return RubricaLbl[static_cast<std::size_t>(t)]; }
  const std::array<QLabel*, 2>& authorLabels() const { return QuorLbl; }
  static constexpr int ButtonCount = 12;

  void showRecord(const RecordRubrica& r);
  void storeInto(RecordRubrica& r) const;
  // Empty fields, first options, the focus on the name.
  void clear();
  // The texts of the nine fields as shown.
  std::array<std::string, 9> fieldTexts() const;
  // The number the record's "Chiama" option chooses.
  QString numberToDial() const;

 private:
  std::array<CampoTesto*, 9> RubricaTxt{};
  std::array<QLabel*, 9> RubricaLbl{};
  std::array<QPushButton*, 12> RubricaCmd{};
  std::array<QRadioButton*, 2> ChiamaOpt{};
  std::array<QRadioButton*, 2> TipoOpt{};
  std::array<QLabel*, 2> QuorLbl{};
  QGroupBox* ChiamaFra = nullptr;
  QGroupBox* TipoFra = nullptr;
  WindowMode mode_ = WindowMode::Idle;

  void buildLines(QWidget* area);
  void buildButtons(QWidget* area);
  void buildAuthorLabel(QWidget* area);
  void buildFields(QWidget* area, Platform& platform);
  void buildOptions(QWidget* area);
};
