/*
 * Wraps the library's vinyl block as an insert effect: audio goes through it in process, and
 * parameter changes reach it through parameterChanged under the ids the table rows carry. The
 * constructor first gives the block its recordings, sample rate and block size, then registers the
 * parameters and loads the initial preset last. The block is allocated without throwing and may be
 * null, so the methods that call it directly test for it first. The saved state holds the auto-off
 * time and the property chunk as separate records.
 */
#include "source/fx/effects/CFXVinylSimulator.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/BuiltinArchives.h"
#include "framework/ParameterDisplayText.h"
#include "framework/ResourceStore.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"
#include "source/fx/wavStream.h"

namespace {

using Vinyl = libFX::libFXVinylSimulator;

// Exactly 0.5 still counts as the lower choice, here Phono; the other two-way texts split at the
// same point.
void inputText(float v, char* out, bool) { std::strcpy(out, v > 0.5f ? "Line" : "Phono"); }
void humText(float v, char* out, bool) { std::strcpy(out, v > 0.5f ? "50 Hz" : "60 Hz"); }
void positionText(float v, char* out, bool) { std::strcpy(out, v > 0.5f ? "Pre Filters/Dist" : "Post Filters/Dist"); }
// Types 0 to 3 are shown as 1 to 4. The extra 0.02 keeps a value just below a whole number from
// showing one too low: 1.99 + 1.02 = 3.01 prints 3, where adding 1 would print 2.
void typeText(float v, char* out, bool) { std::snprintf(out, Ostra::kParameterTextCapacity, "%i", int(v + 1.02f)); }
void speedText(float v, char* out, bool) { std::strcpy(out, v > 0.5f ? "45 rpm" : "33 rpm"); }
void rumbleText(float v, char* out, bool) { std::strcpy(out, v > 0.5f ? "Low" : "High"); }

// The colour of the generated noise: white through pink (the middle) to brown.
void noiseText(float v, char* out, bool)
{
    // The lower half fades white into pink: 0.25 gives White 50.0%, Pink 50.0%.
    if (v < 0.5f) {
        std::snprintf(out, Ostra::kParameterTextCapacity, "White %.1f%%, Pink %.1f%%", double(1.0f - 2.0f * v) * 100.0,
                      double(2.0f * v) * 100.0);
    } else if (v > 0.5f) {
        // The upper half is stretched back to 0..1 first: 0.75 gives u = 0.5, hence Pink 50.0%,
        // Brown 50.0%. Exactly 0.5 fails both tests and shows pink alone.
        const float u = 2.0f * v - 1.0f;
        std::snprintf(out, Ostra::kParameterTextCapacity, "Pink %.1f%%, Brown %.1f%%", double(1.0f - u) * 100.0,
                      double(u) * 100.0);
    } else {
        std::strcpy(out, "Pink 100%");
    }
}

// A table row together with its optional text function; null keeps the value text the property has
// after registration.
struct Row {
    Ostra::EffectParameterRow row;
    Ostra::ParameterProperty::ValueToText text;
};

// Shortens the table: the one name fills both name fields and the one value fills both value
// fields, so a row that needs them to differ can't be built with it.
Ostra::EffectParameterRow row(const char* key, const char* name, float min, float max, float value, bool automatable,
                              float curve, int32_t unit, int32_t id)
{
    return {key, name, name, min, max, value, value, automatable, curve, unit, id};
}

// A missing row would still compile and leave a zeroed entry with a null key for the constructor
// to register, so the list has to grow with kNumParameters. The position switches are the rows
// marked as not automatable.
const Row kRows[CFXVinylSimulator::kNumParameters] = {
    {row("Mix", "Mix", 0, 1, 1, true, 0, 1, Vinyl::kMix), nullptr},
    {row("AutoOff", "Auto Off", 0, 1, 1, true, 0, 8, Vinyl::kAutoOff), nullptr},
    {row("Input", "Input", 0, 1, 0, true, 0, 8, Vinyl::kInput), inputText},
    {row("HumAmount", "Hum Amount", 0, 1, 0, true, 0, 1, Vinyl::kHumAmount), nullptr},
    {row("HumType", "Hum Type", 0, 1, 0, true, 0, 8, Vinyl::kHumType), humText},
    {row("HumPre", "Hum Position", 0, 1, 0, false, 0, 8, Vinyl::kHumPre), positionText},
    {row("ScratchAmount", "Scratch Amount", 0, 1, 0, true, 0, 1, Vinyl::kScratchAmount), nullptr},
    {row("ScratchLowCut", "Scratch Low Cut", 10, 6000, 10, true, 5, 5, Vinyl::kScratchLowCut), nullptr},
    {row("ScratchType", "Scratch Type", 0, 3, 0, true, 0, 13, Vinyl::kScratchType), typeText},
    {row("ScratchPre", "Scratch Position", 0, 1, 0, false, 0, 8, Vinyl::kScratchPre), positionText},
    {row("CrackleAmount", "Crackle Amount", 0, 1, 0, true, 0, 1, Vinyl::kCrackleAmount), nullptr},
    {row("CrackleLowCut", "Crackle Low Cut", 10, 6000, 10, true, 5, 5, Vinyl::kCrackleLowCut), nullptr},
    {row("CrackleType", "Crackle Type", 0, 3, 0, true, 0, 13, Vinyl::kCrackleType), typeText},
    {row("CracklePre", "Crackle Position", 0, 1, 0, false, 0, 8, Vinyl::kCracklePre), positionText},
    {row("Tone", "Tone", 0, 1, 0, true, 0, 1, Vinyl::kTone), nullptr},
    {row("Horn", "Horn", 0, 1, 0, true, 0, 1, Vinyl::kHorn), nullptr},
    {row("Distortion", "Distortion", 0, 1, 0, true, 0, 1, Vinyl::kDistortion), nullptr},
    {row("Vintage", "Vintage", 0, 1, 0, true, 0, 1, Vinyl::kVintage), nullptr},
    {row("NoiseAmount", "Noise Amount", 0, 1, 0, true, 0, 1, Vinyl::kNoiseAmount), nullptr},
    {row("NoiseType", "Noise Type", 0, 1, 0.5f, true, 0, 1, Vinyl::kNoiseType), noiseText},
    {row("NoisePre", "Noise Position", 0, 1, 0, false, 0, 8, Vinyl::kNoisePre), positionText},
    {row("Engine", "Engine", 0, 1, 0, true, 0, 1, Vinyl::kEngine), nullptr},
    {row("EngineSpeed", "Engine Speed", 0, 1, 0, true, 0, 13, Vinyl::kEngineSpeed), speedText},
    {row("Age", "Age", 0, 1, 0, true, 0, 1, Vinyl::kAge), nullptr},
    {row("AgeOffset", "Age Offset", -1, 1, 0, true, 0, 1, Vinyl::kAgeOffset), nullptr},
    {row("Rumble", "Rumble", 0, 1, 0, true, 0, 1, Vinyl::kRumble), nullptr},
    {row("RumbleType", "Rumble Type", 0, 1, 1, true, 0, 8, Vinyl::kRumbleType), rumbleText},
    {row("RumblePre", "Rumble Position", 0, 1, 0, false, 0, 8, Vinyl::kRumblePre), positionText},
};

// The name is also the key under which loadRecordings looks the sound up, so it has to match the
// entry in its archive exactly.
struct Recording {
    const char* name;
    Ostra::BuiltinArchive archive;
};

// Slot order is the block's: hums, rumbles, crackles, scratches.
const Recording kRecordings[CFXVinylSimulator::kNumSamples] = {
    {"Sounds/Hum 50hz.wav", Ostra::BuiltinArchive::kNoiseB},
    {"Sounds/Hum 60hz.wav", Ostra::BuiltinArchive::kNoiseB},
    {"Sounds/LowRumble1.wav", Ostra::BuiltinArchive::kNoiseB},
    {"Sounds/LowRumble2.wav", Ostra::BuiltinArchive::kNoiseB},
    {"Sounds/CracklesNoise4.wav", Ostra::BuiltinArchive::kNoiseB},
    {"Sounds/CracklesNoise2.wav", Ostra::BuiltinArchive::kNoiseA},
    {"Sounds/CracklesNoise3.wav", Ostra::BuiltinArchive::kNoiseB},
    {"Sounds/CracklesNoise1.wav", Ostra::BuiltinArchive::kNoiseB},
    {"Sounds/ScratchesNoise1.wav", Ostra::BuiltinArchive::kNoiseA},
    {"Sounds/ScratchesNoise2.wav", Ostra::BuiltinArchive::kNoiseA},
    {"Sounds/ScratchesNoise3.wav", Ostra::BuiltinArchive::kNoiseA},
    {"Sounds/ScratchesNoise4.wav", Ostra::BuiltinArchive::kNoiseA},
};

}  // namespace

// The base conversion runs first and may return null. Only the text up to the first underscore is
// cut, so "#3_A_B" becomes "A_B"; a name without '#' or without an underscore stays whole. The
// result points into the base's string, with no copy made.
const char* CVinylSimulatorConverter::convertName(const char* recordKey)
{
    const char* name = CInserFXPPIDConverter::convertName(recordKey);
    if (name && name[0] == '#')
        if (const char* underscore = std::strchr(name, '_'))
            return underscore + 1;
    return name;
}

const char* CFXVinylSimulator::recordingName(int32_t slot)
{
    return slot >= 0 && slot < kNumSamples ? kRecordings[slot].name : nullptr;
}

// If the allocation fails, the recordings are still loaded and the parameters still registered;
// only the calls to the block are left out.
CFXVinylSimulator::CFXVinylSimulator() : engine_(new (std::nothrow) libFX::libFXVinylSimulator())
{
    loadRecordings();
    if (engine_) {
        engine_->setSampleRate(sampleRate_);
        engine_->setMaxBlockSize(blockSize_);
    }
    // Rows are registered one at a time because each call hands back the property it made, which
    // is needed to attach the row's text function.
    for (int32_t id = 0; id < kNumParameters; ++id) {
        Ostra::ParameterProperty* property = nullptr;
        EffectSkeleton::registerRows(propertyManager_, &kRows[id].row, 1, this, &property);
        if (property && kRows[id].text)
            property->valueToText = kRows[id].text;
    }
    // The auto-off time is not in the table and so gets its starting value here; getChunk writes
    // the same 0.5 when there is no block.
    if (engine_)
        engine_->setAutoOffTime(0.5f);
    loadInitialPreset();
}

void CFXVinylSimulator::loadRecordings()
{
    namespace Store = Ostra::ResourceStore;
    for (int32_t slot = 0; slot < kNumSamples; ++slot) {
        // Neighbouring slots can lie in different archives, so each slot opens its own. Closing
        // first also means that a slot whose archive has no data can't find its name in the
        // archive of the slot before.
        Store::closeArchive();
        const Ostra::BuiltinArchiveData archive = Ostra::getBuiltinArchive(kRecordings[slot].archive);
        if (archive.data && archive.size > 0)
            Store::openArchive(archive.data, archive.size);
        int32_t size = 0;
        void* bytes = Store::getResource(kRecordings[slot].name, &size);
        // A missing recording gives an empty stream: that slot stays silent.
        auto* stream = new wavStream(bytes, bytes ? size : 0);
        // The sample is loaded before the block is given its address, and the resource bytes are
        // released only after the stream built on them has been read.
        samples_[slot].load(stream);
        if (engine_)
            engine_->setNoiseSample(slot, &samples_[slot], true, false);
        Store::releaseResource(bytes);
        stream->release();
    }
    Store::closeArchive();
}

CFXVinylSimulator::~CFXVinylSimulator()
{
    delete editor_;
    // Drops the block in the destructor body, while the samples it plays from still exist. The
    // member order would ensure this too, as samples_ is declared before engine_.
    engine_.reset();
}

void CFXVinylSimulator::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    // Without a transport the block is told sample position 0.
    EffectSkeleton::processThroughEngine(engine_.get(), inputs, outputs, frames,
                                         transport ? transport->samplePosition : 0.0);
}

void CFXVinylSimulator::setSampleRate(float rate)
{
    // Kept even when there is no block.
    sampleRate_ = rate;
    tailLength_ = 1;
    if (engine_)
        engine_->setSampleRate(rate);
}

void CFXVinylSimulator::setBlockSize(int32_t frames)
{
    blockSize_ = frames;
    if (engine_)
        engine_->setMaxBlockSize(frames);
}

IFXEditor* CFXVinylSimulator::getEditor() { return editor_; }

void CFXVinylSimulator::createEditor()
{
    // Repeated calls keep the existing editor. If the registry returned none, editor_ stays null
    // and the next call tries again.
    if (editor_)
        return;
    editor_ = FXEditorRegistry::createEditor(*this);
    if (editor_)
        editor_->remember();
}

void CFXVinylSimulator::reset()
{
    if (engine_)
        engine_->reset();
}

Ostra::ParameterProperty* CFXVinylSimulator::getProperty(int32_t id) { return propertyManager_.findPropertyById(id); }

float* CFXVinylSimulator::getParameter(int32_t index)
{
    // Returns the pair of floats that parameterChanged passes to modulatedValue for this
    // parameter, or null for an index out of range.
    return index >= 0 && index < kNumParameters ? modulation_[index] : nullptr;
}

int32_t CFXVinylSimulator::getChunk(void** data, int32_t* size)
{
    CSettingStore& store = state_.store();
    // The store is reused between saves, so records from the last one are removed before new ones
    // are added.
    store.clear();
    store.addFloat(kAutoOffRecord, engine_ ? engine_->getAutoOffTime() : 0.5f);
    void* chunk = nullptr;
    const int32_t length = propertyManager_.getChunk(&chunk);
    // An empty property chunk is left out, and the state then holds the auto-off time alone.
    if (chunk && length > 0)
        store.addData(EffectSkeleton::SettingsStoreState::kPropertyRecord, chunk, length);
    return state_.finishSave(data, size);
}

void CFXVinylSimulator::setChunk(const void* data, int32_t size)
{
    // Lives until the end of the function, so the converter handed to beginLoad is still there
    // when finishLoad runs.
    CVinylSimulatorConverter converter(&propertyManager_);
    // Has to come before the auto-off record is read, as it returns the store that getFloat
    // searches.
    CSettingStore& store = state_.beginLoad(*this, data, size, &converter);
    // A state without the record switches the wait off.
    if (engine_)
        engine_->setAutoOffTime(store.getFloat(kAutoOffRecord));
    state_.finishLoad(*this);
}

void CFXVinylSimulator::parameterChanged(Ostra::ParameterProperty* property)
{
    const RenderChange change(*this, property, this);
    if (change.deferred())
        return;
    const int32_t id = property->id;
    // The range test protects the index into modulation_ as well as the id given to the block.
    if (id < 0 || id >= kNumParameters || !engine_)
        return;
    engine_->setParameter(id, modulatedValue(property, modulation_[id]));
}
