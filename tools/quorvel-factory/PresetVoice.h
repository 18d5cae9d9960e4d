#pragma once

// The sound designer's view of a preset: a few layers of oscillators through the first filter
// and amplifier, two envelopes, the wheel, three macros, an LFO and an effect chain. Each folder
// of the bank starts from a voice of its own and each preset changes a few of its fields;
// toRecipe spells the voice out as the parameter values, routes and effects of a recipe.

#include <array>
#include <string>
#include <vector>

#include "PresetRecipe.h"

namespace factory {

struct Layer {
    std::string file;  // inside the factory expansion; empty: the basic shape
    int32_t transpose = 0;
    double fine = 0.0;     // cents / 100, -1..1
    double level = 1.0;    // the oscillator's volume, 0..2
    double position = 0.0; // the table position, 0..1
    int32_t unison = 0;    // 0: one voice; else 2..7 stacked voices
    double detune = 0.15;  // 0..1
    double spread = 0.6;   // 0..1
    double pan = 0.0;
};

struct Envelope {
    double attackMs, decayMs, sustain, releaseMs;
};

// Filter types by their row in the filter-type table.
enum FilterType : int32_t {
    kOnePoleLp = 0,
    kLp24 = 2,
    kAnalogLp12 = 3,
    kAnalogLp24 = 5,
    kTbLp18 = 11,
    kHp12 = 13,
    kBp12 = 22,
    kAnalogBp12 = 24,
    kAnalogPeak = 38,
    kComb = 40,
    kTalkbox = 46,
};

struct Macro {
    std::string name;
    std::vector<ModRoute> routes;  // their source is filled in
};

struct Voice {
    std::vector<Layer> layers{Layer{}};
    double noise = 0.0;  // the first oscillator's noise, 0..1
    bool sub = false;    // the first oscillator's sub-oscillator an octave down
    int32_t filterType = kAnalogLp24;
    double cutoff = 0.75;  // 0..1 over the cutoff's range (0.5 is about 1 kHz)
    double resonance = 0.1;
    double envelopeAmount = 0.0;  // -1..1
    double keytrack = 0.3;
    double drive = 0.0;  // 0..3
    Envelope amp{5, 400, 0.8, 300};
    Envelope filterEnvelope{2, 400, 0.3, 300};
    double velocity = 0.4;  // how much velocity sets the level
    double volume = 1.0;    // the level as a factor, on top of the gain
    double gainDb = 6.0;    // every layer's gain; beyond +12 dB the master volume takes over
    bool glide = false;
    double lfoRate = 0.0;  // normalised LFO 1 rate; 0 leaves the LFO unused
    int32_t lfoShape = 0;
    std::vector<ModRoute> wheel;  // the mod wheel's routes (source filled in)
    std::vector<ModRoute> lfo;    // LFO 1's routes
    std::vector<ModRoute> more;   // any other routes, with their sources
    std::array<Macro, 3> macros;
    std::vector<ParamValue> extra;
    std::vector<EffectSetting> effects;
    bool arpeggiate = false;     // every layer through arpeggiator 1
    std::string gateSteps;       // every layer through trance gate 1 with this pattern
    int32_t gateSpeed = 3;       // 1/16
    std::string drumKit, sequence;  // the drum kit plays instead of the layers
};

// The recipe of a voice, without its texts.
PresetRecipe toRecipe(const Voice& voice);

// Effects on the bus the oscillators play into, in slot order.
EffectSetting delayEffect(double syncedTime, double feedback, double mix);
EffectSetting reverbEffect(double mix, double decay, double damping = 0.5);
EffectSetting chorusEffect(double depth, double mix);
EffectSetting driveEffect(double drive, double gainDb, double tone);
EffectSetting compressorEffect(double threshold, double ratio);
// An effect of the table on its own defaults.
EffectSetting plainEffect(int32_t effectId);
// The chain in slot order from slot 0.
std::vector<EffectSetting> chain(std::vector<EffectSetting> effects);

// Parameter identifiers of the modules a voice uses.
std::string oscParam(int32_t oscillator, const char* name);
inline std::string filterParam(const char* name) { return std::string("FLT_ 0_") + name; }

}  // namespace factory
