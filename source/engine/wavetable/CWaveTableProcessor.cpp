#include "source/engine/wavetable/CWaveTableProcessor.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CFileDataStream.h"
#include "CORE/CMemoryDataStream.h"
#include "CORE/PathUtils.h"
#include "CORE/VectorOps.h"
#include "framework/IPluginParameter.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/files/IContentFile.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/IOscillatorServices.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/wavetable/CRealFFT.h"
#include "source/files/CResamplerFile.h"
#include "source/files/QrvlWavetableFile.h"
#include "source/files/WavetableAudioImport.h"
#include "source/files/wavetable_data_t.h"
#include "source/presets/ModuleParameterBlock.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kOscillatorKind = 3;
constexpr int32_t kOriginProgram = 4;  // notification kind of a programmatic change
constexpr int32_t kParamEdgeFade = 118;
constexpr int32_t kParamEdgeFadeMode = 119;
constexpr int32_t kParamNumWaves = 133;
constexpr int32_t kParamStartSample = 134;
constexpr int32_t kParamEndSample = 135;
constexpr int32_t kParamSmoothA = 136;
constexpr int32_t kParamSmoothB = 137;
constexpr int32_t kParamSmoothSplit = 138;

constexpr uint32_t kFreeformHeader = 24;
constexpr uint32_t kResamplerHeader = 36;
constexpr int32_t kMinWindow = 128;
constexpr int32_t kMaxWindow = 4096;
constexpr int32_t kDefaultWindow = 600;

const char* const kEnvKeys[CWaveTableProcessor::kNumEnvValues] = {
    "env_start_level", "env_start_time", "env_start_curve", "env_end_level", "env_end_time", "env_end_curve"};
constexpr float kEnvDefaults[CWaveTableProcessor::kNumEnvValues] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};

float clamp01(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

int32_t readInt(const uint8_t* bytes)
{
    int32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

float readFloat(const uint8_t* bytes)
{
    float v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// A stored float that is not finite reads as the fallback.
float readFiniteFloat(const uint8_t* bytes, float fallback)
{
    const float v = readFloat(bytes);
    return std::isfinite(v) ? v : fallback;
}

void putInt(uint8_t* bytes, int32_t v) { std::memcpy(bytes, &v, 4); }
void putFloat(uint8_t* bytes, float v) { std::memcpy(bytes, &v, 4); }

// Samples that are not finite read as silence.
void copyFiniteSamples(const uint8_t* bytes, float* out, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const float v = readFloat(bytes + 4 * i);
        out[i] = std::isfinite(v) ? v : 0.0f;
    }
}

bool readStoredInt(Core::CDataStore& store, const char* key, int32_t* out)
{
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    if (!data || size != 4)
        return false;
    *out = readInt(static_cast<const uint8_t*>(data));
    return true;
}

// A modulated envelope value: relative A, then offset B.
float modulated(float base, float a, float b) { return (a > 0.0f ? base + (1.0f - base) * a : base + a * base) + b; }

float envelopeShape(float u, float g)
{
    if (g < 0.0f)
        return (1.0f - g) * u / (1.0f - g * u);
    return 1.0f - (1.0f + g) * (1.0f - u) / (g * (1.0f - u) + 1.0f);
}

// One pass of a cascade of one-pole low-passes over wave[from..to] (either direction), all
// stages starting at the first value visited.
template <int Stages>
void onePoleCascade(float* wave, int32_t from, int32_t to, float c, float initial)
{
    float y[Stages];
    for (float& s : y)
        s = initial;
    const int32_t dir = to >= from ? 1 : -1;
    for (int32_t i = from;; i += dir) {
        float x = wave[i];
        for (float& s : y) {
            s += (x - s) * c;
            x = s;
        }
        wave[i] = x;
        if (i == to)
            break;
    }
}

// The phases of a rising sawtooth, bins 0..1024, the spectral view's target phases.
const float* sawtoothPhases()
{
    static const std::vector<float> phases = [] {
        CRealFFT fft(2048);
        std::vector<float> ramp(2048);
        for (int32_t i = 0; i < 2048; ++i)
            ramp[i] = 2.0f * static_cast<float>(i) / 2048.0f - 1.0f;
        std::vector<float> bins(2048 + 2);
        fft.forward(ramp.data(), bins.data());
        std::vector<float> out(1025);
        for (int32_t k = 0; k <= 1024; ++k)
            out[k] = std::atan2(bins[2 * k + 1], bins[2 * k]);
        return out;
    }();
    return phases.data();
}

std::shared_ptr<float[]> allocateSamples(int64_t n)
{
    if (n <= 0 || n > std::numeric_limits<int32_t>::max() - 1)
        return nullptr;
    return std::shared_ptr<float[]>(new (std::nothrow) float[static_cast<size_t>(n)]);
}

}  // namespace

// -------------------------------------------------------------------------------------------------
// Construction

CWaveTableProcessor::CWaveTableProcessor(CQuorvel* owner, int32_t index) : owner_(owner), index_(index)
{
    renderedWaveMemory_ = os::ZeroPageArray<float>(size_t(kVoices) * kWave);
    renderedWaves = reinterpret_cast<float(*)[kWave]>(renderedWaveMemory_.get());
    std::fill(std::begin(cacheKeys), std::end(cacheKeys), ~uint64_t(0));
    Core::Threads::create_lock(lock);
    fft2048_ = std::make_unique<CRealFFT>(2048);
    // The 1024-point set-up serves only the spectral view of short waves: it is made when the
    // view is turned on, as planning a size of its own costs a build more than the rest of it.
    sawtoothPhases();
    pointBaseAtVoiceZero(kWave);
    recomputeStep();
}

CWaveTableProcessor::~CWaveTableProcessor()
{
    tableData.reset();
    reversedData.reset();
    fft2048_.reset();
    fft1024_.reset();
    buffer = nullptr;
    Core::Threads::destroy_lock(lock);
}

void CWaveTableProcessor::pointBaseAtVoiceZero(int32_t newLength)
{
    ownsBuffer = false;
    inlineStorage_ = renderedWaves[0];
    buffer = renderedWaves[0];
    length = newLength;
}

void CWaveTableProcessor::copySettingsFrom(CWaveTableProcessor& other)
{
    if (&other == this)
        return;
    if (other.spectralView)
        prepareSpectralView();
    ownsTables = 0;
    Core::Threads::ScopedLock own(&lock);
    Core::Threads::ScopedLock theirs(&other.lock);
    owner_ = other.owner_;
    index_ = other.index_;
    services_ = other.services_;
    tableKind = other.tableKind;
    edgeFadeMode = other.edgeFadeMode;
    edgeFadeAmount = other.edgeFadeAmount;
    sectionA = other.sectionA;
    sectionB = other.sectionB;
    std::memcpy(workWave, other.workWave, sizeof(workWave));
    rangeStart = other.rangeStart;
    rangeEnd = other.rangeEnd;
    std::memcpy(voicePositions, other.voicePositions, sizeof(voicePositions));
    sampleCount = other.sampleCount;
    tableData = other.tableData;
    reversedData = other.reversedData;
    incrementMode = other.incrementMode;
    baseKey = other.baseKey;
    keyTranspose = other.keyTranspose;
    step = other.step;
    numWaves = other.numWaves;
    waveLimit = other.waveLimit;
    spectralView = other.spectralView;
    reverse = other.reverse;
    steppedIndex = other.steppedIndex;
    std::memcpy(env, other.env, sizeof(env));
    std::memcpy(envModA, other.envModA, sizeof(envModA));
    std::memcpy(envModB, other.envModB, sizeof(envModB));
    tableTranspose = other.tableTranspose;
    transpose = other.transpose;
    waveSize = other.waveSize;
    wavesInTable = other.wavesInTable;
    length = other.length;
    windowSize = other.windowSize;
    displayVoice = std::clamp(other.displayVoice, 0, kVoices - 1);
    // Only the display voice's wave comes along, so only its key may say it is up to date; the
    // other voices (and a freeform wave, which is not copied) render afresh when asked.
    std::fill(std::begin(cacheKeys), std::end(cacheKeys), ~uint64_t(0));
    if (tableKind != 0) {
        wavesHandedOut_ = true;
        std::memcpy(renderedWaves[displayVoice], other.renderedWaves[displayVoice], sizeof(renderedWaves[0]));
        cacheKeys[displayVoice] = other.cacheKeys[displayVoice];
    }
    noteRowChange();
}

void CWaveTableProcessor::clearTables()
{
    if (wavesHandedOut_) {
        Core::zero_sparse(renderedWaves, sizeof(float) * kVoices * kWave);
        wavesHandedOut_ = false;
    }
    noteRowChange();
    std::memset(workWave, 0, sizeof(workWave));
}

void CWaveTableProcessor::releaseTables()
{
    std::shared_ptr<float[]> oldTable;
    std::shared_ptr<float[]> oldReversed;
    {
        Core::Threads::ScopedLock guard(&lock);
        oldTable.swap(tableData);
        oldReversed.swap(reversedData);
        sampleCount = 0;
        waveLimit = 1;
    }
}

Core::Threads::Lock* CWaveTableProcessor::coreLock() const { return owner_ ? owner_->getProcessingLock() : nullptr; }

// -------------------------------------------------------------------------------------------------
// Settings

void CWaveTableProcessor::invalidate()
{
    std::fill(std::begin(cacheKeys), std::end(cacheKeys), ~uint64_t(0));
    ++generation;
    dirty = true;
    settingsChanged = 1;
    noteRowChange();
}

void CWaveTableProcessor::recomputeStep()
{
    if (tableKind == 2) {
        baseKey = 2048;
        step = 1.0f;
        return;
    }
    const int32_t k = baseKey;
    if (k >= 0) {
        const float f = static_cast<float>(13.75 * std::pow(2.0, (k + static_cast<double>(keyTranspose) - 9.0) / 12.0));
        const float period = 1000.0f / f;
        step = period * 44.1f / 2048.0f;
    } else if (k == -1) {
        step = static_cast<float>(windowSize) / 2048.0f;
    } else if (k == -1024) {
        step = 0.5f;
    } else if (k == -512) {
        step = 0.25f;
    } else {
        step = 1.0f;
    }
}

void CWaveTableProcessor::setTableKind(int32_t kind)
{
    tableKind = kind;
    if (kind == 0) {
        tableTranspose = -12.0;
        wavesInTable = 1;
        waveSize = kWave;
        pointBaseAtVoiceZero(kWave);
        transpose = -12.0;
    } else if (kind == 2) {
        incrementMode = kIncrement;
    }
}

void CWaveTableProcessor::setWaveFromBuffer(const float* samples, int32_t n)
{
    n = std::min(n, kWave);
    if (n <= 0 || !samples) {
        waveSize = 1;
    } else {
        std::memcpy(workWave, samples, sizeof(float) * static_cast<size_t>(n));
        waveSize = n;
    }
    length = waveSize;
}

void CWaveTableProcessor::setEdgeFadeAmount(float x)
{
    // Beyond 1 the fades would reach past the wave's ends.
    x = clamp01(x);
    if (x != edgeFadeAmount) {
        edgeFadeAmount = x;
        invalidate();
    }
}

void CWaveTableProcessor::setEdgeFadeMode(int32_t mode)
{
    if (mode != edgeFadeMode) {
        edgeFadeMode = mode;
        invalidate();
    }
}

void CWaveTableProcessor::setEdgeValue(int32_t i, float x)
{
    Section& section = i == 0 ? sectionA : sectionB;
    if (section.amount != x) {
        section.amount = x;
        invalidate();
    }
}

void CWaveTableProcessor::setStartSample(float fraction)
{
    invalidate();
    const int32_t split = static_cast<int32_t>(static_cast<float>(kWave) * clamp01(fraction));
    sectionA.end = split;
    sectionB.start = split;
}

void CWaveTableProcessor::setVoicePosition(int32_t voice, float position)
{
    if (voice >= 0 && voice < kVoices)
        voicePositions[voice] = position;
}

void CWaveTableProcessor::setRangeStart(float x)
{
    if (x != rangeStart) {
        rangeStart = x;
        invalidate();
    }
}

void CWaveTableProcessor::setRangeEnd(float x)
{
    if (x != rangeEnd) {
        rangeEnd = x;
        invalidate();
    }
}

void CWaveTableProcessor::setNumWaves(int32_t n)
{
    if (n != numWaves) {
        numWaves = n;
        invalidate();
    }
}

int32_t CWaveTableProcessor::getNumWaves() const { return std::clamp(waveLimit, 2, kMaxWaves); }

int32_t CWaveTableProcessor::positionToWaveCount(float x) const
{
    const int32_t n = std::min(waveLimit, kMaxWaves);
    if (n < 2)
        return 2;
    return static_cast<int32_t>(static_cast<float>(n - 2) * x + 0.02f) + 2;
}

void CWaveTableProcessor::setIncrementMode(int32_t mode)
{
    if (mode != incrementMode) {
        incrementMode = mode;
        invalidate();
    }
}

void CWaveTableProcessor::setBaseKey(int32_t key)
{
    if (key != baseKey)
        invalidate();
    if (key > 0)
        key = std::clamp(key, 12, 48);
    baseKey = key;
    recomputeStep();
}

void CWaveTableProcessor::setTranspose(float t)
{
    keyTranspose = t;
    recomputeStep();
}

int32_t CWaveTableProcessor::getWaveSize() const { return tableKind == 0 ? kWave : waveSize; }

void CWaveTableProcessor::setReverse(bool on)
{
    reverse = on ? 1 : 0;
    invalidate();
}

void CWaveTableProcessor::setNormalize(bool on)
{
    if ((normalize != 0) != on)
        invalidate();
    normalize = on ? 1 : 0;
}

void CWaveTableProcessor::setSpectralView(bool on)
{
    if (on)
        prepareSpectralView();
    if ((spectralView != 0) != on)
        invalidate();
    spectralView = on ? 1 : 0;
}

void CWaveTableProcessor::setWindowSize(int32_t n)
{
    windowSize = std::clamp(n, kMinWindow, kMaxWindow);
    recomputeStep();
}

// -------------------------------------------------------------------------------------------------
// Rendering

uint64_t CWaveTableProcessor::getCacheKey(int32_t voice)
{
    if (tableKind == 0 || voice < 0 || voice >= kVoices)
        return 0;
    const float position = voicePositions[voice];
    const double scaled = std::isfinite(position) ? (2.0 + position) * 2047.0 : 0.0;
    const int64_t whole = static_cast<int64_t>(std::clamp(scaled, -1.0e15, 1.0e15));
    return (static_cast<uint64_t>(static_cast<uint32_t>(generation)) << 32) | (uint64_t(reverse) << 16) |
           (static_cast<uint64_t>(whole) & 0xFFFFu);
}

bool CWaveTableProcessor::needsRender(int32_t voice)
{
    if (dirty)
        return true;
    if (voice < 0 || voice >= kVoices)
        return false;
    return getCacheKey(voice) != cacheKeys[voice];
}

float* CWaveTableProcessor::getWave(int32_t voice)
{
    wavesHandedOut_ = true;
    if (tableKind == 0 || voice < 0 || voice >= kVoices)
        return renderedWaves[0];
    return renderedWaves[voice];
}

void CWaveTableProcessor::render(int32_t voice)
{
    if (voice < 0 || voice >= kVoices)
        return;
    Core::Threads::ScopedLock guard(&lock);
    float* work = work_;
    if (tableKind == 0) {
        std::memcpy(work, workWave, sizeof(work_));
        smoothSection(sectionA, false, work);
        smoothSection(sectionB, true, work);
    } else {
        float x = static_cast<float>(numWaves - 1) * voicePositions[voice];
        if (steppedIndex)
            x = std::trunc(x);
        readTable(x, work);
    }
    if (edgeFadeAmount > 0.0f)
        applyEdgeFade(work, std::clamp(waveSize, 0, kWave));
    if (spectralView && tableKind != 0)
        applySpectralView(work);

    // Freeform voices all read voice 0's wave, so that is the one rendered.
    float* out = getWave(voice);
    if (normalize)
        Core::vec_normalize(work, out, kWave, true, nullptr);
    else
        std::memcpy(out, work, sizeof(work_));
    if (tableKind == 1 || tableKind == 2)
        Core::vec_mul_const(out, kTableGain, out, kWave);
    cacheKeys[voice] = getCacheKey(voice);
    dirty = false;
    if (out == renderedWaves[0])
        noteRowChange();
}

void CWaveTableProcessor::readTable(float x, float* out)
{
    const float* table = reverse ? reversedData.get() : tableData.get();
    const int32_t a = sampleCount;
    if (a <= 0 || !table || !(x >= 0.0f)) {
        std::memset(out, 0, sizeof(float) * kWave);
        return;
    }
    const float d = std::clamp(x, 0.0f, static_cast<float>(std::max(wavesInTable - 1, 0)));
    const int32_t u = static_cast<int32_t>(d);
    const float frac = d - static_cast<float>(u);
    int32_t g = std::clamp(static_cast<int32_t>(1.0f + d), 1, std::max(numWaves - 1, 1));
    g = std::max(0, std::min(g, numWaves - 1));

    auto fractionOf = [a](float bound, int32_t fallback) {
        const double v = static_cast<double>(bound) * a;
        if (!(v >= 0.0) || v > a)
            return fallback;
        return static_cast<int32_t>(v);
    };
    const int32_t l = fractionOf(rangeStart, 0);
    const int32_t m = fractionOf(rangeEnd, a - 1);
    const float span = static_cast<float>(waveSize) * step;
    const int64_t w = static_cast<int64_t>(std::clamp(static_cast<double>(span), 0.0, 1.0e12));

    int64_t startU = 0;
    int64_t startG = 0;
    const int32_t mode = incrementMode >= kIncrement && incrementMode <= kSubdivide ? incrementMode : kIncrement;
    if (mode == kSubdivide) {
        // Without a second wave there is nothing to spread.
        const int64_t stride =
            numWaves >= 2 ? static_cast<int64_t>((static_cast<float>(m) - span - static_cast<float>(l)) /
                                                 static_cast<float>(numWaves - 1))
                          : 0;
        startU = std::max<int64_t>(0, l + u * stride);
        startG = std::max<int64_t>(0, l + g * stride);
    } else {
        const float stride = static_cast<float>(mode + 1) * span;
        startU = static_cast<int64_t>(std::min(static_cast<double>(l) + u * static_cast<double>(stride), 1.0e15));
        startG = static_cast<int64_t>(std::min(g * static_cast<double>(stride) + l, 1.0e15));
    }
    auto available = [a, w](int64_t start) {
        return static_cast<int32_t>(std::clamp<int64_t>(a - start, 0, w));
    };
    const int32_t A = available(startU);
    const int32_t B = available(startG);
    if (A <= 1 && B <= 1) {
        std::memset(out, 0, sizeof(float) * kWave);
        return;
    }
    const float* waveU = table + std::min<int64_t>(startU, a);
    const float* waveG = table + std::min<int64_t>(startG, a);

    if (step == 1.0f) {
        const int32_t na = std::min(A, kWave);
        const int32_t nb = std::min(B, kWave);
        if (na < kWave)
            std::memset(out, 0, sizeof(float) * kWave);
        Core::vec_mul_const(waveU, 1.0f - frac, out, na);
        Core::vec_add_product_const(waveG, frac, out, nb);
        return;
    }
    double p = 0.0;
    const double inc = step;
    for (int32_t i = 0; i < kWave; ++i, p += inc) {
        const int64_t k = static_cast<int64_t>(p);
        const float r = static_cast<float>(p - static_cast<double>(k));
        const float s0 = k < A ? waveU[k] : 0.0f;
        const float s1 = k + 1 < A ? waveU[k + 1] : s0;
        const float t0 = k < B ? waveG[k] : 0.0f;
        const float t1 = k + 1 < B ? waveG[k + 1] : t0;
        out[i] = (s0 + (s1 - s0) * r) * (1.0f - frac) + (t0 + (t1 - t0) * r) * frac;
    }
}

void CWaveTableProcessor::smoothSection(const Section& section, bool isSectionB, float* wave)
{
    const int32_t start = std::clamp(section.start, 0, kWave);
    const int32_t end = std::clamp(section.end, 0, kWave);
    const int32_t n = end - start;
    if (n <= 5)
        return;
    const float k = 1.0f - 0.55f * section.amount;
    const float c = k * k * k;
    // Unsmoothed means unchanged: the passes with coefficient 1 would still round.
    if (c == 1.0f)
        return;
    std::memcpy(aside_ + start, wave + start, sizeof(float) * static_cast<size_t>(n));
    onePoleCascade<4>(wave, start, end - 1, c, wave[start]);
    onePoleCascade<4>(wave, end - 1, start, c, wave[end - 1]);
    const int32_t q = n > 29 ? 15 : n / 2;
    for (int32_t j = 0; j < q; ++j) {
        const float w = static_cast<float>(0.5 - 0.5 * std::cos(kPi * j / q));
        if (isSectionB && start > 0) {
            const int32_t i = start + j;
            wave[i] = aside_[i] + (wave[i] - aside_[i]) * w;
        }
        if (end < kWave) {
            const int32_t i = end - 1 - j;
            wave[i] = aside_[i] + (wave[i] - aside_[i]) * w;
        }
    }
}

void CWaveTableProcessor::applyEdgeFade(float* s, int32_t N)
{
    const float amount = edgeFadeAmount;
    if (N <= 0)
        return;
    if (edgeFadeMode == kFadeZero || edgeFadeMode == kFadeSymmetry) {
        const int32_t n = static_cast<int32_t>(static_cast<float>(N / 2) * amount);
        for (int32_t i = 0; i < n; ++i) {
            if (edgeFadeMode == kFadeZero) {
                const float w = static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / n));
                s[i] *= w;
                s[N - 1 - i] *= w;
            } else {
                const float w = static_cast<float>(0.5 - 0.5 * std::cos(kPi * (1.0 - static_cast<double>(i) / n)));
                const float d = s[N - 1 - i] - s[i];
                s[i] += 0.5f * d * w;
                s[N - 1 - i] -= 0.5f * d * w;
            }
        }
        return;
    }
    if (edgeFadeMode != kFadeAdapt)
        return;
    float* t = aside_;
    const int32_t half = N / 2;
    for (int32_t k = 0; k < N; ++k)
        t[k] = s[(k + half) % N];
    const float base = 1.0f - 0.55f * amount;
    const float c = base * base * base;
    if (N >= 2) {
        onePoleCascade<21>(t, 0, N - 2, c, t[0]);
        onePoleCascade<21>(t, N - 2, 0, c, t[N - 2]);
    }
    // Short waves blend over half their length so the reads stay inside the rotated copy.
    const int32_t blend = std::min(200, half);
    for (int32_t j = 0; j < blend; ++j) {
        const float w = static_cast<float>(j) / static_cast<float>(blend);
        s[j] = t[half + j] + (s[j] - t[half + j]) * w;
        s[N - 1 - j] = t[half - j] + (s[N - 1 - j] - t[half - j]) * w;
    }
}

// Planned outside the lock, which the render waits for: a plan takes milliseconds.
void CWaveTableProcessor::prepareSpectralView()
{
    {
        Core::Threads::ScopedLock guard(&lock);
        if (fft1024_)
            return;
    }
    auto fft = std::make_unique<CRealFFT>(1024);
    Core::Threads::ScopedLock guard(&lock);
    if (!fft1024_)
        fft1024_ = std::move(fft);
}

void CWaveTableProcessor::applySpectralView(float* wave)
{
    int32_t o = 1;
    while (o < waveSize && o < kWave)
        o <<= 1;
    // A view turned on by writing the field, not through setSpectralView, has no set-up: the
    // render plans nothing, so such a wave stays as it is.
    if (o == 1024 && !fft1024_)
        return;
    CRealFFT& fft = o == 1024 ? *fft1024_ : *fft2048_;
    const float* phases = sawtoothPhases();
    float* bins = spectrum_;
    fft.forward(wave, bins);
    const int32_t last = std::min(o / 2, fft.getSize() / 2);
    for (int32_t b = 0; b <= last; ++b) {
        const float magnitude = std::hypot(bins[2 * b], bins[2 * b + 1]);
        const std::complex<float> z = std::polar(magnitude, phases[b]);
        bins[2 * b] = z.real();
        bins[2 * b + 1] = z.imag();
    }
    fft.inverse(bins, wave);
}

// -------------------------------------------------------------------------------------------------
// Loading

bool CWaveTableProcessor::prepareTable(const float* samples, int64_t available, int64_t waveSizeIn, int64_t wavesIn,
                                       double transposeIn, float gain, PreparedTable* out)
{
    // The geometry first: a wave longer than the render's buffer or a table without waves
    // cannot be read.
    if (!samples || available < 1 || waveSizeIn < 1 || waveSizeIn > kWave || wavesIn < 1)
        return false;
    const int64_t count = std::min<int64_t>(waveSizeIn * wavesIn, available);
    if (count < 1 || count > std::numeric_limits<int32_t>::max() - 1)
        return false;
    PreparedTable table;
    table.samples = allocateSamples(count + 1);
    table.reversed = allocateSamples(count + 1);
    if (!table.samples || !table.reversed)
        return false;
    float* dst = table.samples.get();
    for (int64_t i = 0; i < count; ++i) {
        const float v = samples[i] * gain;
        dst[i] = std::isfinite(v) ? v : 0.0f;
    }
    dst[count] = 0.0f;
    Core::vec_reverse(dst, table.reversed.get(), static_cast<int>(count));
    table.reversed[count] = 0.0f;
    table.count = static_cast<int32_t>(count);
    table.waveSize = static_cast<int32_t>(waveSizeIn);
    table.waves = static_cast<int32_t>(std::min<int64_t>(wavesIn, std::numeric_limits<int32_t>::max()));
    table.transpose = transposeIn;
    *out = std::move(table);
    return true;
}

bool CWaveTableProcessor::prepareFromRecord(const wavetable_data_t& record, bool applyGain, PreparedTable* out)
{
    const float gain = applyGain && std::isfinite(record.gain) ? record.gain : 1.0f;
    return prepareTable(record.data, record.numSamples, record.waveSize, record.numWaves, record.transpose, gain, out);
}

void CWaveTableProcessor::installTable(PreparedTable& table)
{
    {
        Core::Threads::ScopedLock guard(&lock);
        tableData.swap(table.samples);
        reversedData.swap(table.reversed);
        wavesInTable = table.waves;
        tableTranspose = table.transpose;
        transpose = table.transpose;
        waveSize = table.waveSize;
        length = waveSize;
        waveLimit = wavesInTable;
        sampleCount = table.count;
        ownsTables = 1;
        if (tableKind == 2) {
            numWaves = wavesInTable;
            waveLimit = wavesInTable;
        }
        recomputeStep();
        loadedWaveSize = waveSize;
        loadedWaves = wavesInTable;
        loadedTranspose = static_cast<int32_t>(tableTranspose);
        invalidate();
    }
    // The old buffers go here, outside the lock (the prepared record now holds them).
    table.samples.reset();
    table.reversed.reset();
}

bool CWaveTableProcessor::importSample(const char* path)
{
    if (!path)
        return false;
    wavetable_data_t record(true);
    record.release();
    bool read = false;
    if (Core::has_extension(path, "wav|aif|aiff")) {
        read = loadRawAudioFile(record, path);
    } else {
        Core::CFileDataStream stream;
        read = stream.open(path) && readQrvlWavetable(record, stream);
    }
    PreparedTable table;
    if (!read || !prepareFromRecord(record, true, &table))
        return false;
    installTable(table);
    setBaseKey(-waveSize);
    if (incrementMode != kIncrement)
        invalidate();
    incrementMode = kIncrement;
    waveLimit = kMaxWaves;
    setHostParameter(kParamNumWaves, std::max(0.0f, static_cast<float>(wavesInTable - 1) / 256.0f));
    return true;
}

bool CWaveTableProcessor::loadResamplerFile(const char* path)
{
    PreparedTable table;
    bool ready = false;
    if (path && Core::has_extension(path, "rsmpl")) {
        std::unique_ptr<Core::IStreamInterface> stream(ContentResolver::get().openContentStream(path));
        if (stream) {
            CResamplerFile file(1);
            if (file.loadFromStream(stream.get())) {
                float** channels = file.getSampleBuffers();
                ready = channels && prepareTable(channels[0], file.getNumFrames(), file.waveSize, file.numWaves,
                                                 file.transpose, 1.0f, &table);
            }
        }
    } else if (path) {
        wavetable_data_t record(true);
        record.release();
        ready = loadRawAudioFile(record, path) && prepareFromRecord(record, true, &table);
    }
    if (!ready) {
        // A table in place stays with its geometry and pitch; without one the defaults apply.
        if (sampleCount == 0) {
            tableTranspose = -12.0;
            waveSize = kWave;
            wavesInTable = kMaxWaves;
            fileName.clear();
        }
        return false;
    }
    fileName.clear();
    installTable(table);
    return true;
}

bool CWaveTableProcessor::loadTableFile(const char* path)
{
    if (!path || !*path)
        return false;
    const IContentResolver& content = ContentResolver::get();
    wavetable_data_t record(true);
    record.release();
    bool read = false;
    {
        std::unique_ptr<Core::IStreamInterface> stream(content.openContentStream(path));
        read = stream && readQrvlWavetable(record, *stream);
    }
    if (read) {
        std::unique_ptr<Core::IStreamInterface> tune(content.openContentStream((std::string(path) + ".tune").c_str()));
        readWavetableTuneText(record, tune.get());
    }
    PreparedTable table;
    if (!read || !prepareFromRecord(record, true, &table))
        return false;
    fileName = Core::get_last_path_component(path);
    installTable(table);
    setBaseKey(baseKey);
    return true;
}

bool CWaveTableProcessor::loadWavetableFile(IContentFile* entry)
{
    if (!entry)
        return false;
    uint32_t size = 0;
    void* bytes = entry->readData(&size);
    if (!bytes)
        return false;
    const std::string& path = entry->getAbsolutePath();
    wavetable_data_t record(true);
    record.release();
    bool read = false;
    {
        Core::CMemoryDataStream stream(bytes, static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX)),
                                       Core::CMemoryDataStream::kBorrowed);
        if (Core::has_extension(path.c_str(), "wav")) {
            read = loadRawWavFile(record, stream);
        } else {
            read = readQrvlWavetable(record, stream);
            if (read) {
                const std::string& reference = entry->getContentReference();
                const std::string tune = (reference.empty() ? path : reference) + ".tune";
                std::unique_ptr<Core::IStreamInterface> text(
                    ContentResolver::get().openContentStream(tune.c_str()));
                readWavetableTuneText(record, text.get());
            }
        }
    }
    IContentFile::freeData(bytes);
    PreparedTable table;
    if (!read || !prepareFromRecord(record, true, &table))
        return false;
    fileName = Core::get_last_path_component(path.c_str());
    invalidate();
    installTable(table);
    return true;
}

// -------------------------------------------------------------------------------------------------
// Host parameters

void CWaveTableProcessor::setHostParameter(int32_t parameter, float normalized)
{
    if (!services_)
        return;
    if (Ostra::IPluginParameter* p = services_->getModuleParameter(kOscillatorKind, index_, parameter))
        p->setNormalized(normalized, kOriginProgram);
}

void CWaveTableProcessor::setHostParameterPlain(int32_t parameter, float plain)
{
    if (!services_)
        return;
    if (Ostra::IPluginParameter* p = services_->getModuleParameter(kOscillatorKind, index_, parameter))
        p->setNormalized(p->toNormalized(plain), kOriginProgram);
}

// -------------------------------------------------------------------------------------------------
// Freeform chunk

void CWaveTableProcessor::writeFreeformData(Core::CDataStore& store)
{
    const int32_t n = tableKind == 0 ? kWave : std::clamp(waveSize, 0, kWave);
    std::vector<uint8_t> chunk(kFreeformHeader + 4 * static_cast<size_t>(n));
    putInt(&chunk[0], 1);
    putInt(&chunk[4], n);
    putInt(&chunk[8], 2);
    putInt(&chunk[12], sectionA.end);
    putFloat(&chunk[16], sectionA.amount);
    putFloat(&chunk[20], sectionB.amount);
    std::memcpy(&chunk[kFreeformHeader], workWave, 4 * static_cast<size_t>(n));
    store.set_data("freeform_chunk", chunk.data(), static_cast<uint32_t>(chunk.size()));
}

CWaveTableProcessor::FreeformResult CWaveTableProcessor::readFreeformLocked(Core::CDataStore& store)
{
    Core::Threads::ScopedLock guard(&lock);
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("freeform_chunk", &data, &size);
    if (data && size >= kFreeformHeader) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The section amounts are 0..1 parameters; a stored number that is not one keeps 0.
        setEdgeValue(0, clamp01(readFiniteFloat(bytes + 16, 0.0f)));
        setEdgeValue(1, clamp01(readFiniteFloat(bytes + 20, 0.0f)));
        const int32_t split = std::clamp(readInt(bytes + 12), 0, kWave);
        sectionA.end = split;
        sectionB.start = split;
        invalidate();
        const int32_t held = static_cast<int32_t>((size - kFreeformHeader) / 4);
        const int32_t n = std::min({readInt(bytes + 4), kWave, held});
        if (n <= 0) {
            waveSize = 1;
        } else {
            copyFiniteSamples(bytes + kFreeformHeader, workWave, n);
            waveSize = n;
        }
        pointBaseAtVoiceZero(waveSize);
        render(0);
    } else {
        clearTables();
    }
    transpose = -12.0;
    invalidate();
    return FreeformResult{sectionA.amount, sectionB.amount, sectionA.end};
}

void CWaveTableProcessor::publishFreeform(const FreeformResult& result)
{
    setHostParameter(kParamSmoothA, result.amountA);
    setHostParameter(kParamSmoothB, result.amountB);
    setHostParameter(kParamSmoothSplit, static_cast<float>(result.split) / static_cast<float>(kWave));
}

void CWaveTableProcessor::readFreeformData(Core::CDataStore& store)
{
    // The parameters are published after the lock is left: their application takes the
    // oscillator-parameter lock, which other holders take before the processing lock.
    publishFreeform(readFreeformLocked(store));
}

void CWaveTableProcessor::writeFreeformChunk(Core::CDataStore& store, Ostra::IPluginParameter* const* parameters,
                                             int32_t count)
{
    writeFreeformData(store);
    const ModuleParameterList list = collectModuleParameters(parameters, count);
    const int32_t stored = list.count();
    store.set_data("num_param", &stored, 4);
    const int32_t on = normalize ? 1 : 0;
    store.set_data("normalize", &on, 4);
    saveModuleParameters(&store, list.values.data(), list.descriptors.data(), stored, index_, 8, 0);
}

void CWaveTableProcessor::readFreeformChunk(Core::CDataStore& store, Ostra::IPluginParameter* const* parameters,
                                            int32_t count)
{
    ModuleParameterList list = collectModuleParameters(parameters, count);
    FreeformResult result;
    {
        Core::Threads::ScopedLock core(coreLock());
        result = readFreeformLocked(store);
        int32_t stored = count;
        readStoredInt(store, "num_params", &stored);
        int32_t on = 0;
        readStoredInt(store, "normalize", &on);
        if ((on != 0) != (normalize != 0))
            invalidate();
        normalize = on != 0 ? 1 : 0;
        // The values as they are when read under the lock.
        for (int32_t i = 0; i < list.count(); ++i)
            list.values[size_t(i)] = static_cast<float>(list.parameters[size_t(i)]->getNormalized());
        // A preset saved from another oscillator carries that oscillator's names.
        const int32_t source = findStoredModuleIndex(&store, list.descriptors.data(), list.count(), index_, 8, 0);
        loadModuleParameters(list.values.data(), &store, stored, list.descriptors.data(), list.count(), source, 8, 0,
                             nullptr, nullptr);
    }
    publishFreeform(result);
    for (int32_t i = 0; i < list.count(); ++i)
        list.parameters[size_t(i)]->setNormalized(list.values[size_t(i)], kOriginProgram);
}

// -------------------------------------------------------------------------------------------------
// Resampler data

void CWaveTableProcessor::writeResamplerData(Core::CDataStore& store)
{
    store.set_data("custom_root", &windowSize, 4);
    std::shared_ptr<float[]> table;
    int32_t s = 0;
    {
        Core::Threads::ScopedLock guard(&lock);
        table = tableData;
        s = table ? std::max(sampleCount, 0) : 0;
    }
    std::vector<uint8_t> chunk(kResamplerHeader + 4 * static_cast<size_t>(s));
    putInt(&chunk[0], 1);
    putInt(&chunk[4], numWaves);
    putInt(&chunk[8], s);
    putInt(&chunk[12], incrementMode);
    putInt(&chunk[16], baseKey);
    putFloat(&chunk[20], rangeStart);
    putFloat(&chunk[24], rangeEnd);
    putInt(&chunk[28], edgeFadeMode);
    putFloat(&chunk[32], edgeFadeAmount);
    if (s >= 1)
        std::memcpy(&chunk[kResamplerHeader], table.get(), 4 * static_cast<size_t>(s));
    store.set_data("resampler_data", chunk.data(), static_cast<uint32_t>(chunk.size()));
}

void CWaveTableProcessor::readResamplerData(Core::CDataStore& store)
{
    int32_t window = kDefaultWindow;
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("resampler_data", &data, &size);
    readStoredInt(store, "custom_root", &window);
    setWindowSize(window);
    resetVolumeEnvelope();
    // An entry shorter than its header counts as missing.
    if (!data || size < kResamplerHeader) {
        invalidate();
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (readInt(bytes) != 1) {
        invalidate();
        return;
    }
    const int32_t waves = std::max(readInt(bytes + 4), 1);
    const int32_t held = static_cast<int32_t>((size - kResamplerHeader) / 4);
    const int32_t s = std::clamp(readInt(bytes + 8), 0, held);
    PreparedTable table;
    if (s > 0) {
        table.samples = allocateSamples(int64_t(s) + 1);
        table.reversed = allocateSamples(int64_t(s) + 1);
        if (table.samples && table.reversed) {
            copyFiniteSamples(bytes + kResamplerHeader, table.samples.get(), s);
            table.samples[s] = 0.0f;
            Core::vec_reverse(table.samples.get(), table.reversed.get(), s);
            table.reversed[s] = 0.0f;
        } else {
            table.samples.reset();
            table.reversed.reset();
        }
    }
    const int32_t fadeMode = readInt(bytes + 28);
    const float fadeAmount = clamp01(readFiniteFloat(bytes + 32, 0.0f));
    const float start = readFiniteFloat(bytes + 20, 0.0f);
    const float end = readFiniteFloat(bytes + 24, 1.0f);
    {
        Core::Threads::ScopedLock core(coreLock());
        Core::Threads::ScopedLock guard(&lock);
        tableData.swap(table.samples);
        reversedData.swap(table.reversed);
        sampleCount = tableData ? s : 0;
        ownsTables = 1;
        incrementMode = readInt(bytes + 12);
        baseKey = readInt(bytes + 16);
        edgeFadeMode = fadeMode;
        edgeFadeAmount = fadeAmount;
        waveSize = kWave;
        tableTranspose = -12.0;
        wavesInTable = waves;
        waveLimit = kMaxWaves;
        transpose = -12.0;
        if (baseKey > 0)
            baseKey = std::clamp(baseKey, 12, 48);
        recomputeStep();
        pointBaseAtVoiceZero(kWave);
    }
    table.samples.reset();
    table.reversed.reset();
    // Published after the locks are left (see readFreeformData); the range and wave count
    // reach the processor through the parameters' application.
    setHostParameterPlain(kParamEdgeFadeMode, static_cast<float>(fadeMode));
    setHostParameterPlain(kParamNumWaves, static_cast<float>(waves));
    setHostParameter(kParamEdgeFade, fadeAmount);
    setHostParameter(kParamStartSample, start);
    setHostParameter(kParamEndSample, end);
    invalidate();
}

// -------------------------------------------------------------------------------------------------
// Volume envelope

void CWaveTableProcessor::writeVolumeEnvelope(Core::CDataStore& store)
{
    for (int32_t i = 0; i < kNumEnvValues; ++i)
        store.set_data(kEnvKeys[i], &env[i], 4);
}

void CWaveTableProcessor::readVolumeEnvelope(Core::CDataStore& store)
{
    resetVolumeEnvelope();
    for (int32_t i = 0; i < kNumEnvValues; ++i) {
        void* data = nullptr;
        uint32_t size = 0;
        store.get_data(kEnvKeys[i], &data, &size);
        if (data && size == 4)
            env[i] = readFiniteFloat(static_cast<const uint8_t*>(data), kEnvDefaults[i]);
    }
}

void CWaveTableProcessor::resetVolumeEnvelope() { std::copy(std::begin(kEnvDefaults), std::end(kEnvDefaults), env); }

void CWaveTableProcessor::setEnvStartTime(float x)
{
    x = clamp01(x);
    env[kEnvStartTime] = x;
    env[kEnvEndTime] = std::max(env[kEnvEndTime], x);
}

void CWaveTableProcessor::setEnvEndTime(float x)
{
    x = clamp01(x);
    env[kEnvEndTime] = x;
    env[kEnvStartTime] = std::min(env[kEnvStartTime], x);
}

float CWaveTableProcessor::evalVolumeEnvelope(float x) const
{
    if (tableKind == 0)
        return 1.0f;
    auto mod = [this](int32_t i, float base) { return modulated(base, envModA[i], envModB[i]); };
    const float ts = clamp01(mod(kEnvStartTime, env[kEnvStartTime]));
    const float te = clamp01(mod(kEnvEndTime, env[kEnvEndTime]));
    float from = 1.0f;
    float to = 1.0f;
    float g = 0.0f;
    float u = 0.0f;
    if (x < ts) {
        if (ts <= 0.0f)
            return 1.0f;
        from = clamp01(mod(kEnvStartLevel, env[kEnvStartLevel]));
        g = 20.0f - 40.0f * clamp01(mod(kEnvStartCurve, (env[kEnvStartCurve] + 20.0f) / 40.0f));
        u = x / ts;
    } else {
        const float m = std::max(ts, te);
        if (x < m || m >= 1.0f)
            return 1.0f;
        to = clamp01(mod(kEnvEndLevel, env[kEnvEndLevel]));
        g = 40.0f * clamp01(mod(kEnvEndCurve, (env[kEnvEndCurve] + 20.0f) / 40.0f)) - 20.0f;
        u = (x - m) / (1.0f - m);
    }
    // A position outside the table would put the curve's pole inside the segment.
    u = clamp01(u);
    return from + (to - from) * envelopeShape(u, g);
}
