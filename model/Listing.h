#pragma once
// One entry of a telephone directory listing: four fixed-width texts.
#include <string>
#include <vector>

struct RecordElenco {
  static constexpr std::size_t LarghezzaNome = 80;
  static constexpr std::size_t LarghezzaIndirizzo = 80;
  static constexpr std::size_t LarghezzaCitta = 14;
  static constexpr std::size_t LarghezzaTelefono = 13;

  std::string Nome;       // 80 bytes, blank-filled
  std::string Indirizzo;  // 80
  std::string Citta;      // 14
  std::string Telefono;   // 13
};

using ListingTable = std::vector<RecordElenco>;
