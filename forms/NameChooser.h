#pragma once
// The drop-down list of names over the name field: the only owner of the
// combo box, its lines and whether the full list is open. It lies hidden
// under the name field until it offers the hits of a search or every name.
#include <QObject>
#include <vector>

#include "model/Record.h"

class QComboBox;
class QEvent;
class QWidget;
class ResultLinesModel;

class NameChooser : public QObject {
  Q_OBJECT
 public:
  // Made over `nameField`, in the same parent.
  explicit NameChooser(QWidget* nameField);

  QComboBox* combo() const { return combo_; }
  bool fullListOpen() const { return fullListOpen_; }

  // Behind the name field, empty, the full list closed.
  void hide();
  // The hits of a search, the first line in the box, the list open.
  void offerHits(const RecordTable& table, const std::vector<int>& positions);
  // Every name of a table that has some; the box shows the first record's
  // position and name.
  void offerAll(const RecordTable& table);

 signals:
  // A line was chosen: the position it names (0 when it names none).
  void chosen(int position);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void raiseWide();

  QWidget* nameField_;
  QComboBox* combo_;
  ResultLinesModel* lines_;
  bool fullListOpen_ = false;
};
