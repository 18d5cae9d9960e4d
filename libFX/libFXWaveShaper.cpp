#include "libFX/libFXWaveShaper.h"

#include <algorithm>
#include <cmath>

#include "CORE/VectorOps.h"
#include "libFX/IIRSectionRun.h"

namespace libFX {

namespace {

using Core::Threads::ScopedLock;

constexpr int kNumTables = 4;
constexpr float kSilence = 1e-10f;
constexpr float kLowestFilter = 20.0f;
constexpr float kHighestFilter = 22050.0f;
constexpr float kFilterSpan = 22030.0f;
constexpr float kGlideRate = 0.0185f;
constexpr int kFactors[] = {1, 2, 4, 8, 16};

// Warp of the table axes: w(s) = 11 s / (10 s + 1).
inline float warp(float s) { return 11.0f * s / (10.0f * s + 1.0f); }

// The filter targets follow 1 - w31(y) with w31(y) = 31 y / (30 y + 1).
inline float filterSweep(float y)
{
    return std::max(kLowestFilter, (1.0f - 31.0f * y / (30.0f * y + 1.0f)) * kFilterSpan + kLowestFilter);
}

inline bool isSwitchOn(float value) { return value > 0.5f; }

}  // namespace

libFXWaveShaper::libFXWaveShaper()
    : tables(std::make_unique<WaveShaperTable[]>(kNumTables)),
      scratch(std::make_unique<float[]>(WaveShaperTable::kLength))
{
    positiveHalf.table.store(&tables[0]);
    backPositive = &tables[1];
    negativeHalf.table.store(&tables[2]);
    backNegative = &tables[3];
    Core::Threads::create_lock(ownLock);
    Core::Threads::create_lock(curveLock);
    lock = &ownLock;

    for (CFixedTimeNPoint& curve : curves) {
        curve.setRanges(0.0f, 1.0f, 0.0f, kCurveLengthMs, -0.1f, 0.1f);
        placeConstructionPoint(curve);
    }
    reserveRendererRoom();
    for (CSampleRateConverter* converter : {&wetConverter, &dryConverter}) {
        converter->setInputRate(m_SampleRate);
        converter->setOutputRate(m_SampleRate);
        converter->setMaxBlockSize(m_MaxBlockSize);
    }
    // Sized for the construction's maximum block, so that a first block before any
    // setMaxBlockSize still has room.
    dryBuffer.allocate(size_t(m_MaxBlockSize) + 2, 2);
    for (int channel = 0; channel < 2; ++channel) {
        highPass[channel].setOrder(2);
        highPass[channel].setSampleRate(m_SampleRate);
        highPass[channel].setType(CCachedCrossoverFilter::kHighpass);
        highPass[channel].setFrequency(highPassCurrent);
        lowPass[channel].setOrder(2);
        lowPass[channel].setSampleRate(m_SampleRate);
        lowPass[channel].setType(CCachedCrossoverFilter::kLowpass);
        lowPass[channel].setFrequency(lowPassCurrent);
    }
    copyDryAllpasses();
}

libFXWaveShaper::~libFXWaveShaper()
{
    Core::Threads::destroy_lock(curveLock);
    Core::Threads::destroy_lock(ownLock);
}

void libFXWaveShaper::placeConstructionPoint(CFixedTimeNPoint& curve)
{
    curve.clearPoints();
    NPoint point;
    point.timeMs = kCurveLengthMs;
    point.level = 1.0f;
    curve.insertPoint(0, point);
    curve.startLevel = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Tables

float libFXWaveShaper::lift(float level, float floor)
{
    return std::clamp((level - floor) / (1.0f - floor), 0.0f, 1.0f) * (1.0f - floor) + floor;
}

void libFXWaveShaper::renderHalf(int half, float noiseFloor, float smooth, WaveShaperTable& target)
{
    CFixedTimeNPoint& curve = curves[half];
    const float a = noiseFloor;

    curveRenderer.clear();
    curveRenderer.set_fade(smooth);
    curveRenderer.add_point(0.0f, lift(curve.startLevel, a));
    double t = 0.0;
    for (int32_t i = 0; i < curve.numPoints; ++i) {
        const NPoint* point = curve.getPoint(i);
        t = std::min(double(kCurveLengthMs), t + point->timeMs);
        curveRenderer.add_point(static_cast<float>(0.001 * t), lift(point->level, a));
    }

    const int f = std::clamp(static_cast<int>(float(kTableLast) * a), 0, kTableLast);
    float* cells = scratch.get();
    curveRenderer.render_table(cells + f, WaveShaperTable::kEntries - f, kRenderSteps);
    // A curve that ends before full length leaves cells unreached (negative): it holds its last
    // level there, as lifted levels are never negative.
    float held = lift(curve.startLevel, a);
    for (int j = f; j < WaveShaperTable::kEntries; ++j) {
        if (cells[j] < 0.0f)
            cells[j] = held;
        held = cells[j];
    }

    for (int j = f; j <= kTableLast; ++j) {
        const float s = std::min(1.0f, float(j) / float(kTableLast));
        const float g = float(kTableLast) * warp(s);
        const int k = std::min(static_cast<int>(g), kTableLast);
        float h = cells[k];
        if (k < kTableLast - 1)
            h += (g - float(k)) * (cells[k + 1] - cells[k]);
        target.entries[j] = 1.0f - warp(1.0f - h);
    }
    target.floor = a;
}

void libFXWaveShaper::reserveRendererRoom()
{
    // The renderer takes the start level and every point of a curve.
    const int32_t most = std::max(curves[0].numPoints, curves[1].numPoints);
    curveRenderer.reserve(size_t(std::max(most, 0)) + 1);
}

void libFXWaveShaper::rebuildTables()
{
    {
        ScopedLock guard(&curveLock);
        reserveRendererRoom();
    }
    renderTables();
}

void libFXWaveShaper::renderTables()
{
    // One thread at a time owns the back tables. A request that finds another thread rendering
    // (the audio thread's own, from a parameter change, or the editor's) is left to that
    // thread, which renders again before it lets go: nobody waits for a rendering.
    rebuildRequested.store(true, std::memory_order_release);
    while (rebuildRequested.load(std::memory_order_acquire) && !rebuilding.exchange(true, std::memory_order_acq_rel)) {
        while (rebuildRequested.exchange(false, std::memory_order_acq_rel))
            renderAndSwapTables();
        rebuilding.store(false, std::memory_order_release);
    }
}

void libFXWaveShaper::renderAndSwapTables()
{
    // The settings as the render has them: parameter changes write them under its lock. No
    // lock is held while another is taken, as a state load takes the processing lock first.
    float floors[2] = {};
    float smooths[2] = {};
    bool symmetricNow = false;
    {
        ScopedLock guard(lock);
        floors[0] = positiveHalf.noiseFloor;
        floors[1] = negativeHalf.noiseFloor;
        smooths[0] = positiveHalf.smooth;
        smooths[1] = negativeHalf.smooth;
        symmetricNow = symmetric;
    }
    {
        ScopedLock guard(&curveLock);
        backPositive->entries[0] = 0.0f;
        backNegative->entries[0] = 0.0f;
        renderHalf(0, floors[0], smooths[0], *backPositive);
        if (!symmetricNow)
            renderHalf(1, floors[1], smooths[1], *backNegative);
    }
    // Under the processing lock, so that no block still reads a table that the next rebuild
    // renders into.
    ScopedLock guard(lock);
    backPositive = positiveHalf.table.exchange(backPositive, std::memory_order_acq_rel);
    backNegative = negativeHalf.table.exchange(backNegative, std::memory_order_acq_rel);
}

float libFXWaveShaper::lookup(const WaveShaperTable& table, float magnitude)
{
    if (magnitude > 1.0f)
        return 1.0f;
    const float p = float(kTableLast) * magnitude;
    // Written so that an undefined magnitude reads entry 0 instead of converting a NaN.
    const int i = p > 0.0f ? std::min(static_cast<int>(p), kTableLast) : 0;
    const float* t = table.entries;
    return i < kTableLast ? t[i] + (p - float(i)) * (t[i + 1] - t[i]) : t[i];
}

// ---------------------------------------------------------------------------------------------
// Curve operations

void libFXWaveShaper::invertCurve(int index)
{
    if (index != 0 && index != 1)
        return;
    CFixedTimeNPoint& curve = curves[index];
    for (int32_t i = 0; i < curve.numPoints; ++i) {
        NPoint* point = curve.getPoint(i);
        point->level = 1.0f - point->level;
    }
    curve.startLevel = 1.0f - curve.startLevel;
    curve.updateAllPoints();
    rebuildTables();
}

void libFXWaveShaper::copyCurve(int index)
{
    if (index != 0 && index != 1)
        return;
    CFixedTimeNPoint& source = curves[index];
    CFixedTimeNPoint& target = curves[1 - index];
    target.clearPoints();
    for (int32_t i = 0; i < source.numPoints; ++i)
        target.insertPoint(-1, *source.getPoint(i));
    target.startLevel = source.startLevel;
    target.updateAllPoints();
    rebuildTables();
}

void libFXWaveShaper::resetCurve(int index)
{
    if (index != 0 && index != 1)
        return;
    placeConstructionPoint(curves[index]);
    curves[index].updateAllPoints();
    rebuildTables();
}

// ---------------------------------------------------------------------------------------------
// Parameters

void libFXWaveShaper::setParameter(int32_t id, float value)
{
    switch (id) {
    case kMix:
        mix = value;
        break;
    case kOversampling:
        setOversampling(value);
        break;
    case kSymmetric:
        symmetric = isSwitchOn(value);
        positiveUsed = &positiveHalf;
        negativeUsed = symmetric ? &positiveHalf : &negativeHalf;
        break;
    case kSmoothPositive:
    case kSmoothNegative: {
        WaveShaperHalf& half = id == kSmoothPositive ? positiveHalf : negativeHalf;
        if (linkSmooth)
            positiveHalf.smooth = negativeHalf.smooth = value;
        else
            half.smooth = value;
        half.storedSmooth = value;
        break;
    }
    case kLinkSmooth:
        linkSmooth = isSwitchOn(value);
        negativeHalf.smooth = linkSmooth ? positiveHalf.smooth : negativeHalf.storedSmooth;
        break;
    case kPreGain:
        preGain = value;
        break;
    case kPostGain:
        postGain = value;
        break;
    case kFilter:
        setFilterTargets(value);
        break;
    case kFilterPosition:
        filterPre = isSwitchOn(value);
        break;
    case kNoisePositive:
    case kNoiseNegative: {
        WaveShaperHalf& half = id == kNoisePositive ? positiveHalf : negativeHalf;
        if (linkNoiseFloor) {
            positiveHalf.noiseFloor = negativeHalf.noiseFloor = value;
        } else {
            half.storedNoiseFloor = value;
            half.noiseFloor = value;
        }
        break;
    }
    case kLinkNoiseFloor:
        linkNoiseFloor = isSwitchOn(value);
        negativeHalf.noiseFloor = linkNoiseFloor ? positiveHalf.noiseFloor : negativeHalf.storedNoiseFloor;
        break;
    default:
        break;
    }
}

// Below 0 the low-pass sweeps down, above 0 the high-pass sweeps up; 0 leaves the 20 Hz high-pass.
void libFXWaveShaper::setFilterTargets(float value)
{
    if (value < 0.0f) {
        highPassTarget = kLowestFilter;
        lowPassTarget = filterSweep(-value);
    } else {
        lowPassTarget = kHighestFilter;
        highPassTarget = filterSweep(1.0f - value);
    }
}

void libFXWaveShaper::applyFactor()
{
    factor = oversampling >= 0 && oversampling < int32_t(std::size(kFactors)) ? kFactors[oversampling] : 1;
    const float inner = float(factor) * m_SampleRate;
    wetConverter.setOutputRate(inner);
    dryConverter.setOutputRate(inner);
    // Forces a glide step at the next frame.
    filterCounter = static_cast<int32_t>(inner);
}

void libFXWaveShaper::setOversampling(float value)
{
    const double selection = std::trunc(double(value) + 0.05);
    oversampling = selection >= 0.0 && selection < 1e6 ? static_cast<int32_t>(selection) : 0;
    {
        ScopedLock guard(lock);
        applyFactor();
    }
    clearFilterStates();
}

void libFXWaveShaper::setSampleRate(float rate)
{
    CFXBase::setSampleRate(rate);
    wetConverter.setInputRate(rate);
    dryConverter.setInputRate(rate);
    {
        ScopedLock guard(lock);
        applyFactor();
        for (CFixedTimeNPoint& curve : curves)
            curve.setSampleRate(rate);
        for (int channel = 0; channel < 2; ++channel) {
            highPass[channel].setSampleRate(rate);
            lowPass[channel].setSampleRate(rate);
        }
        filterInterval = static_cast<int32_t>(rate * 0.001f);
    }
    reset();
}

void libFXWaveShaper::setMaxBlockSize(int32_t frames)
{
    CFXBase::setMaxBlockSize(frames);
    dryBuffer.allocate(size_t(std::max(frames, 0)) + 2, 2);
    wetConverter.setMaxBlockSize(frames);
    dryConverter.setMaxBlockSize(frames);
    reset();
}

int32_t libFXWaveShaper::reset()
{
    highPassCurrent = highPassTarget;
    lowPassCurrent = lowPassTarget;
    m_SilenceCounter = 0;
    for (int channel = 0; channel < 2; ++channel) {
        highPass[channel].setFrequency(highPassCurrent);
        lowPass[channel].setFrequency(lowPassCurrent);
    }
    copyDryAllpasses();
    clearFilterStates();
    wetConverter.reset();
    dryConverter.reset();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Filter stage

void libFXWaveShaper::clearFilterStates()
{
    for (int channel = 0; channel < 2; ++channel) {
        highPass[channel].reset();
        lowPass[channel].reset();
    }
    for (CIIRCascadeEx& cascade : dryAllpass)
        cascade.reset();
}

void libFXWaveShaper::copyDryAllpasses()
{
    dryAllpass[kDryLowLeft].copyCoefficientsFrom(lowPass[0].getAllpass());
    dryAllpass[kDryLowRight].copyCoefficientsFrom(lowPass[1].getAllpass());
    dryAllpass[kDryHighLeft].copyCoefficientsFrom(highPass[0].getAllpass());
    dryAllpass[kDryHighRight].copyCoefficientsFrom(highPass[1].getAllpass());
}

void libFXWaveShaper::glideStep()
{
    if (std::fabs(highPassCurrent - highPassTarget) > 1.0f) {
        highPassCurrent += kGlideRate * (highPassTarget - highPassCurrent);
        for (CCachedCrossoverFilter& filter : highPass)
            filter.setFrequency(highPassCurrent);
        dryAllpass[kDryHighLeft].copyCoefficientsFrom(highPass[0].getAllpass());
        dryAllpass[kDryHighRight].copyCoefficientsFrom(highPass[1].getAllpass());
    }
    if (std::fabs(lowPassCurrent - lowPassTarget) > 1.0f) {
        lowPassCurrent += kGlideRate * (lowPassTarget - lowPassCurrent);
        for (CCachedCrossoverFilter& filter : lowPass)
            filter.setFrequency(lowPassCurrent);
        dryAllpass[kDryLowLeft].copyCoefficientsFrom(lowPass[0].getAllpass());
        dryAllpass[kDryLowRight].copyCoefficientsFrom(lowPass[1].getAllpass());
    }
}

void libFXWaveShaper::filterStage(SignalPair signal, SignalPair dry, int32_t frames)
{
    auto runDry = [this](float& left, float& right) {
        double l = left;
        double r = right;
        l = runDirectForm1(dryAllpass[kDryLowLeft], l);
        r = runDirectForm1(dryAllpass[kDryLowRight], r);
        l = runDirectForm1(dryAllpass[kDryHighLeft], l);
        r = runDirectForm1(dryAllpass[kDryHighRight], r);
        left = static_cast<float>(l);
        right = static_cast<float>(r);
    };

    const bool gliding =
        std::fabs(highPassCurrent - highPassTarget) > 1.0f || std::fabs(lowPassCurrent - lowPassTarget) > 1.0f;
    if (gliding) {
        for (int32_t i = 0; i < frames; ++i) {
            if (++filterCounter >= filterInterval) {
                glideStep();
                filterCounter = 0;
            }
            lowPass[0].process(signal.left + i, signal.left + i, 1);
            lowPass[1].process(signal.right + i, signal.right + i, 1);
            highPass[0].process(signal.left + i, signal.left + i, 1);
            highPass[1].process(signal.right + i, signal.right + i, 1);
            runDry(dry.left[i], dry.right[i]);
        }
        return;
    }
    const unsigned count = unsigned(std::max(frames, 0));
    lowPass[0].process(signal.left, signal.left, count);
    lowPass[1].process(signal.right, signal.right, count);
    highPass[0].process(signal.left, signal.left, count);
    highPass[1].process(signal.right, signal.right, count);
    copyDryAllpasses();
    for (int32_t i = 0; i < frames; ++i)
        runDry(dry.left[i], dry.right[i]);
}

// ---------------------------------------------------------------------------------------------
// Processing

// Returns whether every frame read was silent.
bool libFXWaveShaper::shape(float** in, float** out, int32_t frames, const WaveShaperTable& positive,
                            const WaveShaperTable& negative) const
{
    bool silent = true;
    for (int32_t i = 0; i < frames; ++i) {
        if (silent && (std::fabs(in[0][i]) >= kSilence || std::fabs(in[1][i]) >= kSilence))
            silent = false;
        for (int channel = 0; channel < 2; ++channel) {
            const float u = in[channel][i] * preGain;
            float y;
            if (u >= 0.0f)
                y = u < positive.floor ? u : lookup(positive, u);
            else
                y = -u < negative.floor ? u : -lookup(negative, -u);
            out[channel][i] = y * postGain;
        }
    }
    return silent;
}

void libFXWaveShaper::process(float** input, float** output, int32_t frames, double /*value*/)
{
    if (passThroughWhenBypassed(input, output, frames))
        return;
    ScopedLock guard(lock != &ownLock ? lock : nullptr);

    float** dry = dryBuffer.getChannels();
    dryBuffer.copyIn(input, 2, size_t(std::max(frames, 0)));
    if (filterPre)
        filterStage({input[0], input[1]}, {dry[0], dry[1]}, frames);

    // The halves used for each sign, with the tables as they are at the start of the block.
    const WaveShaperTable& positive = *positiveUsed->table.load(std::memory_order_acquire);
    const WaveShaperTable& negative = *negativeUsed->table.load(std::memory_order_acquire);
    bool silent;
    if (oversampling >= 1) {
        const int32_t inner = wetConverter.writeInput(input, frames);
        dryConverter.writeInput(dry, frames);
        float** dryTable = dryConverter.getChannelTable();
        Core::vec_copy(dryTable[0], dryTable[CSampleRateConverter::kOutputChannelOffset], inner);
        Core::vec_copy(dryTable[1], dryTable[CSampleRateConverter::kOutputChannelOffset + 1], inner);
        float** wetTable = wetConverter.getChannelTable();
        silent = shape(wetTable, wetTable + CSampleRateConverter::kOutputChannelOffset, inner, positive, negative);
        wetConverter.readOutput(output);
        dryConverter.readOutput(dry);
    } else {
        silent = shape(input, output, frames, positive, negative);
    }

    if (!filterPre)
        filterStage({output[0], output[1]}, {dry[0], dry[1]}, frames);
    for (int channel = 0; channel < 2; ++channel)
        for (int32_t i = 0; i < frames; ++i)
            output[channel][i] = dry[channel][i] + (output[channel][i] - dry[channel][i]) * mix;

    if (silent)
        trackSilence(output, frames);
    else
        resetTail();
}

}  // namespace libFX
