#pragma once

#include <cstdint>
#include <mutex>

#include "CORE/CSettingStore.h"
#include "framework/CNChannelBuffer.h"
#include "framework/ParameterProperty.h"
#include "libFX/CSampleRateConvert_32.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/effects/IImpulseEditorInterface.h"

class CImpulseLoader;

// The convolution insert effect: plays the input through a loaded impulse response. The
// impulse engine always runs at 44,100 Hz between two pairs of rate converters; the effect
// maps its parameters to the engine and keeps the impulse with the parameters in its state.
class CFXImpulse : public CInsertFX, public Ostra::ParameterChangeListener, public IImpulseEditorInterface {
public:
    enum Parameter : int32_t {
        kInputGain = 0,
        kOutputGain,
        kDryWet,
        kPreDelay,
        kStereoWidth,
        kImpulsePitch,  // semitones
        kLowPass,
        kHighPass,
        kEnvStartLevel,
        kEnvAttackTime,
        kEnvAttackCurve,
        kEnvAttackLevel,
        kEnvReleaseTime,
        kEnvReleaseCurve,
        kEnvReleaseLevel,
        kImpulseGain,  // dB
        kMonoLevel,
        kMidBoost,
        kHighBoost,
        kNumParameters
    };

    static constexpr float kEngineRate = 44100.0f;
    // A block that would need this many engine frames counts as out of memory.
    static constexpr int32_t kMaxWorkCapacity = 1 << 30;
    static constexpr const char* kImpulseRecord = "IMPULSE";
    static constexpr const char* kPropertyRecord = "PP_DATA";

    // Not real-time.
    CFXImpulse();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override;
    // Not real-time: the converters and work buffers follow.
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    IFXEditor* getEditor() override;
    void createEditor() override;
    void reset() override;
    int32_t getParameterCount() override { return kNumParameters; }
    Ostra::ParameterProperty* getProperty(int32_t id) override { return propertyManager_.findPropertyById(id); }
    const char* getName() override { return "Impulse"; }
    float* getParameter(int32_t index) override;
    // Not real-time, and not with the processing lock held: the engine takes it inside. The
    // host restores with its renders paused instead.
    int32_t getChunk(void** data, int32_t* size) override;
    void setChunk(const void* data, int32_t size) override;
    void setLock(Core::Threads::Lock* lock) override;
    void setSendMode(bool sendMode) override;

    void parameterChanged(Ostra::ParameterProperty* property) override;

    // IImpulseEditorInterface
    void loadImpulse(const char* path) override;
    void getEditorValue(int32_t* value) override;
    void onParameterEditEnd(int32_t id) override;

    // Row index of the static table; null outside it.
    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);
    // Frames one host block of `frames` occupies at the engine rate, with a margin.
    static int32_t workCapacity(int32_t frames, float hostRate);

    // For inspection.
    CImpulseLoader& getEngine() const { return *engine_; }
    int32_t getWorkCapacity() const { return workCapacity_; }
    // False while the work buffers have no size for the block size; process then copies.
    bool isReady() const { return ready_; }

protected:
    ~CFXImpulse() override;

private:
    // After a load, a rebuild or a restored state, when an editor exists.
    // A refused file shows the error box too.
    void refreshEditor(bool refused = false);
    void restore(const void* data, int32_t size);

    IFXEditor* editor_ = nullptr;
    float modulation_[kNumParameters][2] = {};
    CImpulseLoader* engine_ = nullptr;
    // Loads, rebuilds, restores and saves may come from the editor's and the host's threads at
    // once; the engine's impulse set-up takes one at a time. The audio thread never takes it.
    std::mutex setupLock_;
    CSettingStore settings_;
    Ostra::CNChannelBuffer input_;
    Ostra::CNChannelBuffer output_;
    int32_t workCapacity_ = 0;
    bool ready_ = false;
    // Input left and right (host rate to the engine's), then output left and right.
    libFX::CSampleRateConvert_32 inputConverters_[2];
    libFX::CSampleRateConvert_32 outputConverters_[2];
};
