#pragma once

#include <atomic>
#include <cstdint>

#include "CORE/RelaxedAtomic.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/trancegate/CTranceGateEngine.h"
#include "source/engine/trancegate/TranceGateKeyRangePost.h"
#include "source/engine/trancegate/TranceGateParameterTable.h"
#include "source/engine/trancegate/TranceGatePatternPost.h"

class CModHandler;
class CQuorvel;
class CSettingStore;
struct mod_target_t;

namespace Core {
class CDataStore;
}

// One of the instrument's eight trance gates ("STP SQ1" .. "STP SQ8"): a step pattern that
// renders a left and a right gain curve per sub-block, by which the voices routed through the
// gate (and the trance-gate insert effect) are multiplied. It restarts on note-ons, follows the
// release mode when the last note is let go, is a modulation source ("Step Seq n") and exposes
// ten of its eleven host parameters as modulation targets.
//
// Audio-thread calls (process, applyToVoice, notes, tempo, shuffle, parameter application) come
// under the core's processing lock. The editor writes the release mode and the engine's step
// records from its own thread without a lock; a settings file or another gate's settings are
// read aside and applied under the processing lock.
class CTranceGateModule : public CBasicModule {
public:
    static constexpr int32_t kNumParams = kNumTranceGateParams;
    static constexpr int32_t kBlockFrames = 64;
    static constexpr int32_t kReleaseRampLength = 400;
    // Loading with this flag keeps the gate's shuffle (and the global one).
    static constexpr int32_t kKeepShuffleFlag = 0x400;

    enum Param : int32_t {
        kEnabled,
        kSpeed,
        kMode,
        kLength,
        kMix,
        kContour,
        kWidth,
        kGate,
        kDecay,
        kDelay,
        kFadeIn,
    };
    enum ReleaseMode : int32_t { kReleaseContinue = 0, kReleaseClose = 1, kReleaseOpen = 2 };

    // parameters: the gate's row of eleven normalised values in the preset holder; none gives the
    // module its own. core may be null (no preset names, no shuffle lock, no global shuffle).
    CTranceGateModule(int32_t index, float* parameters, CQuorvel* core);
    ~CTranceGateModule() override = default;

    static const param_descriptor_t* descriptorTable() { return tranceGateParameterTable(); }
    // "STSQ_" and index + 1.
    static void makeParamName(int32_t index, char* buffer, int32_t capacity);

    // ---- Audio path ------------------------------------------------------------------------
    // Renders min(frames, 64) samples of both gain curves and applies the release.
    void process(int32_t frames);
    // Multiplies frames (at most 64) samples of each channel by the gain curves; either buffer
    // may be null.
    void applyToVoice(float* left, float* right, int32_t frames);
    void setTempo(float bpm);
    // amount 0..1.
    void setShuffle(float amount);
    // A note-on offset samples into the coming block; legato cross-fades from the last gains.
    // Clears a running or holding release.
    void restartAtStep(int32_t offset, bool legato);
    // The last note was released offset samples into the coming block: the release mode's
    // ramp (none, close, open) starts after offset samples.
    void startRelease(int32_t offset);
    // Editor thread: takes effect from the next block; an active release is re-armed towards
    // the new mode's target one sample into that block.
    void setReleaseMode(int32_t mode);
    int32_t getReleaseMode() const { return releaseMode_.load(std::memory_order_relaxed); }

    // ---- Parameters -------------------------------------------------------------------------
    // Recomputes parameter index (0..10) from its normalised value and modulation and applies it
    // to the engine.
    void applyModulatedParameter(int32_t index);
    // The plain value of parameter index with its modulation, limited to its range.
    float getModulatedValue(int32_t index) const;
    static void applyModulation(mod_target_t* target);

    // ---- CBasicModule -----------------------------------------------------------------------
    void resetToDefaults() override;
    // Always gate 0's section, never its shuffle.
    void loadModulePreset(Core::CDataStore* store) override { loadState(store, 0, kKeepShuffleFlag); }
    bool readsModulePreset() const override { return true; }
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    void saveState(Core::CDataStore* store) override;
    void copyFrom(CBasicModule* other) override;
    void registerAtModMatrix(CModHandler* handler) override;

    // ---- Settings blob ----------------------------------------------------------------------
    // Appends "Version", "TG_SETTINGS" and "TG_SHUFFLE".
    void writeSettingsToStore(CSettingStore& store);
    // Applies the records; kKeepShuffleFlag leaves the shuffle alone.
    void readSettingsFromStore(CSettingStore& store, int32_t flags);
    // UTF-8 paths. False when nothing was written, or (read) when the file is missing, empty or
    // not read in full; a failed read leaves the gate unchanged. Editor thread.
    [[nodiscard]] bool writeSettingsBlob(const char* path);
    [[nodiscard]] bool readSettingsBlob(const char* path);

    // ---- Accessors ---------------------------------------------------------------------------
    CTranceGateEngine& getEngine() { return engine_; }
    // Editor thread, while the host renders: the step table for the gate's next block.
    void postPattern(const TranceGatePattern& pattern)
    {
        patternPost_.post(pattern);
        countPost();
    }
    // The owner's count of the posts of all its gates, told after each post is out, so that a
    // block with nothing posted looks at one word instead of every gate.
    void countPostsIn(std::atomic<uint32_t>& posts) { postCount_ = &posts; }
    // Under the processing lock: the table posted last, once, into the engine.
    void takePostedPattern() { patternPost_.takeInto(engine_); }
    const float* getGainLeft() const { return gainLeft_; }
    const float* getGainRight() const { return gainRight_; }
    float getModSourceValue() const { return modSourceValue_; }
    float* getParameterValues() const { return paramValues_; }
    float* getModulation() { return modulation_; }
    float* getModulationOffset() { return modulationOffset_; }
    int32_t getStartNote() const { return startNote_; }
    int32_t getEndNote() const { return endNote_; }
    // Under the processing lock (the render reads the pair per note); a range posted before
    // is dropped, so that it never lands over this one later.
    void setKeyRange(int32_t startNote, int32_t endNote)
    {
        int32_t postedStart = 0, postedEnd = 0;
        keyRangePost_.take(postedStart, postedEnd);
        startNote_ = startNote;
        endNote_ = endNote;
    }
    // Editor thread, while the host renders: the key range for the gate's next block.
    void postKeyRange(int32_t startNote, int32_t endNote)
    {
        keyRangePost_.post(startNote, endNote);
        countPost();
    }
    // Under the processing lock: the range posted last, once.
    void takePostedKeyRange()
    {
        int32_t startNote = 0, endNote = 0;
        if (keyRangePost_.take(startNote, endNote)) {
            startNote_ = startNote;
            endNote_ = endNote;
        }
    }
    bool isReleaseActive() const { return releaseActive_; }
    bool getEnabledState() const { return enabledState_; }
    int64_t getSamplesSinceNoteOn() const { return samplesSinceNoteOn_; }

private:
    void countPost()
    {
        if (postCount_)
            postCount_->fetch_add(1, std::memory_order_release);
    }
    void armRelease(int32_t mode, int32_t delay);
    void applyRelease(int32_t n);
    void updateModSourceValue();
    void applyAllParameters();
    // Applies the records between two blocks (the core's processing lock held).
    void readSettingsBetweenBlocks(CSettingStore& store, int32_t flags);
    const char* presetName() const;
    void setPresetName(const char* name);

    float* paramValues_;
    float ownParams_[kNumParams] = {};
    float modulation_[kNumParams] = {};
    float modulationOffset_[kNumParams] = {};
    float gainLeft_[kBlockFrames];
    float gainRight_[kBlockFrames];
    // The gains hold what the engine's last render wrote, untouched since.
    bool gainsKept_ = false;
    CTranceGateEngine engine_;
    TranceGatePatternPost patternPost_;
    float modSourceValue_ = 1.0f;
    bool enabledState_ = true;
    // Written under the processing lock, read by the editor without it.
    Core::RelaxedAtomic<int32_t> startNote_{0};
    Core::RelaxedAtomic<int32_t> endNote_{127};
    TranceGateKeyRangePost keyRangePost_;
    std::atomic<uint32_t>* postCount_ = nullptr;
    std::atomic<int32_t> releaseMode_{kReleaseContinue};
    // Set by the editor's setReleaseMode, taken by the next process.
    std::atomic<bool> rearmRequest_{false};
    int32_t releaseDelay_ = -1;
    bool releaseActive_ = false;
    int32_t releaseRampCounter_ = 0;
    int32_t releaseRampLength_ = 100;
    float releaseTarget_ = 0.0f;
    bool holdPending_ = false;
    int64_t samplesSinceNoteOn_ = 0;
    CQuorvel* core_;
    bool resyncRequest_ = false;
    bool inModulation_ = false;
};
