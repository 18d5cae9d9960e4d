/*
 * Holds the fixed list of transfer curves and the sampled tables that ten of them read. A row's
 * position is its curve number, which the kernels and the index constants rely on, so rows cannot
 * be reordered alone. Choosing a curve goes through ensureShaperTablesFor, which fills the shared
 * tables from the built-in archive once per process; copyEntry checks and decodes an entry, then
 * straightenZeroCrossing smooths its middle.
 */
#include "source/engine/shaper/ShaperCurveTable.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "CORE/LittleEndian.h"
#include "framework/BuiltinArchives.h"
#include "framework/ResourceStore.h"

namespace {

// The gains are the single-precision values of the products in the comments.
const ShaperCurveRow kCurves[kNumShaperCurves] = {
    {"IDSOFT", "SOFT", false, 1.0f, 0.5f},
    {"IDSOFT_OVER", "SFT-OS", true, 1.0f, 0.5f},
    {"IDHEAVY3", "HEAVY", false, 1.0f, 1.0f},
    {"IDFUZZ", "FUZZ", false, 1600.0f, 0.5f},
    {"IDFOLD_BACK", "FOLD", false, 0.0f, 0.70626879f},  // 0.5 x +3 dB
    {"IDFLIP", "FLIP", false, 1.0f, 0.5f},
    {"IDTABLE0", "S-PEAK", false, 1.0f, 1.7782794f},     // +5 dB
    {"IDTABLE1", "DEVIL1", false, 1.0f, 2.8183830f},     // +9 dB
    {"IDTABLE2", "DEVIL2", false, 1.0f, 3.5481341f},     // +11 dB
    {"IDTABLE3", "ROUNDED", false, 1.0f, 0.79810494f},   // 0.4 x +6 dB
    {"IDTABLE4", "MODE-M", false, 1.0f, 6.7321105f},     // 0.6 x +2 dB x +19 dB
    {"IDTABLE5", "TUB", false, 1.0f, 0.62946272f},       // 0.5 x +2 dB
    {"IDTABLE6", "XTREM", false, 1.0f, 4.4562545f},      // 0.5 x +19 dB
    {"IDTABLE7", "SMOOTH", false, 1.0f, 0.70626879f},    // 0.5 x +3 dB
    {"IDTABLE8", "ZERO-X1", false, 1.0f, 7.9432826f},    // +18 dB
    {"IDTABLE9", "ZERO-X2", false, 1.0f, 2.0f},
    {"IDPOLY", "POLYNOM", false, 1.0f, 1.0f},
    {"IDEQ", "EQ ONLY", false, 0.0f, 1.0f},
};

float gTables[kNumShaperTables][kShaperTablePoints] = {};

// The line spans 18 steps with the centre entry 8192 exactly halfway, 9 steps from either end.
constexpr int32_t kLineStart = 8183;
constexpr int32_t kLineEnd = 8201;
constexpr uint32_t kEntryBytes = 4 + 4 * kShaperTablePoints;

// An entry is a little-endian count followed by that many little-endian floats. The size is
// checked before any byte is read, and bytes beyond the expected size are ignored.
void copyEntry(float* table, const uint8_t* bytes, int32_t size)
{
    if (!bytes || size < static_cast<int32_t>(kEntryBytes))
        return;
    if (static_cast<int32_t>(Core::read_le32(bytes)) != kShaperTablePoints)
        return;
    for (int32_t i = 0; i < kShaperTablePoints; ++i) {
        const uint32_t bits = Core::read_le32(bytes + 4 + 4 * i);
        std::memcpy(&table[i], &bits, sizeof bits);
    }
}

void straightenZeroCrossing(float* table)
{
    // Both ends are read before anything is written, and the end entry itself is not rewritten.
    // With -0.09 at the start and 0.09 at the end the step is 0.01, and entry 8192 becomes 0.
    const float start = table[kLineStart];
    const float step = (table[kLineEnd] - start) / float(kLineEnd - kLineStart);
    for (int32_t k = 0; k < kLineEnd - kLineStart; ++k)
        table[kLineStart + k] = start + float(k) * step;
}

}  // namespace

const ShaperCurveRow* getShaperCurveTable(int32_t* count)
{
    if (count)
        *count = kNumShaperCurves;
    return kCurves;
}

int32_t findShaperCurveIndex(const char* id)
{
    if (!id)
        return 0;
    // The match is exact and case-sensitive. An unknown id cannot be told from row 0's own id by
    // the result.
    for (int32_t i = 0; i < kNumShaperCurves; ++i)
        if (std::strcmp(kCurves[i].id, id) == 0)
            return i;
    return 0;
}

const float* getShaperTransferTable(int32_t table)
{
    // A number out of range gets table 0, so the result is never null.
    return (table >= 0 && table < kNumShaperTables) ? gTables[table] : gTables[0];
}

void loadShaperTables(const void* archive, int64_t size)
{
    namespace store = Ostra::ResourceStore;
    store::openArchive(archive, size);
    for (int32_t i = 0; i < kNumShaperTables; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "shaper/SHAPER_%i.tbl", i);
        int32_t length = 0;
        void* data = store::getResource(name, &length);
        if (!data)
            continue;
        copyEntry(gTables[i], static_cast<const uint8_t*>(data), length);
        store::releaseResource(data);
        straightenZeroCrossing(gTables[i]);
    }
    store::closeArchive();
}

void loadShaperTables()
{
    const Ostra::BuiltinArchiveData archive = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kMain);
    loadShaperTables(archive.data, archive.size);
}

void ensureShaperTablesLoaded()
{
    static std::once_flag once;
    // Threads arriving during the load wait until it has finished. A load that found no entries
    // still counts as done and is not repeated.
    std::call_once(once, [] { loadShaperTables(); });
}

void ensureShaperTablesFor(int32_t curve)
{
    // True for curves 6 to 15; the other curves return without touching the archive.
    if (curve >= kShaperCurveFirstTable && curve < kShaperCurveFirstTable + kNumShaperTables)
        ensureShaperTablesLoaded();
}
