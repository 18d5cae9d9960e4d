#pragma once

#include <cstdint>

// One transfer curve of the waveshaper: the id stored as the shaper's model, the name the
// editor shows, whether it runs at four times the engine rate, the drive scale (0 where the
// curve takes no drive) and the output gain.
struct ShaperCurveRow {
    const char* id;
    const char* name;
    bool oversampled;
    float driveScale;
    float outputGain;
};

constexpr int32_t kNumShaperCurves = 18;
constexpr int32_t kShaperCurveFuzz = 3;
constexpr int32_t kShaperCurveSoftOversampled = 1;
constexpr int32_t kShaperCurveFirstTable = 6;
constexpr int32_t kShaperCurveEqOnly = 17;

constexpr int32_t kNumShaperTables = 10;
constexpr int32_t kShaperTablePoints = 16384;
constexpr int32_t kShaperTableCentre = 8192;  // the entry of input 0

// The 18 curves in curve-number order; count receives 18 when given.
const ShaperCurveRow* getShaperCurveTable(int32_t* count = nullptr);
// The row whose id equals the text, 0 when none does (or for null).
int32_t findShaperCurveIndex(const char* id);

// Transfer table j (0..9) of the table curves; silent until a load fills it. Shared by every
// shaper, written only while the tables load.
const float* getShaperTransferTable(int32_t table);

// Copies the tables found in an open-able resource archive ("shaper/SHAPER_%i.tbl"): an entry
// is used only when its count is 16384 and it holds all 65,540 bytes; a missing or bad entry
// leaves its table as it was. For every entry found the points around input 0 are then made a
// straight line, so no step remains at the zero crossing. Not for the audio thread.
void loadShaperTables(const void* archive, int64_t size);
// The same from the module's built-in archive.
void loadShaperTables();
// Loads from the built-in archive the first time it is called in the process.
void ensureShaperTablesLoaded();
// The same when the curve is one of the table curves: called wherever a curve is chosen, before
// the render can see it, so that a module whose shapers never use a table keeps none of them.
// Not for the audio thread.
void ensureShaperTablesFor(int32_t curve);
