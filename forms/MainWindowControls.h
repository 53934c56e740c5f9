#pragma once
// The main window's controls, built from one table a kind, and the one
// switch between the window's four states.
#include <QString>
#include <array>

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

class MainWindowControls {
 public:
  // Builds every control inside `area`; `hints` receives their mouse moves.
  MainWindowControls(QWidget* area, Platform& platform, QObject* hints);

  // The button set and the read-only state of the fields together.
  void setMode(WindowMode mode);

  void showRecord(const RecordRubrica& r);
  void storeInto(RecordRubrica& r) const;
  // Empty fields, first options, the focus on the name.
  void clear();
  // The texts of the nine fields as shown.
  std::array<std::string, 9> fieldTexts() const;
  // The number the record's "Chiama" option chooses.
  QString numberToDial() const;

  std::array<CampoTesto*, 9> RubricaTxt{};
  std::array<QLabel*, 9> RubricaLbl{};
  std::array<QPushButton*, 12> RubricaCmd{};
  std::array<QRadioButton*, 2> ChiamaOpt{};
  std::array<QRadioButton*, 2> TipoOpt{};
  std::array<QLabel*, 2> QuorLbl{};
  QGroupBox* ChiamaFra = nullptr;
  QGroupBox* TipoFra = nullptr;

 private:
  void buildLines(QWidget* area);
  void buildButtons(QWidget* area);
  void buildAuthorLabel(QWidget* area);
  void buildFields(QWidget* area, Platform& platform);
  void buildOptions(QWidget* area);
};
