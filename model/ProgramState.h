#pragma once
// The program-wide values, owned by main and passed to every window.
// Texts of the data (names, settings lines) are Windows-1252 bytes as in the
// files; display texts are UTF-8.
#include <array>
#include <cstdint>
#include <string>

#include "model/Listing.h"
#include "model/Record.h"
#include "model/SharedFile.h"

struct ProgramState {
  std::string PercorsoProgramma;  // ends in the separator
  std::string FileRubrica;        // full path of the current archive
  std::string NomeRubrica;        // display name (UTF-8)
  RecordTable Archivio;           // record 1 is element 0
  std::int16_t NumRecord = 0;
  std::array<std::string, 11> DatiIntest;  // settings line n is element n - 1
  std::string NomeDaCercare;               // 1252 bytes; empty when none
  std::string FileDaLeggere;               // 1252 bytes
  std::string FileDaScrivere;              // 1252 bytes
  ListingTable RigheElenco;
  bool CursoreMano = false;  // the hand cursor has been loaded
  // The archive file as this instance last read or wrote it: a write goes
  // ahead only while the file is still that one.
  shared::Fingerprint archiveOnDisk;
  // The day whose failed day's copy has been told already.
  std::string dayCopyToldFor;

  const std::string& ConfigModem() const { return DatiIntest[10]; }
};
