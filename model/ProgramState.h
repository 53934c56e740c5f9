#pragma once
// The program-wide values, owned by main and passed to every window.
// Texts of the data (names, settings lines) are Windows-1252 bytes as in the
// files; display texts are UTF-8.
#include <array>
#include <cstdint>
#include <string>

#include "model/ArchiveSession.h"
#include "model/Listing.h"

// The open archive (FileRubrica, NomeRubrica, Archivio, NumRecord and its
// fingerprint) is the ArchiveSession part, written only through its members.
struct ProgramState : ArchiveSession {
  std::string PercorsoProgramma;           // ends in the separator
  std::array<std::string, 11> DatiIntest;  // settings line n is element n - 1
  std::string NomeDaCercare;               // 1252 bytes; empty when none
  std::string FileDaLeggere;               // 1252 bytes
  std::string FileDaScrivere;              // 1252 bytes
  ListingTable RigheElenco;
  bool CursoreMano = false;  // the hand cursor has been loaded
  // The day whose failed day's copy has been told already.
  std::string dayCopyToldFor;

  const std::string& ConfigModem() const { return DatiIntest[10]; }
};
