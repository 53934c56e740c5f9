#pragma once
// One archive entry: eleven fixed-width fields, 163 bytes, kept as the raw
// bytes of the file so that a record nobody edited is written back unchanged.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/AlignedAllocator.h"

struct Field {
  std::size_t offset;
  std::size_t width;
};

struct RecordRubrica {
  static constexpr std::size_t Size = 163;

  static constexpr Field Nominativo{0, 25};
  static constexpr Field Indirizzo{25, 25};
  static constexpr Field Cap{50, 5};
  static constexpr Field Citta{55, 15};
  static constexpr Field Prov{70, 2};
  static constexpr Field Telefono{72, 12};
  static constexpr Field Fax{84, 12};
  static constexpr Field Chiamata{96, 1};
  static constexpr Field Tipo{97, 1};
  static constexpr Field EMail{98, 30};
  static constexpr Field Web{128, 35};

  // The nine text fields in the order of the main window's fields 0 to 8.
  static const std::array<Field, 9> TextFields;

  std::array<char, Size> bytes{};  // a new record: zero bytes throughout

  // The field exactly as stored: its full width, blanks and zero bytes included.
  std::string raw(Field c) const;
  // Written left-aligned, blank-filled, cut to the width.
  void set(Field c, const std::string& testo);
  // For display: up to the first zero byte, leading and trailing blanks removed.
  std::string text(Field c) const;
  // The same text without a copy.
  std::string_view textView(Field c) const;

  // The one-letter codes as read: anything but "T" dials the fax, anything
  // but "F" is a customer.
  bool dialsTelephone() const { return bytes[Chiamata.offset] == 'T'; }
  bool isSupplier() const { return bytes[Tipo.offset] == 'F'; }

  bool operator==(const RecordRubrica& o) const { return bytes == o.bytes; }
};

// Leading and trailing blanks (0x20 only) removed.
std::string trimBlanks(const std::string& s);
// Leading and trailing white space (blank, tab, CR, LF, FF, VT) removed:
// for texts from other programs' files, not for the records' own fields.
std::string_view trimSpace(std::string_view s);
// Left-aligned, blank-filled to the width, cut to it.
std::string fitWidth(const std::string& s, std::size_t width);

// The record table, indexed from 1 in the program's routines; element 0 of
// the vector is record 1. An empty table has no bounds. The archive is read
// straight into it, so it starts on a cache line.
using RecordTable = std::vector<RecordRubrica, AlignedAllocator<RecordRubrica>>;
