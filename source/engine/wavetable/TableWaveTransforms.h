#pragma once

// The time-domain stages that reshape one voice's single-cycle wave before its spectrum is taken:
// rate crushing, X-Cite bend, formant stretch, sync and bit crushing (the table FM/AM stage sits
// with the manipulator, which owns its modulator state). Each stage reads one buffer and writes
// another of kWaveLength samples; none allocates. Option words as the oscillator's lists give
// them: X-Cite "SIDE|MID", crusher "BITS|RATE|BOTH", formant "FORMANT FADE|FORMANT CUT|
// FORMANT X-FADE|FORMANT X-FADE2", sync "WINDOWED SYNC-PURE|WINDOWED SYNC-ADD|SYNC-PURE|SYNC-ADD".

#include <cstdint>

namespace TableWave {

constexpr int kWaveLength = 2048;

enum XCiteMode : int32_t { kXCiteSide = 0, kXCiteMid = 1 };
enum CrusherMode : int32_t { kCrushBits = 0, kCrushRate = 1, kCrushBoth = 2 };
enum FormantMode : int32_t { kFormantFade = 0, kFormantCut = 1, kFormantXFade = 2, kFormantXFade2 = 3 };
enum SyncBase : int32_t { kSyncWindowedPure = 0, kSyncWindowedAdd = 1, kSyncPure = 2, kSyncAdd = 3 };

// s[i] + (p - i)(s[j] - s[i]) with j = i + 1 wrapping to the start; 0 <= p < length.
double readLinearWrap(const float* s, int length, double p);

// The table FM read of a kWaveLength cycle at phase p (0 <= p < 1): x = 2048 p in single
// precision, so p just below 1 can round to 2048, which reads the cycle's first sample.
float readCycleAtPhase(const float* s, double p);

// length samples onto kWaveLength by the wrapping read; a plain copy when length already is.
void resampleToWave(const float* s, int length, float* out);

// Blackman window over 2047 intervals, built once at load.
const float* syncWindow();

// The X-Cite curves: t in 0..1 mapped through a bend of strength f (0 leaves t).
float bendCurve(float t, float f);
float bendCurveMirrored(float t, float f);

bool rateCrushActive(float crusher, int32_t crusherMode);
// Sample-and-hold at the given rate (table samples per output sample, from the source's rate
// curve) over the source resampled to kWaveLength.
void applyRateCrush(const float* s, int length, float rate, float* out);

// Always runs: out is the length-sample input read through the bend of 20 x |x| strength.
void applyXCiteBend(const float* in, int length, float xcite, int32_t xciteMode, float* out);

bool formantActive(float formant);
void applyFormant(const float* in, float formant, int32_t formantMode, float* out);

bool syncActive(float sync);
void applySync(const float* in, float sync, int32_t syncBase, float* out);

bool bitCrushActive(float crusher, int32_t crusherMode);
void applyBitCrush(const float* in, float crusher, float* out);

}  // namespace TableWave
