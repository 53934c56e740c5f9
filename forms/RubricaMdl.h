#pragma once
// The archive routines as the windows call them: each works on the current
// archive FileRubrica, reports its own failures and passes none on.
#include <cstdint>

#include "model/Archive.h"
#include "model/Error.h"

class QWidget;
class Platform;
struct ProgramState;

// Loads the current archive into Archivio. Empty: nothing was found;
// Failed: reported, and the table is empty, so no caller reads a record.
archive::LoadResult CaricaRubrica(ProgramState& state, Platform& platform, QWidget* window);
// The same for a load already made (`r`, from ProgramState::load): a failure reported.
archive::LoadResult reportLoad(const Result<archive::LoadResult>& r, Platform& platform, QWidget* window);
// Writes the whole table; reports a failure and reports whether it succeeded.
bool SalvaRubrica(ProgramState& state, Platform& platform, QWidget* parent = nullptr);
bool InitFileRub(ProgramState& state, Platform& platform, QWidget* parent = nullptr);
// Deletes position `indice` (from 1) by moving the last record into it.
void CancellaRecord(ProgramState& state, Platform& platform, std::int16_t indice, QWidget* window);
