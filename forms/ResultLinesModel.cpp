#include "forms/ResultLinesModel.h"

#include <cstring>

#include "forms/FormHelpers.h"
#include "model/Search.h"

template <typename Fill>
void ResultLinesModel::fillLines(std::size_t count, Fill fill) {
  beginResetModel();
  // The list keeps its room; each line is written where it lies, once.
  righe_.resize(count);
  Riga* r = righe_.data();
  for (std::size_t i = 0; i < count; ++i) fill(i, r[i]);
  endResetModel();
}

void ResultLinesModel::setLines(const RecordTable& table, const std::vector<int>& positions) {
  fillLines(positions.size(), [&](std::size_t i, Riga& r) {
    r.posizione = positions[i];
    std::memcpy(r.nomeIndirizzo.data(), table[static_cast<std::size_t>(r.posizione) - 1].bytes.data(), 50);
  });
}

void ResultLinesModel::setAllLines(const RecordTable& table) {
  fillLines(table.size(), [&](std::size_t i, Riga& r) {
    r.posizione = static_cast<int>(i + 1);
    std::memcpy(r.nomeIndirizzo.data(), table[i].bytes.data(), 50);
  });
}

QString ResultLinesModel::line(int row) const {
  if (row < 0 || row >= static_cast<int>(righe_.size())) return QString();
  const Riga& r = righe_[static_cast<std::size_t>(row)];
  RecordRubrica rec;
  std::memcpy(rec.bytes.data(), r.nomeIndirizzo.data(), 50);
  const Result<std::string> testo = search::resultLine(r.posizione, rec);
  return testo ? fromAnsi(*testo) : QString();
}

int ResultLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(righe_.size());
}

// The view asks for every line's index while it lays the list out: the same
// answer as the base class without its two virtual calls per line.
QModelIndex ResultLinesModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || column != 0 || row < 0 || row >= static_cast<int>(righe_.size())) return QModelIndex();
  return createIndex(row, column);
}

QVariant ResultLinesModel::data(const QModelIndex& index, int role) const {
  if (role == PositionRole) {
    if (!index.isValid() || index.row() >= static_cast<int>(righe_.size())) return QVariant();
    return righe_[static_cast<std::size_t>(index.row())].posizione;
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
  return line(index.row());
}

bool ResultLinesModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || count < 0 || row + count > static_cast<int>(righe_.size())) return false;
  if (count == 0) return true;
  beginRemoveRows(parent, row, row + count - 1);
  righe_.erase(righe_.begin() + row, righe_.begin() + row + count);
  endRemoveRows();
  return true;
}
