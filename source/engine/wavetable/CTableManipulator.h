#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "CORE/Lock.h"
#include "platform/os/OsVirtualMemory.h"
#include "source/engine/wavetable/BandLimitedWaveCache.h"
#include "source/engine/wavetable/BorrowedTransform.h"
#include "source/engine/wavetable/CManipulatorCache.h"
#include "source/engine/wavetable/CRealFFT.h"
#include "source/engine/wavetable/ModWaveFunctions.h"
#include "source/engine/wavetable/SharedSpectra.h"

class CBasicWaveForm;
struct ManipulatorRowBuffers;
// Declared only: boost's thread headers, some 500 files, were parsed by every unit that sees an
// oscillator.
namespace boost {
class mutex;
}

// One voice's row of the table manipulator: its manipulation settings, the variation inputs, what
// asks for a render, and the spectra and gain curves it renders into.
struct ManipulatorRow {
    static constexpr int kBufferRoom = 2080;

    int32_t index;
    int32_t renderCount;
    uint8_t renderRequested;
    CRealFFT* fftForward;
    CRealFFT* fftInverse;
    uint8_t pendingReady;
    uint32_t dirtyFlags;
    float xcite;
    int32_t xciteMode;
    int32_t formantMode;
    float formant;
    float crusher;
    int32_t crusherMode;
    float sync;
    int32_t syncBase;
    float sweep;
    int32_t lastSweepStep;
    int32_t lastFlipStep;
    float flip;
    float lpf;
    float hpf;
    float slope;
    uint64_t filterKey;
    // The row's own buffers, or a spectrum of rows that rendered the same one (sharedSpectra).
    float* liveSpectrum;
    float* pendingSpectrum;
    // The curves a render reads: the row's own storage, or while a curve is all 1 a neutral one
    // all rows share, so that a row with neutral curves writes no curve pages.
    const float* gainPairs;
    const float* variationCurve;
    const float* filterCurve;
    ManipulatorRowBuffers* buffers;
    double variationTime;
    float variationStrength;
    uint64_t variationSeed;
    uint64_t lastSeed;
    uint64_t lastTimeStep;
    int32_t lastStrengthStep;
    uint8_t variationDirty;
};

// A row's spectra and curves, kept apart from the rows' settings: the settings of all rows share
// a few pages, and the buffers of a row that never renders stay untouched.
struct ManipulatorRowBuffers {
    // Spectra and gain pairs hold kBufferRoom complex values, the curves kBufferRoom floats.
    alignas(16) float spectrumA[2 * ManipulatorRow::kBufferRoom];
    alignas(16) float spectrumB[2 * ManipulatorRow::kBufferRoom];
    alignas(16) float gainStorage[2 * ManipulatorRow::kBufferRoom];
    alignas(16) float variationStorage[ManipulatorRow::kBufferRoom];
    alignas(16) float filterStorage[ManipulatorRow::kBufferRoom];
};

// Turns the single-cycle wave a voice's source delivers into the spectrum its table generator
// plays: time-domain transforms, then the editable spectral filter, the LP/HP curve, flip, sweep
// and spectral variation; band-limited reads then cut the spectrum for a pitch. One row per voice.
//
// Rows render on the audio thread (voice start and per-voice updates), on the dispatcher's worker
// (table refresh) and on the editor's thread (display manipulators, cache off). A row's render and
// its band-limited reads hold the row's lock; the setters are plain stores whose callers hold the
// dispatcher's lock. About 8 MB: construct off the audio thread, never on the stack.
class CTableManipulator {
public:
    static constexpr int kRows = 80;
    static constexpr int kBins = 2048;
    static constexpr uint32_t kRenderFlag = 0x20000;
    static constexpr uint32_t kGainsFlag = 0x40000;

    enum Setting : int32_t {
        kXCite = 0, kXCiteMode, kFormant, kFormantMode, kCrusherMode, kCrusher, kSync, kSyncBase, kSweep, kFlip,
        kLPF, kHPF, kSlope, kNumSettings
    };

    // With deferRows, a row gets its transforms only in prepareRows: until then it renders
    // nothing, reads as neutral gains and band-limits to silence.
    explicit CTableManipulator(bool deferRows = false);
    ~CTableManipulator();
    CTableManipulator(const CTableManipulator&) = delete;
    CTableManipulator& operator=(const CTableManipulator&) = delete;

    // Off the audio thread (oscillator activation); idempotent.
    void prepareRows();
    bool rowsPrepared() const { return rowsReady.load(std::memory_order_acquire); }

    void setCacheEnabled(bool on);
    void clearCache();
    void setCacheDisabled(bool value);

    void setSource(CBasicWaveForm* source);
    void invalidateAllRows();

    void setRowParam(int v, int k, float x);
    void setVariationTime(int v, double t);
    void setVariationStrength(int v, float s);
    void setVariationSeed(int v, uint64_t seed);
    void setFilterSweep(int v, bool on);
    void setSpectralMode(int32_t mode) { spectralMode = mode; }
    void setFMSmoothing(int v, bool on);
    void setTableFMAMEnabled(int v, bool on);
    void setTableFMShape(int v, int32_t shape);
    void setTableAMShape(int v, int32_t shape);
    void setTableAMAmount(int v, float amount);
    void setTableFMAmount(int v, float amount);
    void setTableFMAMRate(int v, float value, int32_t mode);
    void setCustomShapeTable(int i, const float* table);

    void writeSpectrum(const float* gains);
    void setSpectrumData(const float* values, int n);
    void readSpectrum(float* out) const;
    void copySpectrumGainsFrom(const CTableManipulator& other);
    void resetSpectra();
    void readRowSpectrum(int v, float* out) const;

    bool isRowDirty(int v);
    void renderRow(int v, int unused = 0);
    bool hasPendingBuffer(int v) const { return rows[v].pendingReady != 0; }
    void swapRowBuffers(int v);
    // For a display on another thread: the row's completed renders, and whether a render waits
    // to be swapped in (both change without the row's lock being held by the reader).
    int32_t watchRenderCount(int v) const;
    bool watchPending(int v) const;
    // out: 2049 samples. ratio is the table step of the played frequency.
    void getBandLimitedWave(int v, double ratio, float* out, bool swap, bool dropDC);
    // The same wave to read in place until the lease ends; scratch (2049 samples) may hold it.
    BandLimitedWaveCache::Lease leaseBandLimitedWave(int v, double ratio, float* scratch, bool swap, bool dropDC);

    void renderSourceWave(ManipulatorRow& row, float* out);
    void buildFilterCurve(ManipulatorRow& row, float* curve, int pass);

    const ManipulatorRow& getRow(int v) const { return rows[v]; }
    CManipulatorCache* getCache() const { return cache; }
    const BandLimitedWaveCache& getWaveCache() const { return waveCache; }
    int32_t emptyWavesAhead(int32_t count, VoicePageRange* out) { return waveCache.emptyWavesAhead(count, out); }

private:
    void markAllRows(uint32_t flags, bool requestRender);
    void runSpectralStage(ManipulatorRow& row, float* spectrum);
    void placePendingSpectrum(ManipulatorRow& row, const float* spectrum);
    bool rebuildFilterIfChanged(ManipulatorRow& row);
    void renderTableFMAM(ManipulatorRow& row, const float* s, float* out);
    void buildCacheKey(const ManipulatorRow& row, ManipulatorCacheKey* key);

    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<ManipulatorRow[], FreeDeleter> rowMemory;
    // Zero pages from the system, not the heap: a row's spectra stay untouched until a voice uses
    // them, which calloc promises only when it maps the block afresh.
    os::ZeroPageArray<ManipulatorRowBuffers> bufferMemory;
    std::atomic<bool> rowsReady{false};
    // Shared by all rows: voices playing the same table share its waves.
    BandLimitedWaveCache waveCache;
    // The rows' transforms run on these; a row's own two serve a third thread transforming at once.
    TransformLender transforms;
    SharedSpectra sharedSpectra;

public:
    ManipulatorRow* rows = nullptr;  // kRows rows
    std::unique_ptr<boost::mutex[]> rowLocks;  // kRows locks, made with the manipulator
    Core::Threads::Lock lock;
    CBasicWaveForm* source = nullptr;
    // The editable filter: gain g of bin i stored as the pair (g, g), g in 0..2. The shared
    // neutral curve until the first edit, so a filter never edited writes none of its own pages.
    const float* spectrumGains = nullptr;
    os::ZeroPageArray<float> spectrumGainStorage{size_t(2 * kBins)};
    uint8_t filterSweep = 0;  // written by parameter changes on any thread: read it through filterSweepOn
    bool filterSweepOn() const
    {
        return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(filterSweep)).load(std::memory_order_relaxed) != 0;
    }
    int32_t spectralMode = 0;
    CManipulatorCache* cache = nullptr;
    uint8_t cacheEnabled = 1;
    uint8_t fmSmoothing = 0;
    uint8_t fmamEnabled = 0;
    int32_t fmShape = 0;
    int32_t rateMode = 0;
    float fmamRate[kRows] = {};
    float fmamRateValue[kRows] = {};
    float fmAmount[kRows] = {};
    ModWaveFunc fmShapeFunction = nullptr;
    ModWaveFunc amShapeFunction = nullptr;
    int32_t amShape = 0;
    float amAmount[kRows] = {};
    const float* customShapeData[3] = {nullptr, nullptr, nullptr};
};

// Table samples advanced per output sample at the engine rate: f x 2048 / 44100.
double tableStepForFrequency(double frequency);
