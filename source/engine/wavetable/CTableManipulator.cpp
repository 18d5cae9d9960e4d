/*
 * Turns the cycles of a wave source into filtered spectra, one per row, and hands out band-limited
 * waves made from them. Setters store a value and raise dirty bits on rows; renderRow later takes
 * the row's lock, fetches the unfiltered spectrum from the cache or renders it (source, rate
 * crush, FM/AM, bend, formant, sync, bit crush, forward transform), and passes it to the spectral
 * stage. That stage multiplies in the filter, variation and editable gains and leaves the result
 * as the pending spectrum, which a swap makes live for reading. Gain curves are either one shared
 * neutral array, recognised by its address, or storage of their owner. The transforms must exist
 * before a row renders, so prepareRows comes first when the constructor deferred it.
 */
#include "source/engine/wavetable/CTableManipulator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <span>
#include <boost/thread/mutex.hpp>

#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/engine/wavetable/CBasicWaveForm.h"
#include "source/engine/wavetable/CWavePlayer.h"
#include "source/engine/wavetable/CrtRand.h"
#include "source/engine/wavetable/SmoothTableSeam.h"
#include "source/engine/wavetable/SpectralShaping.h"
#include "source/engine/wavetable/TableWaveTransforms.h"

namespace {

// Parameter changes on any thread mark rows dirty while the worker or a voice start reads and
// renders them: the flags are read and written whole.
void markRowDirty(ManipulatorRow& row, uint32_t flags)
{
    // An atomic OR keeps the bits that another thread raises at the same moment; a plain read and
    // write could drop them.
    std::atomic_ref<uint32_t>(row.dirtyFlags).fetch_or(flags, std::memory_order_relaxed);
}

uint32_t dirtyFlagsOf(const ManipulatorRow& row)
{
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(row.dirtyFlags)).load(std::memory_order_relaxed);
}

constexpr int kWave = TableWave::kWaveLength;
constexpr int kSpectrumFloats = 2 * CTableManipulator::kBins;
static_assert(SharedSpectra::kFloats == 2 * ManipulatorRow::kBufferRoom, "a shared spectrum stands for a row's buffer");
// Bins 0..kWave/2: what a forward transform of one wave writes.
constexpr int kProducedFloats = kWave + 2;
constexpr float kMaxGain = 2.0f;
// A sweep of 0 or more gives a step of 0 or more, so a row's first spectral stage sees a changed
// step and composes its gains.
constexpr int32_t kNoSweepStep = -1;
constexpr double kDefaultVariationTime = 100.0;
constexpr float kDefaultVariationStrength = 0.9f;
constexpr uint64_t kDefaultVariationSeed = 243;
constexpr int kFirstCustomShape = 9;
constexpr int kCustomTableLength = 1023;

// All 1: the curves of a row while they are neutral, shared read-only by every row.
constexpr int kCurveFloats = 2 * ManipulatorRow::kBufferRoom;
constexpr std::array<float, kCurveFloats> makeNeutralCurve()
{
    std::array<float, kCurveFloats> curve{};
    curve.fill(1.0f);
    return curve;
}
// The address matters as much as the values: the code compares curve pointers with this array to
// skip work, and another array full of 1 would not be recognised as neutral.
alignas(16) constexpr std::array<float, kCurveFloats> kNeutralCurve = makeNeutralCurve();
static_assert(kCurveFloats >= kSpectrumFloats, "the neutral curve stands for the filter's gains too");

// Curve pointers change under the row's lock while a display reads them without it.
void publishCurve(const float*& curve, const float* to)
{
    // The release store pairs with the acquire load in curveOf: a reader that gets the new pointer
    // also sees the floats written before it was published.
    std::atomic_ref<const float*>(curve).store(to, std::memory_order_release);
}

const float* curveOf(const float* const& curve)
{
    return std::atomic_ref<const float*>(const_cast<const float*&>(curve)).load(std::memory_order_acquire);
}

void publishNeutralCurves(ManipulatorRow& row)
{
    publishCurve(row.gainPairs, kNeutralCurve.data());
    publishCurve(row.variationCurve, kNeutralCurve.data());
    publishCurve(row.filterCurve, kNeutralCurve.data());
}

// The row's settings and neutral curves; its transforms come with prepareRows.
void initRow(ManipulatorRow& row, ManipulatorRowBuffers& buffers, int index)
{
    // The row comes zeroed from calloc, so just the fields whose start value is not 0, or is a
    // pointer, are set here.
    row.index = index;
    row.crusher = 1.0f;
    row.lastSweepStep = kNoSweepStep;
    row.filterKey = Spectral::kNoFilterKey;
    // Live and pending start on different buffers, so that a first render into the row's own
    // memory cannot overwrite what is being read.
    row.liveSpectrum = buffers.spectrumA;
    row.pendingSpectrum = buffers.spectrumB;
    row.buffers = &buffers;
    publishNeutralCurves(row);
    row.variationTime = kDefaultVariationTime;
    row.variationStrength = kDefaultVariationStrength;
    row.variationSeed = kDefaultVariationSeed;
}

void prepareRowTransforms(ManipulatorRow& row)
{
    row.fftForward = new CRealFFT(kWave);
    row.fftInverse = new CRealFFT(kWave);
}

// Where a curve that is about to be built goes: the row's own storage, which takes the neutral
// values first when the row read the shared curve until now (a build may leave bins alone).
float* ownCurve(const float* current, float* storage, int floats)
{
    // Without this fill, bins that a build leaves alone would keep stale values from an earlier
    // curve, for example one built before the strength went to 0 and came back.
    if (current != storage)
        std::fill(storage, storage + floats, 1.0f);
    return storage;
}

// The 0.02 catches values that land just below a whole number before the cast cuts the fraction
// off: 2.99 becomes 3.01 and gives 3, while 2.9 still gives 2.
int32_t optionOf(float x) { return static_cast<int32_t>(x + 0.02f); }

// A gain that is not a number counts as 0, like a gain at or below 0.
float clampGain(float g) { return g > 0.0f ? std::min(g, kMaxGain) : 0.0f; }

const float* customTableOf(const float* const* tables, int32_t shape)
{
    // Shapes 9, 10 and 11 map to tables 0, 1 and 2; shape 8 gives -1 and shape 12 gives 3, and
    // both return null.
    const int32_t i = shape - kFirstCustomShape;
    return i >= 0 && i < 3 ? tables[i] : nullptr;
}

}  // namespace

// Table samples to advance per output frame at 44,100 Hz for a cycle of 2048 samples: 440 Hz gives
// about 20.43, and a step of 1 is about 21.5 Hz.
double tableStepForFrequency(double frequency) { return frequency * 2048.0 / 44100.0; }

// With deferRows the transforms stay null until prepareRows runs; in that state renderRow returns
// at once and leaseBandLimitedWave gives silence.
CTableManipulator::CTableManipulator(bool deferRows) : rowLocks(std::make_unique<boost::mutex[]>(kRows))
{
    rowMemory.reset(static_cast<ManipulatorRow*>(std::calloc(kRows, sizeof(ManipulatorRow))));
    // calloc reports failure with null instead of throwing, so the usual exception is raised by
    // hand before any row is touched.
    if (!rowMemory)
        throw std::bad_alloc();
    bufferMemory = os::ZeroPageArray<ManipulatorRowBuffers>(kRows);
    rows = rowMemory.get();
    for (int v = 0; v < kRows; ++v)
        initRow(rows[v], bufferMemory[size_t(v)], v);
    publishCurve(spectrumGains, kNeutralCurve.data());
    Core::Threads::create_lock(lock);
    cache = new CManipulatorCache();
    if (!deferRows)
        prepareRows();
}

void CTableManipulator::prepareRows()
{
    // The quick exit without the lock. Acquire pairs with the release store at the end, so a
    // thread that reads true also sees the transform pointers.
    if (rowsReady.load(std::memory_order_acquire))
        return;
    Core::Threads::ScopedLock guard(&lock);
    // Another thread may have made the transforms while this one waited for the lock; making them
    // again would leak the first set.
    if (rowsReady.load(std::memory_order_relaxed))
        return;
    for (ManipulatorRow& row : std::span(rows, kRows))
        prepareRowTransforms(row);
    // Set last, after every row has both transforms, since a reader of the flag takes it as leave
    // to use them.
    rowsReady.store(true, std::memory_order_release);
}

CTableManipulator::~CTableManipulator()
{
    delete cache;
    for (ManipulatorRow& row : std::span(rows, kRows)) {
        // Both pointers are still null when the rows were deferred and never prepared, and
        // deleting null does nothing.
        delete row.fftForward;
        delete row.fftInverse;
    }
    Core::Threads::destroy_lock(lock);
}

// ---------------------------------------------------------------------------------------------
// Cache and source

void CTableManipulator::setCacheEnabled(bool on)
{
    cacheEnabled = on ? 1 : 0;
    if (!on) {
        // From here on null stands for no cache; clearCache, setCacheDisabled and renderRow test
        // the pointer before they use it.
        delete cache;
        cache = nullptr;
    }
}

void CTableManipulator::clearCache()
{
    if (cache)
        cache->clear();
}

void CTableManipulator::setCacheDisabled(bool value)
{
    if (cache)
        cache->setDisabled(value);
}

void CTableManipulator::markAllRows(uint32_t flags, bool requestRender)
{
    for (ManipulatorRow& row : std::span(rows, kRows)) {
        markRowDirty(row, flags);
        if (requestRender)
            row.renderRequested = 1;
    }
}

void CTableManipulator::setSource(CBasicWaveForm* newSource)
{
    Core::Threads::ScopedLock guard(&lock);
    // The pointer is kept but not owned: the destructor does not delete the source, so it must
    // outlive its use here. Null is accepted and renders as silence.
    source = newSource;
    markAllRows(kRenderFlag, false);
    // Cached spectra were rendered from the previous source and must not be found for the new one.
    clearCache();
}

void CTableManipulator::invalidateAllRows()
{
    markAllRows(kRenderFlag, false);
    clearCache();
}

// ---------------------------------------------------------------------------------------------
// Row settings

void CTableManipulator::setRowParam(int v, int k, float x)
{
    ManipulatorRow& row = rows[v];
    // The parameter number doubles as its dirty bit, so k = 3 raises 8. Neither v nor k is checked
    // here, so callers must pass valid ones.
    const uint32_t bit = 1u << k;
    auto storeFloat = [&](float& field) {
        if (field != x)
            markRowDirty(row, bit);
        field = x;
    };
    // Options are compared after rounding, so moving from 1.0 to 1.01 stays on option 1 and does
    // not make the row dirty.
    auto storeOption = [&](int32_t& field) {
        const int32_t value = optionOf(x);
        if (field != value)
            markRowDirty(row, bit);
        field = value;
    };
    switch (k) {
    case kXCite: storeFloat(row.xcite); break;
    case kXCiteMode: storeOption(row.xciteMode); break;
    case kFormant: storeFloat(row.formant); break;
    case kFormantMode: storeOption(row.formantMode); break;
    case kCrusherMode: storeOption(row.crusherMode); break;
    case kCrusher: storeFloat(row.crusher); break;
    case kSync: storeFloat(row.sync); break;
    case kSyncBase:
        // Compared as the float against the stored option.
        if (x != static_cast<float>(row.syncBase))
            markRowDirty(row, bit);
        // Because the test above uses the raw float, passing 1.99 twice stores option 2 both times
        // and marks the row both times; the cost is an extra render, not a different result.
        row.syncBase = optionOf(x);
        break;
    // Sweep and flip mark the row even when the value is unchanged; the spectral stage then
    // decides by steps of 1/512 whether the gains need composing again.
    case kSweep: row.sweep = x; markRowDirty(row, bit); break;
    case kFlip: row.flip = x; markRowDirty(row, bit); break;
    case kLPF: storeFloat(row.lpf); break;
    case kHPF: storeFloat(row.hpf); break;
    case kSlope: storeFloat(row.slope); break;
    default: break;
    }
}

void CTableManipulator::setVariationTime(int v, double t)
{
    ManipulatorRow& row = rows[v];
    // At strength 0 the variation curve is flat and the time has no effect, so the row stays as it
    // is. The time is stored all the same and counts once the strength rises.
    if (t != row.variationTime && row.variationStrength > 0.0f)
        markRowDirty(row, kRenderFlag | kGainsFlag);
    row.variationTime = t;
}

void CTableManipulator::setVariationStrength(int v, float s)
{
    ManipulatorRow& row = rows[v];
    if (s != row.variationStrength)
        markRowDirty(row, kRenderFlag | kGainsFlag);
    row.variationStrength = s;
}

void CTableManipulator::setVariationSeed(int v, uint64_t seed)
{
    ManipulatorRow& row = rows[v];
    if (seed != row.variationSeed)
        markRowDirty(row, kRenderFlag | kGainsFlag);
    row.variationSeed = seed;
}

// The switch decides where the filter enters. When on, it is composed into the gains together with
// sweep and flip; when off, it is a separate factor. Readers must follow the same switch or they
// would apply the filter twice or not at all.
void CTableManipulator::setFilterSweep(int v, bool on)
{
    std::atomic_ref<uint8_t>(filterSweep).store(on ? 1 : 0, std::memory_order_relaxed);
    markRowDirty(rows[v], kRenderFlag);
}

void CTableManipulator::setFMSmoothing(int, bool on) { fmSmoothing = on ? 1 : 0; }

void CTableManipulator::setTableFMAMEnabled(int v, bool on)
{
    const uint8_t value = on ? 1 : 0;
    if (value != fmamEnabled)
        markRowDirty(rows[v], kRenderFlag);
    fmamEnabled = value;
}

void CTableManipulator::setTableFMShape(int v, int32_t shape)
{
    fmShapeFunction = getFMShapeFunction(shape);
    if (shape != fmShape) {
        markRowDirty(rows[v], kRenderFlag);
        // The cache key holds the FM/AM rate and amounts but not the shape, so without this a
        // spectrum cached under the old shape would be returned for the new one.
        clearCache();
    }
    fmShape = shape;
}

void CTableManipulator::setTableAMShape(int v, int32_t shape)
{
    amShapeFunction = getAMShapeFunction(shape);
    if (shape != amShape) {
        markRowDirty(rows[v], kRenderFlag);
        // The AM shape is missing from the cache key as well.
        clearCache();
    }
    amShape = shape;
}

void CTableManipulator::setTableAMAmount(int v, float amount)
{
    if (amount != amAmount[v])
        markRowDirty(rows[v], kRenderFlag);
    amAmount[v] = amount;
}

void CTableManipulator::setTableFMAmount(int v, float amount)
{
    if (amount != fmAmount[v])
        markRowDirty(rows[v], kRenderFlag);
    fmAmount[v] = amount;
}

void CTableManipulator::setTableFMAMRate(int v, float value, int32_t mode)
{
    if (value != fmamRateValue[v] || mode != rateMode)
        markRowDirty(rows[v], kRenderFlag);
    rateMode = mode;
    // The raw value is kept next to the derived ratio because both the change test above and the
    // cache key use the value as set.
    fmamRateValue[v] = value;
    fmamRate[v] = computeModRatio(value, mode);
}

void CTableManipulator::setCustomShapeTable(int i, const float* table)
{
    if (i >= 0 && i < 3)
        customShapeData[i] = table;
}

// ---------------------------------------------------------------------------------------------
// The editable spectral filter

void CTableManipulator::writeSpectrum(const float* gains)
{
    float* own = spectrumGainStorage.get();
    // Each gain is written twice, for the real and imaginary float of its bin, so the spectral
    // stage can multiply float by float. A gain of 1.5 at bin 3 fills entries 6 and 7; a gain of 5
    // is stored as 2.
    for (int i = 0; i < kBins; ++i)
        own[2 * i] = own[2 * i + 1] = clampGain(gains[i]);
    publishCurve(spectrumGains, own);
    markAllRows(kRenderFlag | kGainsFlag, true);
}

void CTableManipulator::setSpectrumData(const float* values, int n)
{
    // Too few values leave the present gains untouched instead of filling the rest with a guess.
    if (!values || n < kBins)
        return;
    if (n == kBins) {
        writeSpectrum(values);
        return;
    }
    float gains[kBins];
    // Longer input is thinned by picking, not averaging: with twice kBins values the scale is 2
    // and bin i takes values[2 * i]. The last index stays below n because n is larger than kBins
    // here.
    const float scale = static_cast<float>(n) * (1.0f / kBins);
    for (int i = 0; i < kBins; ++i)
        gains[i] = values[static_cast<int>(static_cast<float>(i) * scale)];
    writeSpectrum(gains);
}

void CTableManipulator::readSpectrum(float* out) const
{
    const float* gains = curveOf(spectrumGains);
    for (int i = 0; i < kBins; ++i)
        out[i] = gains[2 * i];
}

void CTableManipulator::copySpectrumGainsFrom(const CTableManipulator& other)
{
    const float* from = curveOf(other.spectrumGains);
    // The neutral array is static, so its address can be shared. Gains in the other object's
    // storage are copied instead, since a pointer to them would dangle once that object is gone.
    if (from == kNeutralCurve.data()) {
        publishCurve(spectrumGains, from);
    } else {
        std::copy(from, from + kSpectrumFloats, spectrumGainStorage.get());
        publishCurve(spectrumGains, spectrumGainStorage.get());
    }
    markAllRows(kRenderFlag | kGainsFlag, true);
}

void CTableManipulator::resetSpectra()
{
    publishCurve(spectrumGains, kNeutralCurve.data());
    for (ManipulatorRow& row : std::span(rows, kRows)) {
        // Forgetting the key forces the next render to rebuild the filter. Otherwise unchanged
        // filter settings would match the old key and the neutral curve published below would stay
        // in place.
        row.filterKey = Spectral::kNoFilterKey;
        publishNeutralCurves(row);
    }
}

void CTableManipulator::readRowSpectrum(int v, float* out) const
{
    const ManipulatorRow& row = rows[v];
    const float* gains = curveOf(row.gainPairs);
    const float* filter = curveOf(row.filterCurve);
    // Gains hold two floats per bin and the filter one, hence the different indices. With the
    // sweep on, the filter is already part of the gains.
    for (int i = 0; i < kBins; ++i)
        out[i] = filterSweepOn() ? gains[2 * i] : gains[2 * i] * filter[i];
}

// ---------------------------------------------------------------------------------------------
// Rendering

bool CTableManipulator::isRowDirty(int v)
{
    // The source is asked too, because a change inside it does not raise a flag on the row.
    if (source && source->needsRender(v))
        return true;
    return dirtyFlagsOf(rows[v]) != 0;
}

// The key covers what shapes the wave before the transform. Filter, sweep, flip and variation are
// left out because the cache holds spectra from before the spectral stage, so turning the filter
// can reuse a cached entry. While FM/AM is off its settings are left out too, so changing them
// causes no misses. The source must not be null.
void CTableManipulator::buildCacheKey(const ManipulatorRow& row, ManipulatorCacheKey* key)
{
    const uint64_t sourceWord = source->getCacheKey(row.index);
    const int v = row.index;
    if (!fmamEnabled)
        makeManipulatorKey(key, row.xcite, row.xciteMode, row.formant, row.formantMode, row.crusher, row.crusherMode,
                           row.sync, row.syncBase, sourceWord);
    else
        makeManipulatorKeyFull(key, row.xcite, row.xciteMode, row.formant, row.formantMode, row.crusher,
                               row.crusherMode, row.sync, row.syncBase, rateMode, fmamRateValue[v], fmAmount[v],
                               amAmount[v], sourceWord);
}

void CTableManipulator::renderRow(int v, int)
{
    if (!rowsPrepared())
        return;
    boost::mutex::scoped_lock guard(rowLocks[v]);
    ManipulatorRow& row = rows[v];
    // Bins 0..1024 are all a transform produces and all the spectral stage passes on: the
    // floats above them are neither written nor read.
    alignas(16) float spectrum[kSpectrumFloats];
    const bool cacheable = source && source->cacheable;
    ManipulatorCacheKey key;
    const float* cached = nullptr;
    if (cacheable) {
        buildCacheKey(row, &key);
        if (cache)
            cached = cache->find(key);
    }
    if (cached) {
        // Copied because the spectral stage multiplies the filter into its input in place, which
        // would spoil the cached entry.
        std::copy(cached, cached + kProducedFloats, spectrum);
    } else {
        alignas(16) float a[kWave] = {};
        alignas(16) float b[kWave] = {};
        // The two buffers take turns: each active effect reads wave and writes spare, then the
        // pointers swap, so wave names the latest result whichever effects ran.
        float* wave = a;
        float* spare = b;
        renderSourceWave(row, wave);
        if (TableWave::formantActive(row.formant)) {
            TableWave::applyFormant(wave, row.formant, row.formantMode, spare);
            std::swap(wave, spare);
        }
        if (TableWave::syncActive(row.sync)) {
            TableWave::applySync(wave, row.sync, row.syncBase, spare);
            std::swap(wave, spare);
        }
        if (TableWave::bitCrushActive(row.crusher, row.crusherMode)) {
            TableWave::applyBitCrush(wave, row.crusher, spare);
            std::swap(wave, spare);
        }
        const BorrowedTransform fft(transforms, *row.fftForward);
        fft.fft().forward(wave, spectrum);
        // Must happen before the spectral stage, which changes this array; the key promises an
        // unfiltered spectrum.
        if (cache && cacheEnabled && cacheable)
            cache->insert(key, spectrum, kProducedFloats);
    }
    runSpectralStage(row, spectrum);
    // The two a display on another thread watches (relaxed: plain stores on x86).
    std::atomic_ref<int32_t>(row.renderCount).store(row.renderCount + 1, std::memory_order_relaxed);
    // Raised after the spectrum is in place, as it tells the next swap that the pending pointer
    // holds a new result.
    std::atomic_ref<uint8_t>(row.pendingReady).store(1, std::memory_order_relaxed);
    row.renderRequested = 0;
    std::atomic_ref<uint32_t>(row.dirtyFlags).store(0, std::memory_order_relaxed);
}

void CTableManipulator::renderSourceWave(ManipulatorRow& row, float* out)
{
    const int v = row.index;
    const float* s = nullptr;
    int length = 0;
    if (source) {
        // The source renders its own row on demand, before its samples are fetched.
        if (source->needsRender(v))
            source->render(v);
        length = source->length;
        s = source->getWave(v);
    }
    // A source without samples gives a silent wave, with or without rate crushing.
    if (length <= 0 || !s) {
        std::fill(out, out + kWave, 0.0f);
        return;
    }
    alignas(16) float crushed[kWave];
    if (TableWave::rateCrushActive(row.crusher, row.crusherMode)) {
        TableWave::applyRateCrush(s, length, source->rateCurve(row.crusher), crushed);
        s = crushed;
        length = kWave;
    }
    alignas(16) float modulated[kWave];
    // With both amounts at 0 the modulated read would give the wave back at the same pace, so the
    // step is skipped.
    if (fmamEnabled && (amAmount[v] > 0.0f || fmAmount[v] > 0.0f)) {
        alignas(16) float resampled[kWave];
        // renderTableFMAM reads exactly one cycle of kWave samples, so other lengths are brought
        // to that size first.
        if (length != kWave) {
            TableWave::resampleToWave(s, length, resampled);
            s = resampled;
        }
        renderTableFMAM(row, s, modulated);
        // s has to leave resampled before this block ends; modulated is declared outside and lives
        // until the bend below has read it.
        s = modulated;
        length = kWave;
    }
    TableWave::applyXCiteBend(s, length, row.xcite, row.xciteMode, out);
}

void CTableManipulator::renderTableFMAM(ManipulatorRow& row, const float* s, float* out)
{
    const int v = row.index;
    // Zeroed for each render, so both modulators start at phase 0 whatever was rendered before.
    ModWaveState m{};
    m.bipolarTable = customTableOf(customShapeData, fmShape);
    m.unipolarTable = customTableOf(customShapeData, amShape);
    m.tableLength = kCustomTableLength;
    const float g = 0.5f * fmAmountCurve(fmAmount[v]);
    // The ratio counts modulator cycles per table cycle: a ratio of 2 advances the phase by 2/2048
    // per sample and passes through two cycles over the 2048 samples.
    const double d = fmamRate[v] / 2048.0;
    const float am = amAmount[v];
    double p = 0.0;
    for (int n = 0; n < kWave; ++n) {
        const float w = fmShapeFunction ? fmShapeFunction(&m) : 0.0f;
        const float a = amShapeFunction ? amShapeFunction(&m) : 0.0f;
        m.phase += d;
        m.phase -= static_cast<int64_t>(m.phase);
        // FM can drive the read position backward when w * g falls below -1. Adding the next whole
        // number brings it back into the cycle: -0.3 gains 1 and becomes 0.7, -1.25 gains 2 and
        // becomes 0.75.
        if (p < 0.0)
            p += static_cast<double>(static_cast<int64_t>(-p) + 1);
        if (p >= 1.0) {
            p -= static_cast<int64_t>(p);
            // When the carrier completes a cycle, level arrives at the previous random target and
            // slope becomes the distance to a new one between -1 and just under 1, so that level +
            // slope equals the new target.
            m.level += m.slope;
            const float u = static_cast<float>(crtRand() % 16000 - 8000) / 8000.0f;
            m.slope = u - m.level;
        }
        const float c = TableWave::readCycleAtPhase(s, p);
        // Without FM the step is 1/2048, one cycle over the table; w * g = 0.5 makes it 1.5/2048.
        p += (w * g + 1.0f) / 2048.0f;
        // Blends the plain sample with the amplitude-modulated one: am = 0 gives c, am = 1 gives
        // 1.5 * a * c. With c = 0.4, a = 1 and am = 0.5 the result is 0.4 + (0.6 - 0.4) * 0.5 =
        // 0.5.
        out[n] = c + (1.5f * a * c - c) * am;
    }
    // FM can leave the read position partway through its cycle at the last sample, so the end of
    // the table need not meet its start.
    if (fmSmoothing)
        smoothTableSeam(out, kWave, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Spectral stage

void CTableManipulator::buildFilterCurve(ManipulatorRow& row, float* curve, int pass)
{
    Spectral::applyFilterSlope(curve, row.lpf, row.hpf, row.slope, pass);
}

bool CTableManipulator::rebuildFilterIfChanged(ManipulatorRow& row)
{
    const uint64_t key = Spectral::filterKey(row.lpf, row.hpf, row.slope);
    if (key == row.filterKey)
        return false;
    // The slope is not asked: with neutral low-pass and high-pass settings there is nothing for it
    // to shape.
    if (Spectral::filterSlopeIsNeutral(row.lpf, row.hpf)) {
        publishCurve(row.filterCurve, kNeutralCurve.data());
    } else {
        float* curve = row.buffers->filterStorage;
        // The storage may still hold the previous filter, and the two passes work on the curve one
        // after the other, so it must start from 1.
        std::fill(curve, curve + kBins, 1.0f);
        buildFilterCurve(row, curve, 0);
        buildFilterCurve(row, curve, 1);
        publishCurve(row.filterCurve, curve);
    }
    row.filterKey = key;
    // Reports a change only if the filter is part of the composed gains. With the sweep off it is
    // multiplied separately and the gains stay valid.
    return filterSweepOn();
}

void CTableManipulator::runSpectralStage(ManipulatorRow& row, float* spectrum)
{
    const bool filterChanged = rebuildFilterIfChanged(row);

    // Settings are compared in steps, so tiny moves do not rebuild a curve: 0.9 * 512 = 460.8
    // gives step 460, and 0.899 also gives 460.
    const int32_t strengthStep = static_cast<int32_t>(row.variationStrength * 512.0f);
    bool variationChanged =
        row.variationDirty || row.variationSeed != row.lastSeed || strengthStep != row.lastStrengthStep;
    uint64_t timeStep = 0;
    if (row.variationStrength > 0.0f || strengthStep != row.lastStrengthStep) {
        // A step of the time is 0.0002, so the default of 100 gives step 500,000. At an unchanged
        // strength step with strength 0 this is skipped and timeStep stays 0.
        timeStep = static_cast<uint64_t>(row.variationTime * 5000.0);
        variationChanged = variationChanged || timeStep != row.lastTimeStep;
    }
    row.variationDirty = variationChanged ? 1 : 0;

    const int32_t sweepStep = static_cast<int32_t>(row.sweep * 512.0f);
    const int32_t flipStep = static_cast<int32_t>(row.flip * 512.0f);
    if (filterChanged || sweepStep != row.lastSweepStep || flipStep != row.lastFlipStep || row.variationDirty ||
        (dirtyFlagsOf(row) & kGainsFlag)) {
        // Remembers the settings the gains are composed from, whichever of the conditions led
        // here, so that the next render compares against them.
        row.lastSeed = row.variationSeed;
        row.lastTimeStep = timeStep;
        row.lastStrengthStep = strengthStep;
        row.lastSweepStep = sweepStep;
        row.lastFlipStep = flipStep;
        if (row.variationDirty) {
            row.variationDirty = 0;
            if (Spectral::variationIsNeutral(row.variationStrength)) {
                publishCurve(row.variationCurve, kNeutralCurve.data());
            } else {
                float* curve = ownCurve(curveOf(row.variationCurve), row.buffers->variationStorage, kBins);
                Spectral::buildVariationCurve(curve, row.variationSeed, row.variationStrength, row.variationTime,
                                              spectralMode, basicWaveTables().unipolarSineTable);
                publishCurve(row.variationCurve, curve);
            }
        }
        alignas(16) float composed[kSpectrumFloats];
        Spectral::composeGains({curveOf(spectrumGains), curveOf(row.filterCurve), curveOf(row.variationCurve),
                                filterSweepOn(), row.sweep, row.flip},
                               composed);
        // An exact comparison with 1 is meant: publishing the shared array instead of a copy lets
        // the stage skip the multiplication below.
        if (std::all_of(composed, composed + kSpectrumFloats, [](float g) { return g == 1.0f; })) {
            publishCurve(row.gainPairs, kNeutralCurve.data());
        } else {
            std::copy(composed, composed + kSpectrumFloats, row.buffers->gainStorage);
            publishCurve(row.gainPairs, row.buffers->gainStorage);
        }
    }
    // With the sweep on, the composed gains already contain the filter, so the separate factor
    // becomes neutral.
    const float* filter = filterSweepOn() ? kNeutralCurve.data() : curveOf(row.filterCurve);
    const float* gains = curveOf(row.gainPairs);
    // Neutral curves multiply every bin by 1, which gives each float back as it was.
    if (filter == kNeutralCurve.data() && gains == kNeutralCurve.data()) {
        placePendingSpectrum(row, spectrum);
        return;
    }
    if (filter != kNeutralCurve.data()) {
        for (int k = 0; k < kProducedFloats / 2; ++k) {
            spectrum[2 * k] *= filter[k];
            spectrum[2 * k + 1] *= filter[k];
        }
    }
    // Above the transform's bins the spectrum is 0, and so is a row's buffer, which no write
    // reaches there: those pages stay untouched.
    alignas(16) float rendered[kProducedFloats];
    for (int i = 0; i < kProducedFloats; ++i)
        rendered[i] = gains[i] * spectrum[i];
    placePendingSpectrum(row, rendered);
}

// Rows that render the same spectrum share one stored copy; a row writes its own buffer only
// when the store has none to give.
void CTableManipulator::placePendingSpectrum(ManipulatorRow& row, const float* spectrum)
{
    // Comes first, because the pending pointer is replaced below and the row's claim on the old
    // shared copy could no longer be given back.
    sharedSpectra.letGo(row.pendingSpectrum);
    if (float* shared = sharedSpectra.hold(spectrum, kProducedFloats)) {
        row.pendingSpectrum = shared;
        return;
    }
    ManipulatorRowBuffers& own = *row.buffers;
    // Picks the own buffer that is not live, so the spectrum being read is never overwritten. If
    // live points at a shared copy, both are free and spectrumA is taken.
    row.pendingSpectrum = row.liveSpectrum == own.spectrumA ? own.spectrumB : own.spectrumA;
    std::copy(spectrum, spectrum + kProducedFloats, row.pendingSpectrum);
}

// ---------------------------------------------------------------------------------------------
// Reading

void CTableManipulator::swapRowBuffers(int v)
{
    ManipulatorRow& row = rows[v];
    // Without a new render the pending pointer holds the spectrum from before the last swap, and
    // swapping again would bring that old one back.
    if (!row.pendingReady)
        return;
    std::swap(row.liveSpectrum, row.pendingSpectrum);
    std::atomic_ref<uint8_t>(row.pendingReady).store(0, std::memory_order_relaxed);
}

int32_t CTableManipulator::watchRenderCount(int v) const
{
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(rows[v].renderCount)).load(std::memory_order_relaxed);
}

bool CTableManipulator::watchPending(int v) const
{
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(rows[v].pendingReady)).load(std::memory_order_relaxed) != 0;
}

BandLimitedWaveCache::Lease CTableManipulator::leaseBandLimitedWave(int v, double ratio, float* scratch, bool swap,
                                                                    bool dropDC)
{
    boost::mutex::scoped_lock guard(rowLocks[v]);
    ManipulatorRow& row = rows[v];
    // With swap false a waiting render stays pending and the wave comes from the spectrum already
    // live.
    if (row.pendingReady && swap) {
        std::swap(row.liveSpectrum, row.pendingSpectrum);
        std::atomic_ref<uint8_t>(row.pendingReady).store(0, std::memory_order_relaxed);
    }
    if (!rowsPrepared()) {  // no render has filled the spectrum
        std::fill(scratch, scratch + kWave + 1, 0.0f);
        // The silent wave lies in the caller's scratch, which needs room for kWave + 1 floats and
        // must live as long as the lease.
        return BandLimitedWaveCache::Lease(scratch, nullptr);
    }
    const BorrowedTransform fft(transforms, *row.fftInverse);
    return waveCache.lease(row.liveSpectrum, ratio, dropDC, fft.fft(), scratch,
                           sharedSpectra.identityOf(row.liveSpectrum));
}

void CTableManipulator::getBandLimitedWave(int v, double ratio, float* out, bool swap, bool dropDC)
{
    const BandLimitedWaveCache::Lease lease = leaseBandLimitedWave(v, ratio, out, swap, dropDC);
    // The lease may point at a stored wave or at out itself. In the second case the samples are
    // already in place, and memcpy must not be given overlapping ranges. The lease is held until
    // the copy is done.
    if (lease.wave() != out)
        std::memcpy(out, lease.wave(), sizeof(float) * (kWave + 1));
}
