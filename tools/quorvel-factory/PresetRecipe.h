#pragma once

// A factory sound preset as data: what it sets on top of the init preset, through the
// instrument's own parameters, modulation matrix, effect buses and module loaders, and the
// texts the browsers show. PresetWriter turns one into a ".qrvl" file.

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace factory {

// A host parameter by its identifier ("FLT_ 0_Cutoff") and a plain value of its range.
struct ParamValue {
    std::string id;
    double plain;
};

// A matrix slot: a source by its matrix name ("MMX_MIDI_CC1" is the mod wheel, "MMX_Macro 0"
// Macro 1), the target parameter by its identifier, the slot's strength -1..1.
struct ModRoute {
    std::string source;
    std::string target;
    float strength;
};

// An effect of the effect table in a bus slot, its settings as (property index, plain value).
struct EffectSetting {
    int32_t bus;
    int32_t slot;
    int32_t effectId;
    std::vector<std::pair<int32_t, double>> values;
};

// What sounds in one oscillator, which the recipe switches on: a file inside the factory
// expansion (a ".table" wavetable, a ".qvms" instrument, a ".grnlr" or ".rsmpl" source), or
// the basic shape when empty.
struct OscillatorContent {
    int32_t oscillator;
    std::string file;
};

// A trance gate pattern on gate 0: 'x' on, 'o' half level, '.' off; routed on oscillators
// that the recipe switches through it.
struct GatePattern {
    std::string steps;
    int32_t speed;  // the Speed parameter's plain value
};

struct PresetRecipe {
    std::string folder;  // one of the sixteen preset folders
    std::string name;
    std::string tags;  // "Kind|Character|Character", names of the tag grid
    std::string description;
    bool rated = false;  // a factory pick: rated in the shipped ratings
    std::vector<OscillatorContent> contents;
    std::vector<ParamValue> values;
    std::vector<ModRoute> routes;
    std::vector<EffectSetting> effects;
    std::array<std::string, 3> macroNames;
    std::vector<int32_t> arpeggiated;  // oscillators routed through arpeggiator 0
    std::vector<int32_t> gated;        // oscillators routed through trance gate 0
    GatePattern gate;
    std::string drumKit;   // inside the expansion ("drumkits/X.qvdk"); plays instead of the oscillators
    std::string sequence;  // inside the expansion ("drumsq/...qvsq")
};

}  // namespace factory
