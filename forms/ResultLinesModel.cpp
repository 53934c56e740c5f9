/*
 * Keeps a compact copy of each listed record, its position and first 50 bytes, and composes the
 * text only when a row is asked for. setLines and setAllLines fill the whole list at once; setHead
 * fills the first rows and the last, and the gap is closed either by fillRest, when line or data
 * meets an unknown row, or by fillIn. scritte_, ultima_ and rest_ together say which rows hold
 * real data, so a change to righe_ has to keep them in step.
 */
#include "forms/ResultLinesModel.h"

#include <algorithm>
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
  scritte_ = count;
  ultima_ = false;
  rest_ = nullptr;
  endResetModel();
}

void ResultLinesModel::setLines(const RecordTable& table, const std::vector<int>& positions) {
  fillLines(positions.size(), [&](std::size_t i, Riga& r) {
    r.posizione = positions[i];
    // Positions count from 1 and are not checked here: each must lie between 1 and table.size().
    std::memcpy(r.nomeIndirizzo.data(), table[static_cast<std::size_t>(r.posizione) - 1].bytes.data(), 50);
  });
}

void ResultLinesModel::setAllLines(const RecordTable& table) {
  fillLines(table.size(), [&](std::size_t i, Riga& r) {
    r.posizione = static_cast<int>(i + 1);
    std::memcpy(r.nomeIndirizzo.data(), table[i].bytes.data(), 50);
  });
}

void ResultLinesModel::setHead(const RecordTable& head, const RecordRubrica& last, std::size_t count,
                               std::function<const RecordTable*()> rest) {
  const std::size_t known = std::min(head.size(), count);
  beginResetModel();
  rest_ = std::move(rest);
  righe_.resize(count);
  for (std::size_t i = 0; i < known; ++i) {
    righe_[i].posizione = static_cast<int>(i + 1);
    std::memcpy(righe_[i].nomeIndirizzo.data(), head[i].bytes.data(), 50);
  }
  scritte_ = known;
  // With a head of 100 and a count of 5000, rows 0 to 99 and 4999 are known and rows 100 to 4998
  // wait. A head covering the whole count leaves no gap.
  ultima_ = count > known;
  if (ultima_) {
    righe_[count - 1].posizione = static_cast<int>(count);
    std::memcpy(righe_[count - 1].nomeIndirizzo.data(), last.bytes.data(), 50);
  }
  endResetModel();
}

void ResultLinesModel::fillRest() const {
  if (!rest_) return;
  // Taken out before the call, so a nested request made while rest() waits finds it null and
  // returns. It is also asked just once, whatever it gives.
  const auto rest = std::move(rest_);
  rest_ = nullptr;
  const RecordTable* table = rest();
  if (!table || table->size() != righe_.size()) return;
  // The last line stays as offered: fillIn compares it with the table.
  const std::size_t end = table->size() - (ultima_ ? 1 : 0);
  for (std::size_t i = scritte_; i < end; ++i) {
    righe_[i].posizione = static_cast<int>(i + 1);
    std::memcpy(righe_[i].nomeIndirizzo.data(), (*table)[i].bytes.data(), 50);
  }
  scritte_ = end;
}

bool ResultLinesModel::fillIn(const RecordTable& table) {
  if (table.size() != righe_.size() || table.empty()) return false;
  // Another last line would be another line size: the list is laid out anew.
  if (ultima_ && std::memcmp(righe_.back().nomeIndirizzo.data(), table.back().bytes.data(), 50) != 0) return false;
  rest_ = nullptr;
  ultima_ = false;
  // Kept from before the update: rows below it may already have been shown, so those that differ
  // are announced one by one.
  const std::size_t known = scritte_;
  std::vector<int> changed;
  for (std::size_t i = 0; i < table.size(); ++i) {
    Riga& r = righe_[i];
    if (i < known && std::memcmp(r.nomeIndirizzo.data(), table[i].bytes.data(), 50) == 0) continue;
    if (i < known) changed.push_back(static_cast<int>(i));
    r.posizione = static_cast<int>(i + 1);
    std::memcpy(r.nomeIndirizzo.data(), table[i].bytes.data(), 50);
  }
  scritte_ = table.size();
  // Announced only after scritte_ is raised, since a view may call data() straight from the
  // signal.
  for (const int row : changed) emit dataChanged(index(row, 0), index(row, 0));
  // The lines between the head and the last one: shown blank only if asked
  // for while the table could not be had.
  if (known + 1 < table.size())
    emit dataChanged(index(static_cast<int>(known), 0), index(static_cast<int>(table.size()) - 2, 0));
  return true;
}

QString ResultLinesModel::line(int row) const {
  if (row < 0 || row >= static_cast<int>(righe_.size())) return QString();
  if (!known(static_cast<std::size_t>(row))) fillRest();
  // Still not known: as wide as a known line.
  if (!known(static_cast<std::size_t>(row))) return scritte_ ? QString(line(0).size(), QLatin1Char(' ')) : QString();
  const Riga& r = righe_[static_cast<std::size_t>(row)];
  RecordRubrica rec;
  std::memcpy(rec.bytes.data(), r.nomeIndirizzo.data(), 50);
  // The record built here holds just the 50 copied bytes, so the text can draw on nothing beyond
  // them. If it cannot be composed the line is empty.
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
    if (!known(static_cast<std::size_t>(index.row()))) fillRest();
    // Positions start at 1, so 0 marks a row whose record is still unknown.
    if (!known(static_cast<std::size_t>(index.row()))) return 0;
    return righe_[static_cast<std::size_t>(index.row())].posizione;
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
  return line(index.row());
}

bool ResultLinesModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || count < 0 || row + count > static_cast<int>(righe_.size())) return false;
  if (count == 0) return true;
  beginRemoveRows(parent, row, row + count - 1);
  const auto first = static_cast<std::size_t>(row), end = static_cast<std::size_t>(row + count);
  // Only the removed rows that were written are taken off: with 100 written, removing rows 90 to
  // 109 leaves 90.
  if (first < scritte_) scritte_ -= std::min(end, scritte_) - first;
  if (row == 0 && end == righe_.size()) rest_ = nullptr;
  if (end == righe_.size()) ultima_ = false;
  righe_.erase(righe_.begin() + row, righe_.begin() + row + count);
  endRemoveRows();
  return true;
}
