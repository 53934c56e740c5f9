// The import plan: each contact fitted into a record, then told new,
// already present or repeated by its name and telephone.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "model/Ansi.h"
#include "model/Archive.h"
#include "model/Contact.h"

namespace contact {
namespace {

// The text folded into `h` eight bytes at a time: the texts are a field
// wide at most, where a general hash's call and setup cost more than the
// bytes. Only the index uses it; equal keys are compared whole.
std::uint64_t mixText(std::uint64_t h, std::string_view text) {
  constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ULL;
  const char* s = text.data();
  std::size_t n = text.size();
  h = (h ^ n) * kMul;
  for (; n >= 8; s += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, s, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  if (n > 0) {
    std::uint64_t w = 0;
    std::memcpy(&w, s, n);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  return h;
}

// Name and telephone, the two texts that make a contact already present.
std::size_t keyHash(std::string_view name, std::string_view telephone) {
  std::uint64_t h = mixText(mixText(0, name), telephone);
  // The high bits pick the slot: every bit of the texts reaches them.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return static_cast<std::size_t>(h);
}

std::size_t keyHash(const RecordRubrica& r) {
  return keyHash(r.textView(RecordRubrica::Nominativo), r.textView(RecordRubrica::Telefono));
}

bool sameKey(const RecordRubrica& a, const RecordRubrica& b) {
  return a.textView(RecordRubrica::Nominativo) == b.textView(RecordRubrica::Nominativo) &&
         a.textView(RecordRubrica::Telefono) == b.textView(RecordRubrica::Telefono);
}

// The hash's high 32 bits (all of it where size_t has no more).
std::uint32_t topBits(std::size_t hash) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> (sizeof(std::size_t) > 4 ? 32 : 0));
}

}  // namespace

void Planner::Index::reserve(std::size_t records) {
  std::size_t n = 16;
  while (n < 2 * records) n *= 2;  // at most half full: short probes
  if (n <= slots_.size()) return;
  std::vector<Slot> old(n);
  old.swap(slots_);
  used_ = 0;
  for (const Slot& s : old)
    if (s.place) put(s.hash, s.place);
}

void Planner::Index::add(std::size_t hash, std::size_t place) {
  if (2 * (used_ + 1) > slots_.size()) reserve(used_ + 1 + used_ / 2);
  put(topBits(hash), static_cast<std::uint32_t>(place + 1));
}

void Planner::Index::put(std::uint32_t high, std::uint32_t placePlusOne) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = high & mask;
  while (slots_[at].place) at = (at + 1) & mask;
  slots_[at] = Slot{high, placePlusOne};
  ++used_;
}

bool Planner::Index::holds(std::size_t hash, const RecordTable& table, const RecordRubrica& r) const {
  if (used_ == 0) return false;
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t high = topBits(hash);
  for (std::size_t at = high & mask; slots_[at].place; at = (at + 1) & mask)
    if (slots_[at].hash == high && sameKey(table[slots_[at].place - 1], r)) return true;
  return false;
}

Planner::Planner(const RecordTable& archive, ImportPlan& plan) : archive_(archive), plan_(plan) {
  present_.reserve(archive.size());
  for (std::size_t i = 0; i < archive.size(); ++i) present_.add(keyHash(archive[i]), i);
  room_ = archive.size() < static_cast<std::size_t>(archive::MaxRecords) ? archive::MaxRecords - archive.size() : 0;
  added_.reserve(room_);  // never rehashed while the file is read
}

void Planner::add(const Contact& c) { add(viewOf(c)); }

void Planner::add(const ContactView& c) {
  Fitting fitting;
  const RecordRubrica r = toRecord(c, fitting);
  const std::string_view name = r.textView(RecordRubrica::Nominativo);  // looked up once
  const bool named = !name.empty();
  const std::size_t hash = named ? keyHash(name, r.textView(RecordRubrica::Telefono)) : 0;
  if (!named) {
    ++plan_.withoutName;
  } else if (present_.holds(hash, archive_, r)) {
    ++plan_.alreadyPresent;
  } else if (added_.holds(hash, plan_.records, r)) {
    ++plan_.duplicates;
  } else if (plan_.records.size() >= room_) {
    ++plan_.leftOut;
  } else {
    added_.add(hash, plan_.records.size());
    plan_.records.push_back(r);
    plan_.cut += fitting.cut ? 1 : 0;
    plan_.namedAfterOther += fitting.nameBorrowed ? 1 : 0;
    if (fitting.numberCut) noteCutNumbers(c, r, plan_.cutNumbers);
    if (fitting.provinceUnknown)
      plan_.unknownProvinces.push_back(ansi::decode(std::string(r.textView(RecordRubrica::Nominativo))) + " (" +
                                       std::string(trimSpace(c.region)) + ")");
  }
}

bool planImport(const RecordTable& archive, const std::vector<Contact>& contacts, ImportPlan& plan,
                const Progress& progress) {
  Planner planner(archive, plan);
  plan.records.reserve(std::min<std::size_t>(contacts.size(), archive::MaxRecords));
  const std::size_t step = std::max<std::size_t>(1, contacts.size() / 100);
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    if (progress && i % step == 0 && !progress(i, contacts.size())) return false;
    planner.add(contacts[i]);
  }
  if (progress) progress(contacts.size(), contacts.size());
  return true;
}

}  // namespace contact
