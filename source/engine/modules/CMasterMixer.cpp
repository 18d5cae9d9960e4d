/*
 * Applies three smoothed, modulatable volumes: one to the enabled output pairs, the other two to
 * voice blocks on their way into a bus. Every render step moves a volume's smoother a little
 * towards its stored value, turns the result into a gain and ramps from the gain last used, so
 * both smoother and last gain are state carried from block to block. Voice blocks may also leave
 * peaks in a shared accumulator; the meter pass then adds the output levels, publishes everything
 * through relaxed atomics and clears the accumulator, so it has to run after the block's voices.
 * Saving and loading work on the stored values, and a load restarts the smoothers.
 */
#include "source/engine/modules/CMasterMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/engine/dsp/GainRamp.h"
#include "source/engine/dsp/PeakLevel.h"
#include "source/engine/dsp/SteadySum.h"
#include "source/engine/filters/SteadyState.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/StoredValue.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

constexpr const char* kSection = "master mixer";
constexpr const char* kParameterFolder = "master mixer/parameters";
constexpr int32_t kStateVersion = 100;
// A peak hold that falls by about 0.87 dB per 1,000 frames.
constexpr double kMeterFall = 0.9999;

// A value that is not a number counts as 0.
float clamp01(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

// A change needs no action: the next gain computed reads modulation and offset afresh.
void ignoreTargetChange(mod_target_t* /*target*/) {}

// Range 0..2 puts the initial gain 1 at the middle of the knob.
// clang-format off
const ParamDescriptorRow kMixerRows[CMasterMixer::kNumParams] = {
    {"MixMasterVolume", "Master Volume", "Master Volume", "Master Volume",
     0, 2, 1, 1, 6, 0, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"MixOscillatorsVolume", "OSC Volume", "OSC Volume", "OSC Master Volume",
     0, 2, 1, 1, 6, 1, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"MixDrumKitVolume", "DRM Volume", "DRM Volume", "Drum Kit Volume",
     0, 2, 1, 1, 6, 2, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
};
// clang-format on

}  // namespace

const param_descriptor_t* CMasterMixer::descriptorTable()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // returned pointer.
    static const ParamDescriptorTable<kNumParams> descriptors(kMixerRows);
    return descriptors.rows;
}

// Without a block from outside the values live in the object itself. A block passed in must
// outlive the mixer, which reads it at each step and writes it on load. The enables may be null;
// the meters then look at the first pair only.
CMasterMixer::CMasterMixer(float* storedValues, const uint8_t* outputEnables) : outputEnables_(outputEnables)
{
    float* values = storedValues ? storedValues : ownValues_;
    for (int32_t v = 0; v < kNumParams; ++v)
        volumes_[v].stored = &values[v];
    // Has to follow the loop, since it reads through the stored pointers.
    restartSmoothers();
}

void CMasterMixer::restartSmoothers()
{
    // The last gains start at the stored normalised values, so the first block ramps from there.
    for (VolumeState& volume : volumes_) {
        volume.smoothed = *volume.stored;
        volume.lastGain = *volume.stored;
        volume.steps = 0;
    }
}

CMasterMixer::SmootherStep CMasterMixer::nextStep(const VolumeState& volume)
{
    // Read once, so that the step and the snap below work on the same value even if another thread
    // writes it meanwhile.
    const float stored = loadRelaxed(*volume.stored);
    // Covers 5% of the remaining distance: from 0.5 towards 1.0 the first step gives 0.525. The
    // tiny bias keeps a value that decays towards zero out of the denormal range.
    float smoothed = volume.smoothed + 1e-19f + (stored - volume.smoothed) * 0.05f;
    uint16_t steps = volume.steps;
    // On every 401st step a value within 0.00001 of its goal is set exactly to it. Rounding could
    // otherwise stall it just short, and the exact comparisons that detect an unchanged or unity
    // gain rely on it arriving.
    if (++steps > 400) {
        steps = 0;
        if (std::fabs(stored - smoothed) < 1e-5f)
            smoothed = stored;
    }
    // A NaN or infinity would feed itself into all later steps, so smoothing resumes at the stored
    // value, limited to 0..1.
    if (!std::isfinite(smoothed))
        smoothed = clamp01(stored);
    return {smoothed, steps};
}

void CMasterMixer::step(VolumeState& volume)
{
    const SmootherStep next = nextStep(volume);
    volume.smoothed = next.smoothed;
    volume.steps = next.steps;
}

// Positive modulation takes a share of the room left above the value, negative a share of the
// value itself. With 0.5 smoothed, +0.5 gives 0.75 and a gain of 1.5, while -0.5 gives 0.25 and a
// gain of 0.5. The offset is added afterwards and the sum is clamped, so the gain stays within
// 0..2.
float CMasterMixer::gainOf(float smoothed, float modulation, float offset)
{
    const float s = smoothed;
    const float m = modulation;
    const float x = s + (m > 0.0f ? (1.0f - s) * m : s * m) + offset;
    return 0.0f + clamp01(x) * 2.0f;
}

void CMasterMixer::setModulation(int32_t volume, float modulation, float offset)
{
    if (volume < 0 || volume >= kNumParams)
        return;
    volumes_[volume].modulation = modulation;
    volumes_[volume].offset = offset;
}

void CMasterMixer::process(float** channels, int32_t frames)
{
    if (stepMasterVolume())
        applyMasterVolume(channels, frames);
}

// Advances the master once and leaves both ends of the ramp for applyMasterVolume, so it runs once
// per block and before it. False means the gain was 1 and stays 1, when scaling would change
// nothing; a steady gain of 0.5, or the last ramp up to 1, still returns true.
bool CMasterMixer::stepMasterVolume()
{
    VolumeState& master = volumes_[kMaster];
    step(master);
    const float g = gainOf(master);
    masterRampFrom_ = master.lastGain;
    master.lastGain = g;
    return !(g == masterRampFrom_ && g == 1.0f);
}

// Changes no smoother state: every enabled pair gets the same ramp.
void CMasterMixer::applyMasterVolume(float** channels, int32_t frames)
{
    if (!channels || frames <= 0)
        return;
    const float e = masterRampFrom_;
    const float g = volumes_[kMaster].lastGain;
    for (int32_t p = 0; p < kNumPairs; ++p) {
        if (!pairEnabled(p) || !channels[2 * p] || !channels[2 * p + 1])
            continue;
        ApplyGainRampStereo(channels[2 * p], channels[2 * p + 1], e, g, frames);
    }
}

// The factor is part of the gain kept for the next ramp, so takeSteadySumGain must include it too
// when it compares.
void CMasterMixer::renderSum(VolumeState& volume, float factor, int32_t meterSlot, float** voiceBlock, int32_t frames)
{
    step(volume);
    const float h = gainOf(volume) * factor;
    // Shared by all voices: each voice's ramp starts where the previous one's ended.
    ApplyGainRampStereo(voiceBlock[0], voiceBlock[1], volume.lastGain, h, frames);
    volume.lastGain = h;
    if (isMetering()) {
        // Peaks of successive voices add up rather than compete: voices peaking at 0.3 and 0.4
        // show 0.7, whatever their phases.
        accumulated_[2 * meterSlot] += peakSkippingNaN(voiceBlock[0], frames);
        accumulated_[2 * meterSlot + 1] += peakSkippingNaN(voiceBlock[1], frames);
    }
}

void CMasterMixer::renderOscillatorSum(float** voiceBlock, int32_t frames)
{
    renderSum(volumes_[kOscillators], kOscillatorSumFactor, kOscillatorSumMeterSlot, voiceBlock, frames);
}

void CMasterMixer::renderDrumKitSum(float** voiceBlock, int32_t frames)
{
    renderSum(volumes_[kDrumKit], kDrumKitSumFactor, kDrumKitSumMeterSlot, voiceBlock, frames);
}

// Refuses while metering, because only renderSum measures the scaled block. On false the volume is
// untouched and renderSum can still take this step; on true the step is spent, and calling
// renderSum as well would advance the smoother twice.
bool CMasterMixer::takeSteadySumGain(bool drumKit, float& gain)
{
    if (isMetering())
        return false;
    VolumeState& volume = volumes_[drumKit ? kDrumKit : kOscillators];
    // renderSum's step taken aside, kept only when the gain holds. Only the two fields the step
    // moves are written back: a copy of the whole record stored and reloaded in pieces stalls
    // the load on every voice block.
    const SmootherStep next = nextStep(volume);
    const float h = gainOf(next.smoothed, volume.modulation, volume.offset) *
                    (drumKit ? kDrumKitSumFactor : kOscillatorSumFactor);
    if (h != volume.lastGain)
        return false;
    volume.smoothed = next.smoothed;
    volume.steps = next.steps;
    gain = h;
    return true;
}

// Does scaling and mixing in one pass when no ramp is needed. On false nothing has been written to
// the bus.
bool CMasterMixer::addSteadySumInto(bool drumKit, float** voiceBlock, float** bus, int32_t frames)
{
    float gain = 0.0f;
    if (!takeSteadySumGain(drumKit, gain))
        return false;
    scaleAddInto(voiceBlock[0], bus[0], gain, frames);
    scaleAddInto(voiceBlock[1], bus[1], gain, frames);
    return true;
}

void CMasterMixer::processMeters(float** channels, int32_t frames) { processMeters(channels, frames, nullptr); }

// Peaks handed in for the first pair replace its measurement, provided both of its channels exist.
// The output level is the loudest of the pairs looked at, and zero without channels.
void CMasterMixer::processMeters(float** channels, int32_t frames, const float* mainPeaks)
{
    float left = 0.0f;
    float right = 0.0f;
    auto addPair = [&](int32_t p) {
        if (!channels[2 * p] || !channels[2 * p + 1])
            return;
        if (p == 0 && mainPeaks) {
            left = std::max(left, mainPeaks[0]);
            right = std::max(right, mainPeaks[1]);
            return;
        }
        left = std::max(left, peakSkippingNaN(channels[2 * p], frames));
        right = std::max(right, peakSkippingNaN(channels[2 * p + 1], frames));
    };
    if (channels) {
        addPair(0);
        if (outputEnables_ && anyAuxPairEnabled())
            for (int32_t p = 1; p < kNumPairs; ++p)
                if (outputEnables_[p])
                    addPair(p);
    }
    accumulated_[2 * kOutputMeterSlot] = left;
    accumulated_[2 * kOutputMeterSlot + 1] = right;
    for (int32_t c = 0; c < 2; ++c) {
        float held = heldOutput_[c].load(std::memory_order_relaxed);
        // A reader's reset in between wins: the peak is then lost for one pass only.
        if (accumulated_[2 * kOutputMeterSlot + c] > held)
            heldOutput_[c].compare_exchange_strong(held, accumulated_[2 * kOutputMeterSlot + c], std::memory_order_relaxed);
    }
    if (!isMetering()) {
        // Mostly the same levels block after block (silence, an idle engine's offset): then
        // every store would write what the display already holds.
        if (!sameBits(accumulated_, published_)) {
            for (int32_t i = 0; i < 2 * kNumMeterSlots; ++i)
                displayed_[i].store(accumulated_[i], std::memory_order_relaxed);
            std::memcpy(published_, accumulated_, sizeof(published_));
        }
    } else {
        // The power makes the fall depend on frames, not on block size: a level of 1.0 drops to
        // about 0.905 after 1,000 frames, in one block or in ten.
        const float k = static_cast<float>(std::pow(kMeterFall, double(std::max(frames, 0))));
        for (int32_t i = 0; i < 2 * kNumMeterSlots; ++i) {
            const float shown = displayed_[i].load(std::memory_order_relaxed);
            // The published copy is kept up here too, so the bitwise comparison in the other
            // branch is still valid once metering stops.
            published_[i] = accumulated_[i] > shown ? accumulated_[i] : shown * k;
            displayed_[i].store(published_[i], std::memory_order_relaxed);
        }
    }
    // The voice sums only ever add, so they must start the next block from zero.
    std::memset(accumulated_, 0, sizeof(accumulated_));
}

// Needs a non-null enable array, which the caller checks. The bytes are copied because the second
// flag's address need not be aligned for a 64-bit read.
bool CMasterMixer::anyAuxPairEnabled() const
{
    // Sixteen flags read as two words: mostly all are off.
    uint64_t words[2];
    static_assert(sizeof(words) == kNumPairs - 1);
    std::memcpy(words, outputEnables_ + 1, sizeof(words));
    return (words[0] | words[1]) != 0;
}

// Points at a left and right pair that lasts until the next processMeters, which clears it; the
// output slot is overwritten there.
float* CMasterMixer::getMeterSlot(int32_t slot)
{
    return slot >= 0 && slot < kNumMeterSlots ? &accumulated_[2 * slot] : nullptr;
}

// Reading empties the hold, so a peak reaches one reader only.
float CMasterMixer::takeHeldOutputPeak(int32_t channel)
{
    if (channel < 0 || channel > 1)
        return 0.0f;
    return heldOutput_[channel].exchange(0.0f, std::memory_order_relaxed);
}

float CMasterMixer::getDisplayedMeter(int32_t slot, int32_t channel) const
{
    if (slot < 0 || slot >= kNumMeterSlots || channel < 0 || channel > 1)
        return 0.0f;
    return displayed_[2 * slot + channel].load(std::memory_order_relaxed);
}

void CMasterMixer::registerNames(CModHandler* handler)
{
    if (!handler)
        return;
    const param_descriptor_t* table = descriptorTable();
    for (int32_t v = 0; v < kNumParams; ++v) {
        VolumeState& volume = volumes_[v];
        mod_target_t* target = createModTarget(nullptr, table[v].idFormat, table[v].nameFormat, &volume.modulation, this,
                                               v, v, ignoreTargetChange);
        if (!target)
            continue;
        // The target keeps an address inside this object, so the mixer must not move or go away
        // while the matrix uses it.
        target->offsets = &volume.offset;
        target->perVoice = 0;
        target->setModuleAddress(kParamKindMixer, 0, v);
        handler->registerTarget(target, "MIXER");
    }
}

void CMasterMixer::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    store->set_folder(kSection);
    putStoredInt(store, "version", kStateVersion);
    putStoredInt(store, "num_params", kNumParams);
    store->set_folder(kParameterFolder);
    float values[kNumParams];
    uint8_t quick[4 * kNumParams];
    for (int32_t v = 0; v < kNumParams; ++v) {
        values[v] = *volumes_[v].stored;
        uint32_t bits;
        std::memcpy(&bits, &values[v], 4);
        // Fixed byte order keeps the data the same on any host: 0.5 is stored as 00 00 00 3F.
        Core::write_le32(quick + 4 * v, bits);
    }
    store->set_data("quick_load", quick, sizeof quick);
    saveModuleParameters(store, values, descriptorTable(), kNumParams, 0, 1, 0);
}

void CMasterMixer::loadState(Core::CDataStore* store)
{
    if (store) {
        store->set_folder(kSection);
        int32_t version = 0;
        int32_t count = 0;
        const bool hasVersion = getStoredInt(store, "version", &version);
        const bool hasCount = getStoredInt(store, "num_params", &count);
        // Any other version or parameter count leaves the current values standing, so changing
        // either constant makes earlier states be ignored.
        if (hasVersion && version == kStateVersion && hasCount && count == kNumParams) {
            store->set_folder(kParameterFolder);
            float values[kNumParams];
            loadModuleParameters(values, store, kNumParams, descriptorTable(), kNumParams, 0, 1, 0, nullptr, nullptr);
            for (int32_t v = 0; v < kNumParams; ++v)
                *volumes_[v].stored = values[v];
        }
    }
    // Runs even when nothing was loaded, so a null store still ends any glide in progress.
    restartSmoothers();
}
