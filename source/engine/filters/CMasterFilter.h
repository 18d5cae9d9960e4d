#pragma once

#include <cstdint>
#include <limits>

#include "CORE/RelaxedAtomic.h"
#include "source/engine/filters/CFilterBank.h"
#include "source/engine/filters/RepeatedFilterBlock.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/parameters/param_descriptor_t.h"

class CModHandler;
struct mod_target_t;

// The filter on the summed main output (and in the filter insert effect): one stereo filter
// bank programmed once per block from eight smoothed, globally modulated parameters, with a
// post gain of -12..+12 dB.
//
// Threads: the owner serialises every call (the dispatcher on the audio thread, holding the
// processing lock for applyParameter and the state operations). Nothing allocates after
// construction.
class CMasterFilter : public CBasicModule {
public:
    static constexpr int32_t kNumParams = 8;

    enum Parameter : int32_t {
        kEnable = 0,
        kCutoff,
        kResonance,
        kAdditional,
        kType,
        kResoMode,
        kGain,
        kKeytrack,
    };

    // The block of eight normalised values the owner keeps; none gives the filter its own,
    // filled with the initial values.
    explicit CMasterFilter(float* parameters);
    ~CMasterFilter() override;

    // The eight host parameters of the master filter, in parameter order.
    static const param_descriptor_t* descriptorTable();

    // Filters channels[0] and channels[1] in place.
    void process(float** channels, int32_t frames);
    // process up to its post gain, which the caller multiplies in within its own pass over the
    // block (the output stage's meter and copy). False where process would leave the channels
    // as they are: disabled, or nothing to filter.
    bool processBeforeGain(float** channels, int32_t frames, float& gain);
    // processBeforeGain for channels not written yet, which would hold input[0] (left) and
    // input[1] (right) throughout: true when that block repeats the kept one, which is then
    // handed out as processBeforeGain would; false changes nothing.
    bool repeatsForSteadyInput(float** channels, int32_t frames, const float* input, float& gain);
    // The number of the kept block the last processBeforeGain handed out again, 0 when that
    // block ran: equal numbers mean outputs equal to the bit.
    uint64_t getHandedOutBlock() const { return handedOutBlock_; }
    // Restarts the bank from the unmodulated parameters.
    void updateFilter();
    void applyParameter(int32_t number);
    void setTargetModulation(int32_t number, float modulation, float offset);
    void setPostMode(int32_t mode);
    int32_t getPostMode() const { return postMode_; }
    bool isResoModeAvailable() const { return bank_.isResoModeAvailable(); }
    // The resonance-mode list of a type; a negative type means the current Type value.
    int32_t getModeListIndex(int32_t type) const;
    // The note the bank's key tracking takes; 60 unless the owner writes another.
    void setKeyNote(int32_t note) { keyNote_ = note; }
    int32_t getKeyNote() const { return keyNote_; }

    bool isEnabled() const { return enabled_; }
    const char* getTypeId() const { return typeId_; }
    int32_t getAdditionalKind() const { return additionalKind_; }
    float* getParameters() { return parameters_; }
    const CFilterBank& getBank() const { return bank_; }
    mod_target_t* getModTarget(int32_t number) const { return targets_[number].target; }

    bool canRemove() override { return false; }
    void loadStateDefault(Core::CDataStore* store) { loadState(store, 0, 0); }
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    void saveState(Core::CDataStore* store) override;
    void resetVoiceStates() override {}
    void copyFrom(CBasicModule* /*other*/) override {}
    void refreshIdleDisplay() override {}
    void registerAtModMatrix(CModHandler* handler) override;

    // The change callback of every target of the filter.
    static void onTargetChanged(mod_target_t* target);

private:
    struct Smoother {
        int32_t parameter = 0;
        float minValue = 0.0f;
        float maxValue = 1.0f;
        float coefficient = 0.05f;
        uint16_t steps = 0;
        float value = 0.0f;
    };
    struct TargetOwner {
        CMasterFilter* module = nullptr;
        int32_t parameter = 0;
    };
    struct TargetRecord {
        TargetOwner owner;
        float modulation = 0.0f;
        float offset = 0.0f;
        mod_target_t* target = nullptr;
    };
    enum SmootherIndex : int32_t { kGainSmoother = 0, kCutoffSmoother, kResonanceSmoother, kAdditionalSmoother };

    // Far below what the filter resolves, and above the guard's drift.
    static constexpr double kSettledDistance = 1e-12;
    // False where the smoother moved.
    bool step(Smoother& smoother);
    static void countStep(Smoother& smoother);
    // The kept block handed out again, with what running it would leave.
    void handOutKeptBlock(float* left, float* right, float& gain);
    // The modulated normalised value; smoothed parameters start from their smoother.
    float modulated(int32_t number) const;
    // The smoother's value of a smoothed parameter, the stored value of any other.
    float baseValue(int32_t number) const;
    // Everything a block reads besides its input and the filter's own states: the stored
    // values, the modulations and offsets, the key note and the post mode.
    static constexpr int32_t kBlockSettings = 3 * kNumParams + 2;
    using BlockSettings = RepeatedFilterBlock<kBlockSettings>::Settings;
    void readBlockSettings(BlockSettings& settings) const;
    // The filter's part of processBeforeGain; false where it left a state moved (a smoother, a
    // reprogramming, a new gain).
    bool runBlock(float* left, float* right, int32_t frames);
    void programBank(float c, float r, float a);
    int32_t resoModeWord(float value) const;

    float ownParameters_[kNumParams] = {};
    float* parameters_;
    bool enabled_ = true;
    bool update_ = true;
    int32_t keyNote_ = 60;
    char typeId_[32] = "";
    Core::RelaxedAtomic<int32_t> postMode_ = 0;  // set by the editor, saved by the host's thread
    int32_t additionalKind_ = 0;
    float lastCutoff_ = 0.0f;
    float lastResonance_ = 0.0f;
    float lastAdditional_ = 0.0f;
    // The output gain of the last gain setting (NaN: none yet); a power per block otherwise.
    float gainSetting_ = std::numeric_limits<float>::quiet_NaN();
    float gain_ = 1.0f;
    Smoother smoothers_[4];
    CFilterBank bank_;
    TargetRecord targets_[kNumParams];
    RepeatedFilterBlock<kBlockSettings> repeated_;
    uint64_t handedOutBlock_ = 0;
};
