/*
 * Owns one oscillator's voices, wave players, modulation records and output buffers, and builds
 * the large parts in stages. The constructor makes the voice players and applies the parameters;
 * prepareVoices, at activation, adds voice records, slot players, layer settings and finally the
 * voice memory. releaseVoicePlayers gives that memory back but keeps the players for the next
 * activation. A non-null voiceMemory marks the active state that setSampleRate and the block
 * lookups test. Where both locks are held, the core's is taken before the oscillator's own, and
 * changes must keep that order.
 */
#include "source/engine/oscillator/COscillator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "CORE/AddressSanitizer.h"
#if QV_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif
#include "CORE/VectorOps.h"
#include "libFX/CValueRecorder.h"
#include "platform/os/OsVirtualMemory.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/oscillator/OscillatorParamRanges.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/engine/wavetable/CrtRand.h"
#include "source/modmatrix/ModRecords.h"

namespace {

constexpr uint32_t kNoiseSeedA = 0x78912D37u;
constexpr uint32_t kNoiseSeedB = 0x3549366Bu;
constexpr uint32_t kSharedNoiseA = 0x71EB8E9Cu;
constexpr uint32_t kSharedNoiseB = 0x085A3D61u;
constexpr float kEngineRate = 44100.0f;
constexpr float kLevelGlide = 0.01f;
constexpr float kPanGlide = 0.007f;

constexpr int32_t kParamVolume = 0;
constexpr int32_t kParamGain = 1;
constexpr int32_t kParamPan = 2;
// The chord pans and volumes are runs of consecutive parameters counted from chord group 1: group
// 2 takes pan 62 and volume 66.
constexpr int32_t kParamChordPan1 = 61;
constexpr int32_t kParamChordVolume1 = 65;
constexpr int32_t kParamSubOscVolume = 71;

}  // namespace

COscillator::COscillator(int32_t index, uint64_t* counter, float* parameters, CModuleDispatcher* owner)
    : CBasicModule("OSC %i", kModuleOscillator, index),
      dispatcher(owner),
      blockCounter(counter),
      paramValues(parameters)
{
    // The per-voice pairs all start from the same seeds, while the shared pair ends up with
    // different ones further down.
    for (uint32_t* pair : voiceNoiseStates) {
        pair[0] = kNoiseSeedA;
        pair[1] = kNoiseSeedB;
    }
    sharedNoiseState[0] = kNoiseSeedA;
    sharedNoiseState[1] = kNoiseSeedB;
    initSubOscWaveCache();
    Core::Threads::create_lock(lock);
    // All ones rather than 0, because 0 is a value the block counter itself could hold.
    for (uint64_t& stamp : voiceRenderedAt)
        stamp = ~uint64_t(0);
    // The voice records are zero pages from operator new, neither read nor written until they
    // are built.
    for (int32_t parameter = 0; parameter < kNumParameters; ++parameter) {
        // The plain assignment comes first, since it would wipe the row pointers and the identity
        // written after it.
        paramMods[parameter] = ParamModRecord{};
        paramMods[parameter].bindRows(paramModValues.get(), parameter, kNumParameters);
        paramMods[parameter].dispatcher = dispatcher;
        paramMods[parameter].moduleKind = 3;
        paramMods[parameter].moduleIndex = index;
        paramMods[parameter].paramIndex = parameter;
        paramMods[parameter].writtenBits = writtenModRows;
    }
    std::memset(pitchModifierValues, 0, sizeof(pitchModifierValues));
    std::memset(transposeValuesA, 0, sizeof(transposeValuesA));
    std::memset(transposeValuesB, 0, sizeof(transposeValuesB));
    std::memset(displayResetFlags, 0, sizeof(displayResetFlags));
    // Unlike the zeroed arrays above, velocities start at full scale.
    std::fill(std::begin(voiceVelocities), std::end(voiceVelocities), 1.0f);

    envSequencer = std::make_unique<CEnvelopeSequencer>(blockCounter, getPluginCore(), index);
    tableProcessor = std::make_unique<CWaveTableProcessor>(getPluginCore(), index);
    // The offset is added only to a real parameter block; the envelope gets null when there is
    // none.
    granularEnvelope = std::make_unique<CGranularEnvelope>(blockCounter, dispatcher, index,
                                                           paramValues ? paramValues + 149 : nullptr);
    granularEnvelopeOn = 1;
    valueRecorder = std::make_unique<libFX::CValueRecorder>();

    // Replaces the pair stored earlier, so the shared noise starts in another state than the
    // per-voice pairs.
    sharedNoiseState[0] = kSharedNoiseA;
    sharedNoiseState[1] = kSharedNoiseB;
    stackRootKey = 60;
    presetWave.setPreset(0);
    manipulator.setSource(&presetWave);

    // Entry 36 is the unit ratio: entry 24 holds 0.5 and entry 48 holds 2.0, so an index is the
    // semitone offset plus 36.
    for (int32_t i = 0; i < kSemitoneRatios; ++i)
        semitoneRatios[i] = static_cast<float>(std::pow(2.0, (i - 36) / 12.0));
    sampleRate = kEngineRate;
    variationTime = 120.0;
    variationSeedBase = 354798;
    unisonCount = 1;
    tablesDirty = 1;

    // Must come after variationTime is set, because that value is copied into each voice's waiting
    // entry.
    buildVoicePlayers();

    std::memset(syncEnvValues, 0, sizeof(syncEnvValues));
    std::memset(pitchTrackLogValues, 0, sizeof(pitchTrackLogValues));
    std::memset(pitchTrackLinValues, 0, sizeof(pitchTrackLinValues));
    std::memset(vibratoModValues, 0, sizeof(vibratoModValues));
    std::memset(envSequencerValues, 0, sizeof(envSequencerValues));
    unlinkModulator();

    for (int32_t parameter = 0; parameter < kNumParameters; ++parameter)
        applyParameter(parameter, nullptr, 0);

    // Starts the tables afresh once the parameters have been applied: preset 0 again, an empty
    // cache, a recomputed pitch factor and rows marked for rebuilding.
    presetWave.setPreset(0);
    manipulator.clearCache();
    refreshTablePitchFactor();
    manipulator.invalidateAllRows();
    markTablesDirty();
}

// The object sits on zero pages instead of the heap, so large members that are not written yet
// need no physical memory. A failed reservation throws, as an ordinary new expression would.
void* COscillator::operator new(size_t bytes)
{
    void* block = os::reserveZeroPages(bytes);
    if (!block)
        throw std::bad_alloc();
#if QV_ADDRESS_SANITIZER
    // The leak checker scans heap blocks, not these pages: the blocks an oscillator holds would
    // look lost in a core that is never destroyed.
    __lsan_register_root_region(block, bytes);
#endif
    return block;
}

void COscillator::operator delete(void* block, size_t bytes)
{
#if QV_ADDRESS_SANITIZER
    // Unregistered before the pages go back, so that the leak checker never scans a range that is
    // no longer mapped.
    __lsan_unregister_root_region(block, bytes);
#endif
    // The byte count must be the one that was reserved, which is why the sized form of delete is
    // used.
    os::releaseZeroPages(block, bytes);
}

COscillator::~COscillator()
{
    granularPlayersReady = 0;
    dropLayerRecords();
    dropLayerRecords();
    {
        // The render and voice starts stay out while players are unbound and the memory goes, in
        // this order: samples detached, slot players unbound, memory freed.
        Core::Threads::ScopedLock core(coreLock());
        Core::Threads::ScopedLock own(&lock);
        detachStackSlots();
        unbindSlotWavePlayers();
        freeVoiceMemory();
    }
    Core::vec_free(outLeft);
    Core::vec_free(outRight);
    // The two copies are aliases of the buffers just freed, so they are cleared and not freed
    // themselves.
    outLeft = outRight = outLeftCopy = outRightCopy = nullptr;
    tableProcessor.reset();
    envSequencer.reset();
    granularEnvelope.reset();
    valueRecorder.reset();
    slotWavePlayers.reset();
    // The voice players go before the buffers they are bound to.
    voiceWavePlayers.reset();
    voicePlayerBuffers = os::ZeroPageArray<WavePlayerBuffers>();
    layerPlayers.reset();
    voiceLayerSettings.reset();
    // Destroyed only after the last step that can take it.
    Core::Threads::destroy_lock(lock);
    destroySubOscWaveCache();
}

void COscillator::buildVoicePlayers()
{
    voiceWavePlayers.reset(new CWavePlayer[kNumVoices]);
    voicePlayerBuffers = os::ZeroPageArray<WavePlayerBuffers>(kNumVoices);
    // Without a dispatcher there are no shared tables, and the manipulator gets null for each
    // custom shape.
    for (int32_t i = 0; i < 3; ++i)
        manipulator.setCustomShapeTable(i, sharedWaveTables() ? sharedWaveTables()[i] : nullptr);
    // The seeds are drawn here, in voice order, whenever the records are written.
    for (int32_t v = 0; v < kNumVoices; ++v) {
        voiceWavePlayers[v].setCustomShapes(sharedWaveTables());
        // Seed and variation time wait in side arrays because the voice records are not written
        // yet; buildVoiceRecords moves them over.
        drawnVariationSeeds_[v] = crtRand();
        unbuiltVariationTimes_[v] = variationTime;
    }
}

void COscillator::buildVoiceRecords()
{
    // Later activations keep the existing records, so seeds, flags and bindings are not reset by
    // switching the oscillator off and on.
    if (voiceRecordsBuilt())
        return;
    // Ties a smoothed level to its parameter, to this voice's two modulation values and to the
    // parameter's range. With no parameter block the record stays unbound.
    auto bindLevel = [this](SmoothedModParam& record, int32_t parameter, int32_t v, float glideStep) {
        if (!paramValues)
            return;
        const OscParamRange range = getOscillatorParamRange(parameter);
        record.bind(&paramValues[parameter], &paramMods[parameter].valuesA[v], &paramMods[parameter].valuesB[v],
                    range.minimum, range.maximum, glideStep);
    };
    for (int32_t v = 0; v < kNumVoices; ++v) {
        OscVoice& voice = voices[v];
        // The records come from raw zero pages, so each level is first put into a defined unbound
        // state; bindLevel may leave it that way.
        voice.subOscVolume.unbind();
        voice.gain.unbind();
        for (OscChordGroup& group : voice.groups) {
            group.volume.unbind();
            group.pan.unbind();
        }
        bindLevel(voice.subOscVolume, kParamSubOscVolume, v, kLevelGlide);
        // Group 0 is the played note and uses the main volume and pan; the chord groups below have
        // parameters of their own.
        bindLevel(voice.groups[0].volume, kParamVolume, v, kLevelGlide);
        bindLevel(voice.groups[0].pan, kParamPan, v, kPanGlide);
        for (int32_t g = 1; g < kGroups; ++g) {
            bindLevel(voice.groups[g].volume, kParamChordVolume1 + g - 1, v, kLevelGlide);
            bindLevel(voice.groups[g].pan, kParamChordPan1 + g - 1, v, kPanGlide);
        }
        bindLevel(voice.gain, kParamGain, v, kLevelGlide);
        // Hands over the dirty flags that markAllVoicesDirty collected while there was no record
        // to raise them on.
        voice.setFlags(unbuiltVoiceFlags_);
        voice.variationSeed = drawnVariationSeeds_[v];
        voice.variationTime = unbuiltVariationTimes_[v];
        for (int32_t g = 0; g < kGroups; ++g) {
            // Slot s takes pair s in each group, so a unison position is the same for the played
            // note and its chord notes.
            for (int32_t s = 0; s < kSlotsPerGroup; ++s)
                voice.groups[g].slots[s].unisonPair = voice.unisonPairs[s];
            // The played note's group gets -1, and chord groups count from 0.
            voice.groups[g].chordIndex = g - 1;
        }
        voice.unisonPairCount = 1;
        // Unit pitch ratios until parameter application sets them.
        voice.pitchFactor = 1.0f;
        voice.transposeRatio = 1.0f;
        voice.noteKey = 60;
        voice.noteVelocity = 1.0f;
        voice.fineTuneRatio = 1.0f;
        for (float& ratio : voice.unisonRatios)
            ratio = 1.0f;
        voice.randomPitchAlternation = 1.0f;
        // Voices begin on the shared noise pair, not on their own entry of voiceNoiseStates.
        voice.noiseState = sharedNoiseState;
        CWavePlayer& player = voiceWavePlayers[v];
        player.bindState(&voice.playerState, &voicePlayerBuffers[v], true);
        player.setSampleRate(kEngineRate);
        voice.voicePlayer = &player;
    }
    // Stored last and with release order: a thread that reads the flag as set with acquire order
    // also sees the finished records.
    voiceRecordsBuilt_.store(true, std::memory_order_release);
}

// Parameter application and voices skip an oscillator without voice memory, so its slot players
// are made at its first activation, in the state they would have been constructed in, and kept
// across later deactivations like the layer players.
void COscillator::buildSlotPlayers()
{
    if (slotWavePlayers)
        return;
    const int32_t count = kNumVoices * kSlotsPerVoice;
    slotWavePlayers.reset(new CWavePlayer[count]);
    for (int32_t i = 0; i < count; ++i) {
        slotWavePlayers[i].setSampleRate(kEngineRate);
        slotWavePlayers[i].setCustomShapes(sharedWaveTables());
    }
    for (int32_t v = 0; v < kNumVoices; ++v)
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t s = 0; s < kSlotsPerGroup; ++s) {
                OscUnisonSlot& slot = voices[v].groups[g].slots[s];
                slot.wavePlayer = &slotWavePlayer(v, g, s);
                // Cleared here and filled in by buildLayerPlayers, which therefore has to run
                // after this method.
                slot.layerPlayer = nullptr;
            }
}

// Parameter application skips an oscillator without voice memory, so until its first
// activation its layer players would keep their constructed state: they are made then, as
// they would have been constructed, and kept across later deactivations as before. In the
// table generator every write reaches all 35 players of a voice alike (or is a decimator
// binding, kept aside), so one settings player per voice holds what all of them would.
void COscillator::buildLayerPlayers()
{
    if (hasLayerPlayers())
        return;
    voiceLayerSettings.reset(new CStackLayerPlayer[kNumVoices]);
    for (int32_t v = 0; v < kNumVoices; ++v) {
        voiceLayerSettings[v].setCustomShapes(sharedWaveTables());
        // The slots of a voice all point at one settings object until spreadLayerPlayers gives
        // each its own player.
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t s = 0; s < kSlotsPerGroup; ++s)
                voices[v].groups[g].slots[s].layerPlayer = &voiceLayerSettings[v];
    }
}

void COscillator::spreadLayerPlayers(bool locked)
{
    // Does nothing when the players are already spread, or when no settings exist yet to copy
    // from.
    if (layerPlayers || !voiceLayerSettings)
        return;
    // Made before the locks: the render waits for nothing but the copies.
    std::unique_ptr<CStackLayerPlayer[]> players(new CStackLayerPlayer[kSlotPlayers]);
    // With locked false both guards get null; prepareVoices passes that because the oscillator is
    // not being rendered yet.
    Core::Threads::ScopedLock core(locked ? coreLock() : nullptr);
    Core::Threads::ScopedLock own(locked ? &lock : nullptr);
    for (int32_t v = 0; v < kNumVoices; ++v) {
        // The player of group 0, slot 0 is handed to the copies as the voice's leader, so it must
        // come from the same new array.
        CStackLayerPlayer& leader = players[playerIndex(v, 0, 0)];
        voice_t* record = layerVoiceRecords[v];
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t s = 0; s < kSlotsPerGroup; ++s) {
                CStackLayerPlayer& player = players[playerIndex(v, g, s)];
                player.copySettingsFrom(voiceLayerSettings[v], leader);
                const int32_t element = g * kSlotsPerGroup + s;
                // The decimators differ per slot, so the settings player cannot hold them; they
                // are found again from the record setVoiceBuffers remembered.
                player.decimatorLeft = record ? &record->downsamplerBank1[element] : nullptr;
                player.decimatorRight = record ? &record->downsamplerBank2[element] : nullptr;
            }
    }
    // Moving the pointer leaves the players at their addresses, so the leader references stay
    // valid. The slots are redirected afterwards, since slotLayerPlayer looks in this member.
    layerPlayers = std::move(players);
    for (int32_t v = 0; v < kNumVoices; ++v)
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t s = 0; s < kSlotsPerGroup; ++s)
                voices[v].groups[g].slots[s].layerPlayer = &slotLayerPlayer(v, g, s);
}

int32_t COscillator::getNumActiveVoices()
{
    const int32_t count = CBasicModule::getNumActiveVoices();
    // Relaxed order is enough, since the flag stands alone and guards no other data.
    const bool paired = std::atomic_ref<uint8_t>(pairedVoices).load(std::memory_order_relaxed) != 0;
    // Paired voices count once per pair: 6 active voices are reported as 3, and an odd one left
    // over is dropped, so 5 gives 2.
    return paired ? count / 2 : count;
}

WavePlayerState* COscillator::slotStateBlock(int32_t voice, int32_t group, int32_t slot) const
{
    if (!voiceMemory)
        return nullptr;
    // Blocks are ordered by slot first and voice second: voice 2 in group 0, slot 1 has index
    // kNumVoices + 2. The arguments are not range-checked.
    const size_t index = size_t(group * kSlotsPerGroup + slot) * kNumVoices + size_t(voice);
    return reinterpret_cast<WavePlayerState*>(voiceMemory + index * kStateBlockBytes);
}

WavePlayerBuffers* COscillator::slotBufferBlock(int32_t voice, int32_t group, int32_t slot) const
{
    if (!voiceMemory)
        return nullptr;
    // Same order as the state blocks, but counted from kBuffersOffset in the same reservation; the
    // two formulas must stay in step.
    const size_t index = size_t(group * kSlotsPerGroup + slot) * kNumVoices + size_t(voice);
    return reinterpret_cast<WavePlayerBuffers*>(voiceMemory + kBuffersOffset + index * kBufferBlockBytes);
}

float* COscillator::sharedWaveBlock(int32_t voice, int32_t group) const
{
    if (!voiceMemory)
        return nullptr;
    // Here the voice comes first and there is one block per group, not per slot: voice 1, group 2
    // has index kGroups + 2.
    const size_t index = size_t(voice) * kGroups + size_t(group);
    return reinterpret_cast<float*>(voiceMemory + kSharedWavesOffset + index * kSharedWaveBytes);
}

void COscillator::prepareVoices()
{
    // A second call while active changes nothing, so bound players keep their memory.
    if (voiceMemory)
        return;
    // The order matters: the slot builder clears the layer pointers that the layer builder then
    // sets, and both write into the voice records built first.
    buildVoiceRecords();
    buildSlotPlayers();
    buildLayerPlayers();
    // Generator modes 1 and 2 need a separate layer player for each slot; the other modes do with
    // one settings player per voice.
    if (generatorMode == 1 || generatorMode == 2)
        spreadLayerPlayers(false);
    playersOversampling = -1;
    // Zero pages straight from the system: only the pages binding writes become resident.
    voiceMemory = static_cast<uint8_t*>(os::reserveZeroPages(kVoiceMemoryBytes));
    if (!voiceMemory)
        throw std::bad_alloc();
    manipulator.prepareRows();
    for (int32_t v = 0; v < kNumVoices; ++v)
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t s = 0; s < kSlotsPerGroup; ++s) {
                CWavePlayer& player = slotWavePlayer(v, g, s);
                // Players outlive a deactivation but their state does not, so each is bound anew
                // to its block in the fresh memory.
                player.bindState(slotStateBlock(v, g, s), slotBufferBlock(v, g, s), true);
                player.setSampleRate(kEngineRate);
            }
    // The oscillator is not rendered before its activation ends, so the engines are made here
    // without the core's lock (the activation holds the worker's).
    if (generatorMode == 2) {
        granularPlayersReady = 1;
        // layerPlayers exists at this point because mode 2 spread the players above. Each engine
        // is created before its switches are handed over.
        for (int32_t i = 0; i < kNumVoices * kSlotsPerVoice; ++i) {
            layerPlayers[i].setGrainEngineEnabled(true);
            handGrainSwitches(*layerPlayers[i].grainEngine);
        }
    }
    sampleRate = kEngineRate;
    // Comes after the memory is reserved: without it setSampleRate would only store the rate and
    // make no output buffers.
    setSampleRate(kEngineRate);
}

void COscillator::setSampleRate(float rate)
{
    // Stored even while inactive, when there is nothing else to update.
    sampleRate = rate;
    if (!voiceMemory)
        return;
    for (int32_t v = 0; v < kNumVoices; ++v) {
        // The slot player of group 0, slot 0 supplies the vibrato value for the whole voice, and
        // its layer counterpart the shared state, so the slots move together.
        float* leader = slotWavePlayer(v, 0, 0).getVibratoValueSlot();
        float* sharedLayerState = slotLayerPlayer(v, 0, 0).getSharedState();
        voices[v].voicePlayer->setVibratoSource(leader);
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t s = 0; s < kSlotsPerGroup; ++s) {
                CWavePlayer& player = slotWavePlayer(v, g, s);
                player.setVibratoSource(leader);
                player.setSampleRate(rate);
                slotLayerPlayer(v, g, s).setSharedBuffer(sharedLayerState);
            }
    }
    // The buffers are made anew at a fixed size on each call, so pointers to the old ones become
    // invalid.
    Core::vec_free(outLeft);
    Core::vec_free(outRight);
    outLeft = Core::vec_alloc(kRenderBufferFloats);
    outRight = Core::vec_alloc(kRenderBufferFloats);
    if (!outLeft || !outRight)
        throw std::bad_alloc();
    Core::vec_zero(outLeft, kRenderBufferFloats);
    Core::vec_zero(outRight, kRenderBufferFloats);
    // The copies follow the new buffers, as they would otherwise still point at the freed ones.
    outLeftCopy = outLeft;
    outRightCopy = outRight;
}

void COscillator::releaseVoicePlayers()
{
    granularPlayersReady = 0;
    // Runs before this method takes its own locks, because the engine switch does its detaching
    // under the core's lock.
    dropLayerRecords();
    Core::Threads::ScopedLock core(coreLock());
    detachStackSlots();
    Core::Threads::ScopedLock own(&lock);
    // Has to precede the release, while the state blocks can still be reached.
    unbindSlotWavePlayers();
    freeVoiceMemory();
}

void COscillator::dropLayerRecords()
{
    // Detached under the core's lock, as a generator-mode switch does: a voice start may be
    // using one.
    switchGrainEngines(false, -1);
}

void COscillator::detachStackSlots()
{
    // An oscillator that was never activated has no layer players and so no samples to let go.
    if (hasLayerPlayers())
        clearStackSamples();
}

// No player may keep a pointer into the memory about to be freed: the slot players lose their
// state and every voice player follows its own vibrato again.
void COscillator::unbindSlotWavePlayers()
{
    // The slot players are missing if no activation ever happened, which the destructor can meet.
    if (slotWavePlayers)
        for (int32_t i = 0; i < kNumVoices * kSlotsPerVoice; ++i) {
            slotWavePlayers[i].dropSharedWave();  // the table cache counts its holders
            slotWavePlayers[i].bindState(nullptr, nullptr);
        }
    if (voiceWavePlayers)
        for (int32_t v = 0; v < kNumVoices; ++v)
            voiceWavePlayers[v].setVibratoSource(voiceWavePlayers[v].getVibratoValueSlot());
}

void COscillator::freeVoiceMemory()
{
    os::releaseZeroPages(voiceMemory, kVoiceMemoryBytes);
    // Null makes the block lookups return null and lets the next prepareVoices reserve again.
    voiceMemory = nullptr;
}

void COscillator::setModulatorsTempo(float bpm)
{
    envSequencer->setTempo(bpm);
    granularEnvelope->setTempo(bpm);
}

float COscillator::getTempo()
{
    CQuorvel* core = getPluginCore();
    // Without a core the tempo counts as 120 bpm.
    return core ? core->getTempo() : 120.0f;
}

int32_t COscillator::getNewestVoiceOrNone()
{
    // Asks the base class for the raw count: the override here halves paired voices, and a single
    // one left would read as 0.
    if (CBasicModule::getNumActiveVoices() <= 0)
        return -1;
    return getNewestVoice();
}

int32_t COscillator::countVoiceChannels(const voice_t* voice)
{
    if (!voice)
        return 0;
    int32_t chordNotes = 0;
    // Counting stops at the first empty layer, so chord notes must be stored without gaps.
    while (chordNotes < 4 && voice->chorderLayers[chordNotes])
        ++chordNotes;
    // The played note counts too: 2 chord notes with 3 unison pairs give (1 + 2) * 3 = 9. A null
    // voice gives 0.
    return (1 + chordNotes) * voices[voice->poolPosition].unisonPairCount;
}

void COscillator::setVoiceBuffers(int32_t voice, voice_t* record)
{
    // Layer players made later start unbound, as they always have.
    if (hasLayerPlayers())
        layerVoiceRecords[voice] = record;
    for (int32_t g = 0; g < kGroups; ++g)
        for (int32_t s = 0; s < kSlotsPerGroup; ++s) {
            const int32_t element = g * kSlotsPerGroup + s;
            // A null record unbinds the voice's slots instead of leaving them on the previous
            // record's filters.
            VoiceDownsampler* left = record ? &record->downsamplerBank1[element] : nullptr;
            VoiceDownsampler* right = record ? &record->downsamplerBank2[element] : nullptr;
            slotWavePlayer(voice, g, s).setDownsampler(left);
            // While the layer players are not spread, only the record is kept, and
            // spreadLayerPlayers derives these bindings from it later.
            if (!layerPlayers)
                continue;
            CStackLayerPlayer& layer = slotLayerPlayer(voice, g, s);
            layer.decimatorLeft = left;
            layer.decimatorRight = right;
        }
}

void COscillator::refreshTablePitchFactor()
{
    float factor = 1.0f;
    // Mode 1 keeps a factor of 1, whatever transpose the current source has.
    if (generatorMode != 1) {
        const CBasicWaveForm& source = sourceKind != 0 ? static_cast<const CBasicWaveForm&>(*tableProcessor)
                                                       : static_cast<const CBasicWaveForm&>(presetWave);
        const float t = static_cast<float>(source.transpose);
        // Transpose 0 gives 13.75 * 2^(55/12), about 329.63, and so a factor of about 1; transpose
        // 12 doubles it to about 2.
        factor = 13.75f * std::pow(2.0f, (64.0f + t - 9.0f) / 12.0f) / 329.6276f;
    }
    // Only a real change marks the voices, since that makes each one rebuild its row and reload
    // its wave.
    if (factor != tablePitchFactor) {
        tablePitchFactor = factor;
        markAllVoicesDirty();
    }
}

void COscillator::markAllVoicesDirty()
{
    if (!voiceRecordsBuilt()) {
        // Flags gather here without touching the unbuilt records, whose pages stay unwritten;
        // buildVoiceRecords passes them on.
        unbuiltVoiceFlags_ |= OscVoice::kRebuildRow | OscVoice::kReloadWave;
        return;
    }
    for (OscVoice& voice : voices)
        voice.raiseFlags(OscVoice::kRebuildRow | OscVoice::kReloadWave);
}

void COscillator::initSubOscWaveCache()
{
    // The cache must be prepared before a shape can be set in it.
    shapeSpectrum.prepare();
    setSubOscShape(0);
}

void COscillator::destroySubOscWaveCache() { shapeSpectrum.release(); }

// Shapes 0..3 take the sine, triangle, square and saw rows. The cache is claimed as the voices
// claim it, so no voice reads it while it is rebuilt.
void COscillator::subOscShapeWave(int32_t shape, float* wave)
{
    // The rows run the other way round from the shape numbers: shape 0 reads row 3 and shape 3
    // reads row 0.
    const BasicShapeInfo* row = getBasicShapeInfo(3 - shape);
    // A row with neither a table nor breakpoints leaves this silence as the wave.
    std::fill(wave, wave + SubOscWaveCache::kWaveLength, 0.0f);
    if (row->table)
        Core::vec_resample_linear(row->table, row->tableLength, wave, SubOscWaveCache::kWaveLength);
    else if (row->points)
        renderBreakpointShape(*row->points, wave);
}

void COscillator::setSubOscShape(int32_t index)
{
    // Out-of-range numbers go to the nearest shape: -2 becomes 0 and 7 becomes 3.
    const int32_t shape = index < 0 ? 0 : (index > 3 ? 3 : index);
    // A shape change can afford to wait for the flag, unlike a voice, which tries once and carries
    // on.
    while (shapeWaveBusy.exchange(1, std::memory_order_acquire) != 0)
        std::this_thread::yield();
    // Made by the first sub-oscillator read: most oscillators' sub oscillators never sound.
    shapeSpectrum.setShape(shape, &COscillator::subOscShapeWave);
    shapeWaveBusy.store(0, std::memory_order_release);
}

void COscillator::takePendingSubOscWave(OscVoice& voice)
{
    // A busy cache is not waited for: subOscWavePending stays set, so a later call can try again.
    if (shapeWaveBusy.exchange(1, std::memory_order_acquire) == 1)
        return;
    float scratch[SubOscWaveCache::kStoredSamples];
    const float* wave = scratch;
    if (shapeSpectrum.holdsShapeOf(voice.subOscClaim)) {
        wave = shapeSpectrum.claimedWave(voice.subOscClaim, scratch);
    } else {
        // The shape changed since the claim: the voice still holds the earlier shape's wave.
        float shapeWave[SubOscWaveCache::kWaveLength];
        // Rebuilt from the shape number kept in the claim, so a later shape change does not alter
        // what this voice was promised.
        subOscShapeWave(voice.subOscClaim.shape, shapeWave);
        shapeSpectrum.recut(voice.subOscClaim, shapeWave, scratch);
    }
    // Loaded while the busy flag is still held, because the wave may lie inside the cache that
    // setSubOscShape rewrites.
    voice.voicePlayer->loadWave(wave, true);
    voice.subOscWavePending = 0;
    shapeWaveBusy.exchange(0, std::memory_order_release);
}

const float* COscillator::getSubOscWave(double ratio) { return shapeSpectrum.getWave(ratio); }

void COscillator::unlinkModulator()
{
    // Both ends of the link are cleared, so the former source no longer names this oscillator as
    // its target.
    if (modSource)
        modSource->modTarget = -1;
    modSource = nullptr;
    modTarget = -1;
    modSourceLink = -1;
    std::memset(modBuffer, 0, sizeof(modBuffer));
    modLinkCounters[0] = 0;
}

void COscillator::unlinkModulator(COscillator* oscillator)
{
    if (!oscillator)
        return;
    oscillator->unlinkModulator();
}

void COscillator::applyTargetToVoices(mod_target_t* target)
{
    // Targets without a record are ignored; otherwise userData must point to a ParamModRecord, as
    // the cast does not check it.
    if (!target || !target->userData)
        return;
    auto* record = static_cast<ParamModRecord*>(target->userData);
    record->markWritten();
    // The target's own arrays: the pitch-modifier and transpose targets share record 3 but
    // keep their values elsewhere.
    float* valuesA = target->values ? target->values : record->valuesA;
    float* valuesB = target->offsets ? target->offsets : record->valuesB;
    // A target that is not per voice only has entry 0 filled in, so that value is copied to the
    // other voices before the arrays are passed on.
    if (!target->perVoice)
        for (int32_t v = 1; v < kNumVoices; ++v) {
            valuesA[v] = valuesA[0];
            valuesB[v] = valuesB[0];
        }
    if (record->dispatcher)
        record->dispatcher->getVoiceStates(record->moduleIndex, record->paramIndex, valuesA, record->appliedA,
                                           valuesB, record->appliedB);
}

// Null without a dispatcher, so callers have to test the result, as getTempo and coreLock do.
CQuorvel* COscillator::getPluginCore() const { return dispatcher ? dispatcher->getCore() : nullptr; }

const float* const* COscillator::sharedWaveTables() const
{
    return dispatcher ? dispatcher->getCustomShapeTables() : nullptr;
}

Core::Threads::Lock* COscillator::coreLock() const
{
    // Without a core there is no processing lock, and the scoped locks receive null.
    CQuorvel* core = getPluginCore();
    return core ? core->getProcessingLock() : nullptr;
}
