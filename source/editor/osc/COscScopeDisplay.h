#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_CView.h"
#include "lib/Merra_GuiHandOver.h"
#include "lib/Merra_HiddenMemo.h"
#include "source/engine/oscillator/OscillatorDisplayValues.h"
#include "source/engine/oscillator/ScopeLooks.h"
#include "source/engine/wavetable/ModWaveFunctions.h"
#include "source/engine/ReadoutReaders.h"

class COscillator;
class CQuorvel;
class CSamplePool;
class CTableManipulator;
class CMultiSample;
class CBasicWaveForm;
class CWaveTableProcessor;
struct sample_zone_t;
class CQuorvelEditor;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {
class CCustomOptionMenu;
class CMenuItem;
class CWaveRenderer;
class Merra_TextEdit;
}  // namespace Merra

// The readers through which the scope's cycle renderer plays an FM source.
namespace _COscScopeDisplay {

class reader_helper {
public:
    virtual ~reader_helper() = default;
    // The value at the phase; the phase may come back wrapped or moved.
    virtual float read(double& phase) = 0;
    // Into [0, 1): a negative phase p becomes p + int(-p) + 1, then a whole part is dropped.
    virtual double wrapPhase(double phase);

    float rateFactor = 1.0f;
    float gain = 1.0f;
};

// One cycle of n points, read with linear interpolation; the point after the last is point 0.
// A table source plays 12 dB below a sample source.
class shape_reader : public reader_helper {
public:
    static constexpr float kTableGain = 0.25118864f;
    shape_reader(const float* wave, int32_t points);
    float read(double& phase) override;

private:
    const float* wave_;
    int32_t points_;
};

// The frames of a sample from a start offset, one cycle over the whole sample; a loop moves the
// read back by the loop's length. Releases the pool entry it was handed.
class sample_reader : public reader_helper {
public:
    sample_reader(const float* frames, int32_t frameCount, float sampleRate, bool loop, int32_t loopStart,
                  int32_t loopEnd, int32_t startOffset, CMultiSample* retained, CSamplePool* pool);
    ~sample_reader() override;
    sample_reader(const sample_reader&) = delete;
    sample_reader& operator=(const sample_reader&) = delete;
    float read(double& phase) override;

private:
    const float* frames_;
    int32_t frameCount_;
    bool loop_;
    int32_t loopStart_;
    int32_t loopEnd_;
    int32_t startOffset_;
    CMultiSample* retained_;
    CSamplePool* pool_;
};

// A granular source is read as a sample; only its start offset differs.
class granular_reader : public sample_reader {
public:
    using sample_reader::sample_reader;
};

// The carrier phase of one output point: wrapped, and at each wrap past 1 the random shapes'
// state moves on to its next segment.
double wrapCarrierPhase(double phase, ModWaveState& state);

// What one cycle is rendered with: modulated values of the oscillator's FM/AM settings.
struct cycle_settings_t {
    float fmAmount = 0.0f;
    int32_t fmShape = 0;
    float amAmount = 0.0f;
    int32_t amShape = 0;
    float rate = 1.0f;         // modulator cycles per displayed cycle
    double startPhase = 0.0;   // 0 with the oscillator's phase lock on
    const float* fmTable = nullptr;  // the custom shape an FM shape 9..11 reads
    const float* amTable = nullptr;
};

// One cycle with an LFO-shaped modulator (shapes 0..11): in holds n + 1 points, out gets n.
void renderShapeCycle(const cycle_settings_t& settings, const float* in, float* out, int32_t n);

}  // namespace _COscScopeDisplay

// The oscilloscope of one oscillator: in table mode one cycle of the wave the newest voice plays
// (row 0 of the editor's display copy of the oscillator's table when none sounds), with FM and
// AM as the voice hears them; in sample and granular mode an overview of the selected stack
// layer's sample with its start, random range and play position. A right click in table mode
// stores the shown cycle as a shape in an expansion's shape folder.
//
// Drawing, mouse and messages run on the GUI thread; the tick on the timer thread, where it only
// tries the oscillator's, the engine's and the frame's locks and leaves the wave dirty when one
// is busy.
class COscScopeDisplay : public Merra::CView, public Merra::CTimerObject {
public:
    static constexpr int32_t kWatched = 35;
    static constexpr int32_t kPoints = 2048;
    static constexpr int32_t kTickMs = 15;
    static constexpr int32_t kFirstOscillatorShape = 12;
    static constexpr float kMinus3dB = 0.70794576f;
    static constexpr const int32_t* kWatchedParameters = OscillatorDisplayValues::kShownParameterIndices;
    static_assert(kWatched == OscillatorDisplayValues::kShownParameters);
    // Watched slots by role.
    enum Slot : int32_t {
        kXCite = 0, kXCiteMode, kFormant, kFormantMode, kCrusher, kCrusherMode, kSync, kSyncBase, kStartPhase,
        kInvert, kSampleDelay, kSampleStart, kSampleRandomOffset, kSpectral, kSpectralFlip, kSweep, kLPF, kHPF,
        kSlope, kVariationSpeed, kVariationStrength, kFMMode, kFMAmount, kFMShape, kAMAmount, kAMShape, kRate,
        kRateMode, kStackDelay1, kStackDelay2, kStackDelay3, kStackDelay4, kWTOffset, kWTEnvFlip, kGrainPosition
    };

    COscScopeDisplay(const Merra::CRect& rect, Merra::CFrame* frame, CQuorvel* core, int32_t oscillator);
    ~COscScopeDisplay() override;
    COscScopeDisplay(const COscScopeDisplay&) = delete;
    COscScopeDisplay& operator=(const COscScopeDisplay&) = delete;

    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    void draw(Merra::CDrawContext* context) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseUp(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    void setViewSize(const Merra::CRect& rect, bool invalidate = true) override;
    bool isTypeOf(const char* className) const override;
    // The scope belongs to one oscillator and its editor: it has no copy.
    Merra::CView* newCopy() const override;
    const char* getClassName() const override { return "COscScopeDisplay"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    void onTimer(int32_t elapsedMs) override;

    // Rebuilds what the renderer shows; nothing while a preset loads. GUI thread, or the tick
    // holding the frame's lock.
    void updateWave();
    void setSampleLayer(int32_t layer);
    // The markers from their parameters: start phase or grain position, sample start and range.
    // GUI thread (construction and a generator-mode change).
    void readMarkers();
    // Opens the name field for a shape to be stored in the folder.
    void createShape(const char* folder);
    // Writes the shown cycle as "<name>.wt" with its tune file into the target folder; false
    // (nothing written) for a name that is not a plain file name.
    bool saveShape(const char* name);
    // A typed shape name: not empty, no separators, "..", control or reserved characters.
    static bool isValidShapeName(const char* name);

    // The renderer's cycle of the current FM and AM settings, or the source oscillator's FM.
    void renderModulatedCycle(const float* in, float* out, int32_t n);

    // Mirrors and state, for the page and the tests.
    int32_t getOscillatorIndex() const { return oscillator_; }
    int32_t getShownRow() const { return shownRow_; }
    int32_t getSampleLayer() const { return sampleLayer_; }
    int32_t getFMMode() const { return fmMode_; }
    float getPosition() const { return position_; }
    bool isWaveDirty() const { return waveDirty_.load(); }
    bool isPresetLoading() const { return presetLoading_.load(); }
    // How often updateWave rebuilt the renderer's content.
    int32_t getRenderCount() const { return renders_.load(); }
    const float* getWave() const { return wave_; }
    Merra::CWaveRenderer* getRenderer() const { return renderer_.get(); }
    Merra::CCustomOptionMenu* getMenu() const { return menu_; }
    Merra::Merra_TextEdit* getNameEdit() const { return nameEdit_; }
    const std::vector<std::string>& getFolderList() const { return folders_; }
    const std::string& getNameText() const { return nameText_; }
    float getModulationMirror(int32_t slot, bool offset) const { return offset ? offsets_[slot] : amounts_[slot]; }
    // The watched value as the shown voice has it: the mirrors applied, in the parameter's range.
    float modulatedValue(int32_t slot) const;
    CTableManipulator* getDisplayManipulator() const { return display_; }
    // The display's own copy of the oscillator's cycle.
    const CBasicWaveForm* getDisplaySource() const { return displaySource_.get(); }
    // The copy of the oscillator's wavetable processor the display row renders a table source from.
    CWaveTableProcessor* getProcessorCopy() const { return processor_.get(); }
    // The voice whose spectral variation the display row shows.
    int32_t getShownVoice() const { return shownVoice_; }

private:
    // What a rebuild needs of the engine, copied while the engine is not rendering.
    struct engine_snapshot_t {
        int32_t newest = -1;
        int32_t manipulatorMode = 0;
        COscillator* source = nullptr;  // the FM source oscillator (shapes 12 and up)
        int32_t sourceMode = -1;
        int32_t sourceVoice = 0;
        bool sourceSilent = true;
        double ratio = 1.0;
        double level = 1.0;
        int32_t sampleOffset = 0;
        CMultiSample* sample = nullptr;  // retained for the readers while held here
        const sample_zone_t* zone = nullptr;
        // The display row's source: the processor copy (a freeform, resampled or wavetable
        // source) or the basic-shape copy; and the oscillator's LP/HP sweep switch.
        bool tableSource = false;
        uint8_t filterSweep = 0;
        // The shown voice's spectral variation: strength, seed and time (moved on while no voice
        // sounds).
        float variationLevel = 0.0f;
        uint64_t variationSeed = 0;
        double variationTime = 0.0;
    };
    // The caller holds the engine's processing lock.
    void takeSnapshot();
    void copyPresetWave();
    void copyWave(const float* buffer, int32_t length, float transpose);
    // While the host renders, the look at the engine after an edit or a message is the render's:
    // asked at one tick, its answer taken at a later one. True once the answer is here; false
    // while it is awaited. source: the FM source oscillator or -1; row: the display row's table
    // settings are wanted too.
    bool awaitRenderedLook(int32_t source, bool row);
    // From the render's answer: the display row's table source, the cycle's copy, the FM source.
    void applyLookedRow(const ScopeLookValues& look);
    void applyLookedSource(const ScopeLookValues& look);
    // The FM source oscillator the shape selects, or -1.
    int32_t fmSourceOscillator() const;
    // The FM source's voice, pitch ratio, level and sample for renderOscillatorCycle.
    void snapshotSource(COscillator* source);
    // The display row's table source and spectral variation; moves a silent voice's variation on
    // by the blocks rendered since the last look.
    void snapshotDisplayRow();
    // The shown voice's spectral variation as the tick compares it: strength, speed, time, seed
    // and the engine's block count.
    struct voice_variation_t {
        float strength = 0.0f;
        double speed = 0.0;
        double time = 0.0;
        uint64_t seed = 0;
        uint64_t now = 0;
    };
    // The tick with a sounding voice: its values as the render published them, no engine lock.
    void followSoundingVoice(const OscillatorDisplayValues& sounding);
    // The tick without one: the oscillator read under the engine's lock, only tried.
    void followSilentOscillator(uint32_t soundStarts);
    // The tick without one while the host renders: the oscillator's row 0 as the render
    // published it, no engine lock; a look under the lock only after an edit or a message.
    void followSilentReadout(const OscillatorDisplayValues& silent, uint32_t soundStarts);
    // Moves the silent voice's variation on by the blocks published since the last look.
    bool advanceSilentVariation(const OscillatorDisplayValues& silent);
    void takeReadoutSnapshot(const OscillatorDisplayValues& silent);
    // Rests the timer entry until a sound starts, unless the wave was marked again meanwhile.
    void restWithoutVoice(uint32_t soundStarts);
    // Whether a scope that rested for want of a voice finds nothing changed in what the render
    // published of its oscillator without one, so it may rest again.
    bool stillWithoutVoice(const OscillatorDisplayValues& silent) const;
    // A snapshot of the sounding voice from its published values; false (nothing taken) when an
    // oscillator FM source needs the engine's lock and it is busy.
    bool takeSnapshotOf(const OscillatorDisplayValues& sounding);
    void snapshotSoundingRow(const OscillatorDisplayValues& sounding);
    // takeSnapshotOf while the host renders: no engine lock; false while the render's look is
    // awaited. source: the FM source oscillator or -1.
    bool takeRenderedSnapshotOf(const OscillatorDisplayValues& sounding, int32_t source);
    // Under the engine's lock.
    voice_variation_t liveVariation(int32_t newest) const;
    static voice_variation_t publishedVariation(const OscillatorDisplayValues& sounding);
    // Whether the shown voice's variation moved or, with no voice, would move on.
    bool variationMoved(int32_t newest, const voice_variation_t& variation);
    // Whether the sounding voice's row was rendered or swapped in since the last look: its table
    // position or variation moved without any watched value changing. Under the engine's lock.
    bool voiceRowMoved(int32_t voice);
    bool watchMoved(int32_t renders, bool pending);
    void releaseSnapshotSample();
    // Rebuilds from the snapshot; the oscillator's and the frame's locks are held.
    void rebuildWave();
    Ostra::IPluginParameter* watched(int32_t slot) const { return watched_[slot]; }
    int32_t wholeNumber(float value) const { return int32_t(value + 0.02f); }
    int32_t generatorMode() const;
    void updateSampleWave();
    void updateTableWave();
    void prepareDisplayRow();
    void applyFMSettings(CTableManipulator* manipulator, int32_t row);
    void applyManipulatorParams(CTableManipulator* manipulator, int32_t row);
    _COscScopeDisplay::cycle_settings_t cycleSettings() const;
    void renderOscillatorCycle(const _COscScopeDisplay::cycle_settings_t& settings, const float* in, float* out,
                               int32_t n);
    float* scratch(int32_t n);
    // Under the oscillator's lock: compares the shown voice's values with the mirrors; the live
    // ones under the engine's lock too.
    void compareMirrors(float sync, const float* amounts, const float* offsets);
    void compareLiveMirrors();
    // Any thread: the wave is built again at the next tick.
    void markWaveDirty();
    void onShapeMenu(Merra::CMenuItem* item);
    void onShapeNameEntered(const char* text);
    void unregisterParameters();
    void setWatchedParameter(Ostra::IPluginParameter* parameter, float plain);

    int32_t oscillator_;
    COscillator* osc_ = nullptr;
    Ostra::IPluginParameter* watched_[kWatched] = {};
    float amounts_[kWatched] = {};
    float offsets_[kWatched] = {};
    float syncMirror_ = 0.0f;
    std::unique_ptr<Merra::CWaveRenderer> renderer_;
    CQuorvel* core_;
    ReadoutReader voiceReader_;
    CTableManipulator* display_ = nullptr;
    float wave_[kPoints + 1] = {};
    std::atomic<bool> waveDirty_{true};
    std::atomic<bool> presetLoading_{false};
    // The timer entry rests until a sound starts; markWaveDirty then wakes it.
    std::atomic<bool> restingForSound_{false};
    // An edit or a message asks for the display copy of the oscillator's cycle again; a sounding
    // voice's snapshot without one leaves the copy stale for the silent pass. The second is the
    // tick's own (under the oscillator's lock, as are the callers of copyPresetWave).
    std::atomic<bool> copyWanted_{true};
    bool copyStale_ = false;
    // The engine's block count in the readout at the tick's last look (the tick's own).
    uint64_t lookedAtBlock_ = ~uint64_t(0);
    float position_ = 0.0f;
    bool dragging_ = false;
    Ostra::IPluginParameter* dragged_ = nullptr;
    int32_t shownRow_ = 0;
    float sampleStart_ = 0.0f;
    float randomOffset_ = 0.0f;
    float playPosition_ = -1.0f;
    int32_t sampleLayer_ = 0;
    int32_t frameCount_ = 0;
    int32_t startOffset_ = 0;
    int32_t fmMode_ = 0;
    int32_t shownVoice_ = 0;
    Merra::CCustomOptionMenu* menu_ = nullptr;
    std::vector<std::string> folders_;
    std::string nameText_;
    std::string targetFolder_;
    Merra::Merra_TextEdit* nameEdit_ = nullptr;
    std::vector<float> scratch_;
    float lineWidth_ = 1.0f;
    bool registered_ = false;
    // The editor the parameters were registered with; the frame may be gone at destruction.
    CQuorvelEditor* editor_ = nullptr;
    std::atomic<int32_t> renders_{0};
    engine_snapshot_t snapshot_;
    // The display copy renders from its own copy of the oscillator's cycle, never from the
    // source the engine renders.
    std::unique_ptr<CBasicWaveForm> displaySource_;
    // A table source renders the display row from this copy of the oscillator's processor, which
    // shares its tables.
    std::unique_ptr<CWaveTableProcessor> processor_;
    // The copy's last wave, so the row renders again only when the wave did change.
    float processorWave_[kPoints] = {};
    std::atomic<bool> forceRefresh_{true};
    // The timer's last finding that the view is hidden, until the view tree changes.
    Merra::HiddenMemo hidden_;
    double lastVariationTime_ = 0.0;
    uint64_t lastVariationSeed_ = 0;
    // The engine's block count that lastVariationTime_ was moved on to (the tick's own).
    uint64_t variationBlock_ = 0;
    int32_t lastRowRenders_ = -1;
    bool lastRowPending_ = false;
    // The ask the render has not answered yet (0: none), and the processor copy it fills with
    // the oscillator's table settings, the render's until the answer.
    uint32_t lookAsked_ = 0;
    bool lookForRow_ = false;
    // A look under the engine's locks came after the ask: its answer is only the copy back.
    bool lookOverTaken_ = false;
    std::unique_ptr<CWaveTableProcessor> lookProcessor_;
    std::unique_ptr<ScopeLookValues> look_;
    // Reopens the name field after a refused name, once the field's edit has ended.
    std::unique_ptr<Merra::GuiHandOver> reopen_;
};
