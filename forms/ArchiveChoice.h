#pragma once
// Which of the three archives is current: the "File" menu's radio items,
// the archive's file and display name in the program state (written here
// only), and the erase of the current archive.
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

class QAction;
class QWidget;
class Platform;
struct ProgramState;

class ArchiveChoice : public QObject {
  Q_OBJECT

 public:
  ArchiveChoice(QWidget* window, ProgramState& state, Platform& platform, const std::array<QAction*, 3>& items);

  // The items as one exclusive group, the first archive current.
  void start();
  // Archive `Index` (0 to 2) current, its file created when missing; true
  // when it was another archive than the one before.
  bool choose(int Index);
  // The display name of the archive chosen into the state.
  void LeggiNomeRubrica();
  // Asks, then empties the current archive's file; true when it was emptied.
  bool erase();
  int current() const { return OpzionePrecedente; }

 signals:
  // Another archive is current (its file and name are in the state).
  void archiveChanged(int index);

 private:
  void MenuRadio(QAction* item, int posizione);

  QWidget* window_;
  ProgramState& state_;
  Platform& platform_;
  std::array<QAction*, 3> mnuOptions_;
  std::int16_t OpzionePrecedente = 0;
};
