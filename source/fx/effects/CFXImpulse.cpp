/*
 * Convolves the input with a loaded impulse response at a fixed engine rate, with sample-rate
 * converters on both sides for the host's own rate. Parameter changes go through parameterChanged
 * into the engine, converted to its units. Loading, saving and rebuilding the impulse run under
 * setupLock_, and the editor is refreshed afterwards through a function that takes the same lock
 * itself. process works only while ready_ is set, which requires that the buffers were sized for
 * the current rate and block size.
 */
#include "source/fx/effects/CFXImpulse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CORE/VectorOps.h"
#include "framework/ParameterDisplayText.h"
#include "source/fx/CImpulseLoader.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"
#include "source/fx/effects/RateConversionBuffers.h"

namespace {

// The order is that of the parameter ids: propertyValue looks up a row by id, and the constructor
// expects each property at its own index.
const Ostra::EffectParameterRow kRows[CFXImpulse::kNumParameters] = {
    {"kInputGain", "InputGain", "Impls-InputGain", 0.0f, 2.0f, 1.0f, 1.0f, true, 0.0f, 3, 0},
    {"kOutputGain", "OutputGain", "Impls-OutputGain", 0.0f, 2.0f, 1.0f, 1.0f, true, 0.0f, 3, 1},
    {"kDryWet", "Mix", "Impls-Mix", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1, 2},
    {"kPreDelay", "PreDelay", "Impls-PreDelay", 0.0f, 1000.0f, 50.0f, 50.0f, true, 0.0f, 0, 3},
    {"kStereoWidth", "StereoLevel", "Impls-StereoLevel", 0.0f, 2.0f, 1.0f, 1.0f, true, 0.0f, 1, 4},
    {"kImpulsePitch", "ImpulsePitch", "Impls-Pitch", -12.0f, 12.0f, 0.0f, 0.0f, false, 0.0f, 7, 5},
    {"kLowPass", "LowPass", "Impls-LowPass", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 6},
    {"kHighPass", "HighPass", "Impls-HighPass", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 7},
    {"kEnvStartLevel", "EnvStartLevel", "EnvStartLevel", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 1, 8},
    {"kEnvAttackTime", "EnvAttackTime", "EnvAttackTime", 0.0f, 1.0f, 0.1f, 0.0f, false, 0.0f, 1, 9},
    {"kEnvAttackCurve", "EnvAttackCurve", "EnvAttackCurve", -20.0f, 20.0f, 0.0f, 0.0f, false, 0.0f, 1, 10},
    {"kEnvAttackLevel", "EnvAttackLevel", "EnvAttackLevel", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, 1, 11},
    {"kEnvReleaseTime", "EnvReleaseTime", "EnvReleaseTime", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, 1, 12},
    {"kEnvReleaseCurve", "EnvReleaseCurve", "EnvReleaseCurve", -20.0f, 20.0f, 0.0f, 0.0f, false, 0.0f, 1, 13},
    {"kEnvReleaseLevel", "EnvReleaseLevel", "EnvReleaseLevel", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 1, 14},
    {"kImpuseGain", "ImpulseGain", "Impls-Gain", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 15},
    {"kMonoLevel", "Mono Level", "Impls-MonoLevel", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 16},
    {"kMidBoost", "Mid Boost", "Impls-MidBoost", -24.0f, 6.0f, 0.0f, 0.0f, true, -2.9f, 4, 17},
    {"kHighBoost", "High Boost", "Impls-HiBoost", -12.0f, 24.0f, 0.0f, 0.0f, true, 1.0f, 4, 18},
};

// Half a second of host frames: the tail the host waits out after the input falls silent.
constexpr float kTailSeconds = 0.5f;
constexpr int32_t kInitialBlockSize = 1024;

void percentText(float value, char* out, bool /*withUnit*/)
{
    // The value is a share, so a stereo width of 1 reads "100.00%" and the maximum of 2 reads
    // "200.00%".
    std::snprintf(out, Ostra::kParameterTextCapacity, "%.2f%%", double(value) * 100.0);
}

// The attack and release times as a share and as the time they reach into the shaped impulse;
// userData is the effect.
void envelopeTimeText(Ostra::ParameterProperty* property, float value, char* out, bool /*withUnit*/, void* userData)
{
    auto* effect = static_cast<CFXImpulse*>(userData);
    double length = 0.0;
    double ratio = 1.0;
    double attack = 0.0;
    if (effect) {
        const CImpulseLoader& engine = effect->getEngine();
        // A negative length counts as no impulse.
        length = double(std::max(engine.getLength(), int32_t(0)));
        ratio = double(engine.getPitchFactor());
        attack = double(engine.getParameterValue(CImpulseLoader::kEnvAttackTime));
    }
    // Without an impulse the read step means nothing.
    if (length <= 0.0 || !(ratio > 0.0))
        ratio = 1.0;
    // The release is a share of what the attack leaves over. With 1000 frames, an attack of 0.1
    // and a release of 0.5 it ends at 900 * 0.5 + 100 = frame 550. The attack is a share of the
    // whole length.
    const double position = property && property->id == CFXImpulse::kEnvReleaseTime
                                ? (length - attack * length) * double(value) + attack * length
                                : length * double(value);
    // A pitch factor of 2 passes through the impulse twice as fast and halves the time shown.
    const double seconds = position / ratio / double(CFXImpulse::kEngineRate);
    const bool shortTime = seconds < 1.0;
    std::snprintf(out, Ostra::kParameterTextCapacity, "%.2f%%(@%.2f%s)", double(value) * 100.0,
                  shortTime ? seconds * 1000.0 : seconds, shortTime ? "ms" : "s");
}

// The engine keeps pitch in octaves and the impulse gain as a factor; the properties count
// semitones and decibels.
float engineValue(int32_t id, float value)
{
    // The range of -12 to 12 semitones becomes -1 to 1 octave.
    if (id == CFXImpulse::kImpulsePitch)
        return value / 12.0f;
    // 6 dB becomes a factor of about 1.995. The ids not named here pass through unchanged.
    if (id == CFXImpulse::kImpulseGain)
        return std::pow(10.0f, 0.05f * value);
    return value;
}

// The inverse of engineValue, used when a bare impulse block supplies the settings.
float propertyValue(int32_t id, float value)
{
    if (id == CFXImpulse::kImpulsePitch)
        return value * 12.0f;
    // A gain of 0 has no logarithm, so it maps to the lowest value of the row, -24 dB.
    if (id == CFXImpulse::kImpulseGain)
        return value > 0.0f ? 20.0f * std::log10(value) : kRows[id].min;
    return value;
}

// Selects the parameters whose finished edit makes onParameterEditEnd prepare the convolution
// again.
bool shapesImpulse(int32_t id)
{
    switch (id) {
    case CFXImpulse::kImpulsePitch:
    case CFXImpulse::kEnvStartLevel:
    case CFXImpulse::kEnvAttackCurve:
    case CFXImpulse::kEnvAttackLevel:
    case CFXImpulse::kEnvReleaseCurve:
    case CFXImpulse::kEnvReleaseLevel:
        return true;
    default:
        return false;
    }
}

}  // namespace

CFXImpulse::CFXImpulse()
{
    // Both sides start at the engine rate, so the conversion ratio is 1 until the host sets a
    // rate.
    for (libFX::CSampleRateConvert_32* pair : {inputConverters_, outputConverters_})
        for (int32_t c = 0; c < 2; ++c) {
            pair[c].setInputRate(kEngineRate);
            pair[c].setOutputRate(kEngineRate);
        }
    // Has to be set before setBlockSize, which derives the work capacity from it.
    sampleRate_ = kEngineRate;
    tailLength_ = int32_t(kEngineRate * kTailSeconds);
    // The engine must exist before setBlockSize and before the properties are registered, because
    // setBlockSize and parameterChanged use it without a check.
    engine_ = new CImpulseLoader();
    engine_->setSampleRate(kEngineRate);
    engine_->setConvolutionOption(0);
    setBlockSize(kInitialBlockSize);

    Ostra::ParameterProperty* properties[kNumParameters] = {};
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, properties);
    if (properties[kStereoWidth])
        properties[kStereoWidth]->valueToText = percentText;
    for (int32_t id : {kEnvAttackTime, kEnvReleaseTime})
        if (properties[id]) {
            properties[id]->valueToTextEx = envelopeTimeText;
            // envelopeTimeText casts this pointer back to the effect to reach the engine's length,
            // pitch and attack.
            properties[id]->userData = this;
        }
    loadInitialPreset();
}

CFXImpulse::~CFXImpulse()
{
    // The host detached the editor; its destructor leaves a container it still sits in.
    delete editor_;
    editor_ = nullptr;
    delete engine_;
    engine_ = nullptr;
}

const Ostra::EffectParameterRow* CFXImpulse::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &kRows[index] : nullptr;
}

// Engine frames needed for one host block, with some room to spare. 1024 frames at twice the
// engine rate give 512 + 1, and the extra 10 make it 523. The limit is tested in float, before a
// cast that could overflow.
int32_t CFXImpulse::workCapacity(int32_t frames, float hostRate)
{
    // A rate that is zero, negative or NaN counts as the engine rate, a ratio of 1.
    const float rate = hostRate > 0.0f ? hostRate : kEngineRate;
    const float capacity = float(frames) * (kEngineRate / rate) + 1.0f;
    return capacity < float(kMaxWorkCapacity) ? int32_t(capacity) + 10 : kMaxWorkCapacity;
}

void CFXImpulse::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    // Nothing is written for an empty block.
    if (frames <= 0)
        return;
    // Also while the work buffers have no size: the signal stays rather than going silent.
    if (bypass_ || !ready_ || frames > blockSize_) {
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        return;
    }
    float* inL = input_.getChannel(0);
    float* inR = input_.getChannel(1);
    float* wetL = output_.getChannel(0);
    float* wetR = output_.getChannel(1);
    inputConverters_[0].processCount(inputs[0], inL, frames);
    // The number of converted frames can vary from block to block, so the engine is given the
    // actual count, held to the size of the work buffers.
    const int32_t n = std::min(inputConverters_[1].processCount(inputs[1], inR, frames), workCapacity_);
    engine_->process(inL, inR, wetL, wetR, n);
    // The output converters take the n engine frames and are asked for exactly the host's frame
    // count.
    outputConverters_[0].process(wetL, n, outputs[0], frames);
    outputConverters_[1].process(wetR, n, outputs[1], frames);
}

bool CFXImpulse::isTailActive()
{
    // The silent frames are never counted, so the tail lasts while the effect runs.
    return !bypass_ && tailCounter_ < tailLength_;
}

void CFXImpulse::setSampleRate(float rate)
{
    // A rate that is not positive and finite is dropped, and the previous setup stays in force.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    for (libFX::CSampleRateConvert_32& c : inputConverters_)
        c.setInputRate(rate);
    for (libFX::CSampleRateConvert_32& c : outputConverters_)
        c.setOutputRate(rate);
    // The base class comes before setBlockSize, which reads the stored rate. The same block length
    // needs a different work capacity at another rate.
    CInsertFX::setSampleRate(rate);
    setBlockSize(blockSize_);
    // The engine stays at its own rate whatever the host runs at.
    engine_->setSampleRate(kEngineRate);
    tailLength_ = int32_t(rate * kTailSeconds);
}

void CFXImpulse::setBlockSize(int32_t frames)
{
    // Cleared first and set again only at the end, so both early returns leave process copying its
    // input through.
    ready_ = false;
    // A length of zero or less is raised to 1, so the buffers have a size.
    const int32_t n = std::max(frames, int32_t(1));
    CInsertFX::setBlockSize(n);
    workCapacity_ = workCapacity(n, sampleRate_);
    engine_->setBlockSize(n);
    if (workCapacity_ >= kMaxWorkCapacity) {
        // Beyond any memory; the converters' sizes would overflow.
        input_.release();
        output_.release();
        return;
    }
    if (!sizeRateConversion(inputConverters_, outputConverters_, input_, output_, n, workCapacity_))
        return;
    ready_ = true;
}

IFXEditor* CFXImpulse::getEditor() { return editor_; }

void CFXImpulse::createEditor()
{
    // A second call keeps the existing editor.
    if (editor_)
        return;
    editor_ = FXEditorRegistry::createEditor(*this);
    if (editor_)
        editor_->remember();
}

void CFXImpulse::reset()
{
    // Parameters are committed before the engine restarts, and the converters are reset after it
    // so that no earlier samples remain in them.
    engine_->commitParameters();
    engine_->reset();
    for (libFX::CSampleRateConvert_32* pair : {inputConverters_, outputConverters_})
        for (int32_t c = 0; c < 2; ++c)
            pair[c].reset();
}

float* CFXImpulse::getParameter(int32_t index)
{
    // Gives direct access to the modulation entry of a parameter, or null for an index outside the
    // table.
    return index >= 0 && index < kNumParameters ? modulation_[index] : nullptr;
}

int32_t CFXImpulse::getChunk(void** data, int32_t* size)
{
    // settings_ is a member that restore also clears and fills, so saving and loading must not
    // overlap.
    std::lock_guard<std::mutex> guard(setupLock_);
    settings_.clear();
    const uint8_t* block = nullptr;
    int32_t blockSize = 0;
    // Without an impulse the record is left out and the chunk holds only the properties.
    if (engine_->buildDataBlock(&block, &blockSize) && block && blockSize > 0)
        settings_.addData(kImpulseRecord, block, blockSize);
    void* chunk = nullptr;
    const int32_t length = propertyManager_.getChunk(&chunk);
    if (chunk && length > 0)
        settings_.addData(kPropertyRecord, chunk, length);
    void* serialised = nullptr;
    int32_t serialisedSize = 0;
    settings_.serialize(&serialised, &serialisedSize);
    // Both output pointers are optional, and the size is also the return value.
    if (data)
        *data = serialised;
    if (size)
        *size = serialisedSize;
    return serialisedSize;
}

void CFXImpulse::setChunk(const void* data, int32_t size)
{
    {
        std::lock_guard<std::mutex> guard(setupLock_);
        // The lock ends with this block: refreshEditor takes it again, and a std::mutex must not
        // be locked twice by one thread.
        restore(data, size);
    }
    refreshEditor();
}

// The caller holds setupLock_. Two forms are accepted: a bare block starting with "IMP", and a
// settings container with one record for the impulse and one for the properties.
void CFXImpulse::restore(const void* data, int32_t size)
{
    // Null data or a negative size counts as an empty state.
    const int32_t length = data ? std::max(size, int32_t(0)) : 0;
    // States from before the two boosts existed leave them flat.
    for (int32_t id : {kMidBoost, kHighBoost})
        if (Ostra::ParameterProperty* property = propertyManager_.findPropertyById(id))
            property->resetToDefault();

    // The length is tested first, so memcmp never reads past a shorter block.
    if (length >= 3 && std::memcmp(data, "IMP", 3) == 0) {
        // A bare impulse block: its parameter set is the state.
        engine_->loadDataBlock(data, size_t(length));
        if (!busy_) {
            propertyManager_.muteNotifications();
            propertyManager_.resetAllToDefault();
        }
        // The block has already filled the engine, so the values travel backwards here, from the
        // engine to the properties and from its units to theirs.
        for (int32_t id = 0; id < kNumParameters; ++id)
            if (Ostra::ParameterProperty* property = propertyManager_.findPropertyById(id))
                property->setValue(propertyValue(id, engine_->getParameterValue(id)));
    } else {
        settings_.clear();
        settings_.deserialize(data, length);
        if (!busy_) {
            propertyManager_.muteNotifications();
            propertyManager_.resetAllToDefault();
        }
        void* record = nullptr;
        int32_t recordLength = 0;
        settings_.findData(kImpulseRecord, &record, &recordLength);
        // The impulse is loaded before the properties, so property values from the chunk are
        // applied to the new impulse.
        if (record && recordLength > 0)
            engine_->loadDataBlock(record, size_t(recordLength));
        // Cleared so that a failed search for the properties cannot leave the impulse record in
        // place.
        record = nullptr;
        recordLength = 0;
        settings_.findData(kPropertyRecord, &record, &recordLength);
        if (record && recordLength > 0)
            propertyManager_.setChunk(record, recordLength, getIDConverter());
    }
    propertyManager_.unmuteAndNotify();
}

void CFXImpulse::setLock(Core::Threads::Lock* lock) { engine_->setLock(lock); }

void CFXImpulse::setSendMode(bool sendMode)
{
    // The flag is set first, because parameterChanged asks for it when it works out the mix.
    CInsertFX::setSendMode(sendMode);
    EffectSkeleton::applySendMode(propertyManager_.findPropertyById(kDryWet), this);
}

void CFXImpulse::parameterChanged(Ostra::ParameterProperty* property)
{
    const int32_t id = property->id;
    // The id indexes modulation_, so anything outside the table is dropped here.
    if (id < 0 || id >= kNumParameters)
        return;
    // Modulation is added in the units of the property, and the result is converted afterwards.
    // Pitch modulation therefore counts in semitones although the engine receives octaves.
    float value = engineValue(id, modulatedValue(property, modulation_[id]));
    if (id == kDryWet)
        value = EffectSkeleton::sendModeMix(isSendMode(), value);
    engine_->setParameter(id, value);
}

void CFXImpulse::loadImpulse(const char* path)
{
    bool loaded = false;
    {
        // Held only for the load itself, since refreshEditor needs the same lock.
        std::lock_guard<std::mutex> guard(setupLock_);
        loaded = engine_->loadImpulseFile(path);
    }
    // A file the engine refuses leaves its impulse as it was, but the user still hears why.
    refreshEditor(!loaded);
}

void CFXImpulse::getEditorValue(int32_t* value)
{
    if (value)
        *value = 0;
}

void CFXImpulse::onParameterEditEnd(int32_t id)
{
    // Other parameters need no new convolution data, so the end of their edit costs nothing.
    if (!shapesImpulse(id))
        return;
    {
        std::lock_guard<std::mutex> guard(setupLock_);
        engine_->prepareConvolution();
    }
    refreshEditor();
}

// Must be called without setupLock_ held. It reports an error if the caller passes a refusal or
// the engine itself says that it has failed.
void CFXImpulse::refreshEditor(bool refused)
{
    if (!editor_)
        return;
    int32_t length = 0;
    float* const* buffer = nullptr;
    std::string name;
    bool failed = refused;
    {
        std::lock_guard<std::mutex> guard(setupLock_);
        buffer = engine_->getBuffer(&length);
        // The title is copied into a local string, so it can still be used once the lock is
        // released.
        name = engine_->getFileTitle();
        failed = failed || engine_->hasFailed();
        // The buffer is valid only until the next load on another thread frees it: the editor
        // reads or copies it under the lock.
        editor_->updateScope(buffer, length, 0);
    }
    // Outside the lock: the error box may run a nested loop that loads again.
    editor_->setImpulseName(name.c_str());
    if (failed)
        editor_->showLoadError();
}
