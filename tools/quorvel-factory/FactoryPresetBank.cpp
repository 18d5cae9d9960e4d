/*
 * Builds the factory presets from tables: a function per folder sets up a base Voice and passes it
 * to folderOf, where a row's lambda edits its own copy before toRecipe turns it into a recipe.
 * factoryPresetBank joins the folders' recipes in a fixed order on its first call and keeps them;
 * factoryDefaultSound does the same for one sound that belongs to no folder. Modulation targets
 * are engine parameter names held as strings, and nothing here checks them. Those names carry an
 * oscillator index, so the order of a voice's layers decides which layer a route moves.
 */
#include "FactoryPresetBank.h"

#include <functional>

#include "PresetLevels.h"
#include "PresetVoice.h"

namespace factory {

namespace {

// A preset of a folder: what it changes of the folder's voice.
struct Row {
    // Unique within its folder but not across the bank: "Soft Keys" is in both Synth and Piano &
    // Keys, and "Choir Oo" in both Instruments and Voice. The folder and the name together
    // identify a preset. The pair is also the key of its level trim, so a renamed row asks
    // levelTrimDb for a different key.
    const char* name;
    const char* tags;  // the character (and style) tags that follow the folder's kind
    const char* description;
    // Copied to the recipe as it stands; nothing in folderOf or the folder functions acts on it.
    bool rated;
    // Runs on a copy of the folder's voice that already holds all the base settings, so it states
    // just the differences. It must hold something callable, because calling an empty
    // std::function throws. A row that keeps the folder's sound as it is therefore passes a lambda
    // with an empty body, not nullptr.
    std::function<void(Voice&)> edit;
};

// The path helpers turn a short name into a path relative to the content, with the extension
// included: basic("Saw") gives "shapes/Basic/Saw.wt". They only join strings, so a misspelt name
// still gives a path and no error at this point.
std::string basic(const char* name) { return std::string("shapes/Basic/") + name + ".wt"; }
std::string analog(const char* name) { return std::string("shapes/Analog/") + name + ".wt"; }
std::string digital(const char* name) { return std::string("shapes/Digital/") + name + ".wt"; }
std::string additive(const char* name) { return std::string("shapes/Additive/") + name + ".wt"; }
// Tables have one more folder level than the single shapes: table("Sync Sweeps", "Square Sync")
// gives "wavetables/Sync Sweeps/Square Sync.table". Presets that route something to kPosition0
// rely on such a file in the first layer, as the route moves through the frames of the table.
std::string table(const char* group, const char* name) { return std::string("wavetables/") + group + "/" + name + ".table"; }
// Gives the same relative path that writeFactoryMultisamples writes, so group and name must match
// an entry of its recipes() to the letter. instrument("Basses", "Pluck Bass") gives
// "samples/Instruments/Basses/Pluck Bass.qvms". Renaming an instrument there means changing the
// calls here too.
std::string instrument(const char* group, const char* name)
{
    return std::string("samples/Instruments/") + group + "/" + name + ".qvms";
}
std::string granular(const char* group, const char* name) { return std::string("granular/") + group + "/" + name + ".grnlr"; }
std::string resampled(const char* group, const char* name)
{
    return std::string("resampler/") + group + "/" + name + ".rsmpl";
}

// These names are built when the program starts, while the folder functions run at the first call
// of factoryPresetBank. That keeps the strings ready before use, provided no static initialiser in
// another source file asks for the bank; the order between source files is not fixed, and the
// names could still be empty then.
const std::string kCutoff = filterParam("Cutoff");
const std::string kResonance = filterParam("Resonance");
// The drive has no parameter name of its own here: it is the filter's "Additional" value. The
// wheel routes for grit in the Bass, Leads, Organ and Piano & Keys folders go through it.
const std::string kDrive = filterParam("Additional");
const std::string kEnvAmount = filterParam("CutoffEnvAmount");
// The space after "ENV_" is part of the parameter name, as it is in "AMP_ 0_Volume", while
// "LFO_0_Rate" and "ARP_0_Gate" have none. Tidying the spelling would make the route name a
// different parameter.
const std::string kAmpAttack = "ENV_ 0_Attack";
const std::string kAmpDecay = "ENV_ 0_Decay";
const std::string kAmpRelease = "ENV_ 0_Release";
// Envelope 4 is the one the filter follows and envelope 0 the one for the level. A route to this
// decay changes how long the brightness lasts and leaves the length of the note to kAmpDecay.
const std::string kFilterDecay = "ENV_ 4_Decay";
const std::string kPosition0 = oscParam(0, "WTOFFSET");
const std::string kDetune0 = oscParam(0, "SuperTune");
// Index 1 is the voice's second layer, where the names ending in 0 address the first. Moving this
// one alone shifts the second layer against the first, which is how the Detune macros of Leads and
// Synth make two equal layers beat.
const std::string kFine1 = oscParam(1, "FineTune");
const std::string kNoise0 = oscParam(0, "Noise");
const std::string kPitch0 = oscParam(0, "Transpose");
const std::string kFm0 = oscParam(0, "FMAmnt");
const std::string kVibrato0 = oscParam(0, "SuperVibLevel");
// The volume of the second layer. The organ voices put a sine there at level 0, so it is silent
// until the wheel raises it. A preset that uses this target has to keep the layer meant for it at
// index 1.
const std::string kUpperDrawbar = oscParam(1, "Volume");

// Leaves the source empty, because the list that receives the route implies it: the wheel, the LFO
// or a macro. Routes put into a voice's `more` list are written out in full instead and name their
// source, such as "MMX_MIDI_CC1". A negative strength pulls the target down as the source rises.
ModRoute to(const std::string& target, float strength) { return {"", target, strength}; }
Macro macro(const char* name, std::vector<ModRoute> routes) { return {name, std::move(routes)}; }

// Turns the rows into recipes in the order they are written. The kind becomes the first tag and
// can differ from the folder: both Pads and Trancegate pass "Pad", and both Arp and Sequences pass
// "Arp/Sequence". The base is taken by const reference and copied per row, so the caller's voice
// stays unchanged.
std::vector<PresetRecipe> folderOf(const char* folder, const char* kind, const Voice& base, const std::vector<Row>& rows)
{
    std::vector<PresetRecipe> recipes;
    for (const Row& row : rows) {
        // A fresh copy for each row. Edits append to lists such as `wheel`, `more` and `layers`;
        // on a shared voice those additions would pile up from one row to the next.
        Voice voice = base;
        row.edit(voice);
        // Added after the edit and before toRecipe. Adding keeps a gain that the folder or the row
        // has set: a Chords preset starts at 10 dB, so a trim of -2 would leave 8. Done before the
        // edit, a row that assigns gainDb would wipe it out; done after toRecipe, it would no
        // longer reach the recipe.
        voice.gainDb += levelTrimDb(std::string(folder) + "/" + row.name);
        PresetRecipe recipe = toRecipe(voice);
        // The labels are filled in after the conversion, since toRecipe returns a whole new recipe
        // and sees nothing but the voice.
        recipe.folder = folder;
        recipe.name = row.name;
        // '|' separates the tags, while '/' belongs to a tag's own text. The first Bass row
        // becomes "Bass|Dark/Low|Simple/Raw", which is three tags.
        recipe.tags = std::string(kind) + "|" + row.tags;
        recipe.description = row.description;
        recipe.rated = row.rated;
        recipes.push_back(std::move(recipe));
    }
    return recipes;
}

// ---- Bass -------------------------------------------------------------------------------------

std::vector<PresetRecipe> bassPresets()
{
    Voice v;
    // One layer an octave below the key. Rows that assign only the file keep this transpose, so
    // the sine, pulse and FM basses sound an octave down as well; "Sampled Pluck Bass" sets it
    // back to 0 because its recording is already mapped to the right keys.
    v.layers = {{.file = basic("Saw"), .transpose = -12}};
    v.filterType = kAnalogLp24;
    v.cutoff = 0.42;
    v.resonance = 0.2;
    v.envelopeAmount = 0.3;
    // Envelopes are written as attack, decay and release in milliseconds with the sustain level, 0
    // to 1, in third place. Here the level drops to 0.85 within 300 ms and then holds as long as
    // the key is down.
    v.amp = {2, 300, 0.85, 90};
    // Falls further than the level does, to 0.15 in 260 ms, so a note starts bright and settles
    // into a darker body. envelopeAmount sets how far this moves the cutoff, and the rows that
    // want a harder attack raise it rather than change the times.
    v.filterEnvelope = {1, 260, 0.15, 120};
    // A row that assigns `wheel` drops this route, so a row that still wants the filter to open
    // names kCutoff again in its own list. "Wide Reese" does that: detune first, then a smaller
    // cutoff route.
    v.wheel = {to(kCutoff, 0.28f)};
    v.macros = {macro("Cutoff", {to(kCutoff, 0.4f)}), macro("Drive", {to(kDrive, 0.5f)}),
                macro("Decay", {to(kFilterDecay, 0.4f)})};
    v.effects = chain({reverbEffect(0.08, 0.2, 0.7)});
    // The rows' lambdas take their own parameter named v, which hides the folder's voice and
    // refers to the copy made in folderOf. They capture nothing and run only inside this call,
    // after the base is complete.
    return folderOf("Bass", "Bass", v, {
        {"Round Sub", "Dark/Low|Simple/Raw", "A sine sub with a soft click; the wheel adds the upper harmonics.", true,
         [](Voice& v) { v.layers[0].file = basic("Sine"); v.cutoff = 0.3; v.envelopeAmount = 0.1; v.wheel = {to(kCutoff, 0.35f), to(kDrive, 1.2f)}; }},
        {"Saw Growler", "Aggressive|Analog/Warm", "A driven saw through a 24 dB ladder; the wheel opens it.", true,
         [](Voice& v) { v.resonance = 0.45; v.cutoff = 0.38; v.envelopeAmount = 0.45; }},
        {"Square Punch", "Snappy/Short|Analog/Warm", "A synced square with a fast filter snap.", false,
         [](Voice& v) { v.layers[0].file = table("Sync Sweeps", "Square Sync"); v.layers[0].position = 0.2; v.filterEnvelope.decayMs = 140; v.envelopeAmount = 0.45; v.cutoff = 0.5; }},
        {"Acid Line", "Aggressive|Classic Dance", "A squelchy 18 dB filter with high resonance; the wheel raises the cutoff.", true,
         [](Voice& v) { v.filterType = kTbLp18; v.resonance = 0.7; v.cutoff = 0.3; v.envelopeAmount = 0.5; v.sub = false; }},
        {"Wide Reese", "Wide/Fat|DnB/Garage/BrkBeat", "Detuned stacked saws for drum and bass; the wheel widens the detune.", true,
         [](Voice& v) { v.layers[0].unison = 4; v.layers[0].detune = 0.25; v.cutoff = 0.5; v.wheel = {to(kDetune0, 0.5f), to(kCutoff, 0.15f)}; }},
        {"Pulse Thump", "Dark/Low|Snappy/Short", "A round pulse with a short body for tight grooves.", false,
         [](Voice& v) { v.layers[0].file = analog("Round Pulse"); v.amp = {1, 220, 0.4, 80}; v.cutoff = 0.4; v.wheel = {to(kCutoff, 0.6f), to(kEnvAmount, 0.4f)}; }},
        {"FM Knock", "Digital/Cold|Snappy/Short", "A metallic FM body with a percussive knock.", false,
         [](Voice& v) { v.layers[0].file = digital("FM 1-2"); v.cutoff = 0.55; v.envelopeAmount = 0.2; v.amp = {1, 350, 0.5, 100}; v.wheel = {to(kCutoff, 0.4f), to(kFm0, 0.5f)}; }},
        {"Morph Bass", "Complex|Pulsating/Moving", "A saw-to-square table swept by the wheel.", false,
         [](Voice& v) { v.layers[0].file = table("Basic Morphs", "Saw to Square"); v.wheel = {to(kPosition0, 0.8f), to(kCutoff, 0.25f)}; v.cutoff = 0.5; }},
        {"Warm Triangle", "Soft/Thin|Analog/Warm", "A soft triangle bass for mellow lines.", false,
         [](Voice& v) { v.layers[0].file = analog("Warm Triangle"); v.cutoff = 0.6; v.envelopeAmount = 0.05; v.sub = false; v.wheel = {to(kCutoff, 0.3f), to(kResonance, 0.3f)}; }},
        {"Sync Bite", "Aggressive|EDM/Electro", "A hard-synced wave with a biting edge.", true,
         [](Voice& v) { v.layers[0].file = digital("Sync 2.5"); v.cutoff = 0.5; v.wheel = {to(kCutoff, 0.35f)}; }},
        {"Sampled Pluck Bass", "Real Inst.|Snappy/Short", "The sampled pluck bass with a touch of filter.", false,
         [](Voice& v) { v.layers[0].file = instrument("Basses", "Pluck Bass"); v.layers[0].transpose = 0; v.sub = false; v.cutoff = 0.7; v.wheel = {to(kCutoff, -0.45f)}; }},
        {"Dub Wobble", "Wobble|Dubstep/Complextro", "An LFO sweeps the filter; the wheel speeds the wobble.", true,
         [](Voice& v) {
             // The row needs all three parts: a rate and shape for the LFO, a route from it to the
             // cutoff, and a base cutoff low enough to leave the sweep room to open.
             v.lfoRate = 0.18; v.lfoShape = 0; v.lfo = {to(kCutoff, 0.3f)}; v.cutoff = 0.35; v.resonance = 0.4;
             // Assigned as a whole, so the folder's cutoff route is written again, here at 0.1
             // instead of 0.28. The stronger route speeds up the LFO, which leaves the wheel
             // changing the pace of the wobble more than its tone.
             v.wheel = {to("LFO_0_Rate", 0.2f), to(kCutoff, 0.1f)};
         }},
    });
}

// ---- Leads ------------------------------------------------------------------------------------

std::vector<PresetRecipe> leadPresets()
{
    Voice v;
    // Two copies of the same wave, the second slightly sharp and at 0.7 of the level, so they beat
    // without cancelling out completely. Rows with a single wave either pop the second layer or
    // replace the list, and then also clear `more`, whose vibrato route points at the second
    // layer.
    v.layers = {{.file = analog("Bright Saw")}, {.file = analog("Bright Saw"), .fine = 0.08, .level = 0.7}};
    v.cutoff = 0.68;
    v.resonance = 0.2;
    v.envelopeAmount = 0.15;
    v.amp = {4, 500, 0.8, 220};
    v.glide = true;
    v.wheel = {to(kVibrato0, 0.6f)};
    // Sets the vibrato speed of both layers to the same value and leaves its depth to the wheel.
    // With different speeds the two layers would drift apart in pitch as the wheel goes up.
    v.extra = {{oscParam(0, "SuperVibFreq"), 5.5}, {oscParam(1, "SuperVibFreq"), 5.5}};
    // Brings the wheel to the second layer's vibrato at the same 0.6 that `wheel` gives the first,
    // plus a little brightness. The source is spelled out as MIDI controller 1, the modulation
    // wheel, because these routes live in `more`. Rows can therefore replace `wheel` and still
    // keep these two, or clear them separately; clearing removes the brightness along with the
    // vibrato.
    v.more = {{"MMX_MIDI_CC1", oscParam(1, "SuperVibLevel"), 0.6f}, {"MMX_MIDI_CC1", kCutoff, 0.12f}};
    v.macros = {macro("Brightness", {to(kCutoff, 0.3f)}), macro("Detune", {to(kFine1, 0.2f)}),
                macro("Echo", {to(kAmpRelease, 0.3f)})};
    v.effects = chain({delayEffect(3, 0.35, 0.22), reverbEffect(0.18, 0.45)});
    return folderOf("Leads", "Lead", v, {
        {"Classic Saw Lead", "Bright/High|Analog/Warm", "Two detuned saws; the wheel adds vibrato and brightness.", true, [](Voice&) {}},
        {"Square Solo", "Simple/Raw|Analog/Warm", "A square lead with a rounded top.", false,
         [](Voice& v) { v.layers[0].file = basic("Square"); v.layers[1].file = basic("Square"); v.cutoff = 0.58; }},
        {"Sync Screamer", "Aggressive|EDM/Electro", "A hard-sync table lead; the wheel drives the sync sweep.", true,
         [](Voice& v) { v.layers[0].file = table("Sync Sweeps", "Saw Sync Wide"); v.layers[0].position = 0.4; v.layers.pop_back(); v.more.clear(); v.wheel = {to(kPosition0, 0.6f)}; }},
        {"Supersaw Anthem", "Wide/Fat|Trance", "Seven stacked saws for big melodies.", true,
         [](Voice& v) { v.layers = {{.file = basic("Saw"), .level = 0.8, .unison = 7, .detune = 0.3}}; v.more.clear(); v.wheel = {to(kDetune0, 0.5f), to(kCutoff, 0.1f)}; v.volume = 0.5; }},
        {"Flute Lead", "Soft/Thin|Simple/Raw", "A breathy sine lead with a slow vibrato on the wheel.", false,
         [](Voice& v) { v.layers = {{.file = basic("Sine")}}; v.noise = 0.08; v.cutoff = 0.8; v.more.clear(); v.amp.attackMs = 40; v.wheel.push_back(to(kNoise0, 0.4f)); v.wheel.push_back(to(kCutoff, -0.4f)); }},
        {"FM Whistle", "Digital/Cold|Bright/High", "A bright FM tone; the wheel adds FM depth.", false,
         [](Voice& v) { v.layers = {{.file = digital("FM 1-3")}}; v.more.clear(); v.wheel = {to(kFm0, 0.6f)}; v.cutoff = 0.75; }},
        {"Pulse Chiptune", "Digital/Cold|Simple/Raw|Film/Game Music", "A thin 10 % pulse as in old game consoles.", false,
         [](Voice& v) { v.layers = {{.file = basic("Pulse 10")}}; v.filterType = kOnePoleLp; v.cutoff = 0.9; v.more.clear(); v.glide = false; v.wheel = {to(kCutoff, -0.45f)}; }},
        {"Formant Lead", "Complex|Voice", "A vowel table lead; the wheel moves through the vowels.", true,
         [](Voice& v) { v.layers = {{.file = table("Formant Vowels", "A E I O U")}}; v.more.clear(); v.wheel = {to(kPosition0, 0.9f)}; }},
        {"Ring Lead", "Digital/Cold|Aggressive", "A ring-modulated table for cutting lines.", false,
         [](Voice& v) { v.layers = {{.file = table("FM and Ring", "Ring Sweep"), .position = 0.3}}; v.more.clear(); v.wheel = {to(kPosition0, 0.6f)}; }},
        {"Warm Mono", "Analog/Warm|Dark/Low", "A dark, gliding mono lead with a resonant peak.", false,
         [](Voice& v) { v.cutoff = 0.5; v.resonance = 0.45; v.layers[0].transpose = -12; }},
        {"Hollow Lead", "Soft/Thin|Analog/Warm", "A hollow analog wave with a gentle filter.", false,
         [](Voice& v) { v.layers[0].file = analog("Hollow"); v.layers[1].file = analog("Hollow"); v.cutoff = 0.6; }},
        {"Distorted Lead", "Aggressive|Noise/LoFi", "A driven, gritty lead through the distortion.", false,
         [](Voice& v) { v.drive = 1.5; v.effects = chain({driveEffect(0.5, -2, 6000), delayEffect(3, 0.3, 0.18)}); v.wheel.push_back(to(kCutoff, 0.3f)); v.wheel.push_back(to(kDrive, 1.0f)); }},
    });
}

// ---- Pads -------------------------------------------------------------------------------------

std::vector<PresetRecipe> padPresets()
{
    Voice v;
    // The triangle an octave up, at half level, gives the pad its top. Rows that assign `layers`
    // lose it and start from a single layer, whereas "Dark Drone" edits both layers by index and
    // so depends on there being two.
    v.layers = {{.file = analog("Soft Saw"), .unison = 4, .detune = 0.18}, {.file = basic("Triangle"), .transpose = 12, .level = 0.5}};
    v.cutoff = 0.55;
    v.resonance = 0.1;
    v.amp = {300, 1500, 0.85, 1800};
    // Slower than the level: the pad is at full volume after 300 ms, but the filter goes on
    // opening until 900 ms. The sound thus keeps brightening after it has faded in, and the long
    // releases of both envelopes let it darken and fade together.
    v.filterEnvelope = {900, 2000, 0.5, 1500};
    v.envelopeAmount = 0.15;
    // Set low for a held chord of several stacked voices. Rows with a different source set their
    // own: the narrow noise band of "Wind Texture" goes to 1.5, and "Bright Supersaw Pad" to 1.0.
    v.volume = 0.5;
    v.lfoRate = 0.05;
    // A barely audible drift of the filter, 0.06 at a slow rate. Rows that move a wavetable
    // instead assign `lfo`, which removes this route, and usually choose a rate of their own to go
    // with it.
    v.lfo = {to(kCutoff, 0.06f)};
    v.wheel = {to(kCutoff, 0.25f)};
    v.macros = {macro("Brightness", {to(kCutoff, 0.3f)}), macro("Motion", {to("LFO_0_Rate", 0.3f)}),
                macro("Swell", {to(kAmpAttack, 0.4f)})};
    v.effects = chain({chorusEffect(0.35, 0.35), reverbEffect(0.35, 0.8)});
    return folderOf("Pads", "Pad", v, {
        {"Warm Strings Pad", "Analog/Warm|Slow/Release", "Soft stacked saws with an octave of triangle on top; the wheel opens them.", true, [](Voice&) {}},
        {"Glass Pad", "Bright/High|Digital/Cold", "A glassy bell table held as a pad; the wheel opens it.", true,
         [](Voice& v) { v.layers = {{.file = table("Bells and Metal", "Glass"), .position = 0.2}}; v.cutoff = 0.55; v.wheel = {to(kCutoff, 0.35f)}; }},
        {"Choir Pad", "Voice|Soft/Thin|Ambient/Chillout", "The sampled choir with a slow swell; the wheel opens it.", true,
         [](Voice& v) { v.layers = {{.file = instrument("Voices", "Choir Ah"), .level = 2.0}}; v.cutoff = 0.65; }},
        {"Dark Drone", "Dark/Low|Industrial/Dark", "A low, filtered drone that the wheel brightens.", false,
         [](Voice& v) { v.layers[0].transpose = -12; v.layers[1].transpose = 0; v.cutoff = 0.38; }},
        {"Shimmer Cloud", "Grainy/Cloudy|Ambient/Chillout", "A granular shimmer cloud held under a long reverb; the wheel opens it.", true,
         [](Voice& v) { v.layers = {{.file = granular("Textures", "Shimmer Cloud"), .level = 2.0}}; v.amp.attackMs = 40; v.cutoff = 0.5; v.wheel = {to(kCutoff, 0.4f)}; }},
        {"PWM Pad", "Analog/Warm|Pulsating/Moving", "A pulse-width table moved by the LFO; the wheel opens it.", false,
         [](Voice& v) { v.layers = {{.file = table("Pulse Width", "Soft PWM"), .unison = 3}}; v.lfo = {to(kPosition0, 0.4f)}; v.lfoRate = 0.08; }},
        {"Vowel Pad", "Voice|Complex", "A slowly drifting vowel table; the wheel moves the vowel.", false,
         [](Voice& v) { v.layers = {{.file = table("Formant Vowels", "Low Choir"), .unison = 3}}; v.wheel = {to(kPosition0, 0.8f)}; }},
        {"Bowed Pad", "Real Inst.|Slow/Release", "The sampled bowed pad with a long tail; the wheel opens it.", false,
         [](Voice& v) { v.layers = {{.file = instrument("Pads", "Bowed Pad"), .level = 2.0}}; v.cutoff = 0.55; }},
        {"Harmonic Sweep", "Complex|Pulsating/Moving", "Harmonics build and fall with the LFO; the wheel adds FM sidebands.", false,
         [](Voice& v) { v.layers = {{.file = table("Harmonic Series", "Partial Sweep"), .unison = 3}}; v.lfo = {to(kPosition0, 0.5f)}; v.lfoRate = 0.06; v.cutoff = 0.5; v.wheel = {to(kFm0, 0.2f)}; }},
        {"Wind Texture", "Noise/LoFi|Film/Game Music", "A breathy noise band for film scores; the wheel narrows it to a whistle.", false,
         [](Voice& v) { v.layers = {{.file = table("Noise Spectra", "Breath")}}; v.filterType = kBp12; v.cutoff = 0.5; v.resonance = 0.3; v.wheel = {to(kResonance, 0.45f)}; v.volume = 1.5; }},
        {"Resampled Saws", "Wide/Fat|Analog/Warm", "Drifting saws from the resampler; the wheel opens them.", false,
         [](Voice& v) { v.layers = {{.file = resampled("Synths", "Drifting Saws"), .level = 2.0}}; v.cutoff = 0.62; }},
        {"Bright Supersaw Pad", "Bright/High|Wide/Fat|Trance", "A wide supersaw pad for breakdowns; the wheel opens it.", true,
         [](Voice& v) { v.layers = {{.file = basic("Saw"), .unison = 7, .detune = 0.3}}; v.cutoff = 0.72; v.volume = 1.0; }},
    });
}

// ---- Plucked ----------------------------------------------------------------------------------

std::vector<PresetRecipe> pluckPresets()
{
    Voice v;
    v.layers = {{.file = basic("Saw"), .level = 2.0}};
    v.cutoff = 0.35;
    v.resonance = 0.25;
    v.envelopeAmount = 0.45;
    // With a sustain of 0 the note dies away within 450 ms even while the key is held, which is
    // what makes these sounds plucks. A row that lengthens the sound raises the decay; raising the
    // release alone would change only what follows the key's release.
    v.amp = {1, 450, 0.0, 250};
    // Closes in 180 ms, well before the level has gone at 450 ms, so the attack is bright and the
    // tail dull. The wheel stretches this decay, which makes the pluck seem longer without
    // changing the length of the note itself.
    v.filterEnvelope = {1, 180, 0.0, 200};
    v.velocity = 0.5;
    v.wheel = {to(kFilterDecay, 0.5f), to(kCutoff, 0.35f)};
    v.macros = {macro("Tone", {to(kCutoff, 0.3f)}), macro("Snap", {to(kEnvAmount, 0.3f)}),
                macro("Length", {to(kAmpDecay, 0.3f)})};
    v.effects = chain({delayEffect(2, 0.3, 0.2), reverbEffect(0.2, 0.5)});
    v.volume = 0.8;
    // The sampled rows replace both the amp envelope and the wheel. Their recordings decay by
    // themselves, so the envelope is made long, 2000 ms for the harp, and the filter envelope is
    // turned down to keep it from stamping the synth pluck on the sample.
    return folderOf("Plucked", "Plucked", v, {
        {"Saw Pluck", "Snappy/Short|EDM/Electro", "A classic filtered saw pluck; the wheel lengthens and opens it.", true, [](Voice&) {}},
        {"Square Pluck", "Snappy/Short|Simple/Raw", "A hollow square pluck an octave up; the wheel lengthens and opens it.", false,
         [](Voice& v) { v.layers[0].file = basic("Square"); v.layers[0].transpose = 12; v.cutoff = 0.3; }},
        {"Harp", "Real Inst.|Soft/Thin", "The sampled harp, with the wheel opening the filter.", true,
         [](Voice& v) { v.layers[0].file = instrument("Plucked", "Harp"); v.cutoff = 0.4; v.envelopeAmount = 0.15; v.amp = {1, 2000, 0.0, 600}; v.wheel = {to(kCutoff, 0.4f)}; }},
        {"Plucked String", "Real Inst.|Analog/Warm", "The sampled plucked string; the wheel opens the filter.", false,
         [](Voice& v) { v.layers[0].file = instrument("Plucked", "Plucked String"); v.cutoff = 0.32; v.envelopeAmount = 0.15; v.amp = {1, 1500, 0.0, 400}; v.wheel = {to(kCutoff, 0.4f)}; }},
        {"FM Pluck", "Digital/Cold|Bright/High", "A bright FM pluck with a metallic edge; the wheel deepens the FM.", false,
         [](Voice& v) { v.layers[0].file = digital("FM 1-1 Hard"); v.cutoff = 0.5; v.wheel = {to(kFm0, 0.6f), to(kFilterDecay, 0.3f)}; }},
        {"Marimba Pluck", "Real Inst.|Snappy/Short|World/Folk", "The sampled marimba; the wheel muffles the mallets.", false,
         [](Voice& v) { v.layers[0].file = instrument("Mallets", "Marimba"); v.cutoff = 0.75; v.envelopeAmount = 0.0; v.amp = {1, 900, 0.0, 300}; v.wheel = {to(kCutoff, -0.45f)}; }},
        {"Supersaw Pluck", "Wide/Fat|Trance", "A stacked-saw pluck for trance leads; the wheel lengthens and opens it.", true,
         [](Voice& v) { v.layers[0].unison = 6; v.layers[0].detune = 0.25; v.layers[0].transpose = 12; v.cutoff = 0.4; v.resonance = 0.1; v.volume = 0.55; }},
        {"Sync Pluck", "Aggressive|Digital/Cold", "A hard-synced pluck; the wheel sweeps the sync.", false,
         [](Voice& v) { v.layers[0].file = table("Sync Sweeps", "Square Sync"); v.layers[0].position = 0.3; v.cutoff = 0.5; v.wheel = {to(kPosition0, 0.6f)}; }},
        {"Kalimba", "World/Folk|Soft/Thin", "A soft sine-and-bell pluck; the wheel brings the bell tine forward.", false,
         [](Voice& v) { v.layers = {{.file = basic("Sine")}, {.file = additive("Bell"), .transpose = 12, .level = 0.2}}; v.cutoff = 0.8; v.amp = {1, 600, 0.0, 300};
                        // Addresses the bell by its place in the list: it is the second layer,
                        // hence index 1. Swapping the two layers would make the wheel raise the
                        // sine instead. The bell starts at 0.2, so it is faintly there before the
                        // wheel moves.
                        v.wheel = {to(oscParam(1, "Volume"), 0.8f)}; }},
        {"Resonant Blip", "Snappy/Short|Minimal/Techno", "A short, resonant blip for minimal grooves; the wheel lengthens and opens it.", false,
         [](Voice& v) { v.layers[0].transpose = 12; v.filterType = kTbLp18; v.cutoff = 0.32; v.resonance = 0.65; v.envelopeAmount = 0.3;
                        // Replaces the whole amp envelope but just the decay of the filter's,
                        // which keeps the folder's attack, sustain and release. The filter still
                        // closes first, 90 ms against 160. The wheel goes to the amp decay here,
                        // as a longer filter decay could not outlast so short a note.
                        v.amp = {1, 160, 0.0, 120}; v.filterEnvelope.decayMs = 90; v.wheel = {to(kCutoff, 0.35f), to(kAmpDecay, 0.3f)}; }},
        {"Triangle Drop", "Soft/Thin|Simple/Raw", "A soft triangle pluck; the wheel adds FM for a harder edge.", false,
         [](Voice& v) { v.layers[0].file = basic("Triangle"); v.cutoff = 0.55; v.wheel = {to(kFm0, 0.4f)}; }},
        {"Hollow Pluck", "Soft/Thin|Analog/Warm", "A hollow analog wave plucked, with a woody knock; the wheel opens it.", false,
         [](Voice& v) { v.layers[0].file = analog("Hollow"); v.cutoff = 0.3; v.resonance = 0.4; v.envelopeAmount = 0.3; v.wheel = {to(kCutoff, 0.4f)}; }},
    });
}


// ---- Arp --------------------------------------------------------------------------------------

// The first arpeggiator: speed (3 is 1/32, 4 1/16, 5 1/8, 6 1/4), octaves 0..3, gate 0..1,
// mode (0 up, 1 down, 2 up and down, 7 chords), pattern length.
std::vector<ParamValue> arp(int32_t speed, int32_t octaves, double gate, int32_t mode, int32_t length = 16)
{
    // Returns the full set of arpeggiator settings, so assigning it to `extra` leaves nothing over
    // from the folder's pattern. Octaves count the extra ones: 0 stays on the held notes, and
    // arp(3, 2, 0.6, 0) runs over three octaves in thirty-seconds. The integers are cast because
    // braces reject a non-constant int32_t where a double is wanted. Values are passed on without
    // a range check.
    return {{"ARP_0_Enabled", 1.0}, {"ARP_0_Speed", double(speed)}, {"ARP_0_Octaves", double(octaves)},
            {"ARP_0_Gate", gate},    {"ARP_0_Mode", double(mode)},   {"ARP_0_PattLen", double(length)}};
}

std::vector<PresetRecipe> arpPresets()
{
    Voice v;
    v.layers = {{.file = analog("Bright Saw")}};
    // Set once for the folder. The rows change only the parameters from arp() and rely on this
    // flag staying true.
    v.arpeggiate = true;
    // Sixteenths, two octaves, upwards, with notes held for half of their step. At 120 beats a
    // minute a sixteenth lasts 125 ms, so the key is down for about 62 ms, and the short decays
    // below are chosen on that scale. Rows that assign `extra` must bring a complete arp() of
    // their own, because it replaces this list.
    v.extra = arp(4, 1, 0.5, 0);
    v.cutoff = 0.45;
    v.resonance = 0.3;
    v.envelopeAmount = 0.35;
    v.amp = {1, 250, 0.3, 150};
    v.filterEnvelope = {1, 150, 0.1, 120};
    // Upwards, as the base cutoff is low. Rows with a cutoff of 0.75 or more have little room left
    // above and turn the wheel round to a negative strength, as "Bell Sparkle" and "Marimba Steps"
    // do.
    v.wheel = {to(kCutoff, 0.4f)};
    v.macros = {macro("Cutoff", {to(kCutoff, 0.3f)}), macro("Gate", {to("ARP_0_Gate", 0.4f)}),
                macro("Resonance", {to(kResonance, 0.4f)})};
    v.effects = chain({delayEffect(3, 0.4, 0.25), reverbEffect(0.15, 0.4)});
    return folderOf("Arp", "Arp/Sequence", v, {
        {"Up Sixteenths", "Bright/High|Trance", "A saw arpeggio rising in sixteenths over two octaves.", true, [](Voice&) {}},
        {"Down Cascade", "Pulsating/Moving|EDM/Electro", "A square arpeggio falling in sixteenths.", false,
         [](Voice& v) { v.layers[0].file = basic("Square"); v.extra = arp(4, 2, 0.5, 1); }},
        {"Bouncing Pulse", "Snappy/Short|Minimal/Techno", "A narrow pulse going up and down in short notes.", false,
         [](Voice& v) { v.layers[0].file = basic("Pulse 25"); v.extra = arp(4, 1, 0.3, 2); v.cutoff = 0.55; v.wheel = {to(kCutoff, 0.4f), to(kResonance, 0.4f)}; }},
        {"Chord Pulse", "Chord/Stab|House", "The held chord repeated as eighth-note stabs.", true,
         [](Voice& v) { v.extra = arp(5, 0, 0.4, 7, 8); v.cutoff = 0.5; }},
        {"Bell Sparkle", "Bright/High|Organ/Bell", "A bell table in thirty-second notes over three octaves.", true,
         [](Voice& v) { v.layers[0].file = table("Bells and Metal", "Glass"); v.extra = arp(3, 2, 0.6, 0); v.cutoff = 0.8; v.amp = {1, 300, 0.0, 300}; v.wheel = {to(kCutoff, -0.45f)}; }},
        {"FM Ripples", "Digital/Cold|Complex", "FM tones rippling up and down.", false,
         [](Voice& v) { v.layers[0].file = digital("FM 1-2"); v.extra = arp(4, 1, 0.5, 2); v.cutoff = 0.7; v.wheel = {to(kFm0, 0.5f)}; }},
        {"Slow Eighths", "Soft/Thin|Ambient/Chillout", "A soft triangle arpeggio in eighths with a long echo.", false,
         [](Voice& v) { v.layers[0].file = basic("Triangle"); v.extra = arp(5, 1, 0.8, 0); v.cutoff = 0.7; v.amp = {5, 500, 0.5, 400}; v.wheel = {to(kFm0, 0.6f)}; }},
        {"Acid Arp", "Aggressive|Classic Dance", "A resonant 18 dB filter in a sixteenth run.", true,
         [](Voice& v) { v.filterType = kTbLp18; v.resonance = 0.65; v.cutoff = 0.3; v.extra = arp(4, 1, 0.5, 0); }},
        {"Supersaw Runner", "Wide/Fat|Trance", "Stacked saws racing up in thirty-seconds.", false,
         [](Voice& v) { v.layers[0].unison = 5; v.layers[0].detune = 0.22; v.layers[0].transpose = 12; v.extra = arp(3, 1, 0.5, 0); v.volume = 0.6; }},
        {"Vowel Steps", "Voice|Pulsating/Moving", "A vowel table stepping in quarters; the wheel moves the vowel.", false,
         [](Voice& v) { v.layers[0].file = table("Formant Vowels", "A to O"); v.extra = arp(6, 1, 0.9, 0); v.wheel = {to(kPosition0, 0.8f)}; v.cutoff = 0.7; }},
        {"Sync Arp", "Aggressive|EDM/Electro", "A synced wave sweeping as it climbs.", false,
         [](Voice& v) { v.layers[0].file = table("Sync Sweeps", "Triangle Sync"); v.layers[0].position = 0.4; v.extra = arp(4, 2, 0.5, 0); v.wheel = {to(kPosition0, 0.6f)}; }},
        {"Marimba Steps", "Real Inst.|World/Folk", "The sampled marimba in an up and down eighth pattern.", false,
         [](Voice& v) { v.layers[0].file = instrument("Mallets", "Marimba"); v.extra = arp(5, 1, 0.6, 2); v.cutoff = 0.75; v.amp = {1, 800, 0.0, 300}; v.wheel = {to(kCutoff, -0.6f), to(kDrive, 1.0f)}; }},
    });
}

// ---- Sequences --------------------------------------------------------------------------------

std::vector<PresetRecipe> sequencePresets()
{
    Voice v;
    v.layers = {{.file = basic("Saw"), .transpose = -12}};
    // Adds weight under the low saw. Rows whose source should stand alone switch it off: the acid
    // line, the FM bass, the chord stabs and the sine pluck. Those which keep it and play an
    // octave higher, like "Pulse Motor", get their low end from it.
    v.sub = true;
    v.arpeggiate = true;
    // An octave range of 0 makes the pattern roll through the held notes without climbing, which
    // suits a bass line; the Arp folder starts at 1 for a rising figure. Rows that should jump
    // octaves pass 1 or 2.
    v.extra = arp(4, 0, 0.45, 0, 16);
    v.cutoff = 0.35;
    v.resonance = 0.35;
    v.envelopeAmount = 0.4;
    v.amp = {1, 200, 0.4, 100};
    v.filterEnvelope = {1, 140, 0.05, 100};
    v.wheel = {to(kCutoff, 0.3f)};
    v.macros = {macro("Cutoff", {to(kCutoff, 0.3f)}), macro("Accent", {to(kEnvAmount, 0.3f)}),
                macro("Length", {to("ARP_0_Gate", 0.4f)})};
    v.effects = chain({compressorEffect(0.4, 3), delayEffect(2, 0.25, 0.12)});
    // Shares the tag "Arp/Sequence" with the Arp folder, so the folder name is what tells the two
    // groups apart.
    return folderOf("Sequences", "Arp/Sequence", v, {
        {"Rolling Bassline", "Dark/Low|Minimal/Techno", "A low saw rolling through the held chord in sixteenths.", true, [](Voice&) {}},
        {"Octave Bass Run", "Dark/Low|House", "A square bass jumping octaves up and down.", false,
         [](Voice& v) { v.layers[0].file = basic("Square"); v.extra = arp(4, 1, 0.4, 2); }},
        {"Acid Sequence", "Aggressive|Classic Dance", "A squelchy acid line in sixteenths.", true,
         [](Voice& v) { v.filterType = kTbLp18; v.resonance = 0.7; v.cutoff = 0.25; v.sub = false; v.extra = arp(4, 1, 0.5, 0); }},
        {"Pulse Motor", "Pulsating/Moving|EDM/Electro", "A pulse motor in thirty-second notes.", false,
         [](Voice& v) { v.layers[0].file = basic("Pulse 25"); v.layers[0].transpose = 0; v.extra = arp(3, 0, 0.5, 0); }},
        {"Dark Techno Loop", "Industrial/Dark|Minimal/Techno", "A driven, dark loop falling in sixteenths.", false,
         [](Voice& v) { v.layers[0].file = basic("Square"); v.drive = 1.6; v.cutoff = 0.45; v.resonance = 0.5; v.extra = arp(4, 1, 0.35, 1); }},
        {"FM Sequence", "Digital/Cold|Complex", "An FM bass stepping through the chord.", false,
         [](Voice& v) { v.layers[0].file = digital("Ring 1-5"); v.cutoff = 0.55; v.sub = false; v.extra = arp(4, 1, 0.5, 2); v.wheel = {to(kFm0, 0.5f)}; }},
        {"Chord Chopper", "Chord/Stab|House", "The chord chopped into sixteenth stabs.", true,
         [](Voice& v) { v.layers[0].transpose = 0; v.sub = false; v.extra = arp(4, 0, 0.3, 7); v.cutoff = 0.5; }},
        {"Sync Stepper", "Aggressive|Digital/Cold", "A synced bass stepping up and down in eighths.", false,
         [](Voice& v) { v.layers[0].file = table("Sync Sweeps", "Square Sync"); v.layers[0].position = 0.5; v.extra = arp(5, 1, 0.6, 2); v.cutoff = 0.5; }},
        {"Soft Pluck Sequence", "Soft/Thin|Ambient/Chillout", "A soft sine pluck sequence with echoes.", false,
         [](Voice& v) { v.layers[0].file = basic("Sine"); v.layers[0].transpose = 0; v.sub = false; v.cutoff = 0.6; v.extra = arp(5, 2, 0.5, 0); v.wheel = {to(kCutoff, 0.5f), to(kDrive, 1.5f)}; }},
        {"Wobble Sequence", "Wobble|Dubstep/Complextro", "The LFO wobbles the filter while the notes roll.", false,
         [](Voice& v) { v.lfoRate = 0.2; v.lfo = {to(kCutoff, 0.25f)}; v.extra = arp(4, 0, 0.6, 0); }},
        {"Morphing Steps", "Pulsating/Moving|Complex", "A morphing table moved by the LFO as the steps rise.", false,
         [](Voice& v) { v.layers[0].file = table("Basic Morphs", "Harmonic Build"); v.lfoRate = 0.1; v.lfo = {to(kPosition0, 0.5f)}; v.cutoff = 0.55; v.extra = arp(4, 1, 0.5, 0); v.wheel = {to(kCutoff, 0.4f), to(kPosition0, 0.5f)}; }},
        {"Noise Hat Sequence", "Noise/LoFi|Snappy/Short", "A bass sequence with a noisy, hat-like top.", false,
         [](Voice& v) { v.noise = 0.4; v.cutoff = 0.5; v.extra = arp(3, 0, 0.25, 0); }},
    });
}


// ---- Bells ------------------------------------------------------------------------------------

std::vector<PresetRecipe> bellPresets()
{
    Voice v;
    v.layers = {{.file = table("Bells and Metal", "Tubular")}};
    v.filterType = kAnalogLp12;
    v.cutoff = 0.8;
    // A sustain of 0 with a long decay: the bell rings for about 2.5 s under a held key, and
    // letting go leads into a 1.5 s release instead of cutting it off. Rows that want a longer or
    // shorter ring mostly change decayMs alone and keep the rest.
    v.amp = {1, 2500, 0.0, 1500};
    v.velocity = 0.6;
    // Moves through the frames of the bell table. The rows that load a sample or a single wave
    // have no frames to move through, so they replace this route with one to the filter or the FM
    // depth.
    v.wheel = {to(kPosition0, 0.6f)};
    v.macros = {macro("Brightness", {to(kCutoff, -0.3f)}), macro("Metal", {to(kPosition0, 0.5f)}),
                macro("Ring", {to(kAmpDecay, 0.3f)})};
    v.effects = chain({reverbEffect(0.3, 0.7)});
    return folderOf("Bells", "Organ/Bell", v, {
        {"Tubular Chime", "Bright/High|Slow/Release", "A tubular bell table; the wheel makes it more metallic.", true, [](Voice&) {}},
        {"Church Bell", "Dark/Low|Film/Game Music", "A heavy church bell with a long ring.", true,
         [](Voice& v) { v.layers[0].file = table("Bells and Metal", "Church Bell"); v.layers[0].transpose = -12; v.amp.decayMs = 4000; }},
        {"Glass Chime", "Bright/High|Digital/Cold", "A thin glass chime.", false,
         [](Voice& v) { v.layers[0].file = table("Bells and Metal", "Glass"); v.layers[0].transpose = 12; v.amp.decayMs = 1500; }},
        {"Gong Swell", "Dark/Low|Complex", "A gong table with a slow bloom.", false,
         [](Voice& v) { v.layers[0].file = table("Bells and Metal", "Gong"); v.amp = {80, 3500, 0.0, 2000}; v.cutoff = 0.65; }},
        {"Metal Plate", "Aggressive|Industrial/Dark", "A struck metal plate.", false,
         [](Voice& v) { v.layers[0].file = table("Bells and Metal", "Metal Plate"); v.amp.decayMs = 1800; }},
        {"Struck Bar", "Snappy/Short|World/Folk", "A short struck bar.", false,
         [](Voice& v) { v.layers[0].file = table("Bells and Metal", "Struck Bar"); v.amp = {1, 900, 0.0, 500}; }},
        {"Sampled Glass Bell", "Real Inst.|Bright/High", "The sampled glass bell; the wheel closes the filter.", true,
         [](Voice& v) { v.layers[0].file = instrument("Bells", "Glass Bell"); v.wheel = {to(kCutoff, -0.35f)}; }},
        {"Sampled Tubular", "Real Inst.|Slow/Release", "The sampled tubular bell.", false,
         [](Voice& v) { v.layers[0].file = instrument("Bells", "Tubular Bell"); v.wheel = {to(kCutoff, -0.35f)}; }},
        {"FM Bell", "Digital/Cold|Pop/Chart", "A classic FM bell; the wheel deepens the FM.", true,
         [](Voice& v) { v.layers[0].file = digital("FM 1-3"); v.wheel = {to(kFm0, 0.6f)}; v.amp.decayMs = 2000; }},
        {"Music Box", "Soft/Thin|Film/Game Music", "A tiny music-box tine two octaves up.", false,
         [](Voice& v) { v.layers = {{.file = additive("Bell"), .transpose = 24}}; v.amp = {1, 1200, 0.0, 800}; v.wheel = {to(kCutoff, -0.2f)}; }},
        {"Ring Bells", "Complex|Digital/Cold", "Ring-modulated bells in fifths.", false,
         [](Voice& v) { v.layers[0].file = table("FM and Ring", "Ring Fifths"); v.amp.decayMs = 2200; }},
        {"Vibraphone", "Real Inst.|Soft/Thin|Ambient/Chillout", "The sampled vibraphone with a gentle tremolo.", false,
         [](Voice& v) { v.layers[0].file = instrument("Mallets", "Vibraphone"); v.lfoRate = 0.08; v.lfo = {to("AMP_ 0_Volume", 0.15f)}; v.wheel = {to(kCutoff, -0.35f)}; }},
    });
}

// ---- Chords -----------------------------------------------------------------------------------

// The chorder's three voices at these offsets from the key. Stacked voices that all start at
// the same phase would add up to a spike at every chord.
std::vector<ParamValue> chorder(int32_t a, int32_t b, int32_t c = 0)
{
    // The chord belongs to the first oscillator alone; a second layer in the same voice plays just
    // the key. A voice takes two values, a switch and an offset in semitones, and an offset
    // without its switch would have no voice to shift. These first five values are there for every
    // chord.
    std::vector<ParamValue> values = {{oscParam(0, "StartPhase"), -0.05},
                                      {oscParam(0, "Chorder1Enabled"), 1.0}, {oscParam(0, "Chorder1Offset"), double(a)},
                                      {oscParam(0, "Chorder2Enabled"), 1.0}, {oscParam(0, "Chorder2Offset"), double(b)}};
    // An offset of 0 means "no third voice", so a third voice in unison with the key cannot be
    // asked for. chorder(7, 12) returns five values, chorder(3, 7, 10) seven. The first two
    // offsets have no such meaning for 0 and are switched on whatever their value.
    if (c != 0) {
        values.push_back({oscParam(0, "Chorder3Enabled"), 1.0});
        values.push_back({oscParam(0, "Chorder3Offset"), double(c)});
    }
    return values;
}

std::vector<PresetRecipe> chordPresets()
{
    Voice v;
    v.layers = {{.file = analog("Bright Saw"), .level = 2.0, .unison = 2, .detune = 0.1}};
    // Root, fifth and octave: no third, so the chord is neither major nor minor. Rows replace
    // `extra` as a whole, and because chorder() repeats the start phase each time, they do not
    // lose it.
    v.extra = chorder(7, 12);
    v.cutoff = 0.5;
    v.resonance = 0.15;
    v.envelopeAmount = 0.3;
    v.amp = {2, 500, 0.3, 250};
    v.filterEnvelope = {1, 250, 0.2, 200};
    // A boost for the whole folder, to which folderOf adds the trim of the single preset. The
    // trims are relative to this figure, so changing it moves the level of all the chord presets
    // by the same number of decibels.
    v.gainDb = 10.0;
    v.wheel = {to(kCutoff, 0.3f)};
    v.macros = {macro("Cutoff", {to(kCutoff, 0.3f)}), macro("Decay", {to(kAmpDecay, 0.3f)}),
                macro("Space", {to(kAmpRelease, 0.3f)})};
    v.effects = chain({chorusEffect(0.3, 0.3), reverbEffect(0.22, 0.55)});
    return folderOf("Chords", "Chord/Stab", v, {
        {"Fifth Stab", "Classic Dance|Analog/Warm", "Saws stacked in fifths and octaves for dance stabs; the wheel opens them.", true, [](Voice&) {}},
        {"Minor Seventh Stab", "House|Snappy/Short", "Every key plays a short, bright minor seventh chord; the wheel opens it further.", true,
         [](Voice& v) { v.extra = chorder(3, 7, 10); v.cutoff = 0.5; v.envelopeAmount = 0.15; v.amp = {1, 220, 0.0, 150}; v.filterEnvelope = {1, 120, 0.0, 100};
                        // The edit above gives 3, 7 and 10 semitones over the key, so C also
                        // sounds E flat, G and B flat. The sustain of 0 makes it a stab of 220 ms,
                        // and the stronger wheel route makes up for the smaller envelope amount.
                        v.wheel = {to(kCutoff, 0.4f)}; }},
        {"Major Chord Pad", "Soft/Thin|Pop/Chart", "A major chord under every key, slow and soft; the wheel opens it.", false,
         [](Voice& v) { v.extra = chorder(4, 7); v.amp = {300, 800, 0.7, 900}; v.cutoff = 0.45; }},
        {"Dub Chord", "Dark/Low|Minimal/Techno", "A filtered minor chord with a long echo; the wheel opens it.", true,
         [](Voice& v) { v.extra = chorder(3, 7); v.cutoff = 0.35; v.effects = chain({delayEffect(3, 0.5, 0.3), reverbEffect(0.2, 0.6)}); }},
        {"Power Chord", "Aggressive|Simple/Raw", "Squares in a fifth with the octave below, squeezed by a compressor; the wheel opens the filter.", false,
         [](Voice& v) { v.layers[0].file = basic("Square"); v.extra = chorder(7, -12); v.cutoff = 0.38; v.envelopeAmount = 0.1; v.wheel = {to(kCutoff, 0.4f)};
                        // Offsets may be negative: with 7 and -12 the key gets a fifth above and
                        // the octave below. The assigned chain replaces the folder's, so the
                        // chorus is gone as well and the reverb is given again with less of it.
                        v.effects = chain({compressorEffect(0.35, 4), reverbEffect(0.15, 0.4)}); }},
        {"Organ Chord", "Organ/Bell|House", "An organ chord for house pianos and stabs; the wheel opens it and pulls out a 2' drawbar.", false,
         [](Voice& v) { v.layers = {{.file = additive("Organ Full")}, {.file = basic("Sine"), .transpose = 24, .level = 0.0}}; v.extra = chorder(4, 7, 12);
                        // The sine two octaves up is the second layer and starts at level 0, so
                        // kUpperDrawbar can bring it in from silence. It stays a single note over
                        // the chord, since chorder() sets up the first oscillator only.
                        v.amp = {2, 300, 0.8, 150}; v.cutoff = 0.5; v.envelopeAmount = 0.1; v.wheel = {to(kUpperDrawbar, 1.0f), to(kCutoff, 0.3f)}; }},
        {"Sus Stack", "Wide/Fat|Trance", "A suspended chord of bright, stacked saws; the wheel widens the detune.", false,
         [](Voice& v) { v.layers[0].unison = 5; v.extra = chorder(5, 7, 12); v.cutoff = 0.75; v.envelopeAmount = 0.1; v.wheel = {to(kDetune0, 0.5f), to(kCutoff, -0.2f)}; }},
        {"Square Ninth", "Digital/Cold|HipHop/Trap", "Squares in a minor ninth, an octave up; the wheel opens them.", false,
         [](Voice& v) { v.layers[0] = {.file = basic("Square"), .transpose = 12}; v.extra = chorder(3, 10); v.cutoff = 0.4; }},
        {"Glass Chord", "Bright/High|Ambient/Chillout", "A glassy table chord with long tails; the wheel makes it more metallic.", false,
         [](Voice& v) { v.layers[0] = {.file = table("Bells and Metal", "Glass")}; v.extra = chorder(7, 14); v.amp = {1, 1500, 0.0, 1200}; v.cutoff = 0.8;
                        // Offsets of 7 and 14 stack two fifths, the upper note being a ninth above
                        // the key. An amount of 0 takes the filter envelope out altogether, so the
                        // long decay keeps its brightness and the wheel changes the table's frame
                        // instead of the cutoff.
                        v.envelopeAmount = 0.0; v.wheel = {to(kPosition0, 0.6f)}; }},
        {"Detuned Brass Chord", "Analog/Warm|Film/Game Music", "Low brassy saws in a major chord with a slow filter rise; the wheel opens them.", false,
         [](Voice& v) { v.layers[0] = {.file = basic("Saw"), .transpose = -12, .level = 2.0, .unison = 4, .detune = 0.2}; v.extra = chorder(4, 7);
                        // The 150 ms attack lets the filter open after the note has started, as a
                        // brass tone does. The edit above assigns a whole new layer, which resets
                        // any field it does not name to the default; that is why level, unison and
                        // detune are all written out again.
                        v.filterEnvelope = {150, 500, 0.5, 300}; v.envelopeAmount = 0.4; v.cutoff = 0.35; }},
        {"Pluck Chord", "Snappy/Short|EDM/Electro", "A short plucked chord of fifths; the wheel opens it.", false,
         [](Voice& v) { v.amp = {1, 300, 0.0, 200}; v.filterEnvelope = {1, 150, 0.0, 100}; v.envelopeAmount = 0.5; v.cutoff = 0.3; }},
        {"FM Chord", "Digital/Cold|Complex", "FM tones in a stacked fourth chord; the wheel deepens the FM.", false,
         [](Voice& v) { v.layers[0] = {.file = digital("FM 1-2")}; v.extra = chorder(5, 10); v.wheel = {to(kFm0, 0.5f)}; }},
    });
}

// ---- Organ ------------------------------------------------------------------------------------

std::vector<PresetRecipe> organPresets()
{
    Voice v;
    // The second layer is the upper drawbar, a 2' sine that the wheel pulls out.
    v.layers = {{.file = table("Harmonic Series", "Drawbars")}, {.file = basic("Sine"), .transpose = 24, .level = 0.0}};
    v.filterType = kAnalogLp12;
    v.cutoff = 0.85;
    // The filter stays put across the keyboard, so higher keys are dulled a little more than low
    // ones instead of keeping the same number of harmonics.
    v.keytrack = 0.0;
    // With the sustain at 1.0 the decay has nothing to fall to, and the note holds its level until
    // the key is released. "House Organ" gets its percussive front by lowering the sustain to 0.4,
    // which brings the decay into play.
    v.amp = {3, 100, 1.0, 60};
    // Playing strength has no effect on the level, as on an organ; the pianos and bells further on
    // set 0.6 or 0.7.
    v.velocity = 0.0;
    v.extra = {{oscParam(0, "SuperVibFreq"), 6.5}};
    // The second route needs the layer at index 1. "Full Organ" therefore appends its sub as a
    // third layer, and "Church Organ", which replaces the list, puts the pipes it wants the wheel
    // to bring out in second place.
    v.wheel = {to(kVibrato0, 0.5f), to(kUpperDrawbar, 0.7f)};
    v.macros = {macro("Drawbars", {to(kPosition0, 0.6f)}), macro("Drive", {to(kDrive, 0.5f)}),
                macro("Tone", {to(kCutoff, -0.3f)})};
    v.effects = chain({plainEffect(31), reverbEffect(0.15, 0.4)});
    return folderOf("Organ", "Organ/Bell", v, {
        {"Drawbar Organ", "Analog/Warm|Classic Dance", "Drawbars through the rotary; the wheel adds vibrato and pulls out the top drawbar.", true, [](Voice&) {}},
        {"Full Organ", "Bright/High|Pop/Chart", "All drawbars out over a 16' sub; the wheel adds the top drawbar.", false,
         [](Voice& v) { v.layers[0].file = additive("Organ Full"); v.layers.push_back({.file = basic("Sine"), .transpose = -12, .level = 0.8}); v.cutoff = 0.95; }},
        {"Flute Organ", "Soft/Thin|Simple/Raw", "A soft 4' flute stop; the wheel adds a bright 2' flute.", false,
         [](Voice& v) { v.layers[0].file = additive("Organ Flute"); v.layers[0].transpose = 12; v.layers[1].transpose = 12; v.cutoff = 0.6; }},
        {"Sampled Drawbar", "Real Inst.|Analog/Warm", "The sampled drawbar organ; the wheel adds vibrato and the top drawbar.", true,
         [](Voice& v) { v.layers[0].file = instrument("Organs", "Drawbar Organ"); }},
        {"Church Organ", "Wide/Fat|Film/Game Music", "Octave-stacked pipes in a big hall; the wheel opens the mixture.", true,
         [](Voice& v) { v.layers = {{.file = additive("Organ Flute")}, {.file = additive("Organ Full"), .transpose = 12, .level = 0.2}, {.file = basic("Sine"), .transpose = -12, .level = 0.7}};
                        // The chain is replaced by a larger reverb alone. The 40 ms attack makes
                        // the pipes speak softly, and the 600 ms release lets them run on into the
                        // hall instead of stopping with the key.
                        v.effects = chain({reverbEffect(0.35, 0.75)}); v.amp = {40, 100, 1.0, 600}; v.volume = 0.7; }},
        {"House Organ", "House|Snappy/Short", "A percussive house organ with a short decay; the wheel adds the top drawbar.", true,
         [](Voice& v) { v.amp = {1, 350, 0.4, 120}; v.layers[0].position = 0.5; }},
        {"Distorted Organ", "Aggressive|Noise/LoFi", "A driven rock organ; the wheel drives it harder and opens it.", false,
         [](Voice& v) { v.layers[0].level = 2.0; v.drive = 0.8; v.cutoff = 0.6; v.wheel = {to(kDrive, 1.2f), to(kCutoff, 0.3f)};
                        // The drive is applied twice, in the filter through v.drive and in the
                        // chain through driveEffect. plainEffect(31) is repeated because assigning
                        // the chain would otherwise drop the folder's.
                        v.effects = chain({driveEffect(0.4, -2, 7000), plainEffect(31)}); }},
        {"Reed Organ", "Analog/Warm|World/Folk", "A reedy square stop like a harmonium; the wheel opens the reeds.", false,
         [](Voice& v) { v.layers[0].file = analog("Soft Square"); v.cutoff = 0.45; v.amp.attackMs = 30; v.wheel = {to(kVibrato0, 0.3f), to(kCutoff, 0.35f)}; }},
        {"Jazz Organ", "Soft/Thin|Analog/Warm", "A mellow jazz registration with an even-harmonic build; the wheel adds the top drawbar.", false,
         [](Voice& v) { v.layers[0].file = table("Harmonic Series", "Even Build"); v.layers[0].position = 0.1; v.cutoff = 0.42; }},
        {"Odd Organ", "Digital/Cold|Complex", "Odd harmonics only, a hollow stop; the wheel builds more of them.", false,
         [](Voice& v) { v.layers[0].file = table("Harmonic Series", "Odd Build"); v.layers[0].position = 0.2; v.wheel = {to(kVibrato0, 0.3f), to(kPosition0, 0.6f)}; }},
        {"Combo Organ", "Bright/High|Simple/Raw", "A thin combo organ from the sixties; the wheel brightens it.", false,
         [](Voice& v) { v.layers[0].file = basic("Pulse 25"); v.cutoff = 0.5; v.wheel = {to(kVibrato0, 0.4f), to(kCutoff, 0.35f)}; }},
        {"Pipe Swell", "Slow/Release|Ambient/Chillout", "Pipes that swell in slowly and ring in a hall; the wheel adds a bright 2' pipe.", false,
         [](Voice& v) { v.layers[0].file = additive("Organ Flute"); v.amp = {600, 100, 1.0, 1200}; v.effects = chain({reverbEffect(0.4, 0.75)}); }},
    });
}

// ---- Drums ------------------------------------------------------------------------------------

// A kit with its sequence, its own effects on the master bus, and a fixed tone and tuning of
// every slot set through the matrix (a static source into the whole kit's filter and pitch).
struct KitSetting {
    // The bare name: the kit is read from "drumkits/<kit>.qvdk".
    const char* kit;
    // The name with its subfolder but without an extension, as in "Grooves/FM Lab". It is chosen
    // apart from the kit, so one kit can play several patterns.
    const char* sequence;
    std::vector<EffectSetting> effects;
    // At 0 no route is made at all. Anything else becomes a constant push on the filter of the
    // whole kit, and the same goes for the tuning and the low cut below.
    float tone;    // -1..0: darker
    float tune;    // -1..1 of the pitch range
    float thin = 0.0f;  // 0..1: less low end
    // Left empty, the folder's wheel stays. It comes last, so a row that sets it also has to fill
    // in `thin` before it: "Lo-Fi Swing" passes 0.0f there just to reach this place.
    std::vector<ModRoute> wheel = {};  // instead of the folder's
};

std::vector<PresetRecipe> drumPresets()
{
    Voice v;
    // The drum kit is the sound source, so any layer a Voice starts with is removed; otherwise an
    // oscillator could play along with the drums.
    v.layers.clear();
    v.wheel = {to("DK_MMX_DRUM_ALL_lpf", -0.6f)};
    v.macros = {macro("Tune", {to("DK_MMX_DRUM_ALL_transpose", 0.3f)}), macro("Tone", {to("DK_MMX_DRUM_ALL_lpf", -0.5f)}),
                macro("Snap", {to("DK_MMX_DRUM_ALL_spike", 0.6f)})};
    // Makes a row's edit out of plain data. The returned lambda holds its own copy of the setting,
    // because the one passed in is gone by the time folderOf runs the edit. Fields are given by
    // position, so a new member of KitSetting belongs at the end with a default value.
    const auto kit = [](KitSetting setting) {
        return [setting](Voice& v) {
            v.drumKit = std::string("drumkits/") + setting.kit + ".qvdk";
            v.sequence = std::string("drumsq/") + setting.sequence + ".qvsq";
            // The kit plays into the master bus.
            v.effects = chain(setting.effects);
            // Goes over the finished chain, by reference so that the stored effects themselves
            // change. The bus is set here and not in the rows, since they share effect helpers
            // with the synth folders, which keep the bus those helpers and chain() give them.
            for (EffectSetting& effect : v.effects)
                effect.bus = 0;
            // The constant source makes this a fixed offset that needs no controller. The wheel
            // and the Tone macro aim at the same target, so they work from the darker starting
            // point: "Lo-Fi Swing" begins at -0.7 and its wheel pulls further down. Comparing a
            // float with 0 is exact here, as the value is a literal from the table.
            if (setting.tone != 0.0f)
                v.more.push_back({"MMX_STATIC_100", "DK_MMX_DRUM_ALL_lpf", setting.tone});
            // Appended to `more` like the others, so a kit can have none to three of these routes.
            // "Analog Boom Half Time" gets two, -0.2 for tone and -0.3 for tuning.
            if (setting.tune != 0.0f)
                v.more.push_back({"MMX_STATIC_100", "DK_MMX_DRUM_ALL_transpose", setting.tune});
            if (setting.thin != 0.0f)
                v.more.push_back({"MMX_STATIC_100", "DK_MMX_DRUM_ALL_hpf", setting.thin});
            // Replaces the folder's route instead of adding to it. A setting that should still
            // darken the kit repeats the filter route in its own list, as "Lo-Fi Swing" does.
            if (!setting.wheel.empty())
                v.wheel = setting.wheel;
        };
    };
    // One moderate compressor setting shared by several rows. It is copied into each of their
    // lists, so a change here reaches those rows and no others; the harder settings are written
    // out where they are used.
    const EffectSetting glue = compressorEffect(0.45, 3);
    return folderOf("Drums", "Drum", v, {
        {"Analog Boom Groove", "Analog/Warm|HipHop/Trap", "The Analog Boom kit in its own groove; the wheel darkens the kit.", true,
         kit({"Analog Boom", "Grooves/Analog Boom", {glue}, 0.0f, 0.0f})},
        {"Analog Boom Half Time", "Dark/Low|HipHop/Trap", "The Analog Boom kit tuned down in a half-time beat with a big room.", false,
         kit({"Analog Boom", "Straight/Half Time", {glue, reverbEffect(0.45, 0.65)}, -0.2f, -0.3f})},
        {"FM Lab Groove", "Digital/Cold|Minimal/Techno", "The FM Lab kit in its own groove, tuned up.", true,
         kit({"FM Lab", "Grooves/FM Lab", {glue}, -0.5f, -0.2f})},
        {"FM Lab Breaks", "Digital/Cold|DnB/Garage/BrkBeat", "The FM Lab kit in a breakbeat with a sixteenth echo.", false,
         kit({"FM Lab", "Broken/Breakbeat", {delayEffect(2, 0.3, 0.25)}, -0.1f, 0.0f})},
        {"Industrial Steel Groove", "Industrial/Dark|Aggressive", "The Industrial Steel kit squashed hard, tuned down.", true,
         kit({"Industrial Steel", "Grooves/Industrial Steel", {compressorEffect(0.2, 8)}, 0.0f, -0.15f, 0.15f})},
        {"Industrial Four", "Industrial/Dark|Club/Hardstyle", "The Industrial Steel kit four on the floor in a dark hall.", false,
         kit({"Industrial Steel", "Straight/Four on the Floor", {reverbEffect(0.35, 0.7, 0.8)}, -0.35f, -0.15f})},
        {"Lo-Fi Dust Groove", "Noise/LoFi|HipHop/Trap", "The Lo-Fi Dust kit in its own groove, muffled.", true,
         kit({"Lo-Fi Dust", "Grooves/Lo-Fi Dust", {glue}, -0.3f, 0.0f})},
        {"Lo-Fi Swing", "Noise/LoFi|Simple/Raw", "The Lo-Fi Dust kit tuned down, very dark, with swung hats through the bit crusher and a chorus; the wheel bends it further.", false,
         kit({"Lo-Fi Dust", "Shuffled/Swing Hats", {plainEffect(11), chorusEffect(0.5, 0.5)}, -0.7f, -0.4f, 0.0f,
              {to("DK_MMX_DRUM_ALL_transpose", -0.8f), to("DK_MMX_DRUM_ALL_lpf", -0.6f)}})},
        {"Machine Punch Groove", "Snappy/Short|EDM/Electro", "The Machine Punch kit in its own groove, bright and tight through a flanger.", false,
         kit({"Machine Punch", "Grooves/Machine Punch", {compressorEffect(0.3, 6), plainEffect(1)}, 0.0f, 0.5f, 0.5f})},
        {"Machine Two Step", "Snappy/Short|DnB/Garage/BrkBeat", "The Machine Punch kit in a two-step beat through a chorus.", false,
         kit({"Machine Punch", "Broken/Two Step", {chorusEffect(0.5, 0.5), glue}, -0.15f, -0.1f})},
        {"Tight Studio Groove", "Real Inst.|Pop/Chart", "The Tight Studio kit in its own groove, tuned low.", false,
         kit({"Tight Studio", "Grooves/Tight Studio", {glue}, 0.0f, -0.35f})},
        {"Studio Rock Beat", "Real Inst.|Simple/Raw", "The Tight Studio kit tuned up in a rock beat in a small room.", false,
         kit({"Tight Studio", "Straight/Rock Beat", {reverbEffect(0.2, 0.3)}, 0.0f, 0.15f})},
    });
}

// ---- Effects ----------------------------------------------------------------------------------

std::vector<PresetRecipe> effectPresets()
{
    Voice v;
    v.layers = {{.file = table("Noise Spectra", "White Frames")}};
    // A band-pass turns the noise into something with a pitch to sweep. Rows with a tonal or
    // granular source choose a low-pass or high-pass instead, and then set the cutoff again too,
    // because the same value lets through a different part of the sound.
    v.filterType = kBp12;
    v.cutoff = 0.45;
    v.resonance = 0.4;
    v.envelopeAmount = 0.35;
    v.amp = {400, 2000, 0.6, 2500};
    // The filter takes 1.8 s to open while the level is up after 400 ms, and this difference is
    // the riser: the band goes on climbing once the noise is at full volume. Making the two
    // attacks equal would turn the rise into a plain fade-in.
    v.filterEnvelope = {1800, 1000, 0.7, 2000};
    v.volume = 0.8;
    v.wheel = {to(kCutoff, 0.3f)};
    v.macros = {macro("Sweep", {to(kCutoff, 0.4f)}), macro("Focus", {to(kResonance, 0.4f)}),
                macro("Tail", {to(kAmpRelease, 0.3f)})};
    v.effects = chain({delayEffect(4, 0.45, 0.3), reverbEffect(0.4, 0.85)});
    return folderOf("Effects", "Sound FX", v, {
        {"Noise Riser", "Noise/LoFi|EDM/Electro", "White noise rising through a band-pass; the wheel sharpens it.", true, [](Voice&) {}},
        {"Wind Sweep", "Grainy/Cloudy|Film/Game Music", "Granular wind sweeping past.", true,
         [](Voice& v) { v.layers[0].file = granular("Textures", "Wind Sweep"); v.filterType = kAnalogLp24; v.cutoff = 0.6; }},
        {"Rain Ticks", "Grainy/Cloudy|Ambient/Chillout", "A granular rain of small ticks.", false,
         [](Voice& v) { v.layers[0].file = granular("Textures", "Rain Ticks"); v.filterType = kHp12; v.cutoff = 0.4; v.amp.attackMs = 80; v.wheel = {to(kCutoff, -0.2f)}; }},
        {"Laser Zap", "Digital/Cold|Film/Game Music", "A falling FM zap.", false,
         [](Voice& v) { v.layers[0].file = digital("FM 1-1 Hard"); v.layers[0].transpose = 24; v.filterType = kAnalogLp24; v.cutoff = 0.8; v.amp = {1, 400, 0.0, 300};
                        // The zap's fall in pitch comes from this route, a modulation envelope
                        // with a negative strength on the transpose of the first layer. It starts
                        // from two octaves up, and the amp envelope ends the sound after 400 ms.
                        v.more = {{"MOD_ENV_0", kPitch0, -0.4f}}; }},
        {"Metal Hit", "Industrial/Dark|Aggressive", "A struck metal plate with a long echo.", false,
         [](Voice& v) { v.layers[0].file = table("Bells and Metal", "Metal Plate"); v.filterType = kAnalogLp24; v.cutoff = 0.75; v.amp = {1, 1500, 0.0, 1500}; }},
        {"Digital Dust", "Noise/LoFi|Digital/Cold", "Crackling digital dust.", false,
         [](Voice& v) { v.layers[0].file = table("Noise Spectra", "Digital Dust"); v.filterType = kHp12; v.cutoff = 0.5; }},
        {"Comb Drone", "Complex|Industrial/Dark", "Noise through a comb filter that rings at the key.", true,
         [](Voice& v) { v.layers[0].file = table("Noise Spectra", "Pink Frames"); v.filterType = kComb; v.cutoff = 0.5; v.resonance = 0.7; v.keytrack = 1.0; }},
        {"Space Drone", "Dark/Low|Ambient/Chillout", "A low, wide drone with a slow LFO.", false,
         [](Voice& v) { v.layers[0] = {.file = analog("Soft Saw"), .transpose = -24, .unison = 5, .detune = 0.3}; v.filterType = kAnalogLp24; v.cutoff = 0.4; v.lfoRate = 0.03; v.lfo = {to(kCutoff, 0.1f)}; v.wheel = {to(kCutoff, 0.35f), to(kResonance, 0.4f)}; }},
        {"Shimmer Wash", "Grainy/Cloudy|Bright/High", "The granular shimmer in a long wash.", false,
         [](Voice& v) { v.layers[0].file = granular("Textures", "Shimmer Cloud"); v.filterType = kAnalogLp24; v.cutoff = 0.8; v.wheel = {to(kResonance, 0.5f), to(kCutoff, -0.15f)}; }},
        {"Siren", "Pulsating/Moving|Film/Game Music", "A pitch-swinging siren; the wheel speeds it up.", false,
         [](Voice& v) { v.layers[0] = {.file = basic("Triangle")}; v.filterType = kAnalogLp24; v.cutoff = 0.8; v.lfoRate = 0.08; v.lfo = {to(kPitch0, 0.1f)}; v.wheel = {to("LFO_0_Rate", 0.2f), to(kCutoff, -0.3f)}; }},
        {"Breath Noise", "Soft/Thin|Noise/LoFi", "A soft, breathy noise band.", false,
         [](Voice& v) { v.layers[0].file = table("Noise Spectra", "Breath"); v.cutoff = 0.55; v.amp.attackMs = 80; v.wheel = {to(kPosition0, 0.8f), to(kResonance, 0.6f)}; }},
        {"Band Sweeper", "Pulsating/Moving|Noise/LoFi", "A noise band the LFO sweeps up and down.", false,
         [](Voice& v) { v.layers[0].file = table("Noise Spectra", "Band Sweep"); v.lfoRate = 0.06; v.lfo = {to(kPosition0, 0.6f), to(kCutoff, 0.2f)}; v.wheel = {to(kResonance, 0.3f)}; }},
    });
}

// ---- Instruments ------------------------------------------------------------------------------

std::vector<PresetRecipe> instrumentPresets()
{
    Voice v;
    v.filterType = kAnalogLp12;
    v.cutoff = 0.8;
    v.keytrack = 0.5;
    // The rows of this folder all go through the helper below, which overwrites this envelope. A
    // change here is therefore not heard in any of them; change the figures in the rows.
    v.amp = {1, 3000, 0.0, 500};
    v.velocity = 0.6;
    v.wheel = {to(kCutoff, -0.4f)};
    v.macros = {macro("Tone", {to(kCutoff, -0.3f)}), macro("Attack", {to(kAmpAttack, 0.3f)}),
                macro("Release", {to(kAmpRelease, 0.3f)})};
    v.effects = chain({reverbEffect(0.2, 0.55)});
    // Builds an edit that swaps in one sampled instrument with its envelope and leaves the filter,
    // wheel, macros and effects of the folder alone. The two names are kept as pointers, not
    // copies, so the text must outlive the rows; string literals do.
    const auto sampled = [](const char* group, const char* name, Envelope amp) {
        return [group, name, amp](Voice& v) {
            v.layers = {{.file = instrument(group, name)}};
            v.amp = amp;
        };
    };
    // The decaying instruments are rendered as 0.8 s at the lowest root, key 24, down to 0.35 s at
    // the highest, key 96. Amp decays of 1500 ms and more outlast that, so the sample's own fade
    // shapes the note. The bowed pad, the organ and the choir are looped and never run out, so
    // they have a sustain of 0.9 or 1.0 and end with the release.
    return folderOf("Instruments", "Real Inst.", v, {
        {"Tine Piano", "Soft/Thin|Pop/Chart", "The sampled tine piano; the wheel darkens it.", true, sampled("Keys", "Tine Piano", {1, 4000, 0.0, 400})},
        {"FM Piano", "Digital/Cold|Pop/Chart", "The sampled FM piano.", false, sampled("Keys", "FM Piano", {1, 3500, 0.0, 400})},
        {"Glass Bell", "Bright/High|Organ/Bell", "The sampled glass bell.", false, sampled("Bells", "Glass Bell", {1, 4000, 0.0, 1200})},
        {"Tubular Bell", "Organ/Bell|Slow/Release", "The sampled tubular bell.", false, sampled("Bells", "Tubular Bell", {1, 5000, 0.0, 1500})},
        {"Marimba", "Snappy/Short|World/Folk", "The sampled marimba.", true, sampled("Mallets", "Marimba", {1, 1500, 0.0, 300})},
        {"Vibraphone", "Soft/Thin|Ambient/Chillout", "The sampled vibraphone.", false, sampled("Mallets", "Vibraphone", {1, 4000, 0.0, 900})},
        {"Plucked String", "Analog/Warm|World/Folk", "The sampled plucked string.", false, sampled("Plucked", "Plucked String", {1, 2500, 0.0, 400})},
        {"Harp", "Soft/Thin|Film/Game Music", "The sampled harp.", true, sampled("Plucked", "Harp", {1, 4000, 0.0, 900})},
        {"Pluck Bass", "Bass|Snappy/Short", "The sampled pluck bass.", false, sampled("Basses", "Pluck Bass", {1, 1500, 0.0, 200})},
        {"Bowed Strings", "Pad|Slow/Release", "The sampled bowed pad as a string section.", true, sampled("Pads", "Bowed Pad", {150, 1000, 0.9, 900})},
        {"Organ", "Organ/Bell|Analog/Warm", "The sampled drawbar organ.", false, sampled("Organs", "Drawbar Organ", {3, 100, 1.0, 100})},
        {"Choir Oo", "Voice|Soft/Thin", "The sampled choir singing oo.", false, sampled("Voices", "Choir Oo", {120, 1000, 0.9, 900})},
    });
}


// ---- Synth ------------------------------------------------------------------------------------

std::vector<PresetRecipe> synthPresets()
{
    Voice v;
    // The square sits an octave below and slightly sharp, giving body and a slow beat. Many rows
    // replace both layers. "Juno Strings" removes only the square with pop_back, and so keeps the
    // saw at the front, where the edits by index 0 expect it.
    v.layers = {{.file = basic("Saw")}, {.file = basic("Square"), .transpose = -12, .fine = 0.05, .level = 0.6}};
    v.cutoff = 0.5;
    v.resonance = 0.2;
    v.envelopeAmount = 0.3;
    v.amp = {10, 600, 0.7, 300};
    v.filterEnvelope = {5, 500, 0.3, 300};
    v.volume = 0.8;
    v.wheel = {to(kCutoff, 0.3f)};
    v.macros = {macro("Cutoff", {to(kCutoff, 0.3f)}), macro("Detune", {to(kFine1, 0.2f)}),
                macro("Attack", {to(kAmpAttack, 0.3f)})};
    v.effects = chain({chorusEffect(0.25, 0.25), delayEffect(3, 0.25, 0.15), reverbEffect(0.15, 0.5)});
    return folderOf("Synth", "Synth/Misc", v, {
        {"Poly Brass", "Analog/Warm|Film/Game Music", "Saw and square with a brassy filter rise; the wheel opens them.", true,
         [](Voice& v) { v.layers[0].level = 2.0; v.filterEnvelope = {120, 500, 0.5, 300}; v.envelopeAmount = 0.4; v.cutoff = 0.35; }},
        {"Juno Strings", "Analog/Warm|Wide/Fat", "Chorused saws as a string machine; the wheel opens them.", false,
         [](Voice& v) { v.layers.pop_back(); v.layers[0].level = 2.0; v.layers[0].unison = 3; v.amp = {200, 500, 0.9, 700}; v.cutoff = 0.45; v.envelopeAmount = 0.1; v.wheel = {to(kCutoff, 0.35f)}; }},
        {"Hoover", "Aggressive|Club/Hardstyle", "The rave hoover: detuned pulse stacks that glide; the wheel detunes them further.", true,
         [](Voice& v) { v.layers = {{.file = basic("Pulse 25"), .transpose = -12, .unison = 6, .detune = 0.35}}; v.cutoff = 0.45; v.glide = true; v.volume = 0.6;
                        // The stack is already detuned by 0.35, and the wheel adds to that while
                        // opening the filter. The folder's route is replaced, so the cutoff is
                        // named again here.
                        v.wheel = {to(kDetune0, 0.6f), to(kCutoff, 0.25f)}; }},
        {"Sync Keys", "Digital/Cold|EDM/Electro", "A synced table played like keys; the wheel sweeps the sync.", false,
         [](Voice& v) { v.layers = {{.file = table("Sync Sweeps", "Sine Sync"), .position = 0.5}}; v.wheel = {to(kPosition0, 0.5f)}; v.cutoff = 0.7; }},
        {"Wavetable Sweep", "Complex|Pulsating/Moving", "A harmonic table swept by the LFO; the wheel opens the filter.", true,
         [](Voice& v) { v.layers = {{.file = table("Harmonic Series", "Tilt Sweep")}}; v.lfoRate = 0.07; v.lfo = {to(kPosition0, 0.6f)}; v.cutoff = 0.45; v.wheel = {to(kCutoff, 0.4f)}; }},
        {"Stab Square", "Snappy/Short|House", "A short square stab; the wheel lengthens and opens it.", false,
         [](Voice& v) { v.layers = {{.file = basic("Square"), .level = 2.0}}; v.amp = {1, 250, 0.0, 150}; v.envelopeAmount = 0.5; v.cutoff = 0.3;
                        // Lengthens the filter's decay and not the note's: the amp envelope still
                        // ends the stab after 250 ms, but more of it stays bright.
                        v.wheel = {to(kFilterDecay, 0.5f), to(kCutoff, 0.4f)}; }},
        {"Resonant Sweep", "Complex|Classic Dance", "A resonant filter the LFO sweeps slowly; the wheel raises it.", false,
         [](Voice& v) { v.layers[0].level = 2.0; v.resonance = 0.6; v.lfoRate = 0.05; v.lfo = {to(kCutoff, 0.25f)}; v.cutoff = 0.4; v.envelopeAmount = 0.1; v.wheel = {to(kCutoff, 0.4f)}; }},
        {"Ring Synth", "Digital/Cold|Aggressive", "Ring-modulated tones with a bite; the wheel closes a resonant filter on them.", false,
         [](Voice& v) { v.layers = {{.file = digital("Ring 1-5")}}; v.cutoff = 0.7; v.wheel = {to(kCutoff, -0.35f), to(kResonance, 0.3f)}; }},
        {"Noise Sync", "Noise/LoFi|Aggressive", "A synced saw with a noisy edge; the wheel sweeps the sync.", false,
         [](Voice& v) { v.noise = 0.3; v.layers[0].file = table("Sync Sweeps", "Windowed Sync"); v.cutoff = 0.6; v.wheel = {to(kPosition0, 0.6f)}; }},
        {"Soft Keys", "Soft/Thin|Ambient/Chillout", "Triangles and sines for soft chords; the wheel adds a touch of FM.", false,
         [](Voice& v) { v.layers = {{.file = analog("Warm Triangle")}, {.file = basic("Sine"), .transpose = 12, .level = 0.4}}; v.cutoff = 0.6; v.envelopeAmount = 0.1; v.wheel = {to(kFm0, 0.2f)}; }},
        {"Trapezoid Pulse", "Simple/Raw|Pulsating/Moving", "A trapezoid table whose width the LFO moves; the wheel opens the filter.", false,
         [](Voice& v) { v.layers = {{.file = table("Pulse Width", "Trapezoid Width")}}; v.lfoRate = 0.1; v.lfo = {to(kPosition0, 0.5f)}; }},
        {"Formant Synth", "Voice|Complex", "A formant sweep table played as a synth; the wheel moves the formant.", false,
         [](Voice& v) { v.layers = {{.file = table("Formant Vowels", "Formant Sweep")}}; v.wheel = {to(kPosition0, 0.8f)}; v.cutoff = 0.7; }},
    });
}

// ---- Voice ------------------------------------------------------------------------------------

std::vector<PresetRecipe> voicePresets()
{
    Voice v;
    // Three slightly detuned voices on one vowel table stand in for a small choir. Rows that set
    // just the file keep this ensemble, while those that assign `layers` go back to a single
    // voice, which suits samples and grains that already sound like several.
    v.layers = {{.file = table("Formant Vowels", "A E I O U"), .unison = 3, .detune = 0.12}};
    v.filterType = kAnalogLp12;
    v.cutoff = 0.7;
    v.amp = {250, 800, 0.85, 1200};
    // Fixes the speed of the vibrato only. Its depth is left to the Vibrato macro, since the wheel
    // of this folder is taken by the vowel.
    v.extra = {{oscParam(0, "SuperVibFreq"), 5.0}};
    // Needs a vowel table in the first layer. The rows that load samples, grains or a plain wave
    // replace it with a cutoff route, while "Low Choir", "E to I" and "Whisper Pad" bring another
    // table and keep it.
    v.wheel = {to(kPosition0, 0.8f)};
    v.macros = {macro("Vowel", {to(kPosition0, 0.6f)}), macro("Breath", {to(kNoise0, 0.3f)}),
                macro("Vibrato", {to(kVibrato0, 0.5f)})};
    v.effects = chain({chorusEffect(0.3, 0.3), reverbEffect(0.35, 0.8)});
    return folderOf("Voice", "Voice", v, {
        {"Vowel Choir", "Soft/Thin|Ambient/Chillout", "Vowels sung by a small synthetic choir; the wheel moves the vowel.", true, [](Voice&) {}},
        {"Choir Ah", "Real Inst.|Slow/Release", "The sampled choir on ah; the wheel darkens it.", true,
         [](Voice& v) { v.layers = {{.file = instrument("Voices", "Choir Ah")}}; v.wheel = {to(kCutoff, -0.22f)}; }},
        {"Choir Oo", "Real Inst.|Soft/Thin", "The sampled choir on oo.", false,
         [](Voice& v) { v.layers = {{.file = instrument("Voices", "Choir Oo")}}; v.wheel = {to(kCutoff, -0.22f)}; }},
        {"Low Choir", "Dark/Low|Film/Game Music", "A low choir table for film scores.", false,
         [](Voice& v) { v.layers[0].file = table("Formant Vowels", "Low Choir"); v.layers[0].transpose = -12; }},
        {"Whisper", "Noise/LoFi|Grainy/Cloudy", "Granular whispers.", false,
         [](Voice& v) { v.layers = {{.file = granular("Voices", "Whisper Vowels")}}; v.wheel = {to(kCutoff, -0.22f)}; }},
        {"Vowel Morph", "Grainy/Cloudy|Pulsating/Moving", "The granular vowel morph.", true,
         [](Voice& v) { v.layers = {{.file = granular("Voices", "Vowel Morph")}}; v.wheel = {to(kCutoff, -0.22f)}; }},
        {"Breath Flute", "Soft/Thin|World/Folk", "The granular breathy flute.", false,
         [](Voice& v) { v.layers = {{.file = granular("Breaths", "Breathy Flute")}}; v.wheel = {to(kCutoff, -0.22f)}; v.amp.attackMs = 60; }},
        {"Talkbox Saw", "Aggressive|EDM/Electro", "A saw through the talkbox filter.", true,
         [](Voice& v) { v.layers = {{.file = basic("Saw")}}; v.filterType = kTalkbox; v.cutoff = 0.5; v.wheel = {to(kCutoff, 0.4f)}; v.amp = {5, 400, 0.8, 400}; }},
        {"E to I", "Bright/High|Digital/Cold", "A bright vowel sweep from e to i.", false,
         [](Voice& v) { v.layers[0].file = table("Formant Vowels", "E to I"); }},
        {"Whisper Pad", "Slow/Release|Noise/LoFi", "Whisper vowels as a slow pad.", false,
         [](Voice& v) { v.layers[0].file = table("Formant Vowels", "Whisper Vowels"); v.amp.attackMs = 800; }},
        {"Robot Voice", "Digital/Cold|Simple/Raw", "A square through a vowel band-pass; the wheel moves the band.", false,
         [](Voice& v) { v.layers = {{.file = basic("Square")}}; v.filterType = kBp12; v.resonance = 0.5; v.cutoff = 0.55; v.wheel = {to(kCutoff, 0.25f)}; v.amp = {5, 300, 0.8, 300}; }},
        {"Breath Swell", "Grainy/Cloudy|Ambient/Chillout", "A swelling granular breath.", false,
         [](Voice& v) { v.layers = {{.file = granular("Breaths", "Breath Swell")}}; v.wheel = {to(kCutoff, -0.22f)}; }},
    });
}

// ---- Trancegate -------------------------------------------------------------------------------

std::vector<PresetRecipe> trancegatePresets()
{
    Voice v;
    v.layers = {{.file = basic("Saw"), .unison = 5, .detune = 0.25}};
    // One character a step, sixteen in all: 'x' is a full step, 'o' a softer one and '.' a silent
    // one. The patterns in the rows have the same length, so the gate repeats after sixteen steps.
    v.gateSteps = "x.xx.xx.x.xx.xx.";
    // Steps with hard edges, a little shorter than their length, so that the chops are heard.
    v.extra = {{"TG0_Contour", 0.3}, {"TG0_Gate", 0.7}};
    v.cutoff = 0.6;
    // Nearly flat, so that the rhythm comes from the gate. A short decay to a low sustain would
    // fade the later chops, an effect that "Pluck Gate" uses on purpose with a sustain of 0.3.
    v.amp = {5, 500, 0.9, 400};
    v.volume = 0.6;
    v.wheel = {to(kCutoff, 0.3f)};
    // The two gate macros have negative strengths: turning them up lets more of the unchopped
    // sound through, or makes the steps shorter.
    v.macros = {macro("Cutoff", {to(kCutoff, 0.3f)}), macro("Gate Mix", {to("TG0_Mix", -0.5f)}),
                macro("Gate Length", {to("TG0_Gate", -0.4f)})};
    v.effects = chain({delayEffect(3, 0.25, 0.12), reverbEffect(0.12, 0.5)});
    // Changes the pattern, its speed, the layer and the cutoff, and keeps the folder's contour,
    // envelope, wheel and effects. The speed has a scale of its own: 3 is a sixteenth here, as
    // "Straight Sixteenths" shows, whereas arp() uses 4 for it. The pattern is kept as a pointer,
    // which is fine for literals; the layer is copied.
    const auto gate = [](const char* steps, int32_t speed, Layer layer, double cutoff) {
        return [steps, speed, layer, cutoff](Voice& v) {
            v.gateSteps = steps;
            v.gateSpeed = speed;
            // One layer replaces the list, and what the row does not name in it takes the default.
            // "Half Time Gate" names only a file, so it does not inherit the folder's stack of
            // five detuned voices.
            v.layers = {layer};
            v.cutoff = cutoff;
        };
    };
    // The kind is "Pad", so these presets carry the same leading tag as the Pads folder, and the
    // character tag that follows mostly says that they pulse.
    return folderOf("Trancegate", "Pad", v, {
        {"Classic Gate", "Pulsating/Moving|Trance", "A supersaw chord chopped by the classic trance pattern.", true, [](Voice&) {}},
        {"Straight Sixteenths", "Pulsating/Moving|Trance", "Even sixteenth chops of a bright square stack.", false,
         gate("xxxxxxxxxxxxxxxx", 3, {.file = basic("Square"), .unison = 3}, 0.7)},
        {"Offbeat Pump", "Pulsating/Moving|House", "Only the offbeats of a warm pad sound.", true,
         gate(".x.x.x.x.x.x.x.x", 3, {.file = analog("Soft Saw"), .unison = 4}, 0.45)},
        {"Gallop Gate", "Pulsating/Moving|Club/Hardstyle", "A galloping pattern on a synced wave.", false,
         gate("x.xxx.xxx.xxx.xx", 3, {.file = table("Sync Sweeps", "Saw Sync"), .position = 0.4}, 0.65)},
        {"Stutter Gate", "Complex|EDM/Electro", "A stuttering, broken gate on an FM tone.", false,
         gate("xxxx....xx..x...", 3, {.file = digital("FM 1-2"), .unison = 2}, 0.75)},
        {"Accent Gate", "Wide/Fat|Trance", "Accents on every beat, softer steps between, an octave down.", false,
         gate("xoooxoooxoooxooo", 3, {.file = basic("Saw"), .transpose = -12, .unison = 5}, 0.5)},
        {"Half Time Gate", "Slow/Release|Ambient/Chillout", "Slow quarter chops of a soft pad.", false,
         gate("x...x...x...x...", 4, {.file = analog("Soft Saw")}, 0.4)},
        {"Broken Gate", "Complex|DnB/Garage/BrkBeat", "A broken pattern on a pulse table.", false,
         gate("x..x..x...x..x..", 3, {.file = table("Pulse Width", "PWM Full Sweep"), .position = 0.5}, 0.6)},
        {"Pluck Gate", "Snappy/Short|Trance", "A pluck chord through the gate.", false,
         [](Voice& v) { v.amp = {1, 300, 0.3, 200}; v.cutoff = 0.5; v.gateSteps = "x.x.x.x.x.x.x.x."; }},
        {"Square Gate", "Digital/Cold|Minimal/Techno", "Square waves chopped in sixteenths.", false,
         gate("xx.xx.xx.xx.x.x.", 3, {.file = basic("Square")}, 0.5)},
        {"Vowel Gate", "Voice|Pulsating/Moving", "A vowel table gated; the wheel moves the vowel.", false,
         [](Voice& v) { v.layers[0] = {.file = table("Formant Vowels", "A E I O U"), .unison = 3}; v.wheel = {to(kPosition0, 0.8f)}; }},
        {"Soft Pump Gate", "Soft/Thin|Ambient/Chillout", "A soft pumping pattern of half-level steps.", false,
         gate("oxoxoxoxoxoxoxox", 3, {.file = analog("Warm Triangle")}, 0.6)},
    });
}

// ---- Piano & Keys -----------------------------------------------------------------------------

std::vector<PresetRecipe> keysPresets()
{
    Voice v;
    v.layers = {{.file = instrument("Keys", "Tine Piano")}};
    v.filterType = kAnalogLp12;
    v.cutoff = 0.8;
    v.keytrack = 0.5;
    // Much longer than the piano samples, which fade out within 0.8 s, so the recording decides
    // how a note dies. Rows that use a synthetic wave have no such fade and bring shorter decays
    // of their own.
    v.amp = {1, 4000, 0.0, 450};
    v.velocity = 0.7;
    // Darkens and adds grit in one movement. The cutoff goes down because it starts at 0.8; rows
    // with a low cutoff, such as "Dark Tines" at 0.42, turn the wheel round to open the filter.
    v.wheel = {to(kCutoff, -0.3f), to(kDrive, 0.6f)};
    v.lfoRate = 0.09;
    // Lets the wheel speed up the LFO a little. It is heard in "Tremolo Tines", the row that
    // routes the LFO to the volume, and as it is kept in `more`, rows that replace `wheel` leave
    // it in place.
    v.more = {{"MMX_MIDI_CC1", "LFO_0_Rate", 0.05f}};
    v.macros = {macro("Tone", {to(kCutoff, -0.3f)}), macro("Tremolo", {to("AMP_ 0_Volume", -0.3f)}),
                macro("Release", {to(kAmpRelease, 0.3f)})};
    v.effects = chain({chorusEffect(0.2, 0.2), reverbEffect(0.18, 0.5)});
    return folderOf("Piano & Keys", "Real Inst.", v, {
        {"Tine Piano", "Soft/Thin|Pop/Chart", "The sampled tine piano; the wheel darkens it and adds grit.", true, [](Voice& v) { v.lfo = {}; }},
        {"Tremolo Tines", "Pulsating/Moving|Analog/Warm", "Tines over a soft triangle an octave up, with an LFO tremolo.", true,
         [](Voice& v) { v.lfo = {to("AMP_ 0_Volume", 0.2f)}; v.layers.push_back({.file = analog("Warm Triangle"), .transpose = 12, .level = 0.6}); v.drive = 0.5; }},
        {"FM Piano", "Digital/Cold|Pop/Chart", "The sampled FM piano.", true,
         [](Voice& v) { v.layers[0].file = instrument("Keys", "FM Piano"); }},
        {"FM Tine", "Digital/Cold|Bright/High", "An FM tine from the table, bright and bell-like.", false,
         [](Voice& v) { v.layers[0] = {.file = digital("FM 1-2")}; v.amp = {1, 2500, 0.0, 400}; v.wheel = {to(kFm0, 0.5f)}; }},
        {"Clav", "Snappy/Short|Analog/Warm", "A funky pulse clavinet.", false,
         [](Voice& v) { v.layers[0] = {.file = basic("Pulse 10")}; v.filterType = kAnalogLp24; v.cutoff = 0.4; v.envelopeAmount = 0.4;
                        // The folder sets no filter envelope, so the edit gives the amount and the
                        // times together. The filter drops in 200 ms to a sustain of 0.1 for the
                        // pluck of the string, while the level takes 900 ms.
                        v.filterEnvelope = {1, 200, 0.1, 100}; v.amp = {1, 900, 0.0, 120}; v.wheel = {to(kCutoff, 0.3f)}; }},
        {"Dark Tines", "Dark/Low|Slow/Release", "Tines under a closed filter with a long tail.", false,
         [](Voice& v) { v.layers[0].transpose = -12; v.cutoff = 0.42; v.amp.releaseMs = 900; v.wheel = {to(kCutoff, 0.3f)}; }},
        {"Harpsichord", "Bright/High|Film/Game Music", "A bright, plucked harpsichord.", false,
         [](Voice& v) { v.layers = {{.file = table("Pulse Width", "PWM 50 to 5"), .position = 0.6}, {.file = basic("Saw"), .transpose = 12, .level = 0.4}};
                        // The 4000 ms of the folder would let these synthetic waves ring far too
                        // long, as they have no decay of their own. The steeper filter replaces
                        // the folder's 12 dB type, and the wheel closes it from 0.75.
                        v.amp = {1, 1200, 0.0, 250}; v.filterType = kAnalogLp24; v.cutoff = 0.75; v.wheel = {to(kCutoff, -0.3f)}; }},
        {"Toy Piano", "Snappy/Short|Film/Game Music", "A small toy piano.", false,
         [](Voice& v) { v.layers = {{.file = additive("Bell"), .transpose = 12}}; v.amp = {1, 700, 0.0, 300}; }},
        {"Soft Keys", "Soft/Thin|Ambient/Chillout", "A mellow triangle electric piano.", false,
         [](Voice& v) { v.layers[0] = {.file = analog("Warm Triangle")}; v.amp = {2, 2500, 0.2, 500}; v.cutoff = 0.6; }},
        {"Vibes", "Soft/Thin|Organ/Bell", "The sampled vibraphone as keys.", false,
         [](Voice& v) { v.layers[0].file = instrument("Mallets", "Vibraphone"); }},
        {"Wurly", "Analog/Warm|Simple/Raw", "A reedy, driven electric piano.", false,
         [](Voice& v) { v.layers[0] = {.file = analog("Soft Square")}; v.drive = 0.8; v.amp = {1, 2000, 0.1, 300}; v.cutoff = 0.55; }},
        {"Glass Keys", "Bright/High|Digital/Cold", "Tines layered with a glassy table.", false,
         [](Voice& v) { v.layers.push_back({.file = table("Bells and Metal", "Glass"), .transpose = 12, .level = 0.5}); }},
    });
}

// ---- Default ----------------------------------------------------------------------------------

PresetRecipe defaultSound()
{
    // Does by hand what folderOf does for a row, with the same order: the trim is added before
    // toRecipe, the labels after it. A step added to folderOf has to be added here as well.
    Voice v;
    v.layers = {{.file = analog("Soft Saw")}};
    v.cutoff = 0.62;
    v.envelopeAmount = 0.1;
    v.amp = {3, 600, 0.75, 280};
    v.wheel = {to(kCutoff, 0.25f)};
    v.macros = {macro("Cutoff", {to(kCutoff, 0.3f)}), macro("Resonance", {to(kResonance, 0.5f)}),
                macro("Release", {to(kAmpRelease, 0.3f)})};
    v.effects = chain({reverbEffect(0.15, 0.4)});
    // The key is the bare name, with no "<folder>/" in front as the other presets have. It must
    // stay the same text as the recipe's name below if the two are to be found together.
    v.gainDb += levelTrimDb("DEFAULT");
    PresetRecipe recipe = toRecipe(v);
    recipe.folder = "";
    recipe.name = "DEFAULT";
    // Written out in full, since folderOf is not there to put the kind first.
    recipe.tags = "Synth/Misc|Simple/Raw|Analog/Warm";
    recipe.description = "A plain, warm saw to start from; the wheel opens the filter.";
    return recipe;
}

}  // namespace

// The names must match the ones the functions above pass to folderOf, character for character,
// including "Piano & Keys". Nothing ties the two lists together: a new folder needs an entry here
// and its function in factoryPresetBank. The order is the same in both. The list is built at the
// first call, and the reference stays valid until the program ends.
const std::vector<std::string>& presetFolders()
{
    static const std::vector<std::string> folders = {"Arp",   "Bass",      "Bells",     "Chords",      "Organ", "Drums",
                                                     "Effects", "Instruments", "Sequences", "Leads",    "Pads",  "Plucked",
                                                     "Synth", "Voice",     "Trancegate", "Piano & Keys"};
    return folders;
}

const std::vector<PresetRecipe>& factoryPresetBank()
{
    // The lambda is called on the spot, so the bank is built once, at the first use, and is const
    // from then on. The language makes this initialisation safe when several threads arrive
    // together. Pointers and references to single recipes stay good, because the vector never
    // grows again.
    static const std::vector<PresetRecipe> bank = [] {
        std::vector<PresetRecipe> all;
        // The functions must share one signature, without parameters and returning a vector of
        // recipes, or the type of this braced list cannot be deduced. Their order is the order of
        // the bank.
        for (auto folder : {arpPresets, bassPresets, bellPresets, chordPresets, organPresets, drumPresets, effectPresets, instrumentPresets, sequencePresets, leadPresets, padPresets, pluckPresets,
                            synthPresets, voicePresets, trancegatePresets, keysPresets}) {
            std::vector<PresetRecipe> presets = folder();
            all.insert(all.end(), presets.begin(), presets.end());
        }
        return all;
    }();
    return bank;
}

// Kept out of factoryPresetBank, so code that goes through the bank does not meet this sound and
// has to fetch it here. Built at the first call and then shared, like the bank.
const PresetRecipe& factoryDefaultSound()
{
    static const PresetRecipe recipe = defaultSound();
    return recipe;
}

}  // namespace factory
