#pragma once

#include <atomic>
#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/engine/modules/CModuleListener.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/EffectSkeleton.h"

class CQuorvel;

// The "TraceGateFX" insert effect (the type name is spelled so in preset files): it gates its
// slot's signal with the gain curves of one of the instrument's eight trance gates, so that a
// bus moves in step with the voices the same gate shapes, and mixes the gated with the dry
// signal. It sequences nothing itself.
//
// Threads: process on the audio thread after the engine rendered the gates' curves for the
// sub-block; the editor's menu writes the gate index from the GUI thread, taken from the next
// block on.
class CFXTranceGate : public CInsertFX, public Ostra::ParameterChangeListener, public CModuleListener {
public:
    enum Parameter : int32_t {
        kMix = 0,
        kNumParameters = 1,
    };

    static constexpr int32_t kNumGates = 8;
    // The gates render their curves for one engine sub-block.
    static constexpr int32_t kCurveFrames = 64;
    static constexpr int32_t kWorkFrames = 128;

    // core may be null; the effect then reaches no gate and passes its input.
    explicit CFXTranceGate(CQuorvel* core);

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    // The curves come finished from the gate: only the tail length is set.
    void setSampleRate(float rate) override;
    IFXEditor* getEditor() override;
    void createEditor() override;
    int32_t getParameterCount() override { return kNumParameters; }
    Ostra::ParameterProperty* getProperty(int32_t id) override;
    const char* getName() override { return "TraceGateFX"; }
    float* getParameter(int32_t index) override;
    int32_t getChunk(void** data, int32_t* size) override;
    void setChunk(const void* data, int32_t size) override;
    void setLock(Core::Threads::Lock* /*lock*/) override {}

    void parameterChanged(Ostra::ParameterProperty* property) override;
    void moduleDeactivated(CBasicModule* module, const char* label) override;

    // The gate (0..7) the effect follows, as the editor's menu chose it; others select gate 0.
    void setGateIndex(int32_t index);
    int32_t getGateIndex() const { return gateIndex_.load(std::memory_order_relaxed); }

    float getMix() const { return mix_.load(std::memory_order_relaxed); }
    CQuorvel* getCore() const { return core_; }

protected:
    ~CFXTranceGate() override;

private:
    IFXEditor* editor_ = nullptr;
    float modulation_[kNumParameters][2] = {};
    std::atomic<float> mix_{1.0f};
    EffectSkeleton::DataStoreState state_{"ppChunk"};
    std::atomic<int32_t> gateIndex_{0};
    CQuorvel* core_;
};
