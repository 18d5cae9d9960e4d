/*
 * Expands the compact description of a sound into the flat lists of a recipe: parameter values,
 * modulation routes, effects and oscillator routings. toRecipe appends the values in a deliberate
 * order, with the voice's extra values after the general ones and a few dependent settings after
 * those. The effect helpers each build one setting for slot 0, and chain then gives a list of them
 * its slots.
 */
#include "PresetVoice.h"

#include <algorithm>
#include <cmath>

namespace factory {

namespace {

constexpr int32_t kOscillatorBus = 1;
constexpr int32_t kDelay = 0, kChorus = 2, kReverb = 5, kDistortion = 12, kCompressor = 17;
const char* const kWheel = "MMX_MIDI_CC1";
const char* const kLfo = "MMX_LFO_1";
constexpr double kMaxLayerGainDb = 12.0;

// Builds identifiers such as "ENV_ 0_Attack"; the blank after the first underscore belongs to the
// name.
void addEnvelope(std::vector<ParamValue>& values, int32_t instance, const Envelope& envelope)
{
    const std::string prefix = "ENV_ " + std::to_string(instance) + "_";
    values.push_back({prefix + "Attack", envelope.attackMs});
    values.push_back({prefix + "Decay", envelope.decayMs});
    values.push_back({prefix + "Sustain", envelope.sustain});
    values.push_back({prefix + "Release", envelope.releaseMs});
}

void addLayer(PresetRecipe& recipe, int32_t oscillator, const Layer& layer, double gainDb)
{
    recipe.contents.push_back({oscillator, layer.file});
    std::vector<ParamValue>& values = recipe.values;
    values.push_back({oscParam(oscillator, "Volume"), layer.level});
    // What exceeds +12 dB is cut here and made up by the master volume in toRecipe, which starts
    // from the same level.
    values.push_back({oscParam(oscillator, "Gain"), std::min(gainDb, kMaxLayerGainDb)});
    values.push_back({oscParam(oscillator, "Transpose"), double(layer.transpose)});
    values.push_back({oscParam(oscillator, "FineTune"), layer.fine});
    values.push_back({oscParam(oscillator, "Pan"), layer.pan});
    values.push_back({oscParam(oscillator, "WTOFFSET"), layer.position});
    // Grains from the body of a source, not its fade-in.
    if (layer.file.ends_with(".grnlr"))
        values.push_back({oscParam(oscillator, "GrainPosition"), 0.3});
    // The parameter counts from two voices: 2 is stored as 0 and 7 as 5. With 0 or 1 none of the
    // four values is written, so detune and spread have no effect.
    if (layer.unison > 1) {
        values.push_back({oscParam(oscillator, "SuperVoices"), double(layer.unison - 2)});
        values.push_back({oscParam(oscillator, "SuperMix"), 1.0});
        values.push_back({oscParam(oscillator, "SuperTune"), layer.detune});
        values.push_back({oscParam(oscillator, "SuperSpread"), layer.spread});
    }
}

// Works on a copy of each route, so the voice stays unchanged. A route that already names its
// source keeps it, even inside a macro or the wheel's list.
void addRoutes(std::vector<ModRoute>& into, const std::vector<ModRoute>& routes, const std::string& source)
{
    for (ModRoute route : routes) {
        if (route.source.empty())
            route.source = source;
        into.push_back(route);
    }
}

}  // namespace

std::string oscParam(int32_t oscillator, const char* name)
{
    return "OSC_ " + std::to_string(oscillator) + "_" + name;
}

PresetRecipe toRecipe(const Voice& voice)
{
    PresetRecipe recipe;
    // The volume factor becomes decibels on top of the gain: 1.0 adds nothing and 0.5 takes off
    // about 6 dB. The floor of 0.001 keeps a volume of 0 at -60 dB instead of minus infinity.
    const double levelDb = voice.gainDb + 20.0 * std::log10(std::max(voice.volume, 1e-3));
    for (size_t n = 0; n < voice.layers.size(); ++n)
        addLayer(recipe, int32_t(n), voice.layers[n], levelDb);
    std::vector<ParamValue>& values = recipe.values;
    if (voice.noise > 0.0)
        values.push_back({oscParam(0, "Noise"), voice.noise});
    if (voice.sub) {
        values.push_back({oscParam(0, "SubOscEnabled"), 1.0});
        values.push_back({oscParam(0, "SubOscOctave"), 0.0});
    }
    values.push_back({filterParam("Type"), double(voice.filterType)});
    values.push_back({filterParam("Cutoff"), voice.cutoff});
    values.push_back({filterParam("Resonance"), voice.resonance});
    values.push_back({filterParam("CutoffEnvAmount"), voice.envelopeAmount});
    values.push_back({filterParam("Keytrack"), voice.keytrack});
    values.push_back({filterParam("Additional"), voice.drive});
    addEnvelope(values, 0, voice.amp);
    addEnvelope(values, 4, voice.filterEnvelope);
    values.push_back({"AMP_ 0_Velocity", voice.velocity});
    // The level is set before the buses, so that no bus runs hotter than the output; what the
    // layers' gain cannot give, the master volume gives. A kit has no layers.
    const double beyond = voice.layers.empty() ? levelDb - 6.0 : std::max(levelDb - kMaxLayerGainDb, 0.0);
    // At 15 dB the layers take 12 and the remaining 3 dB make a master volume of about 1.41; at 12
    // dB or less it is 1.0. Without layers the default 6 dB maps to 1.0. The limit of 2.0 is about
    // +6 dB, and level beyond it is lost. A voice starts with one layer, so a kit must empty the
    // list to get the other formula.
    values.push_back({"MixMasterVolume", std::min(std::pow(10.0, beyond / 20.0), 2.0)});
    if (voice.glide) {
        values.push_back({"PITCH_0_PortaMode", 2.0});
        values.push_back({"PITCH_0_PortaTime", 0.25});
    }
    if (voice.lfoRate > 0.0) {
        values.push_back({"LFO_0_Shape", double(voice.lfoShape)});
        values.push_back({"LFO_0_Mode", 6.0});  // free running
    }
    // Placed after the voice's own values, so an extra value for the same parameter comes later in
    // the list than the general one.
    values.insert(values.end(), voice.extra.begin(), voice.extra.end());
    // The rate after the mode: a mode change may set its own rate.
    if (voice.lfoRate > 0.0)
        values.push_back({"LFO_0_Rate", voice.lfoRate});
    addRoutes(recipe.routes, voice.wheel, kWheel);
    addRoutes(recipe.routes, voice.lfo, kLfo);
    // The empty source fills nothing in, so these routes must name their own.
    addRoutes(recipe.routes, voice.more, "");
    // Macros count from 0 here: the first of the three is "MMX_Macro 0". Name and routes are taken
    // from the same index and must stay paired.
    for (int32_t m = 0; m < 3; ++m) {
        recipe.macroNames[size_t(m)] = voice.macros[size_t(m)].name;
        addRoutes(recipe.routes, voice.macros[size_t(m)].routes, "MMX_Macro " + std::to_string(m));
    }
    recipe.effects = voice.effects;
    // Oscillator numbers are layer positions, as in the addLayer loop above. A voice without
    // layers therefore routes nothing through the arpeggiator or gate.
    for (size_t n = 0; n < voice.layers.size(); ++n) {
        if (voice.arpeggiate)
            recipe.arpeggiated.push_back(int32_t(n));
        if (!voice.gateSteps.empty())
            recipe.gated.push_back(int32_t(n));
    }
    // The gate's length is the number of characters in the pattern, so "x.o." sets 4 steps. These
    // two values follow the extra ones.
    if (!voice.gateSteps.empty()) {
        recipe.gate = {voice.gateSteps, voice.gateSpeed};
        values.push_back({"TG0_Speed", double(voice.gateSpeed)});
        values.push_back({"TG0_Length", double(voice.gateSteps.size())});
    }
    recipe.drumKit = voice.drumKit;
    recipe.sequence = voice.sequence;
    return recipe;
}

// The pairs are property index and value; indices not listed are not set by the recipe. The same
// holds for the helpers below.
EffectSetting delayEffect(double syncedTime, double feedback, double mix)
{
    return {kOscillatorBus, 0, kDelay, {{1, syncedTime}, {2, feedback}, {4, 7000}, {5, 150}, {6, mix}}};
}

EffectSetting reverbEffect(double mix, double decay, double damping)
{
    return {kOscillatorBus, 0, kReverb, {{0, mix}, {1, decay}, {2, 12}, {3, damping}, {7, 1}}};
}

EffectSetting chorusEffect(double depth, double mix)
{
    return {kOscillatorBus, 0, kChorus, {{1, 2}, {3, 0.4}, {4, depth}, {5, mix}}};
}

EffectSetting driveEffect(double drive, double gainDb, double tone)
{
    return {kOscillatorBus, 0, kDistortion, {{0, drive}, {1, gainDb}, {2, 1}, {3, tone}}};
}

EffectSetting compressorEffect(double threshold, double ratio)
{
    return {kOscillatorBus, 0, kCompressor, {{1, threshold}, {2, 10}, {3, 120}, {4, ratio}, {6, 1.4}}};
}

// The empty list means that no property is set.
EffectSetting plainEffect(int32_t effectId) { return {kOscillatorBus, 0, effectId, {}}; }

// The helpers all return slot 0, so two or more effects would share a slot without this step.
// Position decides: drive, chorus and reverb in that order get slots 0, 1 and 2, and any slot set
// before is overwritten.
std::vector<EffectSetting> chain(std::vector<EffectSetting> effects)
{
    for (size_t n = 0; n < effects.size(); ++n)
        effects[n].slot = int32_t(n);
    return effects;
}

}  // namespace factory
