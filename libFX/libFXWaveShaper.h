#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "CORE/CBezierCurve.h"
#include "CORE/Lock.h"
#include "framework/CNChannelBuffer.h"
#include "libFX/CCachedCrossoverFilter.h"
#include "libFX/CFXBase.h"
#include "libFX/CFixedTimeNPoint.h"
#include "libFX/libFXToolSampleRateConverter.h"
#include "source/engine/filters/CIIRCascade.h"

namespace libFX {

// A rendered transfer table and the noise floor it was rendered with. The floor travels with
// the table, so a lookup never compares against a floor whose entries were not written.
struct WaveShaperTable {
    static constexpr int kEntries = 32000;
    static constexpr int kLength = 32010;  // entries above 31,999 are slack
    float floor = 0.0f;
    float entries[kLength] = {};
};

// One half of the transfer (positive or negative samples).
struct WaveShaperHalf {
    std::atomic<WaveShaperTable*> table{nullptr};  // front table, read by the audio thread
    float smooth = 0.0f;
    float noiseFloor = 0.0f;
    float storedSmooth = 0.0f;
    float storedNoiseFloor = 0.0f;
};

// Stereo transfer-curve shaper: each half of the transfer is drawn as a fixed-length n-point
// curve, rendered on warped axes into a 32,000-entry table and read with interpolation; below a
// noise floor samples pass unchanged. The shaper can run oversampled (the dry copy passes the
// same conversion), a gliding high- or low-pass runs before or after it (the dry copy passes the
// matching all-passes), and pre gain, post gain and a dry/wet mix complete the chain.
//
// The tables are double-buffered: rendering writes the back table and then swaps it to the
// front, so the audio thread always reads a complete table.
class libFXWaveShaper : public CFXBase {
public:
    enum Parameter {
        kMix = 0,
        kOversampling,
        kSymmetric,
        kSmoothPositive,
        kSmoothNegative,
        kLinkSmooth,
        kPreGain,
        kPostGain,
        kFilter,
        kFilterPosition,
        kNoisePositive,
        kNoiseNegative,
        kLinkNoiseFloor,
        kNumParameters
    };
    enum DryAllpass { kDryLowLeft = 0, kDryLowRight, kDryHighLeft, kDryHighRight, kNumDryAllpasses };

    static constexpr int kTableLast = WaveShaperTable::kEntries - 1;  // 31,999
    static constexpr int kRenderSteps = 128;
    static constexpr float kCurveLengthMs = 1000.0f;

    libFXWaveShaper();
    ~libFXWaveShaper() override;

    void process(float** input, float** output, int32_t frames, double value) override;
    void setSampleRate(float rate) override;
    void setParameter(int32_t id, float value) override;
    int32_t reset() override;
    void setMaxBlockSize(int32_t frames) override;

    // After an edit of the curves, off the audio thread: makes the renderer's room for them,
    // then renders both curves into the back tables and swaps them to the front.
    void rebuildTables();
    // The same rendering for a change of smoothing or noise floor, which may come on the audio
    // thread: the curves are as the last rebuild saw them, so the room is there.
    void renderTables();
    // The plug-in's processing lock; process takes it when it is not the block's own.
    void setLock(Core::Threads::Lock* value) { lock = value; }
    // Held while the curves are rendered into the back tables; a writer of the curves takes it
    // after the processing lock.
    Core::Threads::Lock* getCurveLock() { return &curveLock; }
    void invertCurve(int index);
    void copyCurve(int index);
    void resetCurve(int index);

    // The transfer of one magnitude through a half's front table; the sign is the caller's.
    static float lookup(const WaveShaperTable& table, float magnitude);

    int32_t getOversampling() const { return oversampling; }
    int32_t getFactor() const { return factor; }
    float getHighPassCurrent() const { return highPassCurrent; }
    float getLowPassCurrent() const { return lowPassCurrent; }
    float getHighPassTarget() const { return highPassTarget; }
    float getLowPassTarget() const { return lowPassTarget; }
    const WaveShaperHalf& getPositiveHalf() const { return positiveHalf; }
    const WaveShaperHalf& getNegativeHalf() const { return negativeHalf; }
    const WaveShaperHalf* getPositiveUsed() const { return positiveUsed; }
    const WaveShaperHalf* getNegativeUsed() const { return negativeUsed; }
    bool isSymmetric() const { return symmetric; }

    // [0] positive, [1] negative; edited by the effect and its editor.
    CFixedTimeNPoint curves[2];

private:
    struct SignalPair {
        float* left;
        float* right;
    };

    // One curve through the given noise floor and smoothing into the target table.
    void renderHalf(int half, float noiseFloor, float smooth, WaveShaperTable& target);
    void renderAndSwapTables();
    void reserveRendererRoom();
    void setFilterTargets(float value);
    void setOversampling(float value);
    void applyFactor();
    void clearFilterStates();
    void copyDryAllpasses();
    void glideStep();
    void filterStage(SignalPair signal, SignalPair dry, int32_t frames);
    bool shape(float** in, float** out, int32_t frames, const WaveShaperTable& positive,
               const WaveShaperTable& negative) const;
    static void placeConstructionPoint(CFixedTimeNPoint& curve);
    static float lift(float level, float floor);

    WaveShaperHalf positiveHalf;
    WaveShaperHalf negativeHalf;
    WaveShaperHalf* positiveUsed = &positiveHalf;
    WaveShaperHalf* negativeUsed = &negativeHalf;
    std::unique_ptr<WaveShaperTable[]> tables;
    WaveShaperTable* backPositive = nullptr;
    WaveShaperTable* backNegative = nullptr;
    bool linkNoiseFloor = false;
    bool symmetric = true;
    bool linkSmooth = false;
    float mix = 1.0f;
    int32_t oversampling = 0;
    int32_t factor = 1;
    float postGain = 1.0f;
    float preGain = 1.0f;
    bool filterPre = false;
    Core::Threads::Lock* lock = nullptr;
    Core::Threads::Lock ownLock;
    CSampleRateConverter wetConverter{2};
    CSampleRateConverter dryConverter{2};
    Ostra::CNChannelBuffer dryBuffer;
    int32_t filterInterval = 44;
    int32_t filterCounter = 44100;
    CCachedCrossoverFilter highPass[2] = {CCachedCrossoverFilter(8), CCachedCrossoverFilter(8)};
    float highPassCurrent = 20.0f;
    float highPassTarget = 20.0f;
    CCachedCrossoverFilter lowPass[2] = {CCachedCrossoverFilter(8), CCachedCrossoverFilter(8)};
    float lowPassCurrent = 22050.0f;
    float lowPassTarget = 22050.0f;
    CIIRCascadeEx dryAllpass[kNumDryAllpasses] = {CIIRCascadeEx(12), CIIRCascadeEx(12), CIIRCascadeEx(12),
                                                  CIIRCascadeEx(12)};
    Core::Math::CBezierCurveLinFade curveRenderer;
    Core::Threads::Lock curveLock;
    std::atomic<bool> rebuildRequested{false};
    std::atomic<bool> rebuilding{false};  // a thread owns the back tables
    std::unique_ptr<float[]> scratch;
};

}  // namespace libFX
