#pragma once

#include <cstdint>

// The trance gate's option lists: each entry's name is the option text of its parameter (and of
// the settings blob), its value a length in 4/4 bars.
struct TranceGateOption {
    const char* name;
    double bars;
};

inline constexpr int32_t kTGSpeedCount = 24;
inline constexpr int32_t kTGDelayCount = 9;
inline constexpr int32_t kTGFadeCount = 17;

// Step lengths: straight, triplet (2/3) and dotted (3/2) notes.
inline constexpr TranceGateOption kTGSpeedTable[kTGSpeedCount] = {
    {"1/128", 1.0 / 128}, {"1/64", 1.0 / 64}, {"1/32", 1.0 / 32},  {"1/16", 1.0 / 16},
    {"1/8", 1.0 / 8},     {"1/4", 1.0 / 4},   {"1/2", 1.0 / 2},    {"1/1", 1.0},
    {"1/128T", 1.0 / 192}, {"1/64T", 1.0 / 96}, {"1/32T", 1.0 / 48}, {"1/16T", 1.0 / 24},
    {"1/8T", 1.0 / 12},   {"1/4T", 1.0 / 6},  {"1/2T", 1.0 / 3},   {"1/1T", 2.0 / 3},
    {"1/128D", 3.0 / 256}, {"1/64D", 3.0 / 128}, {"1/32D", 3.0 / 64}, {"1/16D", 3.0 / 32},
    {"1/8D", 3.0 / 16},   {"1/4D", 3.0 / 8},  {"1/2D", 3.0 / 4},   {"1/1D", 3.0 / 2},
};

// Start delay after a restart.
inline constexpr TranceGateOption kTGDelayTable[kTGDelayCount] = {
    {"Off", 0.0}, {"1/16", 1.0 / 16}, {"1/8", 1.0 / 8}, {"1/4", 1.0 / 4}, {"1/2", 1.0 / 2},
    {"1/1", 1.0}, {"2/1", 2.0},       {"3/1", 3.0},     {"4/1", 4.0},
};

// Fade of the gating after a restart: positive lengths fade it in, negative ones out.
inline constexpr TranceGateOption kTGFadeTable[kTGFadeCount] = {
    {"Off", 0.0},
    {"IN 1/16", 1.0 / 16},   {"IN 1/8", 1.0 / 8},   {"IN 1/4", 1.0 / 4},   {"IN 1/2", 1.0 / 2},
    {"IN 1/1", 1.0},         {"IN 2/1", 2.0},       {"IN 3/1", 3.0},       {"IN 4/1", 4.0},
    {"OUT 1/16", -1.0 / 16}, {"OUT 1/8", -1.0 / 8}, {"OUT 1/4", -1.0 / 4}, {"OUT 1/2", -1.0 / 2},
    {"OUT 1/1", -1.0},       {"OUT 2/1", -2.0},     {"OUT 3/1", -3.0},     {"OUT 4/1", -4.0},
};

// The speed indices whose steps swing.
inline constexpr int32_t kTGSpeed32nd = 2;
inline constexpr int32_t kTGSpeed16th = 3;
