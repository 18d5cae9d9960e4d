// The sample player: the kernel that mixes a chord group's layer players, the closing step it
// shares with the granular mode, and the four stack slots with their zone choice.
//
// The kernel runs on the audio thread and takes no lock. The slot operations take the core's
// processing lock and then the oscillator's lock, the audio thread's order; the zone choice
// takes only the oscillator's lock, while it writes one slot's players.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "CORE/VectorOps.h"
#include "framework/IPluginParameter.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/IOscillatorServices.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/files/CMultiSample.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

using OscillatorKinds::kGranular;
using OscillatorKinds::kSamplePlayer;
// The render clamps its frame count to this, so the 80-float work buffers below hold a full block.
constexpr int32_t kMaxFrames = 64;
constexpr int32_t kWorkFloats = 80;
constexpr double kSilentLevel = 1e-10;
constexpr int32_t kOscillatorKind = 3;
constexpr int32_t kOriginOscillator = 4;
constexpr int32_t kNumOscillators = 8;

constexpr int32_t kParamTranspose = 3;
constexpr int32_t kParamRootShift = 79;
// Per-slot parameters sit in consecutive rows and are addressed as base plus slot: for slot 2 the
// volume is row 83, the transpose row 87 and the root shift row 95. A new row inside one of these
// runs would shift the slots after it.
constexpr int32_t kParamSlotVolume = 81;
constexpr int32_t kParamSlotTranspose = 85;
constexpr int32_t kParamSlotRootShift = 93;

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// Maps the current smoothed value back to 0..1 within its own range: with limits -1 and 1, a value
// of 0 gives 0.5. Equal limits would divide by zero, so they give 0.
float smoothedPosition(const SmoothedModParam& record)
{
    const float range = record.maximum - record.minimum;
    return range != 0.0f ? clamp01((record.value() - record.minimum) / range) : 0.0f;
}

// Truncates toward zero after a nudge of 0.02 away from it, so a value just short of a whole
// semitone reaches it: 6.99 becomes 7 and -2.99 becomes -3, while 6.5 becomes 6. This is not
// rounding to nearest.
int32_t roundSemitones(float x)
{
    return x >= 0.0f ? static_cast<int32_t>(x + 0.02f) : static_cast<int32_t>(x - 0.02f);
}

// Unison slots above 0 render only while the unison mix is on (pair count above 1).
int32_t extraUnisonTop(const OscVoice& voice, int32_t unisonCount)
{
    // A result of 0 keeps the callers' loops, which run from the top down to 1, from rendering
    // anything besides the lead slot.
    if (voice.unisonPairCount <= 1 || unisonCount < 2)
        return 0;
    // The highest slot index to render: a unison count of 3 gives 2, so slots 2 and 1 follow the
    // lead. The cap keeps a larger count inside the group's slot array.
    return std::min(unisonCount, OscChordGroup::kSlots) - 1;
}

}  // namespace

// Renders one chord group into left and right. A plain call overwrites both buffers and then runs
// the closing step; a chord note adds to what they hold and returns before that step. For the same
// buffers the plain call therefore has to come first, or it would wipe the chord notes.
void COscillator::renderSamplePlayer(float* left, float* right, int32_t v, OscChordGroup& group, int32_t frames,
                                     bool chordNote)
{
    OscVoice& voice = voices[v];
    frames = std::min(frames, kMaxFrames);
    alignas(16) float workLeft[kWorkFloats];
    alignas(16) float workRight[kWorkFloats];
    if (frames > 0) {
        const int32_t top = extraUnisonTop(voice, unisonCount);
        OscUnisonSlot& lead = group.slots[0];
        lead.layerPlayer->render(workLeft, workRight, lead.unisonPair, frames);
        if (chordNote) {
            // The two smoothers move one step per block, not per frame, so the gains computed from
            // them hold for the lead and all unison slots of this call.
            group.volume.advance();
            group.pan.advance();
            const float level = group.volume.value();
            const float p = smoothedPosition(group.pan);
            // The centre keeps both sides at full level and a turn lowers just the far side: p =
            // 0.5 gives 1 and 1, p = 0.25 gives 1 (clamped from 1.5) and 0.5, and p = 1 gives 0
            // and 1, each times the group's level.
            const float gainLeft = clamp01(2.0f * (1.0f - p)) * level;
            const float gainRight = clamp01(2.0f * p) * level;
            Core::vec_add_product_const(workLeft, gainLeft, left, frames);
            Core::vec_add_product_const(workRight, gainRight, right, frames);
            for (int32_t k = top; k >= 1; --k) {
                OscUnisonSlot& slot = group.slots[k];
                slot.layerPlayer->render(workLeft, workRight, slot.unisonPair, frames);
                Core::vec_add_product_const(workLeft, gainLeft, left, frames);
                Core::vec_add_product_const(workRight, gainRight, right, frames);
            }
            return;
        }
        // The lead is copied rather than added, which clears whatever the output held; the unison
        // slots after it are then summed on top.
        Core::vec_copy(workLeft, left, frames);
        Core::vec_copy(workRight, right, frames);
        for (int32_t k = top; k >= 1; --k) {
            OscUnisonSlot& slot = group.slots[k];
            slot.layerPlayer->render(workLeft, workRight, slot.unisonPair, frames);
            Core::vec_add(workLeft, left, left, frames);
            Core::vec_add(workRight, right, right, frames);
        }
    }
    if (chordNote)
        return;
    finishLayerGroup(voice, left, right, frames);
    const CStackLayerPlayer* lead = group.slots[0].layerPlayer;
    // A lead player without a state has no vibrato to read, so the voice's modulation value falls
    // back to 0 instead of keeping the last one.
    vibratoModValues[v] = lead->state ? 2.0f * lead->state->vibratoValue : 0.0f;
}

// Adds the sub-oscillator to the block and tells whether the voice still sounds: true while the
// sub-oscillator does or, failing that, while a unison player of the first group has an active
// layer. Players of the other chord groups are not asked.
bool COscillator::finishLayerGroup(OscVoice& voice, float* left, float* right, int32_t frames)
{
    bool sounding;
    if (frames > 0) {
        sounding = renderSubOscillator(voice, frames, left, right);
    } else {
        // With no frames to render, the volume smoother is still stepped and its level stored, so
        // the voice's level keeps moving and the answer rests on the current one.
        voice.subOscVolume.advance();
        voice.subOscLevel = voice.subOscVolume.value();
        sounding = double(voice.subOscLevel) > kSilentLevel;
    }
    for (int32_t k = 0; !sounding && k < voice.unisonPairCount && k < kSlotsPerGroup; ++k)
        sounding = voice.groups[0].slots[k].layerPlayer->hasActiveLayer();
    return sounding;
}

void COscillator::assignVoiceSamples(int32_t v, int32_t key, float velocity)
{
    if (v < 0 || v >= kNumVoices || !stackSlots[0])
        return;
    OscVoice& voice = voices[v];
    // Key and velocity are stored before the mode check below, because setStackSample and
    // applyGranularRootNote call this method again with the stored pair to reassign each voice.
    voice.noteKey = key;
    voice.noteVelocity = velocity;
    voice.transposeSemitones = static_cast<float>(roundSemitones(modulatedParamValue(kParamTranspose, v)));
    voice.transposeRatio = std::exp2(voice.transposeSemitones / 12.0f);
    voice.raiseFlags(OscVoice::kRebuildRow | OscVoice::kReloadWave);
    const float rootShift = modulatedParamValue(kParamRootShift, v);
    if ((generatorMode != kSamplePlayer && generatorMode != kGranular) || !hasLayerPlayers())
        return;

    // Hands one zone to layer `slot` of the group's seven players with the slot's switches.
    auto handZone = [&](OscChordGroup& group, int32_t slot, sample_zone_t* zone) {
        // setStackSample and applyGranularRootNote reach this point with the same lock already
        // held, so the lock has to let its own thread enter again. Taking it per zone keeps the
        // lookup itself outside it when the method is called directly.
        Core::Threads::ScopedLock own(&lock);
        // In granular mode one root key serves all zones, the one kept in stackRootKey; the sample
        // player takes the key of the zone that was found.
        const int32_t rootKey = generatorMode == kGranular ? stackRootKey : zone->rootKey;
        const StackSlotOptions& options = stackSlotOptions[slot];
        for (int32_t s = 0; s < kSlotsPerGroup; ++s) {
            CStackLayerPlayer* player = group.slots[s].layerPlayer;
            if (!player)
                continue;
            player->setSlotSample(slot, zone);
            player->setLayerRootKey(slot, rootKey);
            player->setLayerSwitchA(slot, options.keytrack != 0);
            player->setLayerSwitchB(slot, options.delay != 0);
            player->setLayerSwitchD(slot, options.randomOffset != 0);
            player->setLayerSwitchC(slot, options.startOffset != 0);
            if (stackSlots[slot])
                player->setSampleTune(slot, stackSlots[slot]->transpose);
        }
    };

    // Slot 1 alone decides between the two paths, so a stack has to be packed from slot 0 upward.
    // With slot 1 empty, the per-slot transpose and root shift rows are not read.
    const bool multiSlot = stackSlots[1] != nullptr;
    for (int32_t g = 0; g < kGroups; ++g) {
        OscChordGroup& group = voice.groups[g];
        if (g > 0 && !group.active)
            continue;
        // The first group plays the note itself and the others add their chord interval: key 60
        // with a transpose of 2 gives 62, and a group at 7 semitones gives 69.
        int32_t base = static_cast<int32_t>(voice.transposeSemitones + static_cast<float>(key));
        if (g > 0)
            base += group.semitones;
        if (!multiSlot) {
            CMultiSample* sample = stackSlots[0];
            const int32_t lookup = static_cast<int32_t>(static_cast<float>(base) + sample->transpose);
            // If no zone matches, nothing is handed over and the players keep the layer they had.
            if (sample_zone_t* zone = sample->getZone(lookup, velocity, rootShift))
                handZone(group, 0, zone);
            continue;
        }
        for (int32_t slot = 0; slot < kStackSlots; ++slot) {
            CMultiSample* sample = stackSlots[slot];
            if (!sample)
                continue;
            const float t = modulatedParamValue(kParamSlotTranspose + slot, v);
            const int32_t note = static_cast<int32_t>(static_cast<float>(base) + t);
            const float r = modulatedParamValue(kParamSlotRootShift + slot, v);
            stackSlotOptions[slot].rootShift = r;
            // With key tracking off, the slot looks up its zone at note 60 whatever key is played;
            // otherwise the note includes the slot's and the sample's transpose.
            const int32_t lookup = stackSlotOptions[slot].keytrack == 0
                                       ? 60
                                       : static_cast<int32_t>(static_cast<float>(note) + sample->transpose);
            // The slot's and the oscillator's root shifts add up but stay within -1..1: 0.7 and
            // 0.6 give 1, not 1.3.
            if (sample_zone_t* zone = sample->getZone(lookup, velocity, std::clamp(r + rootShift, -1.0f, 1.0f)))
                handZone(group, slot, zone);
        }
    }
}

// Stores the pointer without retaining it, so the caller must keep the sample alive while it is in
// the slot; copyFrom retains it in the pool first.
void COscillator::setStackSample(int32_t slot, CMultiSample* sample)
{
    if (slot < 0 || slot >= kStackSlots)
        return;
    Core::Threads::ScopedLock core(coreLock());
    Core::Threads::ScopedLock own(&lock);
    stackSlots[slot] = sample;
    if (sample) {
        // A sample marked skipRootKey leaves the stack's root key alone. Otherwise the key comes
        // from the zone at note 60 and full velocity, or is 60 when there is none.
        if (!sample->skipRootKey) {
            const sample_zone_t* zone = sample->getZone(60, 1.0f, 0.0f);
            stackRootKey = zone ? zone->rootKey : 60;
        }
        // Every voice takes the sample at its last note: that of the built records.
        buildVoiceRecords();
        for (int32_t v = 0; v < kNumVoices; ++v)
            assignVoiceSamples(v, voices[v].noteKey, voices[v].noteVelocity);
        return;
    }
    forEachLayerPlayer([slot](CStackLayerPlayer& player) { player.setSlotSample(slot, nullptr); });
}

void COscillator::applyGranularRootNote()
{
    if (generatorMode != kGranular || !stackSlots[0])
        return;
    Core::Threads::ScopedLock core(coreLock());
    Core::Threads::ScopedLock own(&lock);
    // The stored setting stays as it is and just the working copy is limited: 200 gives 127 and -5
    // gives 0. The voices are then reassigned because players receive the root key together with
    // their zone.
    stackRootKey = std::clamp(granularRootNote, 0, 127);
    for (int32_t v = 0; v < kNumVoices; ++v)
        assignVoiceSamples(v, voices[v].noteKey, voices[v].noteVelocity);
}

void COscillator::clearStackSamples()
{
    Core::Threads::ScopedLock core(coreLock());
    Core::Threads::ScopedLock own(&lock);
    for (CMultiSample*& sample : stackSlots)
        sample = nullptr;
    // Emptying any slot clears every layer of a player, so one pass does for all of them.
    forEachLayerPlayer([](CStackLayerPlayer& player) { player.setSlotSample(0, nullptr); });
}

void COscillator::updateStackSlotSettings(int32_t slot, const sample_zone_t* zone)
{
    if (slot < 0 || slot >= kStackSlots || !hasLayerPlayers())
        return;
    Core::Threads::ScopedLock own(&lock);
    const int32_t rootKey = generatorMode == kGranular ? stackRootKey : (zone ? zone->rootKey : 60);
    const StackSlotOptions& options = stackSlotOptions[slot];
    // Unlike assignVoiceSamples, which chooses a zone per voice and group, this gives the same
    // zone to all layer players. A null zone empties the slot, and the settings after it are
    // skipped.
    forEachLayerPlayer([&](CStackLayerPlayer& player) {
        player.setSlotSample(slot, zone);
        if (!zone)
            return;
        player.setLayerRootKey(slot, rootKey);
        player.setLayerSwitchA(slot, options.keytrack != 0);
        player.setLayerSwitchB(slot, options.delay != 0);
        player.setLayerSwitchD(slot, options.randomOffset != 0);
        player.setLayerSwitchC(slot, options.startOffset != 0);
        if (stackSlots[slot])
            player.setSampleTune(slot, stackSlots[slot]->transpose);
    });
}

void COscillator::handStackMutes()
{
    forEachLayerPlayer([this](CStackLayerPlayer& player) { player.setSoloMutes(stackMutes); });
}

void COscillator::setStackSolo(int32_t slot)
{
    // Solo is kept as mutes on the other slots: soloing slot 1 of four stores 1, 0, 1, 1.
    for (int32_t k = 0; k < kStackSlots; ++k)
        stackMutes[k] = k != slot ? 1 : 0;
    handStackMutes();
}

void COscillator::clearStackSolo()
{
    for (uint8_t& mute : stackMutes)
        mute = 0;
    handStackMutes();
}

bool COscillator::isStackSlotSoloed(int32_t slot) const
{
    // With no mute set at all nothing is soloed, although each slot then reads 0; that is why one
    // mute must be found first.
    const bool anyMuted = std::any_of(std::begin(stackMutes), std::end(stackMutes), [](uint8_t m) { return m != 0; });
    return anyMuted && slot >= 0 && slot < kStackSlots && stackMutes[slot] == 0;
}

void COscillator::compactStackSlots()
{
    // One ascending pass moves each sample down into an empty slot before it: A, empty, C, D
    // becomes A, C, D, empty. It has to ascend, since each move opens the gap that the next one
    // fills.
    for (int32_t to = 0; to + 1 < kStackSlots; ++to)
        if (stackSlots[to + 1] && !stackSlots[to])
            moveStackSlot(to + 1, to);
    // A solo makes sense only between stacked samples, so it survives just in the sample player
    // with slot 1 still filled.
    if (generatorMode == kSamplePlayer && stackSlots[1])
        return;
    clearStackSolo();
}

void COscillator::moveStackSlot(int32_t from, int32_t to)
{
    if (from < 0 || from >= kStackSlots || to < 0 || to >= kStackSlots || from == to)
        return;
    if (services_) {
        auto parameter = [this](int32_t row) { return services_->getModuleParameter(kOscillatorKind, getIndex(), row); };
        // Volume and transpose travel with the sample, and the slot it left returns to its
        // defaults. Moving slot 2 to 1 copies row 83 to 82 and row 87 to 86. The target's own
        // values are overwritten, not swapped.
        for (int32_t base : {kParamSlotVolume, kParamSlotTranspose}) {
            Ostra::IPluginParameter* source = parameter(base + from);
            Ostra::IPluginParameter* target = parameter(base + to);
            if (source && target)
                target->setNormalized(source->getNormalized(), kOriginOscillator);
            if (source)
                source->setNormalized(source->getDefaultNormalized(), kOriginOscillator);
        }
    }
    // The samples do change places, so the target's old one is kept here before the first call
    // overwrites it.
    CMultiSample* displaced = stackSlots[to];
    setStackSample(to, stackSlots[from]);
    setStackSample(from, displaced);

    // The preset names each slot's file: the names follow the multisamples.
    CQuorvel* core = getPluginCore();
    CQuorvelPreset* preset = core ? core->getPresetHolder() : nullptr;
    const int32_t osc = getIndex();
    if (!preset || osc < 0 || osc >= kNumOscillators)
        return;
    for (int32_t slot : {to, from}) {
        if (stackSlots[slot])
            preset->oscFileName[osc][slot] = stackSlots[slot]->path;
        else
            preset->clearOscFileName(osc, slot);
    }
}

int32_t COscillator::getStackStartDelay()
{
    // In a stack, one filled slot with its delay switched off starts at once, so the stack as a
    // whole has no start delay. Otherwise the lead player of voice 0 answers for the oscillator.
    if (stackSlots[1])
        for (int32_t k = 0; k < kStackSlots; ++k)
            if (stackSlots[k] && stackSlotOptions[k].delay == 0)
                return 0;
    return hasLayerPlayers() ? slotLayerPlayer(0, 0, 0).getSampleDelay() : 0;
}

int32_t COscillator::getSampleLayerPosition(int32_t voice, int32_t layer)
{
    if (voice < 0 || voice >= kNumVoices || !hasLayerPlayers())
        return 0;
    // A negative layer reads layer 0.
    return slotLayerPlayer(voice, 0, 0).getLayerPosition(std::max(layer, 0));
}

float COscillator::getSamplePlayPosition(int32_t voice, int32_t layer)
{
    if (voice < 0 || voice >= kNumVoices || !hasLayerPlayers())
        return 0.0f;
    const CStackLayerPlayer& player = slotLayerPlayer(voice, 0, 0);
    layer = std::max(layer, 0);
    const int32_t length = player.getLayerLength(layer);
    // An empty layer has no length to divide by.
    if (length <= 0 || !player.getSlotSample(layer))
        return 0.0f;
    // Position over length, so 1500 of 6000 gives 0.25; the clamp holds a position outside the
    // layer at 0 or 1.
    return clamp01(static_cast<float>(player.getLayerPosition(layer)) / static_cast<float>(length));
}
