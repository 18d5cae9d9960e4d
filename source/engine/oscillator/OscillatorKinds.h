#pragma once

#include <cstdint>

// An oscillator's generator modes and wave-source kinds, and the load kinds that
// CQuorvelPreset::assignOscillatorSample takes, for the code that picks what an oscillator plays.
namespace OscillatorKinds {

inline constexpr int32_t kTableGenerator = 0;
inline constexpr int32_t kSamplePlayer = 1;
inline constexpr int32_t kGranular = 2;

inline constexpr int32_t kSourceShape = 0;
inline constexpr int32_t kSourceFreeform = 1;
inline constexpr int32_t kSourceResample = 2;
inline constexpr int32_t kSourceWavetable = 3;

inline constexpr int32_t kLoadTableFile = -1;
inline constexpr int32_t kLoadSample = 2;
inline constexpr int32_t kLoadGranular = 3;

}  // namespace OscillatorKinds
