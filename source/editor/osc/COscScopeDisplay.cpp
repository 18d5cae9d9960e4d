#include "source/editor/osc/COscScopeDisplay.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "CORE/Lock.h"
#include "CORE/SoundStartSignal.h"
#include "CORE/VectorOps.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansionManager.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CWaveRenderer.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/osc/ShapeFolderMenu.h"
#include "source/editor/presets/CFileNameParts.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorDisplayValues.h"
#include "source/engine/oscillator/ParamModRecord.h"
#include "source/engine/wavetable/CBasicWaveForm.h"
#include "source/engine/wavetable/CGrainEngine.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/engine/wavetable/CTableManipulator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/files/CMultiSample.h"
#include "source/files/WavetableFile.h"
#include "source/files/sample_tune_t.h"
#include "source/modmatrix/CCustomLFOShape.h"

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

namespace {

constexpr int32_t kOscillatorKind = 3;
constexpr int32_t kEditorOrigin = 4;
constexpr const char* kRendererOwner = "OSC_RENDERER";
constexpr int32_t kSampleKey = 60;
constexpr double kFramesPerMs = 44.1;
constexpr int32_t kShortestPlayedSample = 6616;
constexpr double kPositionEpsilon = 1e-4;
constexpr int32_t kShapeMenuKind = 5;
constexpr const char* kEnterName = "ENTER SHAPE NAME";
constexpr const char* kInvalidName = "INVALID NAME";
constexpr int32_t kNameTag = ('n' << 24) | ('a' << 16) | ('m' << 8) | 'e';
const CColor kStartColour(60, 255, 0, 180);
const CColor kPositionColour(60, 255, 0, 160);
const CColor kModulatedColour(60, 255, 0, 120);

CQuorvelEditor* editorOfFrame(Merra::CFrame* frame)
{
    return frame ? dynamic_cast<CQuorvelEditor*>(frame->getEditor()) : nullptr;
}

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

}  // namespace

COscScopeDisplay::COscScopeDisplay(const CRect& rect, Merra::CFrame* frame, CQuorvel* core, int32_t oscillator)
    : CView(rect, frame),
      oscillator_(oscillator),
      core_(core),
      voiceReader_(core ? core->getDisplayReadouts().watchOscillator(oscillator) : ReadoutReader())
{
    renderer_ = std::make_unique<Merra::CWaveRenderer>(int32_t(rect.getWidth()), Merra::CWaveRenderer::kOutline);
    menu_ = new Merra::CCustomOptionMenu(CRect(), frame, nullptr, nullptr, 0);
    nameEdit_ = new Merra::Merra_TextEdit(CRect(0, 0, 10, 10), kNameTag, "");
    reopen_ = std::make_unique<Merra::GuiHandOver>();
    setViewSize(rect, false);
    osc_ = core_ ? core_->getOscillator(oscillator_) : nullptr;
    Merra::CSkinFile* skin = Merra::getSkinFile();
    lineWidth_ = skin->getFloat("osc.display.scope.line_width");
    if (lineWidth_ <= 0.0f)
        lineWidth_ = 1.0f;

    CQuorvelEditor* editor = editorOfFrame(frame);
    display_ = editor ? editor->getTableManipulator(oscillator_) : nullptr;
    displaySource_ = std::make_unique<CBasicWaveForm>();
    if (display_ && core_) {
        processor_ = std::make_unique<CWaveTableProcessor>(core_, oscillator_);
        // The one the render fills with the oscillator's settings while the host renders.
        lookProcessor_ = std::make_unique<CWaveTableProcessor>(core_, oscillator_);
    }
    look_ = std::make_unique<ScopeLookValues>();
    if (display_ && osc_) {
        {
            Core::Threads::ScopedLock engine(core_->getProcessingLock());
            takeSnapshot();
        }
        display_->setSource(displaySource_.get());
        for (int32_t k = 0; k < 3; ++k)
            if (CCustomLFOShape::envelope_t* shape = core_->getCustomLFOShape(k))
                display_->setCustomShapeTable(k, shape->getShapeTable());
    }
    for (int32_t i = 0; i < kWatched; ++i) {
        watched_[i] = core_ ? core_->getModuleParameter(kOscillatorKind, oscillator_, kWatchedParameters[i]) : nullptr;
        if (editor && watched_[i])
            editor->registerView(this, watched_[i]);
    }
    registered_ = editor != nullptr;
    editor_ = editor;
    readMarkers();
    if (osc_ && generatorMode() == 0)
        prepareDisplayRow();
    updateWave();
    waveDirty_ = false;
    renderer_->colour = skin->getColor("kDisplayTextColor");
    registerTimer(this, kTickMs, false);
}

COscScopeDisplay::~COscScopeDisplay()
{
    unregisterTimer(this);
    if (lookAsked_ != 0 && core_) {
        // The render may be filling the copy: it does so only while holding the engine.
        Core::Threads::ScopedLock engine(core_->getProcessingLock());
        core_->getScopeLooks().forgetCopy(oscillator_);
    }
    releaseSnapshotSample();
    if (display_ && (display_->source == displaySource_.get() || display_->source == processor_.get()))
        display_->setSource(nullptr);
    reopen_.reset();
    unregisterParameters();
    if (nameEdit_) {
        if (auto* parent = dynamic_cast<Merra::CViewContainer*>(nameEdit_->getParentView()))
            parent->removeView(nameEdit_, false);
        nameEdit_->forget();
    }
    if (menu_)
        menu_->forget();
}

void COscScopeDisplay::unregisterParameters()
{
    if (!registered_)
        return;
    registered_ = false;
    if (editor_)
        for (Ostra::IPluginParameter*& parameter : watched_)
            if (parameter)
                editor_->unregisterView(this, parameter);
}

bool COscScopeDisplay::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "COscScopeDisplay") == 0 || CView::isTypeOf(className));
}

Merra::CView* COscScopeDisplay::newCopy() const
{
    assert(1 == 0);
    return nullptr;
}

int32_t COscScopeDisplay::generatorMode() const
{
    const int32_t mode = osc_ ? osc_->generatorMode : 0;
    return mode >= 0 && mode <= 2 ? mode : 0;
}

float COscScopeDisplay::modulatedValue(int32_t slot) const
{
    Ostra::IPluginParameter* parameter = slot >= 0 && slot < kWatched ? watched_[slot] : nullptr;
    if (!parameter)
        return 0.0f;
    const auto n = float(parameter->getNormalized());
    const float d = amounts_[slot];
    const float m = clamp01(n + offsets_[slot] + (d > 0.0f ? (1.0f - n) * d : n * d));
    return float(parameter->fromNormalized(double(m)));
}

void COscScopeDisplay::setViewSize(const CRect& rect, bool invalidate)
{
    if (renderer_ && int32_t(rect.getWidth()) != int32_t(renderer_->getPeaks().size()))
        markWaveDirty();
    CView::setViewSize(rect, invalidate);
    setMouseableArea(rect);
}

void COscScopeDisplay::readMarkers()
{
    auto plain = [this](int32_t slot) {
        Ostra::IPluginParameter* p = watched(slot);
        return p ? float(p->fromNormalized(p->getNormalized())) : 0.0f;
    };
    Merra::CFrameLock lock(getFrame());
    position_ = plain(generatorMode() == 2 ? kGrainPosition : kStartPhase);
    sampleStart_ = plain(kSampleStart);
    randomOffset_ = plain(kSampleRandomOffset);
}

void COscScopeDisplay::setSampleLayer(int32_t layer)
{
    Merra::CFrameLock lock(getFrame());
    if (layer == sampleLayer_)
        return;
    sampleLayer_ = layer;
    markWaveDirty();
}

// ---- the wave ---------------------------------------------------------------------------------

void COscScopeDisplay::updateWave()
{
    if (presetLoading_ || !osc_ || !core_)
        return;
    // While the host renders, the tick's look goes through the render instead of holding it.
    if (core_->isHostRendering()) {
        markWaveDirty();
        return;
    }
    // The tick's order: the oscillator's lock, the frame's, and the engine's only while the
    // snapshot is taken. The tick reads the snapshot under the first two, and the renderer and
    // the cycle change only under the frame's lock, which the painting holds.
    Core::Threads::ScopedLock own(&osc_->lock);
    Merra::CFrameLock lock(getFrame());
    {
        Core::Threads::ScopedLock engine(core_->getProcessingLock());
        takeSnapshot();
    }
    rebuildWave();
}

void COscScopeDisplay::rebuildWave()
{
    if (presetLoading_ || !osc_)
        return;
    if (generatorMode() == 0)
        updateTableWave();
    else
        updateSampleWave();
    ++renders_;
}

void COscScopeDisplay::releaseSnapshotSample()
{
    if (snapshot_.sample && core_)
        core_->getSamplePool()->releaseSample(snapshot_.sample, "OSC_DISPLAY");
    snapshot_.sample = nullptr;
    snapshot_.zone = nullptr;
}

void COscScopeDisplay::takeSnapshot()
{
    if (!osc_)
        return;
    snapshot_.newest = osc_->getNewestVoiceOrNone();
    snapshot_.manipulatorMode = osc_->manipulatorMode;
    // This look is newer than the render's answer to an ask still awaited.
    lookOverTaken_ = lookAsked_ != 0;
    // A busy worker asks for the copy again.
    copyWanted_ = false;
    copyPresetWave();
    if (generatorMode() == 0)
        snapshotDisplayRow();
    releaseSnapshotSample();
    snapshot_.source = nullptr;
    const int32_t shape = wholeNumber(modulatedValue(kFMShape));
    if (shape >= kFirstOscillatorShape && core_)
        snapshotSource(core_->getOscillator(shape - kFirstOscillatorShape));
}

bool COscScopeDisplay::takeSnapshotOf(const OscillatorDisplayValues& sounding)
{
    // Another oscillator as the FM source is read off that oscillator, while the engine is not
    // rendering; everything else of a sounding voice the render published.
    const int32_t shape = wholeNumber(modulatedValue(kFMShape));
    const bool oscillatorSource = shape >= kFirstOscillatorShape;
    if (core_->isHostRendering())
        return takeRenderedSnapshotOf(sounding, oscillatorSource ? shape - kFirstOscillatorShape : -1);
    Core::Threads::Lock* engine = core_->getProcessingLock();
    if (oscillatorSource && !Core::Threads::try_lock(*engine))
        return false;
    snapshot_.newest = sounding.newestVoice;
    snapshot_.manipulatorMode = sounding.manipulatorMode;
    // A sounding voice shows the oscillator's own row, not the display copy of its cycle: the
    // copy, made under the worker's lock that the render takes every block, follows only an
    // edit or a message here, and the silent pass brings it up to date.
    if (copyWanted_.exchange(false))
        copyPresetWave();
    else
        copyStale_ = true;
    if (generatorMode() == 0)
        snapshotSoundingRow(sounding);
    releaseSnapshotSample();
    snapshot_.source = nullptr;
    if (oscillatorSource) {
        snapshotSource(core_->getOscillator(shape - kFirstOscillatorShape));
        Core::Threads::unlock(*engine);
    }
    return true;
}

bool COscScopeDisplay::takeRenderedSnapshotOf(const OscillatorDisplayValues& sounding, int32_t source)
{
    // The cycle's copy and an FM source oscillator come from the render's look, taken at the
    // end of a block; the rest the render published.
    const bool look = source >= 0 || copyWanted_.load() || lookAsked_ != 0;
    if (look && !awaitRenderedLook(source, false))
        return false;
    if (!look) {
        // As under the lock: the copy follows only an edit or a message while a voice sounds.
        copyStale_ = true;
        releaseSnapshotSample();
        snapshot_.source = nullptr;
    }
    snapshot_.newest = sounding.newestVoice;
    snapshot_.manipulatorMode = sounding.manipulatorMode;
    if (generatorMode() == 0)
        snapshotSoundingRow(sounding);
    return true;
}

void COscScopeDisplay::snapshotSoundingRow(const OscillatorDisplayValues& sounding)
{
    shownVoice_ = std::clamp(sounding.newestVoice, int32_t(0), int32_t(COscillator::kNumVoices - 1));
    snapshot_.filterSweep = sounding.filterSweep;
    snapshot_.tableSource = false;
    snapshot_.variationLevel = sounding.variationStrength;
    osc_->setDisplayKey(shownVoice_, sounding.blockCount);
    variationBlock_ = sounding.blockCount;
    snapshot_.variationSeed = uint64_t(sounding.variationSeed);
    snapshot_.variationTime = sounding.variationTime;
    lastVariationTime_ = sounding.variationTime;
    lastVariationSeed_ = snapshot_.variationSeed;
}

// The display copy's own cycle follows the oscillator's. A shape change frees and rewrites that
// cycle under the table worker's lock, so the copy is made only while holding it; a busy worker
// leaves the copy to the next tick (nothing here waits).
void COscScopeDisplay::copyPresetWave()
{
    CModuleDispatcher* dispatcher = core_ ? core_->getDispatcher() : nullptr;
    Core::Threads::Lock* worker = dispatcher ? dispatcher->getWorkerLock() : nullptr;
    if (worker && !Core::Threads::try_lock(*worker)) {
        markWaveDirty();
        return;
    }
    const CQuorvelPresetWaveform& wave = osc_->presetWave;
    copyWave(wave.buffer, wave.length, wave.transpose);
    if (worker)
        Core::Threads::unlock(*worker);
}

void COscScopeDisplay::copyWave(const float* buffer, int32_t length, float transpose)
{
    copyStale_ = false;
    if (!displaySource_ || !buffer || length <= 0)
        return;
    const bool resized = displaySource_->length != length;
    if (resized) {
        float* copy = Core::vec_alloc(length);
        if (copy)
            displaySource_->setBuffer(copy, length);
    }
    if (displaySource_->length == length &&
        (resized || !std::equal(buffer, buffer + length, displaySource_->buffer))) {
        std::copy(buffer, buffer + length, displaySource_->buffer);
        displaySource_->transpose = transpose;
        if (display_)
            display_->invalidateAllRows();
    }
}

int32_t COscScopeDisplay::fmSourceOscillator() const
{
    const int32_t shape = wholeNumber(modulatedValue(kFMShape));
    return shape >= kFirstOscillatorShape ? shape - kFirstOscillatorShape : -1;
}

bool COscScopeDisplay::awaitRenderedLook(int32_t source, bool row)
{
    ScopeLooks& looks = core_->getScopeLooks();
    if (lookAsked_ == 0) {
        // Edits from here on ask again once this answer is in.
        copyWanted_ = false;
        lookForRow_ = row;
        CWaveTableProcessor* copy = row ? lookProcessor_.get() : nullptr;
        if (copy) {
            // The tables it held go here, not on the audio thread when the render's copy drops
            // them; and what the copy of a spectral view needs is made here too.
            copy->tableData.reset();
            copy->reversedData.reset();
            copy->prepareSpectralView();
        }
        lookAsked_ = looks.ask(oscillator_, source, copy);
        waveDirty_ = true;
        return false;
    }
    ScopeLookValues& look = *look_;
    if (!looks.read(oscillator_, look) || look.answered != lookAsked_)
        return false;
    lookAsked_ = 0;
    if (lookOverTaken_) {
        lookOverTaken_ = false;
        return false;
    }
    // An answer to an ask for something else than is wanted now goes; the next tick asks again.
    if (look.source != source || lookForRow_ != row || (row && look.tableSource && !look.copied)) {
        waveDirty_ = true;
        copyWanted_ = true;
        return false;
    }
    if (look.waveLength > 0)
        copyWave(look.wave, look.waveLength, look.waveTranspose);
    if (row)
        applyLookedRow(look);
    applyLookedSource(look);
    return true;
}

void COscScopeDisplay::applyLookedRow(const ScopeLookValues& look)
{
    snapshot_.filterSweep = look.filterSweep;
    snapshot_.manipulatorMode = look.manipulatorMode;
    snapshot_.tableSource = look.tableSource && display_ && processor_;
    if (!snapshot_.tableSource)
        return;
    // The filled copy becomes the one the display row renders from.
    std::swap(processor_, lookProcessor_);
    processor_->setNormalize(look.normalize);
    processor_->setVoicePosition(0, look.displayPosition);
    if (display_->source == lookProcessor_.get())
        display_->setSource(processor_.get());
}

void COscScopeDisplay::applyLookedSource(const ScopeLookValues& look)
{
    releaseSnapshotSample();
    snapshot_.source = nullptr;
    if (look.source < 0)
        return;
    if (look.sourceMode == 1 || look.sourceMode == 2) {
        // A sample source's reader holds the sample, which only the pool hands out: it is read
        // off the source oscillator while the engine is free, as before.
        Core::Threads::Lock* engine = core_->getProcessingLock();
        if (!Core::Threads::try_lock(*engine))
            return;
        snapshotSource(core_->getOscillator(look.source));
        Core::Threads::unlock(*engine);
        return;
    }
    engine_snapshot_t& shot = snapshot_;
    shot.source = core_->getOscillator(look.source);
    shot.sourceMode = look.sourceMode;
    shot.sourceVoice = look.sourceVoice;
    shot.sourceSilent = look.sourceSilent;
    shot.ratio = look.ratio;
    shot.level = look.level;
    shot.sampleOffset = 0;
}

void COscScopeDisplay::snapshotDisplayRow()
{
    const bool fresh = snapshot_.newest < 0;
    if (!fresh)
        shownVoice_ = std::min(snapshot_.newest, int32_t(COscillator::kNumVoices - 1));
    shownVoice_ = std::max(shownVoice_, 0);
    const int32_t row = fresh ? 0 : std::clamp(shownRow_, 0, int32_t(CTableManipulator::kRows - 1));
    snapshot_.filterSweep = osc_->manipulator.filterSweep;
    // The display row is shown only while no voice sounds.
    snapshot_.tableSource = fresh && display_ && processor_ && osc_->tableProcessor && osc_->sourceKind != 0;
    if (snapshot_.tableSource) {
        // The copy shares the tables: the oscillator may load or drop its own meanwhile.
        processor_->copySettingsFrom(*osc_->tableProcessor);
        processor_->setNormalize(osc_->tableProcessor->normalize != 0);
        processor_->setVoicePosition(row, osc_->getDisplayPosition(row, fresh, nullptr));
    }
    // A silent voice's variation goes on as if it played: by the blocks rendered since the scope
    // last looked. A sounding voice moves its own on, so the count only restarts then.
    const int32_t voice = shownVoice_;
    const uint64_t now = osc_->blockCounter ? *osc_->blockCounter : 0;
    snapshot_.variationLevel = osc_->getVariationStrength();
    double time = osc_->getVoiceVariationTime(voice);
    if (fresh && snapshot_.variationLevel > 0.0f) {
        time += osc_->getVariationSpeed() * double(now - osc_->getDisplayKey(voice));
        osc_->setVoiceVariationTime(voice, time);
    }
    osc_->setDisplayKey(voice, now);
    variationBlock_ = now;
    snapshot_.variationSeed = uint64_t(osc_->getVoiceVariationSeed(voice));
    snapshot_.variationTime = time;
    lastVariationTime_ = time;
    lastVariationSeed_ = snapshot_.variationSeed;
}

COscScopeDisplay::voice_variation_t COscScopeDisplay::liveVariation(int32_t newest) const
{
    const int32_t voice = newest >= 0 ? std::min(newest, int32_t(COscillator::kNumVoices - 1)) : shownVoice_;
    return {osc_->getVariationStrength(), osc_->getVariationSpeed(), osc_->getVoiceVariationTime(voice),
            uint64_t(osc_->getVoiceVariationSeed(voice)), osc_->blockCounter ? *osc_->blockCounter : 0};
}

COscScopeDisplay::voice_variation_t COscScopeDisplay::publishedVariation(const OscillatorDisplayValues& sounding)
{
    return {sounding.variationStrength, sounding.variationSpeed, sounding.variationTime,
            uint64_t(sounding.variationSeed), sounding.blockCount};
}

bool COscScopeDisplay::variationMoved(int32_t newest, const voice_variation_t& variation)
{
    const int32_t voice = newest >= 0 ? std::min(newest, int32_t(COscillator::kNumVoices - 1)) : shownVoice_;
    // A sounding voice moves its variation on itself: a silent one goes on from here.
    if (newest >= 0)
        osc_->setDisplayKey(voice, variation.now);
    if (!(variation.strength > 0.0f))
        return false;
    bool moved = false;
    if (variation.time != lastVariationTime_ || variation.seed != lastVariationSeed_) {
        lastVariationTime_ = variation.time;
        lastVariationSeed_ = variation.seed;
        moved = true;
    }
    if (newest < 0 && variation.speed > 0.0 && variation.now != osc_->getDisplayKey(voice))
        moved = true;
    return moved;
}

bool COscScopeDisplay::voiceRowMoved(int32_t voice)
{
    if (voice < 0 || voice >= CTableManipulator::kRows)
        return false;
    return watchMoved(osc_->manipulator.watchRenderCount(voice), osc_->manipulator.watchPending(voice));
}

bool COscScopeDisplay::watchMoved(int32_t renders, bool pending)
{
    if (renders == lastRowRenders_ && pending == lastRowPending_)
        return false;
    lastRowRenders_ = renders;
    lastRowPending_ = pending;
    return true;
}

void COscScopeDisplay::updateSampleWave()
{
    CSamplePool* pool = core_ ? core_->getSamplePool() : nullptr;
    Core::Threads::ScopedLock own(&osc_->lock);
    float delay = modulatedValue(kSampleDelay);
    if (generatorMode() == 1 && osc_->stackSlots[1] && sampleLayer_ >= 0 && sampleLayer_ < 4 &&
        modulatedValue(kStackDelay1 + sampleLayer_) <= 0.0f)
        delay = 0.0f;
    startOffset_ = int32_t(double(delay) * kFramesPerMs);
    CMultiSample* sample =
        sampleLayer_ >= 0 && sampleLayer_ < COscillator::kStackSlots ? osc_->stackSlots[sampleLayer_] : nullptr;
    if (!sample || !pool)
        return;
    pool->retainSample(sample, kRendererOwner);
    const sample_zone_t* zone = sample->getZone(kSampleKey, 1.0f, 0.0f);
    if (zone && zone->numFrames > 0 && (zone->left || zone->left16)) {
        frameCount_ = int32_t(zone->numFrames);
        renderer_->setInverted(watched(kInvert) && watched(kInvert)->getNormalized() > 0.5);
        if (zone->left)
            renderer_->setSampleData(zone->left, frameCount_);
        else
            renderer_->setShortData(zone->left16, frameCount_);
        renderer_->setOffsetMs(delay, false);
        renderer_->markContentChanged();
        renderer_->setWidth(int32_t(getViewSize().getWidth()));
        renderer_->buildPeaks();
        renderer_->normalizePeaks();
    } else {
        frameCount_ = 0;
    }
    pool->releaseSample(sample, kRendererOwner);
}

void COscScopeDisplay::updateTableWave()
{
    const int32_t newest = snapshot_.newest;
    CTableManipulator* source = nullptr;
    int32_t row = 0;
    if (newest >= 0 && newest < CTableManipulator::kRows) {
        shownVoice_ = newest;
        fmMode_ = wholeNumber(modulatedValue(kFMMode));
        source = &osc_->manipulator;
        row = newest;
    } else if (display_) {
        prepareDisplayRow();
        source = display_;
        row = shownRow_;
    }
    if (source)
        source->getBandLimitedWave(row, 1.0, wave_, false, false);
    else
        std::fill(std::begin(wave_), std::end(wave_), 0.0f);

    float cycle[kPoints];
    std::copy(wave_, wave_ + kPoints, cycle);
    if (fmMode_ == 0 || fmMode_ == 3)
        renderModulatedCycle(wave_, cycle, kPoints);
    float peak = 0.0f;
    for (float& x : cycle) {
        x *= kMinus3dB;
        peak = std::max(peak, std::fabs(x));
    }
    const float scale = peak > 1.0f ? 1.0f / peak : 1.0f;
    for (int32_t i = 0; i < kPoints; ++i)
        wave_[i] = cycle[i] * scale;
    wave_[kPoints] = wave_[0];

    renderer_->setOffsetMs(0.0f, true);
    renderer_->setInverted(watched(kInvert) && watched(kInvert)->getNormalized() > 0.5);
    renderer_->setSampleData(wave_, kPoints);
    renderer_->markContentChanged();
    renderer_->setWidth(int32_t(getViewSize().getWidth()));
    renderer_->buildPeaks();
}

void COscScopeDisplay::prepareDisplayRow()
{
    if (!display_ || !osc_)
        return;
    if (snapshot_.newest < 0)
        shownRow_ = 0;
    const int32_t row = shownRow_;
    display_->setSpectralMode(snapshot_.manipulatorMode);
    CBasicWaveForm* source = snapshot_.tableSource ? static_cast<CBasicWaveForm*>(processor_.get())
                                                   : static_cast<CBasicWaveForm*>(displaySource_.get());
    if (display_->source != source)
        display_->setSource(source);
    if (snapshot_.tableSource) {
        const bool force = forceRefresh_.exchange(false);
        if (processor_->needsRender(row) || force) {
            processor_->render(row);
            // A fresh copy always asks for a render; the row follows only a wave that changed.
            const float* wave = processor_->getWave(row);
            if (force || !std::equal(wave, wave + kPoints, processorWave_)) {
                std::copy(wave, wave + kPoints, processorWave_);
                display_->invalidateAllRows();
            }
        }
    }
    display_->setVariationStrength(row, snapshot_.variationLevel);
    if (snapshot_.variationLevel > 0.0f) {
        display_->setVariationSeed(row, snapshot_.variationSeed);
        display_->setVariationTime(row, snapshot_.variationTime);
    }
    applyFMSettings(display_, row);
    applyManipulatorParams(display_, row);
    if (display_->isRowDirty(row)) {
        display_->renderRow(row);
        display_->swapRowBuffers(row);
    }
}

void COscScopeDisplay::applyFMSettings(CTableManipulator* manipulator, int32_t row)
{
    fmMode_ = wholeNumber(modulatedValue(kFMMode));
    if (fmMode_ == 1 || fmMode_ == 2) {
        manipulator->setFMSmoothing(row, fmMode_ == 2);
        manipulator->setTableFMAMEnabled(row, true);
        manipulator->setTableFMAmount(row, modulatedValue(kFMAmount));
        manipulator->setTableFMShape(row, wholeNumber(modulatedValue(kFMShape)));
        manipulator->setTableAMAmount(row, modulatedValue(kAMAmount));
        manipulator->setTableAMShape(row, wholeNumber(modulatedValue(kAMShape)));
        manipulator->setTableFMAMRate(row, modulatedValue(kRate), wholeNumber(modulatedValue(kRateMode)));
    } else {
        manipulator->setTableFMAMEnabled(0, false);
    }
}

void COscScopeDisplay::applyManipulatorParams(CTableManipulator* manipulator, int32_t row)
{
    // The oscillator's LP/HP sweep switch; each store asks the row for a render, so only a change.
    if (manipulator->filterSweep != snapshot_.filterSweep)
        manipulator->setFilterSweep(row, snapshot_.filterSweep != 0);
    const float sync = modulatedValue(kSync);
    const float x = syncMirror_;
    const float syncValue = x < 0.0f ? sync * (1.0f + x) : std::clamp(sync + x, 0.0f, 2.0f);
    manipulator->setRowParam(row, CTableManipulator::kXCite, modulatedValue(kXCite));
    manipulator->setRowParam(row, CTableManipulator::kXCiteMode, float(int32_t(modulatedValue(kXCiteMode))));
    manipulator->setRowParam(row, CTableManipulator::kFormant, modulatedValue(kFormant));
    manipulator->setRowParam(row, CTableManipulator::kFormantMode, modulatedValue(kFormantMode));
    manipulator->setRowParam(row, CTableManipulator::kCrusherMode, modulatedValue(kCrusherMode));
    manipulator->setRowParam(row, CTableManipulator::kCrusher, modulatedValue(kCrusher));
    manipulator->setRowParam(row, CTableManipulator::kSync, syncValue);
    manipulator->setRowParam(row, CTableManipulator::kSyncBase, modulatedValue(kSyncBase));
    manipulator->setRowParam(row, CTableManipulator::kLPF, modulatedValue(kLPF));
    manipulator->setRowParam(row, CTableManipulator::kHPF, modulatedValue(kHPF));
    manipulator->setRowParam(row, CTableManipulator::kSlope, modulatedValue(kSlope));
    manipulator->setRowParam(row, CTableManipulator::kSweep, modulatedValue(kSpectral));
    manipulator->setRowParam(row, CTableManipulator::kFlip, modulatedValue(kSpectralFlip));
}

// ---- drawing ----------------------------------------------------------------------------------

void COscScopeDisplay::draw(Merra::CDrawContext* context)
{
    if (!context)
        return;
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const CRect& r = getViewSize();
    const double centre = std::floor((r.top + r.bottom) / 2.0) + 0.5;
    context->setLineWidth(0.5);
    context->setFrameColor(skin->getColor("kDisplayColor4"));
    context->drawLine(r.left, centre, r.right, centre);

    renderer_->outlineWidth = lineWidth_;
    renderer_->draw(context, CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));

    const int32_t mode = generatorMode();
    if (mode == 1) {
        const double w = r.getWidth() - 1.0;
        const double s = sampleStart_;
        if (randomOffset_ > 0.0f) {
            const CColor fill = skin->getColor("kDisplayColor2");
            const double x1 = r.left + s * w;
            const double x2 = x1 + (1.0 - s) * w * randomOffset_;
            context->setFillColor(fill);
            context->drawRect(CRect(x1, r.top, x2, r.bottom), Merra::kDrawFilled);
            const double tail = 5.0 + (1.0 - (x2 - r.left) / w) * 35.0 * std::min(1.0, 10.0 * randomOffset_);
            CColor clear = fill;
            clear.alpha = 0;
            context->fillRectLinearGradient(CRect(x2, r.top, x2 + tail, r.bottom), fill, clear, 0.0);
        }
        if (sampleStart_ >= 0.0f) {
            context->setLineWidth(1.5);
            context->setFrameColor(kStartColour);
            context->drawLine(r.left + s * w, r.top, r.left + s * w, r.bottom);
        }
        if (playPosition_ > 0.0f) {
            const float x = renderer_->sampleToPixel(float(int64_t(startOffset_ + playPosition_ * frameCount_)));
            if (x >= 0.0f) {
                context->setLineWidth(1.5);
                context->setFrameColor(skin->getColor("kDisplayTextColor"));
                context->drawLine(r.left + x, r.top, r.left + x, r.bottom);
            }
        }
    } else {
        const double w = r.getWidth() - 0.5;
        const double t = position_;
        // A start phase of 0 read back through the parameter's range can come out a hair above.
        if (t > kPositionEpsilon) {
            const double x = r.left + std::floor(w * t) + 0.5;
            context->setLineWidth(1.0);
            context->setFrameColor(kPositionColour);
            context->drawLine(x, r.top, x, r.bottom);
        }
        const double d = amounts_[kStartPhase];
        if (d != 0.0) {
            const double m = d > 0.0 ? t + (1.0 - t) * d : t + d * t;
            context->setLineWidth(1.0);
            context->setFrameColor(kModulatedColour);
            context->drawLine(r.left + w * m, r.top, r.left + w * m, r.bottom);
        }
    }
    setDirty(false);
}

// ---- parameters, messages and the tick ------------------------------------------------------

void COscScopeDisplay::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    const int32_t mode = generatorMode();
    if (mode == 1) {
        if (parameter == watched(kSampleStart))
            sampleStart_ = float(parameter->fromNormalized(parameter->getNormalized()));
        else if (parameter == watched(kSampleRandomOffset))
            randomOffset_ = float(parameter->fromNormalized(parameter->getNormalized()));
        else if (parameter == watched(kSampleDelay))
            markWaveDirty();
    } else {
        markWaveDirty();
        const int32_t slot = mode == 2 ? kGrainPosition : kStartPhase;
        if (parameter == watched(slot))
            position_ = float(parameter->fromNormalized(parameter->getNormalized()));
    }
    setDirty(true);
}

Merra::CMessageResult COscScopeDisplay::notify(Merra::CBaseObject* sender, const char* message)
{
    const bool visible = isVisibleInHierarchy();
    if (message == Notify::OscSampleChanged || message == Notify::OSCSpectrumChanged) {
        if (visible)
            markWaveDirty();
    } else if (message == Notify::BeginSetPreset) {
        if (osc_) {
            Core::Threads::ScopedLock own(&osc_->lock);
            presetLoading_ = true;
            Merra::CFrameLock frame(getFrame());
            renderer_->clear();
        }
    } else if (message == Notify::EndSetPreset) {
        presetLoading_ = false;
        markWaveDirty();
    } else if (message == Notify::PresetChanged) {
        if (display_) {
            // The timer's rebuild reads the display's source under these two locks.
            Core::Threads::ScopedLock own(osc_ ? &osc_->lock : nullptr);
            Merra::CFrameLock frame(getFrame());
            display_->setSource(displaySource_.get());
        }
        forceRefresh_ = true;
        if (visible)
            markWaveDirty();
    } else if (message == Notify::EditorWillBeClosed) {
        unregisterTimer(this);
        unregisterParameters();
        for (Ostra::IPluginParameter*& parameter : watched_)
            parameter = nullptr;
    } else if (message == Notify::OscFreeformChanged) {
        // The table source renders its freeform data again on the next preparation.
        forceRefresh_ = true;
        markWaveDirty();
        if (display_)
            display_->invalidateAllRows();
    }
    return CView::notify(sender, message);
}

void COscScopeDisplay::compareLiveMirrors()
{
    const int32_t voice = shownRow_;
    float amounts[kWatched];
    float offsets[kWatched];
    for (int32_t i = 0; i < kWatched; ++i) {
        const ParamModRecord& record = osc_->paramMods[kWatchedParameters[i]];
        amounts[i] = record.valuesA ? record.valuesA[voice] : 0.0f;
        offsets[i] = record.valuesB ? record.valuesB[voice] : 0.0f;
    }
    compareMirrors(osc_->voices[voice].syncEnvValue, amounts, offsets);
}

void COscScopeDisplay::compareMirrors(float sync, const float* amounts, const float* offsets)
{
    if (sync != syncMirror_) {
        syncMirror_ = sync;
        waveDirty_ = true;
    }
    for (int32_t i = 0; i < kWatched; ++i) {
        if (amounts[i] != amounts_[i] || offsets[i] != offsets_[i]) {
            amounts_[i] = amounts[i];
            offsets_[i] = offsets[i];
            waveDirty_ = true;
        }
    }
}

void COscScopeDisplay::markWaveDirty()
{
    copyWanted_ = true;
    waveDirty_ = true;
    // A scope that rests for want of a voice wakes for its new wave.
    if (restingForSound_.exchange(false))
        registerTimer(this, kTickMs, false);
}

void COscScopeDisplay::onTimer(int32_t /*elapsedMs*/)
{
    if (!osc_ || !core_ || hidden_.knownHidden())
        return;
    // Read before the voice: one that starts after this read ends the rest below.
    const uint32_t soundStarts = Core::getSoundStartCount();
    // Nothing here waits: the pages paint under the frame's lock, a busy one leaves the work to
    // the next tick.
    if (!Core::Threads::try_lock(osc_->lock))
        return;
    Merra::CFrame* frame = getFrame();
    if (frame && !frame->tryLock()) {
        Core::Threads::unlock(osc_->lock);
        return;
    }
    if (hidden_.checkOrRest(*this) && !presetLoading_ && !core_->isLoading()) {
        // A sounding voice is followed in what the render published at its last block's end,
        // without the engine's lock, which the render wants for every block.
        // A silent oscillator rests again on the readout only when the render published a block
        // since the last look; else nothing renders and the oscillator is read as it is.
        OscillatorDisplayValues published;
        const bool known = core_->getDisplayReadouts().readOscillator(oscillator_, published);
        const bool rendered = known && published.blockCount != lookedAtBlock_;
        if (known)
            lookedAtBlock_ = published.blockCount;
        if (known && published.newestVoice >= 0)
            followSoundingVoice(published);
        else if (rendered && stillWithoutVoice(published))
            restUntilSoundStarts(published.soundStarts);
        else if (known && core_->isHostRendering())
            followSilentReadout(published, soundStarts);
        else
            followSilentOscillator(soundStarts);
    }
    if (frame)
        frame->unlock();
    Core::Threads::unlock(osc_->lock);
}

void COscScopeDisplay::followSoundingVoice(const OscillatorDisplayValues& sounding)
{
    const int32_t voice = sounding.newestVoice;
    // The rest below the silent pass is over: a voice sounds.
    restingForSound_ = false;
    bool moved = false;
    const int32_t mode = generatorMode();
    if (mode == 1 || mode == 2) {
        float p = -1.0f;
        if (mode == 1 && frameCount_ >= kShortestPlayedSample)
            p = sampleLayer_ >= 0 && sampleLayer_ < OscillatorDisplayValues::kLayers
                    ? sounding.samplePositions[sampleLayer_]
                    : sounding.samplePositions[0];
        else if (mode == 2)
            p = sounding.grainPosition;
        moved = p != playPosition_;
        playPosition_ = p;
    } else {
        const int32_t row = voice < CTableManipulator::kRows ? voice : 0;
        moved = row != shownRow_;
        shownRow_ = row;
        compareMirrors(sounding.syncEnvValue, sounding.modulationAmounts, sounding.modulationOffsets);
        const bool variation = variationMoved(voice, publishedVariation(sounding));
        const bool rowMoved = voice < CTableManipulator::kRows && watchMoved(sounding.rowRenders, sounding.rowPending);
        if (variation || rowMoved || moved)
            waveDirty_ = true;
    }
    bool dirty = waveDirty_.exchange(false);
    if (dirty && !takeSnapshotOf(sounding)) {
        // The FM source oscillator is read under the engine's lock; a busy one waits a tick.
        waveDirty_ = true;
        dirty = false;
    }
    if (dirty)
        rebuildWave();
    if (dirty || moved)
        setDirty(true);
}

bool COscScopeDisplay::stillWithoutVoice(const OscillatorDisplayValues& silent) const
{
    // What the locked pass below would find unchanged, so that a silent scope woken by another
    // oscillator's voice rests again without the engine's lock. A variation that may move on
    // and a changed row-0 value go through that pass.
    if (waveDirty_.load() || copyStale_ || restingForSound_.load() == false)
        return false;
    const int32_t mode = generatorMode();
    if (mode == 1 || mode == 2)
        return playPosition_ == -1.0f;
    if (shownRow_ != 0 || silent.syncEnvValue != syncMirror_ || silent.variationStrength > 0.0f)
        return false;
    return std::equal(silent.modulationAmounts, silent.modulationAmounts + kWatched, amounts_) &&
           std::equal(silent.modulationOffsets, silent.modulationOffsets + kWatched, offsets_);
}

void COscScopeDisplay::followSilentOscillator(uint32_t soundStarts)
{
    // No voice to follow: the display row and a silent voice's variation are read from the
    // oscillator itself while the engine is not rendering. The scope rests below until a voice
    // starts, so this takes the lock only while something still moves.
    Core::Threads::Lock* engine = core_->getProcessingLock();
    if (!Core::Threads::try_lock(*engine))
        return;
    // Only the voice's values are read while the engine's lock is held; the rebuild runs
    // after it is free again, so a host or editor change never waits for the scope.
    const int32_t mode = generatorMode();
    const int32_t voice = osc_->getNewestVoiceOrNone();
    bool moved = false;
    if (mode == 1 || mode == 2) {
        float p = -1.0f;
        if (voice >= 0) {
            if (mode == 1 && frameCount_ >= kShortestPlayedSample)
                p = osc_->getSamplePlayPosition(voice, sampleLayer_);
            else if (mode == 2)
                if (CGrainEngine* grains = osc_->getVoiceGrainEngine(voice))
                    p = grains->getPositionForDisplay();
        }
        if (p != playPosition_) {
            playPosition_ = p;
            moved = true;
        }
    } else {
        const int32_t row = voice >= 0 && voice < CTableManipulator::kRows ? voice : 0;
        moved = row != shownRow_;
        shownRow_ = row;
        compareLiveMirrors();
        if (variationMoved(voice, liveVariation(voice)) || voiceRowMoved(voice) || moved)
            waveDirty_ = true;
    }
    if (copyStale_)
        waveDirty_ = true;
    const bool dirty = waveDirty_.exchange(false);
    if (dirty)
        takeSnapshot();
    Core::Threads::unlock(*engine);
    if (dirty)
        rebuildWave();
    // An unchanged scope asks for no paint: the editor stays idle while nothing moves.
    if (dirty || moved)
        setDirty(true);
    // Without a voice nothing moves until one starts or the wave changes.
    if (voice < 0 && !dirty && !moved)
        restWithoutVoice(soundStarts);
}

void COscScopeDisplay::followSilentReadout(const OscillatorDisplayValues& silent, uint32_t soundStarts)
{
    // While the host renders, a block is never far: the oscillator's row 0 is read in what the
    // render published, and a silent voice's variation is moved on here, not in the oscillator.
    bool moved = false;
    const int32_t mode = generatorMode();
    if (mode == 1 || mode == 2) {
        moved = playPosition_ != -1.0f;
        playPosition_ = -1.0f;
    } else {
        moved = shownRow_ != 0;
        shownRow_ = 0;
        compareMirrors(silent.syncEnvValue, silent.modulationAmounts, silent.modulationOffsets);
        if (advanceSilentVariation(silent) || moved)
            waveDirty_ = true;
    }
    // An edit or a message asks for a look at the engine, which the render takes.
    if ((copyWanted_.load() || copyStale_ || lookAsked_ != 0) && !awaitRenderedLook(fmSourceOscillator(), true))
        return;
    const bool dirty = waveDirty_.exchange(false);
    if (dirty) {
        takeReadoutSnapshot(silent);
        rebuildWave();
    }
    if (dirty || moved)
        setDirty(true);
    if (!dirty && !moved)
        restWithoutVoice(soundStarts);
}

bool COscScopeDisplay::advanceSilentVariation(const OscillatorDisplayValues& silent)
{
    const uint64_t now = silent.blockCount;
    const uint64_t before = variationBlock_;
    variationBlock_ = now;
    if (!(silent.variationStrength > 0.0f) || !(silent.variationSpeed > 0.0) || now == before || before > now)
        return false;
    lastVariationTime_ += silent.variationSpeed * double(now - before);
    return true;
}

void COscScopeDisplay::takeReadoutSnapshot(const OscillatorDisplayValues& silent)
{
    // The display row's table source, the cycle's copy and an FM source stay as the last look
    // under the engine's lock found them: an edit or a message asks for that look again.
    snapshot_.newest = -1;
    snapshot_.manipulatorMode = silent.manipulatorMode;
    snapshot_.filterSweep = silent.filterSweep;
    snapshot_.variationLevel = silent.variationStrength;
    snapshot_.variationSeed = lastVariationSeed_;
    snapshot_.variationTime = lastVariationTime_;
}

void COscScopeDisplay::restWithoutVoice(uint32_t soundStarts)
{
    // The flag first, then the wave looked at again, so that a change in between is never missed.
    restingForSound_ = true;
    if (waveDirty_.load())
        restingForSound_ = false;
    else
        restUntilSoundStarts(soundStarts);
}

// ---- mouse and shape export -------------------------------------------------------------------

void COscScopeDisplay::setWatchedParameter(Ostra::IPluginParameter* parameter, float plain)
{
    if (!parameter)
        return;
    parameter->setNormalized(parameter->toNormalized(double(plain)), kEditorOrigin);
    if (Merra::CFrame* frame = getFrame())
        frame->performEdit(parameter);
}

Merra::CMouseEventResult COscScopeDisplay::onMouseDown(CPoint& where, const Merra::CButtonState& buttons)
{
    if (buttons & Merra::kLButton) {
        dragging_ = true;
        dragged_ = watched(generatorMode() == 2 ? kGrainPosition : kStartPhase);
        if (Merra::CFrame* frame = getFrame(); frame && dragged_)
            frame->beginEdit(dragged_);
        return onMouseMoved(where, buttons);
    }
    if ((buttons & Merra::kRButton) && generatorMode() == 0) {
        Merra::CFrame* frame = getFrame();
        nameText_ = kEnterName;
        const CPoint at = frame ? frame->getCurrentMouseLocation() : where;
        menu_->setViewSize(CRect(at.x, at.y, at.x, at.y), false);
        menu_->setFrame(frame);
        menu_->removeAllEntries();
        menu_->setSelectCallback([this](Merra::CMenuItem* item) { onShapeMenu(item); });
        buildSampleConversionMenu(kShapeMenuKind, menu_, folders_);
        if (frame && menu_->getNbEntries() > 0)
            menu_->popupAt(at);
    }
    return Merra::kMouseEventNotHandled;
}

Merra::CMouseEventResult COscScopeDisplay::onMouseMoved(CPoint& where, const Merra::CButtonState& buttons)
{
    if (dragging_ && (buttons & Merra::kLButton)) {
        const CRect& r = getViewSize();
        position_ = r.getWidth() > 0 ? clamp01(float((where.x - r.left) / r.getWidth())) : 0.0f;
        setWatchedParameter(dragged_, position_);
        setDirty(true);
    }
    return Merra::kMouseEventHandled;
}

Merra::CMouseEventResult COscScopeDisplay::onMouseUp(CPoint& /*where*/, const Merra::CButtonState& /*buttons*/)
{
    if (dragging_ && dragged_)
        if (Merra::CFrame* frame = getFrame())
            frame->endEdit(dragged_);
    dragging_ = false;
    dragged_ = nullptr;
    return Merra::kMouseEventHandled;
}

void COscScopeDisplay::onShapeMenu(Merra::CMenuItem* item)
{
    if (!item)
        return;
    const size_t index = size_t(item->getTag() & 0xFFFFFF);
    if (index < folders_.size())
        createShape(folders_[index].c_str());
}

void COscScopeDisplay::createShape(const char* folder)
{
    Merra::CFrame* frame = getFrame();
    if (!frame || !folder)
        return;
    const CRect& r = getViewSize();
    const double middle = (r.top + r.bottom) / 2.0;
    CRect rect(r.left, middle - 20, r.right, middle + 20);
    Merra::convertRectToAncestor(nullptr, getParentView(), rect);
    targetFolder_ = folder;
    nameEdit_->setFrame(frame);
    nameEdit_->setViewSize(rect);
    nameEdit_->setMouseableArea(rect);
    nameEdit_->setText(nameText_.c_str());
    nameEdit_->setCommitCallback([this](const char* text, Merra::Merra_TextEdit*) { onShapeNameEntered(text); });
    if (!nameEdit_->getParentView()) {
        nameEdit_->remember();
        frame->addView(nameEdit_);
    }
    frame->setFocusView(nameEdit_);
    if (!nameEdit_->isEditing())
        nameEdit_->takeFocus();
}

void COscScopeDisplay::onShapeNameEntered(const char* text)
{
    // The field's prompts are never taken as a name.
    const bool prompt = text && (std::strcmp(text, kEnterName) == 0 || std::strcmp(text, kInvalidName) == 0);
    if (!prompt && saveShape(text))
        return;
    // A refused name: the field opens again with the hint, once this edit has ended.
    nameText_ = kInvalidName;
    reopen_->post([this] { createShape(targetFolder_.c_str()); });
}

bool COscScopeDisplay::isValidShapeName(const char* name)
{
    if (!name || !*name)
        return false;
    const std::string text(name);
    if (text.find("..") != std::string::npos || text == "." )
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("/\\:*?\"<>|", c))
            return false;
    }
    // Names the file systems keep for themselves.
    std::string upper;
    for (const char c : text)
        upper += char(std::toupper(static_cast<unsigned char>(c)));
    const size_t dot = upper.find('.');
    const std::string stem = upper.substr(0, dot);
    static const char* const kReserved[] = {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5",
                                            "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5",
                                            "LPT6", "LPT7", "LPT8", "LPT9"};
    for (const char* reserved : kReserved)
        if (stem == reserved)
            return false;
    return text.back() != ' ' && text.back() != '.';
}

bool COscScopeDisplay::saveShape(const char* name)
{
    if (!isValidShapeName(name) || targetFolder_.empty() || !display_)
        return false;
    nameText_ = name;
    std::string folder = targetFolder_;
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    const CFileNameParts parts((folder + name + ".wt").c_str());
    // The file goes into the chosen folder and nowhere else.
    std::error_code error;
    const std::filesystem::path chosen = std::filesystem::weakly_canonical(targetFolder_, error);
    const std::filesystem::path written = std::filesystem::weakly_canonical(parts.path, error);
    if (error || written.parent_path() != chosen)
        return false;

    std::vector<float> a(kPoints + 1, 0.0f), b(kPoints + 1, 0.0f);
    display_->getBandLimitedWave(0, 1.0, a.data(), true, true);
    if (fmMode_ == 0)
        renderModulatedCycle(a.data(), b.data(), kPoints);
    else
        std::copy(a.begin(), a.end(), b.begin());
    Core::vec_normalize(b.data(), b.data(), kPoints, true, nullptr);

    sample_tune_t tune;
    tune.assign(b.data(), kPoints);
    // A shape at full scale plays 12 dB down, as the table readers take it.
    tune.gainDb = -12.0f;
    writeWavetableFile(tune, parts.path.c_str());
    tune.writeTuneFile();
    {
        Merra::CFrameLock lock(getFrame());
        CExpansionManager::getInstance().refreshContentLists();
    }
    if (Merra::CFrame* frame = getFrame())
        frame->notify(this, Notify::ExpansionsChanged);
    return true;
}
