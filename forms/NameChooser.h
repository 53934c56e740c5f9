#pragma once
// The drop-down list of names over the name field: the only owner of the
// combo box, its lines and whether the full list is open. It lies hidden
// under the name field until it offers the hits of a search or every name.
#include <QObject>
#include <functional>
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
  // The same for a table of `count` records of which only the first ones,
  // `head`, and the last are known yet: the others come from the table
  // `rest` gives when one of them is first asked for, or by fillIn.
  void offerHead(const RecordTable& head, const RecordRubrica& last, std::size_t count,
                 std::function<const RecordTable*()> rest);
  // The whole table in place of that head, the list kept as it is; false,
  // and nothing done, when it holds more or fewer records than the list.
  bool fillIn(const RecordTable& table);

 signals:
  // A line was chosen: the position it names (0 when it names none).
  void chosen(int position);
  // A line is about to be chosen (before the position is read), or the open
  // list was closed.
  void choosing();
  void listHidden();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void raiseWide();

  QWidget* nameField_;
  QComboBox* combo_;
  ResultLinesModel* lines_;
  bool fullListOpen_ = false;
  QString primo_;  // the box's text when the full list was offered
};
