#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "CORE/CSettingStore.h"
#include "framework/ParameterProperty.h"
#include "source/fx/CInsertFX.h"

namespace libFX {
class CFixedTimeNPoint;
class libFXWaveShaper;
}

// Reads the parameter keys of older waveshaper chunks: "#<anything>_Mix" is "Mix".
class CWaveShaperIDConverter : public CInsertFX::CInserFXPPIDConverter {
public:
    explicit CWaveShaperIDConverter(Ostra::CPropertyManager* manager) : CInserFXPPIDConverter(manager) {}

    const char* convertName(const char* recordKey) override;
};

// The "Waveshaper" insert effect: an oversampled transfer-curve shaper with gain, smoothing,
// noise-floor and filter stages. The positive curve shapes both halves of the signal; both
// curves travel in the chunk. The transfer tables are rendered again only when a curve or a
// table-shaping parameter changes, and once per chunk load.
class CFXWaveshaper : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    enum Parameter : int32_t {
        kMix = 0,
        kOversampling,
        kSmoothPositive,
        kPreGain,
        kPostGain,
        kFilter,
        kNoisePositive,
        kScalePositive,
        kNumParameters
    };

    // A stored curve: start level, point count, point record size, 0; then the points.
    static constexpr int32_t kCurveHeaderBytes = 16;
    static constexpr int32_t kPointBytes = 32;
    static constexpr int32_t kLatency = 8;

    CFXWaveshaper();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    int32_t getLatency() override { return kLatency; }
    IFXEditor* getEditor() override;
    void createEditor() override;
    void reset() override;
    int32_t getParameterCount() override { return kNumParameters; }
    Ostra::ParameterProperty* getProperty(int32_t index) override;
    const char* getName() override { return "Waveshaper"; }
    float* getParameter(int32_t index) override;
    // Always ends with the default curves.
    void loadInitialPreset() override;
    int32_t getChunk(void** data, int32_t* size) override;
    void setChunk(const void* data, int32_t size) override;
    // The block holds it while it processes and while it changes its oversampling.
    void setLock(Core::Threads::Lock* lock) override;

    void parameterChanged(Ostra::ParameterProperty* property) override;

    // Curve 0 (positive, the one that sounds) or 1 (negative); null otherwise.
    libFX::CFixedTimeNPoint* getCurve(int32_t index);
    // After a curve edit; waits while a chunk is being applied.
    void rebuildTransferTable();

    // For inspection.
    libFX::libFXWaveShaper* getBlock() const { return block_.get(); }
    int32_t getTableRebuildCount() const { return tableRebuilds_.load(std::memory_order_relaxed); }

    // Display texts of the Filter, noise-floor and scale rows.
    static void formatFilter(Ostra::ParameterProperty* property, float value, char* out, bool withUnit, void* context);
    static void formatNoiseFloor(Ostra::ParameterProperty* property, float value, char* out, bool withUnit,
                                 void* context);
    static void formatScale(Ostra::ParameterProperty* property, float value, char* out, bool withUnit, void* context);

protected:
    ~CFXWaveshaper() override;

private:
    void resetCurvesToDefault();
    void rebuildTables();
    void updateEditorCurve();

    bool loading_ = false;
    std::unique_ptr<libFX::libFXWaveShaper> block_;
    IFXEditor* editor_ = nullptr;
    float modulation_[kNumParameters][2] = {};
    CSettingStore settings_;
    int32_t lastTableStep_[2] = {-1, -1};  // smoothing, noise floor
    Ostra::ParameterProperty* properties_[kNumParameters] = {};
    std::atomic<int32_t> tableRebuilds_{0};  // rebuilds run on the editor, loader and audio threads
};
