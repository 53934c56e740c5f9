#pragma once
// The lines offered by the drop-down list of names. The records' names and
// addresses are copied when the list is filled and each line is written
// only when the list shows it, so thousands of names appear at once.
#include <QAbstractListModel>
#include <array>
#include <functional>
#include <vector>

#include "model/Record.h"

class ResultLinesModel : public QAbstractListModel {
  Q_OBJECT
 public:
  // The record's position in the table (from 1), as an int.
  static constexpr int PositionRole = Qt::UserRole + 1;

  using QAbstractListModel::QAbstractListModel;
  // The records at these positions (from 1) of the table.
  void setLines(const RecordTable& table, const std::vector<int>& positions);
  // Every record of the table, in its order.
  void setAllLines(const RecordTable& table);
  // `count` lines of which only the first ones, `head`, and the last, `last`,
  // are known yet (the view measures the last); the others are taken from
  // the table `rest` gives (waiting for it) when one of them is first asked
  // for, or by fillIn.
  void setHead(const RecordTable& head, const RecordRubrica& last, std::size_t count,
               std::function<const RecordTable*()> rest);
  // The whole table in place of the head, the list kept as it is: only the
  // lines that change are told. False, and nothing done, when the table
  // holds more or fewer records than the list has lines, or another last one.
  bool fillIn(const RecordTable& table);
  QString line(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

 private:
  struct Riga {
    // Left unset when the list grows: each line is written once, not zeroed first.
    Riga() {}  // NOLINT(modernize-use-equals-default): = default would zero it
    int posizione;
    std::array<char, 50> nomeIndirizzo;  // Nominativo and Indirizzo as stored
  };
  // Room for `count` lines, line `row` written by `fill(row, line)`.
  template <typename Fill>
  void fillLines(std::size_t count, Fill fill);
  // The lines not known yet written from `rest_`'s table; none when it
  // gives none of the list's length.
  void fillRest() const;
  // The lines after the head are written when first asked for.
  mutable std::vector<Riga> righe_;
  mutable std::size_t scritte_ = 0;  // the first lines, those written
  bool ultima_ = false;  // the last line written too
  bool known(std::size_t row) const { return row < scritte_ || (ultima_ && row + 1 == righe_.size()); }
  mutable std::function<const RecordTable*()> rest_;
};
