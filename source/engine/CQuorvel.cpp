#include "source/engine/CQuorvel.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <mutex>
#include <cstring>

#include "CORE/CFPUStateGuard.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/TraceLines.h"
#include "CORE/ThreadFunctions.h"
#include "CORE/RegistryValues.h"
#include "libFX/libFXToolSampleRateConverter.h"
#include "platform/os/OsVirtualMemory.h"
#include "source/engine/RuntimeInit.h"
#include "source/engine/dsp/ZeroPairs.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CoreEditorRegistry.h"
#include "source/engine/IQuorvelMidiListener.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/CMidiModSourceController.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/CConfigStore.h"

namespace {

const char* const kOutputPairNames[CQuorvel::kNumOutputPairs] = {
    "Qrvl Master", "Qrvl AUX1", "Qrvl AUX2",  "Qrvl AUX3", "Qrvl AUX4",  "Qrvl BD",
    "Qrvl RIM",    "Qrvl SN",   "Qrvl CLP",   "Qrvl SN2",  "Qrvl PRC1",  "Qrvl CLHH1",
    "Qrvl PRC2",   "Qrvl CLHH2", "Qrvl Ride", "Qrvl OPHH", "Qrvl CRSH",
};

// Until the preset writer lands the core's state is an opaque blob; hosts refuse an empty
// chunk, so a fresh instance starts from this fixed one.

const char* const kContentFolders[] = {
    "expansions",       "settings/Arpeggiator", "settings/Pitch",     "settings/ModEnv",
    "settings/Chorder", "settings/Trancegate",  "settings/FX",        "settings/Sequences",
    "settings/Spectral", "settings/Freeform",   "settings/Resampler", "skins",
    "settings/GranularEnvelope",
};
constexpr int32_t kNumContentKinds = int32_t(sizeof(kContentFolders) / sizeof(kContentFolders[0]));

const char kContentSubfolder[] = "Brennix/KDR Quorvel/";
const char kFactoryDefaultPreset[] = "Factory.qvxp/presets/DEFAULT.qrvl";

struct SettingRow {
    const char* key;
    const char* defaultValue;  // null: the content-location default
    const char* displayName;
    int32_t code;
    const char* options;
};

const SettingRow kSettings[] = {
    {"A_Tune", "440.0", "Global Tune", 5, nullptr},
    {"GlobalTranspose", "0", "Global Transpose", 4, "-12|0|+12"},
    {"MasterGain", "-3dB", "Master Gain", 2, "-18dB|-12dB|-6dB|-3dB|0dB|+3dB"},
    {"PreviewDrumkitSlot", "true", "Preview Drum Sample in Sequencer", 1, nullptr},
    {"PreviewDrumkitSlot_SelectSlot", "false", "Preview Drum Sample in Drum Kit", 1, nullptr},
    {"ShowToolTip", "false", "Show Tooltip", 1, nullptr},
    {"AskOnSendFXDelete", "true", "Ask before deleting a send FX", 1, nullptr},
    {"AutoEnableSequencer", "false", "Enable Sequencer on Seq. load", 1, nullptr},
    {"ChordArpScrollView", "true", "Chord-Arpeggiator uses ScrollView", 1, nullptr},
    {"DKModeMidiOff", "true", "DK midi-note-off stops sample", 3, nullptr},
    {"ContentLocation", nullptr, "Factory Library location", 8, nullptr},
    {"DefaultPreset", "", "Init Preset", 7, nullptr},
    {"FPSMode", "ECO", "FPS Mode", 9, "ECO|MID|HIGH"},
    {"LastPreset", "", "", 0, nullptr},
    {"LastDrumKit", "", "", 0, nullptr},
    {"LastSequence", "", "", 0, nullptr},
    {"ActiveExpansion", "", "", 0, nullptr},
    {"BrowserNumExpansions", "4", "", 0, nullptr},
    {"BrowserFileSort", "0", "", 0, nullptr},
    {"DefaultMCA", "", "", 0, nullptr},
    {"LastMCAFile", "", "", 0, nullptr},
    {"SkinFile", "", "", 0, nullptr},
    {"SoundBorwser.FontSize", "20", "", 0, nullptr},
    {"SoundBorwser.Expanded", "0", "", 0, nullptr},
    {"SoundBorwser.Autoplay", "true", "", 0, nullptr},
    {"browser.show_rating", "true", "", 0, nullptr},
    // "true" in the configuration file gives the wavetable browser its own content menu.
    {"OldStyleSoundBrowser", "false", "", 0, nullptr},
};

// The system page sets them while every instance's render reads them.
Core::RelaxedAtomic<float> g_referenceTuning = 440.0f;
Core::RelaxedAtomic<int32_t> g_globalTranspose = 0;

std::string contentLocationDefault()
{
    char folder[2048] = {};
    Core::get_special_folder(folder, 3, kContentSubfolder, sizeof(folder));
    return folder;
}

// The leading decimal number of a text ("442.5", "+3", "-3dB"); 0 when there is none. Only
// plain decimal digits count: no "inf", "nan" or hex.
double leadingNumber(const std::string& text, bool integerOnly)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (!integerOnly && end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
    }
    double value = 0.0;
    if (end > at && std::from_chars(text.data() + at, text.data() + end, value).ec != std::errc())
        value = 0.0;
    if (!std::isfinite(value))
        value = 0.0;
    return negative ? -value : value;
}

bool wasRegistered(const char* key) { return CConfigStore::findEntry(key) != CConfigStore::getSettings().end(); }

}  // namespace

CQuorvel::LockPair::LockPair()
{
    Core::Threads::create_lock(processing);
    Core::Threads::create_lock(oscillatorParameter);
    Core::Threads::create_lock(core);
}

CQuorvel::LockPair::~LockPair()
{
    Core::Threads::destroy_lock(core);
    Core::Threads::destroy_lock(oscillatorParameter);
    Core::Threads::destroy_lock(processing);
}

CQuorvel::CQuorvel(Ostra::OstraCallback* callback)
    : CAudioPreviews(this),
      callback_(callback),
      presetHolder_(this),
      undoManager_(this, kUndoSteps)
{
    const InstanceRandomBinding draws(randomGenerators_);
    Merra::initRuntimeOnce();
    Core::Trace::acquireWriter();
    midiListeners_.reserve(16);
    samplePool_.setRenderLock(getProcessingLock());
    midiMap_ = std::make_unique<CMidi2ParameterHandler>(this);
    for (auto& converter : converters_)
        converter = std::make_unique<libFX::CSampleRateConverter>(2, kDefaultBlockSize, kEngineRate, kEngineRate);
    outputEnables_[0] = 1;

    CConfigStore::addCore(this);
    registerGlobalSettings();
    // After the settings: the editor opens the skin that "SkinFile" names, and opening it
    // reads the content location, which must keep its settings-page registration.
    editor_.reset(CoreEditorRegistry::createEditor(*this));
    undoRecorder_.reset(CoreEditorRegistry::createUndoRecorder(*this, editor_.get()));
    loadDefaultPreset();

    CQuorvel* self = this;
    Core::Threads::run_async(&expansionScan_, [self] { ContentResolver::get().addListener(self); });

    createHostParameters();
    assignHostIndexes();
    presetHolder_.reset(2);
    dispatcher_ = std::make_unique<CModuleDispatcher>(this);
    presetHolder_.reset(4);
    displayReadouts_.setFirstReaderListener(this);

    presetHolder_.setVoiceLimit(64);
    dispatcher_->setVoiceLimit(64);
    applyGlobalSettings();
    presetHolder_.loadInitPreset();
    setMasterGain(CConfigStore::getValue("MasterGain").c_str());
    setDrumKitMidiOffStops(CConfigStore::getValue("DKModeMidiOff") == "true");
    init_chord_detection();
    // A module that reads the init preset resets from its decoded tree (a copy of the whole
    // preset); an instance lives far longer than the cache's 5 s, so the tree goes now.
    CQuorvelPreset::releaseInitPresetTree();

    if (expansionScan_.thread && Core::Threads::is_other_thread(&expansionScan_))
        Core::Threads::join_async(&expansionScan_);
    Core::Threads::release_async(&expansionScan_);
    midiMap_->loadMapXml(CConfigStore::getValue("DefaultMCA"));
    // Making the modules and decoding the init preset freed far more than the instance keeps.
    os::returnFreedHeapPages();
}

CQuorvel::~CQuorvel()
{
    if (editor_)
        editor_->coreClosing();
    presetHolder_.waitForPendingLoad();
    ContentResolver::get().removeListener(this);
    // Undo steps belong to engine objects: they go first.
    undoManager_.clear();
    if (editorOpen())
        editor_->close();
    // The map points at the editor's and the core's parameters.
    midiMap_.reset();
    displayReadouts_.setFirstReaderListener(nullptr);
    dispatcher_.reset();
    CConfigStore::removeCore(this);
    CConfigStore::save();
    Core::Trace::releaseWriter();
}

CModuleKeeper* CQuorvel::getModuleKeeper() { return dispatcher_ ? dispatcher_->getModuleKeeper() : nullptr; }

// ---- Settings -------------------------------------------------------------------------------

void CQuorvel::registerGlobalSettings()
{
    const std::string contentDefault = contentLocationDefault();
    for (const SettingRow& row : kSettings)
        CConfigStore::registerSetting(row.key, row.defaultValue ? row.defaultValue : contentDefault.c_str(),
                                      row.displayName, row.code, row.options);
}

void CQuorvel::readGlobalTuningSettings()
{
    const double tune = leadingNumber(CConfigStore::getValue("A_Tune"), false);
    g_referenceTuning = float(std::clamp(tune, 300.0, 600.0));
    const double transpose = leadingNumber(CConfigStore::getValue("GlobalTranspose"), true);
    g_globalTranspose = int32_t(std::clamp(transpose, -12.0, 12.0));
}

void CQuorvel::applyGlobalSettings()
{
    readGlobalTuningSettings();
    dispatcher_->setSustain(false);
}

float CQuorvel::getReferenceTuning() { return g_referenceTuning; }

int32_t CQuorvel::getGlobalTranspose() { return g_globalTranspose; }

void CQuorvel::setTuning(float hz) { g_referenceTuning = hz; }

float CQuorvel::clampTuning(float hz) { return std::clamp(hz, 415.0f, 466.0f); }

void CQuorvel::setMasterGain(const char* text)
{
    const std::string value = text ? text : "";
    presetHolder_.setMasterGainText(value.c_str());
    const double db = std::clamp(leadingNumber(value, true), -6.0, 3.0);
    masterGain_ = float(std::pow(10.0, db * 0.05));
}

void CQuorvel::setDrumKitMidiOffStops(bool on)
{
    presetHolder_.drumKitMidiOffMode = on;
    dispatcher_->setDrumKitMidiOffStops(on);
}

std::string CQuorvel::getContentPath(int32_t kind)
{
    // Effects built on two threads at once may both be the first caller: the check, the
    // registration and the read are one step.
    static std::mutex registration;
    std::lock_guard<std::mutex> guard(registration);
    if (!wasRegistered("ContentLocation")) {
        CConfigStore::registerSetting("ContentLocation", contentLocationDefault().c_str(), "Content Location", 0,
                                      nullptr);
        CConfigStore::save();
    }
    if (kind < 0 || kind >= kNumContentKinds)
        return {};
    std::string path = CConfigStore::getValue("ContentLocation");
    Core::add_trailing_slash(path);
    path += kContentFolders[kind];
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void CQuorvel::loadDefaultPreset()
{
    const std::string current = CConfigStore::getValue("DefaultPreset");
    if (!current.empty() && Core::file_exists(current.c_str()))
        return;
    std::string path = getContentPath(0);
    Core::add_trailing_slash(path);
    path += kFactoryDefaultPreset;
    CConfigStore::getValue("DefaultPreset") = path;
    CConfigStore::save();
}

void CQuorvel::setFilterEnvelopeAssignment(int32_t filter, int32_t envelope)
{
    if (filter >= 0 && filter < kNumFilters)
        presetHolder_.filterEnvelopeSource[filter] = envelope;
}

int32_t CQuorvel::getFilterEnvelopeAssignment(int32_t filter) const
{
    return (filter >= 0 && filter < kNumFilters) ? presetHolder_.filterEnvelopeSource[filter].load() : -1;
}

CFilterModule* CQuorvel::getFilterModule(int32_t index)
{
    CModuleKeeper* keeper = getModuleKeeper();
    return keeper ? dynamic_cast<CFilterModule*>(keeper->getModule(kModuleFilter, index)) : nullptr;
}

CMasterFilter* CQuorvel::getMasterFilter() { return dispatcher_ ? dispatcher_->getMasterFilter() : nullptr; }

void CQuorvel::setFilterPostProcess(int32_t filter, int32_t mode)
{
    if (filter == -1) {
        if (CMasterFilter* master = getMasterFilter())
            master->setPostMode(mode);
    } else if (CFilterModule* module = getFilterModule(filter)) {
        module->setPostMode(mode);
    }
}

int32_t CQuorvel::getFilterPostProcess(int32_t filter)
{
    if (filter == -1) {
        CMasterFilter* master = getMasterFilter();
        return master ? master->getPostMode() : 0;
    }
    CFilterModule* module = getFilterModule(filter);
    return module ? module->getPostMode() : 0;
}

void CQuorvel::setAmpLabel(int32_t amp, const char* label)
{
    if (amp >= 0 && amp < 4)
        std::snprintf(ampLabels_[amp], kLabelCapacity, "%s", label ? label : "");
}

const char* CQuorvel::getAmpLabel(int32_t amp) { return amp >= 0 && amp < 4 ? ampLabels_[amp] : ""; }

void CQuorvel::setAmpEnvelopeIndex(int32_t amp, int32_t envelope)
{
    if (amp >= 0 && amp < 4)
        presetHolder_.ampEnvelopeSource[amp] = envelope;
}

int32_t CQuorvel::getAmpEnvelopeIndex(int32_t amp)
{
    return amp >= 0 && amp < 4 ? presetHolder_.ampEnvelopeSource[amp].load() : -1;
}

void CQuorvel::setPitchPresetName(int32_t module, const char* name)
{
    if (module >= 0 && module < 8)
        std::snprintf(pitchPresetNames_[module], kLabelCapacity, "%s", name ? name : "");
}

const char* CQuorvel::getPitchPresetName(int32_t module)
{
    return module >= 0 && module < 8 ? pitchPresetNames_[module] : "";
}

void CQuorvel::setModEnvelopePresetName(int32_t envelope, const char* name)
{
    if (envelope >= 0 && envelope < 8)
        std::snprintf(modEnvelopePresetNames_[envelope], kLabelCapacity, "%s", name ? name : "");
}

const char* CQuorvel::getModEnvelopePresetName(int32_t envelope)
{
    return envelope >= 0 && envelope < 8 ? modEnvelopePresetNames_[envelope] : "";
}

voice_t** CQuorvel::getVoiceList()
{
    return const_cast<voice_t**>(dispatcher_->getVoicePool()->getActiveList().items);
}

void CQuorvel::finishVoicesOfPitchModule(int32_t module) { dispatcher_->getVoicePool()->finishVoicesOfPitchModule(module); }

void CQuorvel::notify(const char* message)
{
    if (message == Notify::ConfigChanged) {
        readGlobalTuningSettings();
        // The new tuning sounds at once.
        if (dispatcher_)
            dispatcher_->reapplyOscillatorParam3();
    }
    if (editor_)
        editor_->coreNotified(message);
}

// ---- Output pairs ---------------------------------------------------------------------------

void CQuorvel::getOutputEnableFlags(int32_t* out) const
{
    out[0] = 1;
    for (int32_t p = 1; p < kNumOutputPairs; ++p)
        out[p] = outputEnables_[p];
}

uint32_t CQuorvel::getOutputEnableMask() const
{
    // Mostly no pair beside the main one is on: sixteen flags read as two words.
    uint64_t words[2];
    static_assert(sizeof(words) == kNumOutputPairs - 1);
    std::memcpy(words, outputEnables_ + 1, sizeof(words));
    if ((words[0] | words[1]) == 0)
        return 1u;
    uint32_t mask = 1u;
    for (int32_t p = 1; p < kNumOutputPairs; ++p)
        if (outputEnables_[p] != 0)
            mask |= 1u << p;
    return mask;
}

void CQuorvel::setAuxOutputEnabled(int32_t n, bool on)
{
    const uint32_t index = uint32_t(n) & 0xFFu;
    if (index >= 4)
        return;
    uint8_t& flag = outputEnables_[1 + index];
    const uint8_t value = on ? 1 : 0;
    if (flag == value)
        return;
    flag = value;
    resetAllConverters();
}

void CQuorvel::setDrumOutputEnabled(int32_t n, bool on)
{
    const uint32_t index = uint32_t(n) & 0xFFu;
    if (index >= 12)
        return;
    uint8_t& flag = outputEnables_[5 + index];
    const uint8_t value = on ? 1 : 0;
    if (flag == value)
        return;
    flag = value;
    resetAllConverters();
}

void CQuorvel::resetAllConverters()
{
    for (auto& converter : converters_)
        converter->reset();
}

bool CQuorvel::getOutputName(int32_t channel, Core::IString* name)
{
    const int32_t pair = channel / 2;
    if (pair < 0 || pair >= kNumOutputPairs || !name)
        return false;
    name->set(kOutputPairNames[pair]);
    return true;
}

// ---- Rates ----------------------------------------------------------------------------------

void CQuorvel::setSampleRate(double sampleRate)
{
    if (!(sampleRate > 1.0))
        return;
    hostSampleRate_ = sampleRate;
    // The converters' input is the host side and their output the engine side; the buffers
    // are rebuilt for the stored largest block.
    for (auto& converter : converters_)
        converter->configure(converter->getMaxBlockSize(), float(sampleRate), kEngineRate);
    frameOffsetRatio_ = double(kEngineRate) / sampleRate;
    dispatcher_->setSampleRate(kEngineRate);
    updateLatency();
}

void CQuorvel::updateLatency()
{
    // The effect host reports while the core is still being built.
    if (!converters_[0])
        return;
    const CFXManager* effects = dispatcher_ ? dispatcher_->getFXManager() : nullptr;
    // The effects delay at the engine rate; the host counts its own frames.
    const int32_t effectFrames = effects ? std::max(effects->getOutputLatency(), 0) : 0;
    const auto effectHostFrames =
        static_cast<int32_t>(std::lround(double(effectFrames) * hostSampleRate_ / kEngineRate));
    const int32_t latency = converters_[0]->getLatency() + effectHostFrames;
    if (latency == latency_.exchange(latency))
        return;
    // A wrapper that only stores the figure learns of the change through ioChanged.
    if (callback_) {
        callback_->setLatency(latency);
        callback_->ioChanged();
    }
}

void CQuorvel::setBlockSize(int32_t frames)
{
    if (frames < 1)
        return;
    hostBlockSize_ = frames;
    for (auto& converter : converters_)
        converter->setMaxBlockSize(frames);
}

// ---- Processing cycle -----------------------------------------------------------------------

void CQuorvel::process(Ostra::IProcessContext* context)
{
    if (!context)
        return;
    Core::CFPUStateGuard fpu;
    framesThisCall_ = 0;
    const int32_t frames = context->getNumFrames();
    const RenderActivity::Scope rendering(renderActivity_, frames, hostSampleRate_);
    float** outputs = context->getOutputs();
    if (!outputs || frames <= 0)
        return;
    if (isEngineBusy() || isLoading()) {
        renderSilence(context, frames);
        return;
    }

    // Another thread holds the engine for a load or an edit: the audio thread does not wait for
    // it, the block fades out to silence instead and the next one it gets fades back in.
    const Core::Threads::ScopedTryLock processing(*getProcessingLock());
    if (!processing.held()) {
        heldBlockFade_.writeHeldBlock(outputs, 2 * context->getNumOutputPairs(), frames);
        return;
    }
    // Checked again under the lock: a load that marks the engine busy waits for the block that
    // holds the lock and then runs unlocked, so a block that took the lock after it must not render.
    if (isEngineBusy() || isLoading()) {
        renderSilence(context, frames);
        return;
    }
    const InstanceRandomBinding draws(randomGenerators_);
    playHeldMidi();
    playQueuedKeyboardNotes();
    applyPendingParameters();
    retriggerPendingGenerators();
    dispatcher_->takePostedGatePatterns();
    dispatcher_->takePostedArpEdits();
    cpuTimer_.start();
    handleTempo(context->getTempo());

    // Bit p: output pair p is on.
    const uint32_t enabled = getOutputEnableMask();
    const int32_t pairs = std::min(context->getNumOutputPairs(), kNumOutputPairs);
    double songPosition = context->getPpqPosition();
    const double samplesPerBeat = 60.0 / double(context->getTempo()) * double(kEngineRate);
    const bool playing = context->isPlaying();

    // A host that passes more frames than it announced gets its block in pieces of at most the
    // announced size, which the converters' buffers hold.
    float* pieceOutputs[kNumChannels];
    int32_t engineFrames = 0;
    for (int32_t done = 0; done < frames;) {
        const int32_t piece = std::min(frames - done, hostBlockSize_);
        // Mostly the whole block is one piece: its channels are the host's as they are.
        float** channels = outputs;
        if (piece < frames) {
            for (int32_t c = 0; c < 2 * pairs; ++c)
                pieceOutputs[c] = outputs[c] ? outputs[c] + done : nullptr;
            channels = pieceOutputs;
        }
        const int32_t before = framesThisCall_;
        renderPiece(channels, pairs, piece, enabled, songPosition, samplesPerBeat, playing);
        engineFrames += framesThisCall_ - before;
        done += piece;
    }
    // The pairs that are off were written as zeros.
    heldBlockFade_.afterRenderedBlock(outputs, 2 * pairs, frames, ~enabled);
    publishDisplayValues();
    if (scopeLooks_.anyAsked())
        scopeLooks_.serve(*dispatcher_);
    if (editorOpen())
        dispatcher_->updateDisplayedVoiceCount();
    updateCpuMeter(engineFrames);
}

void CQuorvel::init_chord_detection()
{
    for (int32_t index = 0; index <= 16; ++index)
        chordTracker_.createTracker(index, dispatcher_.get(), nullptr);
    // After the trackers exist: making a tracker opens its range to every key.
    for (int32_t i = 0; i < 8; ++i) {
        const ArpKeySetting& range = presetHolder_.arpKeySettings[i];
        chordTracker_.setKeyRangeLow(8 + i, range.lowestKey);
        chordTracker_.setKeyRangeHigh(8 + i, range.highestKey);
    }
    chordTracker_.addPassiveListener(&CQuorvel::showChordInEditor, this);
}

void CQuorvel::showChordInEditor(void* context, const CChord* chord, int32_t /*flag*/)
{
    auto* self = static_cast<CQuorvel*>(context);
    if (self->editorOpen())
        self->editor_->showDetectedChord(chord);
}

void CQuorvel::renderSilence(Ostra::IProcessContext* context, int32_t frames)
{
    float** outputs = context->getOutputs();
    const int32_t pairs = context->getNumOutputPairs();
    for (int32_t p = 0; p < pairs; ++p) {
        for (int32_t c = 2 * p; c < 2 * p + 2; ++c)
            if (outputs[c])
                std::memset(outputs[c], 0, sizeof(float) * size_t(frames));
        if (p < kNumOutputPairs)
            converters_[p]->reset();
    }
    heldBlockFade_.afterSilence();
}

void CQuorvel::handleTempo(float tempo)
{
    if (tempo == tempo_)  // a NaN never compares equal
        return;
    tempo_ = tempo;
    dispatcher_->setTempo(tempo);
    chordTracker_.setTempo(tempo);
    if (editorOpen())
        notify(Notify::HostTempoChanged);
}

void CQuorvel::renderPiece(float** outputs, int32_t pairs, int32_t frames, uint32_t enabled,
                           double& songPosition, double samplesPerBeat, bool playing)
{
    CFXManager* fx = dispatcher_->getFXManager();
    const int32_t engineFrames = converters_[0]->getInputFramesFor(frames);
    // A pair that is off is neither rendered into nor read back: its converter stays untouched
    // (the render leaves a missing destination out). A converter that would only copy its frames
    // back (equal rates) is passed by: the pair is rendered into the host's channels.
    float* write[kNumChannels] = {};
    uint32_t direct = 0;
    for (uint32_t on = enabled; on != 0; on &= on - 1) {
        const int32_t p = std::countr_zero(on);
        if (p < pairs && outputs[2 * p] && outputs[2 * p + 1] && engineFrames == frames &&
            converters_[p]->copiesOutput()) {
            direct |= 1u << p;
            write[2 * p] = outputs[2 * p];
            write[2 * p + 1] = outputs[2 * p + 1];
            continue;
        }
        float** table = converters_[p]->getChannelTable();
        write[2 * p] = table[libFX::CSampleRateConverter::kOutputChannelOffset];
        write[2 * p + 1] = table[libFX::CSampleRateConverter::kOutputChannelOffset + 1];
    }
    float* mainPair[2] = {write[0], write[1]};
    for (int32_t remaining = engineFrames; remaining > 0;) {
        const int32_t k = std::min(remaining, kSubBlockFrames);
        ++subBlockCounter_;
        fx->setPlaying(playing ? 1 : 0);
        fx->setSongPosition(songPosition);
        chordTracker_.advance(k);
        // Each sub-block is taken whole, so it is rendered straight into the converters' input.
        dispatcher_->renderBlock(write, k);
        for (uint32_t on = enabled; on != 0; on &= on - 1) {
            const int32_t p = std::countr_zero(on);
            write[2 * p] += k;
            write[2 * p + 1] += k;
        }
        songPosition += double(k) / samplesPerBeat;
        for (int32_t g = 1; g <= 3; ++g)
            macroSource_[g] = float(double(macroSource_[g]) + 1e-19 + (double(macroEffective_[g]) - macroSource_[g]) * 0.05);
        framesThisCall_ += k;
        remaining -= k;
    }
    mixPreviewsAndGame(mainPair, engineFrames);

    const uint32_t present = pairs >= 32 ? ~0u : (1u << pairs) - 1u;
    for (uint32_t read = enabled & ~direct & present; read != 0; read &= read - 1) {
        const int32_t p = std::countr_zero(read);
        float* destination[2] = {outputs[2 * p], outputs[2 * p + 1]};
        if (p > 0)
            converters_[p]->getInputFramesFor(frames);
        if (destination[0] && destination[1])
            converters_[p]->readOutput(destination);
    }
    zeroPairs(outputs, ~enabled & present, frames);
}

void CQuorvel::mixPreviewsAndGame(float** mainPair, int32_t engineFrames)
{
    if (isPreviewSounding())
        render(mainPair, engineFrames);
    if (!miniGame_) {
        gameMeters_[0] = gameMeters_[1] = 0.0f;
        return;
    }
    miniGame_->setGameVolume(0.7943282f * dispatcher_->getMasterMixer()->getModulatedVolume());
    miniGame_->mixInto(mainPair, engineFrames);
    for (int32_t c = 0; c < 2; ++c) {
        float peak = 0.0f;
        for (int32_t i = 0; i < engineFrames; ++i)
            peak = std::max(peak, std::fabs(mainPair[c][i]));
        gameMeters_[c] = peak > gameMeters_[c] ? peak : float(gameMeters_[c] * std::pow(0.9999, engineFrames));
    }
}

void CQuorvel::setMiniGameWrapper(IMiniGameFeed* wrapper)
{
    Core::Threads::ScopedLock guard(getProcessingLock());
    miniGame_ = wrapper;
}

void CQuorvel::getHeldKeys(int32_t* keys) { std::memcpy(keys, heldKeys_, sizeof(heldKeys_)); }

void CQuorvel::getActiveKeys(int32_t index, int32_t* keys)
{
    if (index < 0) {
        for (int32_t k = 0; k < 128; ++k)
            keys[k] = heldKeys_[k] != 0 ? 1 : 0;
        return;
    }
    dispatcher_->getKeyStates(index, keys);
}

void CQuorvel::updateCpuMeter(int32_t engineFrames)
{
    cpuTimer_.stop();
    cpuFrames_ += engineFrames;
    const double total = cpuTimer_.elapsedMs() + cpuMilliseconds_;
    if (cpuFrames_ > 4410) {
        const double audioMs = double(cpuFrames_) / double(kEngineRate) * 1000.0;
        if (audioMs > 0.0)
            cpuMeasured_ = float(total / audioMs);
        cpuMilliseconds_ = 0.0;
        cpuFrames_ = 0;
    } else {
        cpuMilliseconds_ = total;
    }
    const double shown = cpuDisplayed_.load();
    const double rate = cpuMeasured_ > shown ? 0.8 : 0.05;
    cpuDisplayed_ = float(shown + 1e-19 + (double(cpuMeasured_) - shown) * rate);
}

// ---- Parameters, state, MIDI ----------------------------------------------------------------

int32_t CQuorvel::getChunk(void** data)
{
    void* blob = nullptr;
    int32_t size = 0;
    {
        // Writes share the holder's store and must not meet a load.
        Core::Threads::ScopedLock guard(&presetHolder_.lock);
        presetHolder_.writePresetData(&blob, &size);
        const auto* bytes = static_cast<const uint8_t*>(blob);
        handedOutBlob_.assign(bytes, bytes + (bytes ? size : 0));
    }
    *data = handedOutBlob_.data();
    return static_cast<int32_t>(handedOutBlob_.size());
}

void CQuorvel::setChunk(const void* data, int32_t size)
{
    const int32_t kind = presetHolder_.loadKind.load();
    presetHolder_.setDataChunk(data, size, true);
    // Never beside a background load: before it takes the holder's lock this re-applies the
    // state of before (the load's own refresh follows), else after it.
    Core::Threads::ScopedLock guard(&presetHolder_.lock);
    refreshAfterPresetChange(kind == 1);
    if (CModHandler* matrix = dispatcher_->getModHandler())
        matrix->resetSourceStates();
}

void CQuorvel::beginSetChunk()
{
    {
        // A background load applies its tree under the holder's lock: the reset below waits for
        // it rather than running beside it. Same order as the load's own: holder, then render.
        Core::Threads::ScopedLock holder(&presetHolder_.lock);
        // A render under way ends first; the ones after it render silence without the lock.
        Core::Threads::ScopedLock guard(getProcessingLock());
        // Knob moves made before the load come before it: queued for a block that the load
        // silences, they apply now instead of over the tree's values once it runs.
        applyPendingParameters();
        if (dispatcher_)
            dispatcher_->takePostedGatePatterns();
        playQueuedKeyboardNotes();
        loadDepth_.fetch_add(1);
        loading_.store(1);
        std::fill(std::begin(heldKeys_), std::end(heldKeys_), 0);
        notify(Notify::MidiStateChanged);
        if (dispatcher_) {
            dispatcher_->resetVoicesAndNotes();
            // The displays show no voice from here on, even if no block renders again.
            publishDisplayValues();
        }
    }
    if (editor_)
        editor_->notify(Notify::BeginSetPreset);
}

void CQuorvel::endSetChunk()
{
    // A load still running on its job would change the engine after the flag is cleared and
    // leave the host with the values of before. The load's own end does not wait for itself.
    if (!presetHolder_.isLoadingOnThisThread())
        presetHolder_.waitForPendingLoad();
    if (editor_)
        editor_->notify(Notify::EndSetPreset);
    reportAllParameters();
    // A load inside a load (the init preset of a refused tree) leaves the outer one silent.
    if (loadDepth_.fetch_sub(1) <= 1) {
        loadDepth_.store(0);
        loading_.store(0);
    }
}

void CQuorvel::reportAllParameters()
{
    if (!callback_)
        return;
    for (int32_t i = 0; i < getNumParameters(); ++i) {
        Ostra::IPluginParameter* parameter = getParameter(i);
        if (parameter && parameter->hostIndex >= 0)
            callback_->automate(parameter->hostIndex, static_cast<float>(parameter->getNormalized()));
    }
    // A host that keeps its own copies (VST3) reads them all again.
    callback_->parametersChanged();
}

void CQuorvel::saveEditorStates(Core::CDataStore* store)
{
    if (editor_)
        editor_->saveEditorStates(store);
}

void CQuorvel::loadEditorStates(Core::CDataStore* store)
{
    if (editor_)
        editor_->loadEditorStates(store);
}

void CQuorvel::refreshAfterPresetChange(int32_t reveal)
{
    if (dispatcher_) {
        dispatcher_->applyPresetState();
        dispatcher_->getModHandler()->refreshActiveFlags();
    }
    static const char* const kMessages[] = {
        Notify::OscRouteChanged,  Notify::FilterExternalChanged, Notify::ARPChanged,         Notify::PitchChanged,
        Notify::CHORDChanged,     Notify::OscSampleChanged,      Notify::FXBusSendChanged,   Notify::SoloMuteChanged,
        Notify::DrumSamplesChanged, Notify::DrumSequenceChanged, Notify::PresetChanged,
    };
    if (editor_) {
        for (const char* message : kMessages)
            editor_->notify(message);
        if (reveal)
            editor_->notify(Notify::RevealPresetInBrowser);
    }
    for (int32_t g = 0; g < kNumGlobals; ++g)
        applyMacroValue(g);
    if (editor_)
        editor_->updateAllParameters();
}

void CQuorvel::setVoiceLimit(int32_t n)
{
    presetHolder_.setVoiceLimit(n);
    if (dispatcher_)
        dispatcher_->setVoiceLimit(n);
}

void CQuorvel::processMidi(Ostra::MidiList& events)
{
    if (isLoading())
        return;
    const RenderActivity::Scope rendering(renderActivity_);
    Ostra::MidiRecord* records = events.data();
    const size_t count = events.size();
    for (size_t i = 0; i < count; ++i) {
        Ostra::MidiRecord* position = &records[i];
        Ostra::decodeMidiEvent(&position);
        // A reset goes in front of the earlier events of its frame; they keep their order.
        if (records[i].kind == Ostra::MidiRecord::kAllNotesOff)
            for (size_t k = 0; k < i; ++k)
                if (records[k].frameOffset == records[i].frameOffset)
                    std::swap(records[k], records[i]);
    }
    // The audio thread does not wait for another thread's hold: the keys wait for the next
    // block that renders. A full ring drops the rest.
    const Core::Threads::ScopedTryLock processing(*getProcessingLock());
    if (!processing.held()) {
        for (size_t i = 0; i < count; ++i)
            if (!heldMidi_.push(records[i]))
                break;
        return;
    }
    const InstanceRandomBinding draws(randomGenerators_);
    playHeldMidi();
    for (size_t i = 0; i < count; ++i)
        handleMidiEvent(records[i]);
}

void CQuorvel::playHeldMidi()
{
    Ostra::MidiRecord record;
    while (heldMidi_.pop(record))
        handleMidiEvent(record);
}

void CQuorvel::injectMidiEvent(const Ostra::MidiRecord& record)
{
    Core::Threads::ScopedLock guard(getProcessingLock());
    const InstanceRandomBinding draws(randomGenerators_);
    handleMidiEvent(record);
}

void CQuorvel::handleMidiEvent(Ostra::MidiRecord record)
{
    record.frameOffset = static_cast<int32_t>(double(record.frameOffset) * frameOffsetRatio_);
    const int32_t offset = record.frameOffset;
    // With a game attached, notes play the game, not the engine.
    const bool engineNotes = miniGame_ == nullptr;
    if (miniGame_)
        miniGame_->sendMidi(record.bytes);
    const bool isNote = record.kind == Ostra::MidiRecord::kNoteOn || record.kind == Ostra::MidiRecord::kNoteOff;
    if (isNote) {
        record.note += getGlobalTranspose();
        // The held-key table and the engine know keys 0..127 only: a note moved outside is dropped.
        if (record.note < 0 || record.note > 127)
            return;
    }
    const bool loading = isLoading();
    const bool busy = isEngineBusy();
    CMidiModSourceController* sources = dispatcher_->getMidiSources();
    bool wheelChanged = false;
    if (!loading || busy) {
        sources->processMidiEvent(record);
        wheelChanged = sources->takeChangedFlag();
        for (IQuorvelMidiListener* listener : midiListeners_)
            listener->onMidiEvent(record);
    }
    switch (record.kind) {
    case Ostra::MidiRecord::kNoteOn:
        if (engineNotes) {
            sources->advanceNoteCounters();
            if (!loading && !busy)
                dispatcher_->noteOn(record.note, record.velocity, offset, 0);
            keyboardView_.showKey(record.note, true);
            heldKeys_[record.note] = 1;
            notify(Notify::MidiStateChanged);
        }
        chordTracker_.noteOn(record.note, record.velocity, offset);
        break;
    case Ostra::MidiRecord::kNoteOff:
        if (engineNotes) {
            if (!loading)
                dispatcher_->noteOff(record.note, offset, 0);
            keyboardView_.showKey(record.note, false);
            heldKeys_[record.note] = 0;
            notify(Notify::MidiStateChanged);
        }
        chordTracker_.noteOff(record.note, offset);
        break;
    case Ostra::MidiRecord::kAllNotesOff:
    case Ostra::MidiRecord::kAllSoundsOff:
        dispatcher_->reset();
        break;
    case Ostra::MidiRecord::kController:
        if (record.valueB.controllerNumber == 1) {
            if (editor_)
                editor_->setModWheelDisplay(sources->getControllerValue(1));
            return;
        }
        if (record.valueB.controllerNumber == 64)
            dispatcher_->setSustain(record.valueA.valueFloat > 0.5f);
        break;
    case Ostra::MidiRecord::kPitchBend:
        if (!loading)
            dispatcher_->setPitchBend(record.valueA.valueFloat);
        if (editor_)
            editor_->setPitchBendDisplay(record.valueA.valueFloat);
        break;
    default:
        break;
    }
    if (wheelChanged && editor_)
        editor_->setModWheelDisplay(sources->getControllerValue(1));
}

void CQuorvel::playKeyboardNote(int32_t note, float velocity)
{
    if (note < 0 || note > 127)
        return;
    takeKeyboardKey({note, velocity, true});
}

void CQuorvel::releaseKeyboardNote(int32_t key)
{
    if (key < 0 || key > 127)
        return;
    takeKeyboardKey({key, 0.0f, false});
}

void CQuorvel::takeKeyboardKey(const KeyboardNote& key)
{
    if (!mayApplyAtOnce() && keyboardNotes_.push(key))
        return;
    // Keys queued before come first, so that a release never overtakes its press.
    Core::Threads::ScopedLock guard(getProcessingLock());
    playQueuedKeyboardNotes();
    playKeyboardKey(key);
}

void CQuorvel::playQueuedKeyboardNotes()
{
    KeyboardNote key;
    while (keyboardNotes_.pop(key))
        playKeyboardKey(key);
}

void CQuorvel::playKeyboardKey(const KeyboardNote& key)
{
    if (miniGame_) {
        const uint8_t bytes[4] = {uint8_t(key.on ? 0x90 : 0x80), static_cast<uint8_t>(key.note),
                                  uint8_t(key.on ? 0x7F : 0), 0};
        miniGame_->sendMidi(bytes);
    } else if (key.on) {
        dispatcher_->noteOn(key.note, key.velocity, 0, 1);
    } else {
        dispatcher_->noteOff(key.note, 0, 1);
    }
    keyboardView_.showKey(key.note, key.on);
    if (key.on)
        chordTracker_.noteOn(key.note, 1.0f, 0);
    else
        chordTracker_.noteOff(key.note, 0);
}

void CQuorvel::addMidiListener(IQuorvelMidiListener* listener)
{
    if (!listener)
        return;
    Core::Threads::ScopedLock guard(getProcessingLock());
    if (std::find(midiListeners_.begin(), midiListeners_.end(), listener) == midiListeners_.end())
        midiListeners_.push_back(listener);
}

void CQuorvel::removeMidiListener(IQuorvelMidiListener* listener)
{
    Core::Threads::ScopedLock guard(getProcessingLock());
    auto found = std::find(midiListeners_.begin(), midiListeners_.end(), listener);
    if (found != midiListeners_.end())
        midiListeners_.erase(found);
}

CMidiModSourceController* CQuorvel::getModSourceController()
{
    return dispatcher_ ? dispatcher_->getMidiSources() : nullptr;
}

// The dispatcher is being built while its oscillators first ask: they get the controller's
// defaults then.
uint8_t CQuorvel::getKeytrackLowNote()
{
    CMidiModSourceController* sources = getModSourceController();
    return sources ? sources->getKeyTrackLow() : 0;
}

uint8_t CQuorvel::getKeytrackCenterNote()
{
    CMidiModSourceController* sources = getModSourceController();
    return sources ? sources->getKeyTrackCenter() : 31;
}

uint8_t CQuorvel::getKeytrackHighNote()
{
    CMidiModSourceController* sources = getModSourceController();
    return sources ? sources->getKeyTrackHigh() : 96;
}

void CQuorvel::setKeytrackLowNote(uint8_t key)
{
    if (CMidiModSourceController* sources = getModSourceController())
        sources->setKeyTrackLow(key);
}

void CQuorvel::setKeytrackCenterNote(uint8_t key)
{
    if (CMidiModSourceController* sources = getModSourceController())
        sources->setKeyTrackCenter(key);
}

void CQuorvel::setKeytrackHighNote(uint8_t key)
{
    if (CMidiModSourceController* sources = getModSourceController())
        sources->setKeyTrackHigh(key);
}
