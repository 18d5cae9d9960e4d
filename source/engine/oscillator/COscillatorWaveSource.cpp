// The table generator's wave source (basic shape, freeform, resampled sample or wavetable), the
// switch between the three generators, the refresh requests and the worker's rebuild of flagged
// voices' waves, and the first-block preparation of a started voice. Setters run on the GUI or
// preset thread and store values and flags; the rebuild runs on the dispatcher's worker; the
// voice preparation on the audio thread.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

#include "CORE/CDataStore.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/IOscillatorServices.h"
#include "source/engine/oscillator/OscillatorApplyTables.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/wavetable/BasicWaveforms.h"

namespace {

using OscillatorKinds::kGranular;
using OscillatorKinds::kSamplePlayer;
using OscillatorKinds::kTableGenerator;
constexpr int32_t kChordNotes = 4;
constexpr int32_t kResamplerBaseKey = 36;

constexpr int32_t kParamRandomPitch = 11;
constexpr int32_t kParamChordOffset1 = 53;
constexpr int32_t kParamChordTune1 = 57;

// The freeform preset's parameters, and the wavetable envelope preset's, in stored order.
constexpr int32_t kFreeformChunkParams[] = {136, 137, 138, 118, 119};
constexpr int32_t kSequencerParams[] = {127, 128, 121, 122, 123, 124, 125, 129, 130};

int32_t chorderNoteIndex(const ChorderLayer* entry)
{
    return std::clamp(reinterpret_cast<const int32_t*>(entry)[1], 0, kChordNotes - 1);
}

int32_t countChordNotes(const voice_t* voice)
{
    int32_t count = 0;
    while (count < kChordNotes && voice->chorderLayers[count])
        ++count;
    return count;
}

}  // namespace

// ---- Source and generator -----------------------------------------------------------------------

void COscillator::writeSlotReferences(const char* slotZero)
{
    CQuorvel* core = getPluginCore();
    if (!core)
        return;
    CQuorvelPreset* holder = core->getPresetHolder();
    const int32_t osc = getIndex();
    if (osc < 0 || osc >= 8)
        return;
    holder->oscFileName[osc][0] = slotZero;
    for (int32_t slot = 1; slot < kStackSlots; ++slot)
        holder->clearOscFileName(osc, slot);
}

void COscillator::setWaveSourceKind(int32_t kind)
{
    if (kind == 0) {
        tableProcessor->clearTables();
        envSequencerPerVoice = 0;
    }
    const int32_t previous = sourceKind;
    sourceKind = kind;
    if (kind == 1) {
        writeSlotReferences("#FREEFORM:");
        tableProcessor->setTableKind(0);
        envSequencerPerVoice = 0;
    } else if (kind == 2) {
        writeSlotReferences("#RESAMPLE:");
        tableProcessor->setTableKind(1);
        if (previous == 3)
            tableProcessor->releaseTables();
        if (previous == 0 || previous == 1)
            tableProcessor->resetVolumeEnvelope();
        // Also after a wavetable: its base key is no resampler step.
        if (previous != 2)
            tableProcessor->setBaseKey(kResamplerBaseKey);
        envSequencerPerVoice = 1;
    } else if (kind == 3) {
        if (previous == 0 || previous == 1)
            tableProcessor->resetVolumeEnvelope();
        tableProcessor->setTableKind(2);
        envSequencerPerVoice = 1;
    }
    manipulator.clearCache();
    manipulator.setSource(kind != 0 ? static_cast<CBasicWaveForm*>(tableProcessor.get())
                                    : static_cast<CBasicWaveForm*>(&presetWave));
}

void COscillator::setGeneratorMode(int32_t mode)
{
    // The layer modes play each slot's own layer player.
    if (mode == kSamplePlayer || mode == kGranular)
        spreadLayerPlayers(true);
    // A voice start and the render on the audio thread reach the grain engines and read the
    // mode, so both change together under the core's lock.
    switchGrainEngines(mode == kGranular, mode);
    // The table generator plays no stack: each slot leaves every layer player under the core's
    // lock, then the oscillator's.
    if (mode != kSamplePlayer && mode != kGranular)
        detachStackSlots();
}

void COscillator::applyGeneratorMode(int32_t mode)
{
    // The worker's table rebuild reads the mode, so it changes under the worker's lock as well,
    // taken after the core's as the render takes them.
    Core::Threads::ScopedLock worker(dispatcher ? dispatcher->getWorkerLock() : nullptr);
    generatorMode = mode;
    const bool layers = mode == kSamplePlayer || mode == kGranular;
    granularPlayersReady = mode == kGranular ? 1 : 0;
    granularEnvelopeOn = mode == kGranular ? 1 : 0;
    subOscPitchScale = layers ? 1.0f : 0.5f;
    if (layers && tablePitchFactor != 1.0f) {
        tablePitchFactor = 1.0f;
        markAllVoicesDirty();
    }
}

void COscillator::setBasicShape(int32_t index)
{
    // The worker's table rebuild reads the preset wave: it is rewritten under the worker's lock.
    Core::Threads::ScopedLock worker(dispatcher ? dispatcher->getWorkerLock() : nullptr);
    index = std::clamp(index, 0, getNumBasicShapes() - 1);
    presetWave.setPreset(index);
    basicShape = index;
    manipulator.clearCache();
    refreshTablePitchFactor();
    manipulator.invalidateAllRows();
    flagActiveVoicesForRefresh();
}

void COscillator::flagActiveVoicesForRefresh()
{
    // No voice is active before the records are built; reading them would fault in their pages.
    if (voiceRecordsBuilt())
        for (OscVoice& voice : voices)
            if (voice.voiceActive)
                voice.requestRefresh();
    markTablesDirty();
    requestBackgroundWork();
}

void COscillator::invalidateTables()
{
    manipulator.clearCache();
    manipulator.invalidateAllRows();
    flagActiveVoicesForRefresh();
}

void COscillator::resetTableCache()
{
    manipulator.clearCache();
    flagActiveVoicesForRefresh();
}

void COscillator::requestTableRefresh(voice_t* const* voiceList, int32_t count, bool invalidateAll)
{
    if (invalidateAll)
        manipulator.invalidateAllRows();
    if (!voiceList) {
        flagActiveVoicesForRefresh();
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const voice_t* listed = voiceList[i];
        if (!listed || listed->poolPosition < 0 || listed->poolPosition >= kNumVoices)
            continue;
        OscVoice& voice = voices[listed->poolPosition];
        if (voice.voiceActive)
            voice.requestRefresh();
    }
    markTablesDirty();
    requestBackgroundWork();
}

// ---- Worker rebuild ------------------------------------------------------------------------------

void COscillator::rebuildVoiceWave(Core::Threads::Lock* voiceLock)
{
    backgroundWork_.store(false, std::memory_order_relaxed);
    std::atomic_ref<uint8_t> dirty(tablesDirty);
    if (dirty.load(std::memory_order_acquire) == 0)
        return;
    dirty.store(0, std::memory_order_relaxed);
    for (int32_t v = 0; v < kNumVoices; ++v) {
        // One voice's step at a time under the lock: a render waits for one voice at most.
        Core::Threads::ScopedLock guard(voiceLock);
        if (!voiceMemory)  // let go of meanwhile, with the oscillator switched off
            return;
        OscVoice& voice = voices[v];
        std::atomic_ref<uint8_t> refresh(voice.tableRefresh);
        if (!voice.voiceActive || refresh.load(std::memory_order_relaxed) == 0)
            continue;
        if (generatorMode == kTableGenerator) {
            updateVoiceTablePosition(v);
            if (manipulator.isRowDirty(v))
                setupVoiceTableRow(v, true);
            if (reloadStaleWaves(v))
                waveReloads_.fetch_add(1, std::memory_order_relaxed);
        }
        // A row the manipulator still reports dirty keeps the voice (and the job) flagged.
        const bool stillDirty = manipulator.isRowDirty(v);
        refresh.store(stillDirty ? 1 : 0, std::memory_order_relaxed);
        voice.raiseFlags(OscVoice::kRebuildRow | OscVoice::kReloadWave);
        if (stillDirty)
            dirty.store(1, std::memory_order_relaxed);
    }
}

// ---- Voice start ---------------------------------------------------------------------------------

void COscillator::updateChordRatios(const voice_t* dispatcherVoice)
{
    if (!dispatcherVoice)
        return;
    const int32_t v = dispatcherVoice->poolPosition;
    if (v < 0 || v >= kNumVoices)
        return;
    OscVoice& voice = voices[v];
    const int32_t notes = countChordNotes(dispatcherVoice);
    voice.chordsDirty = 0;
    for (int32_t n = 0; n < notes; ++n) {
        const int32_t i = chorderNoteIndex(dispatcherVoice->chorderLayers[n]);
        OscChordGroup& group = voice.groups[i + 1];
        const float offset = modulatedParamValue(kParamChordOffset1 + i, v);
        float tune = modulatedParamValue(kParamChordTune1 + i, v);
        // Near a just fifth and fourth the linear tune is moved onto 3:2 and 4:3.
        const int32_t tenThousandths = static_cast<int32_t>(tune * 10000.0f);
        if (tenThousandths >= 180 && tenThousandths <= 189)
            tune = 0.01900528f;
        else if (tenThousandths >= -209 && tenThousandths <= -191)
            tune = -0.0201066f;
        const int32_t k = std::clamp(static_cast<int32_t>(offset) + 36, 0, kSemitoneRatios - 1);
        const float fine = tune < 0.0f ? 1.0f + (semitoneRatios[35] - 1.0f) * (-tune)
                                       : 1.0f + (semitoneRatios[37] - 1.0f) * tune;
        group.ratio = semitoneRatios[k] * fine;
        group.active = 1;
        group.semitones = static_cast<int32_t>(offset + 0.02f);
    }
}

int32_t COscillator::prepareVoiceStart(voice_t* dispatcherVoice)
{
    const int32_t v = dispatcherVoice ? dispatcherVoice->poolPosition : -1;
    if (v < 0 || v >= kNumVoices)
        return -1;
    OscVoice& voice = voices[v];
    voice.loadedPairCount = voice.unisonPairCount;
    voice.requestRefresh();
    markTablesDirty();

    const float randomAmount = modulatedParamValue(kParamRandomPitch, v);
    if (!voice.syncEnvInitialised)
        initSyncEnvelope(v);

    const int32_t notes = countChordNotes(dispatcherVoice);
    for (int32_t g = 1; g < kGroups; ++g)
        voice.groups[g].active = 0;
    for (int32_t n = 0; n < notes; ++n) {
        OscChordGroup& group = voice.groups[chorderNoteIndex(dispatcherVoice->chorderLayers[n]) + 1];
        group.volume.resetWithoutGlide();
        group.pan.resetWithoutGlide();
        group.active = 1;
    }
    voice.chordsDirty = notes > 0 ? 1 : 0;

    // Advanced first, then read; shared by every oscillator of the module.
    const uint32_t s = oscapply::advanceSourceRandom();
    const float r = 2.0f * (static_cast<float>((s >> 16) % 1000u) * 0.001f - 0.5f);
    const float offset = std::copysign(std::pow(std::fabs(r), 2.0f / 3.0f), r);
    randomPitchAlternation = -randomPitchAlternation;
    voice.randomPitchAlternation = randomPitchAlternation;
    voice.randomPitchOffset = offset;
    voice.randomPitchAmount = randomAmount;
    voice.randomPitchPending = 0;

    setGroupFrequencyFactors(v, voice.pitchFactor);

    voice.groups[0].volume.resetWithoutGlide();
    voice.groups[0].pan.resetWithoutGlide();
    voice.gain.resetWithoutGlide();
    voice.fadeInPosition = 0;
    voice.fadeInLength = microfadeLength;
    voice.fadeInActive = voice.fadeInLength > 0 ? 1 : 0;

    envSequencer->resetVoice(v);
    voiceVelocities[v] = std::clamp(dispatcherVoice->velocity, 0.0f, 1.0f);

    envSequencerPerVoice = (sourceKind == 2 || sourceKind == 3) ? 1 : 0;
    updateVoiceTablePosition(v);
    voice.lastPreGain = tableProcessor->evalVolumeEnvelope(voice.tablePosition);
    if (!envSequencerPerVoice) {
        envSequencerValues[v] = 0.0f;
        envSequencerOutValues[v] = 0.0f;
    } else {
        envSequencerOutValues[v] = applyEnvelopeFlip(envSequencerValues[v], v);
    }

    variationSeedBase = 354798;

    applyVoiceUnisonMix(v, true);
    applyVoiceVibrato(v);

    if (generatorMode == kTableGenerator) {
        CModuleDispatcher* hub = getDispatcher();
        Core::Threads::ScopedLock worker(hub ? hub->getWorkerLock() : nullptr);
        voice.started = 0;
        setupVoiceTableRow(v, false);
        manipulator.swapRowBuffers(v);
        rebuildVoiceTables(v, true, true);
    }
    newestVoice = v;
    return v;
}

// ---- Preset chunks and display keys --------------------------------------------------------------

void COscillator::collectHostParameters(const int32_t* rows, int32_t count, Ostra::IPluginParameter** out)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = services_ ? services_->getModuleParameter(3, getIndex(), rows[i]) : nullptr;
}

void COscillator::saveFreeformChunk(Core::CDataStore* store)
{
    if (!store)
        return;
    Ostra::IPluginParameter* parameters[std::size(kFreeformChunkParams)];
    collectHostParameters(kFreeformChunkParams, int32_t(std::size(kFreeformChunkParams)), parameters);
    tableProcessor->writeFreeformChunk(*store, parameters, int32_t(std::size(kFreeformChunkParams)));
}

void COscillator::loadFreeformChunk(Core::CDataStore* store)
{
    if (!store)
        return;
    Ostra::IPluginParameter* parameters[std::size(kFreeformChunkParams)];
    collectHostParameters(kFreeformChunkParams, int32_t(std::size(kFreeformChunkParams)), parameters);
    tableProcessor->readFreeformChunk(*store, parameters, int32_t(std::size(kFreeformChunkParams)));
}

void COscillator::saveEnvelopeSequencer(Core::CDataStore* store)
{
    if (!store)
        return;
    Ostra::IPluginParameter* parameters[std::size(kSequencerParams)];
    collectHostParameters(kSequencerParams, int32_t(std::size(kSequencerParams)), parameters);
    envSequencer->saveState(store, parameters, int32_t(std::size(kSequencerParams)));
}

void COscillator::loadEnvelopeSequencer(Core::CDataStore* store)
{
    if (!store)
        return;
    Ostra::IPluginParameter* parameters[std::size(kSequencerParams)];
    collectHostParameters(kSequencerParams, int32_t(std::size(kSequencerParams)), parameters);
    envSequencer->loadState(store, parameters, int32_t(std::size(kSequencerParams)));
}

uint64_t COscillator::getDisplayKey(int32_t index) const
{
    return index >= 0 && index < kNumDisplayKeys ? displayKeys[index] : 0;
}

void COscillator::setDisplayKey(int32_t index, uint64_t key)
{
    if (index >= 0 && index < kNumDisplayKeys)
        displayKeys[index] = key;
}
