#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CORE/Lock.h"
#include "CORE/RelaxedAtomic.h"
#include "platform/os/OsVirtualMemory.h"
#include "source/engine/wavetable/CBasicWaveForm.h"

class CQuorvel;
class CRealFFT;
class IContentFile;
class IOscillatorServices;
struct wavetable_data_t;

namespace Core {
class CDataStore;
}
namespace Ostra {
class IPluginParameter;
}

// The oscillator's wavetable, freeform and resampler source: a hand-drawn wave, a sample cut into
// consecutive waves or a file of waves, rendered per voice into one 2048-sample wave at the
// voice's table position.
//
// Renders, table exchanges and chunk reads hold `lock`. Settings are plain stores from the
// thread that applies parameters; the invalidation that follows a store makes the next request
// render again. Loaded tables are held with shared ownership, so a copy made for an editor keeps
// reading its tables while the original loads or releases its own.
class CWaveTableProcessor : public CBasicWaveForm {
public:
    static constexpr int32_t kVoices = 80;
    static constexpr int32_t kWave = 2048;
    static constexpr int32_t kMaxWaves = 256;
    static constexpr float kTableGain = 1.2589254f;  // +2 dB on loaded waves

    enum EdgeFadeMode : int32_t { kFadeAdapt = 0, kFadeZero = 1, kFadeSymmetry = 2 };
    enum IncrementMode : int32_t { kIncrement = 0, kIncrementX2, kIncrementX3, kIncrementX4, kSubdivide };
    // The six values of the resampler volume envelope, in the order of their stored keys.
    enum EnvValue : int32_t {
        kEnvStartLevel = 0,
        kEnvStartTime,
        kEnvStartCurve,
        kEnvEndLevel,
        kEnvEndTime,
        kEnvEndCurve,
        kNumEnvValues
    };

    struct Section {
        int32_t start;
        int32_t end;
        float amount;
    };

    CWaveTableProcessor(CQuorvel* owner, int32_t index);
    ~CWaveTableProcessor() override;

    // ---- CBasicWaveForm --------------------------------------------------------------------------
    bool needsRender(int32_t voice) override;
    void render(int32_t voice) override;
    float* getWave(int32_t voice) override;
    // The rendered wave of a row (row 0 for table kind 0).
    float* getRowWave(int32_t row) { return getWave(row); }
    // Raised by every render of row 0 and every invalidation and clearing of the rows, on any
    // thread: a display that shows row 0 reads it again, under the engine's locks, only when
    // this moved.
    uint32_t getRowChangeCount() const { return rowChanges_.load(); }
    uint64_t getCacheKey(int32_t voice) override;

    // Where the host parameters the processor publishes are reached (the oscillator's host).
    void setServices(IOscillatorServices* services) { services_ = services; }
    CQuorvel* getCore() const { return owner_; }
    int32_t getIndex() const { return index_; }

    // A non-owning copy of other for an editor: settings, shared tables and the display voice's
    // wave. The normalize switch is not copied.
    void copySettingsFrom(CWaveTableProcessor& other);
    void clearTables();
    void releaseTables();

    // ---- Settings ----------------------------------------------------------------------------------
    void setTableKind(int32_t kind);
    int32_t getTableKind() const { return tableKind; }
    // At most 2048 samples; n <= 0 sets wave size 1. No invalidation: the caller refreshes.
    void setWaveFromBuffer(const float* samples, int32_t n);
    // 0..1; values outside are limited to it.
    void setEdgeFadeAmount(float x);
    void setEdgeFadeMode(int32_t mode);
    static const char* getEdgeFadeModeTexts() { return "Adapt|Zero|Symmetry"; }
    // Section A (i = 0) or B smoothing.
    void setEdgeValue(int32_t i, float x);
    // The split point between sections A and B as a fraction of the wave.
    void setStartSample(float fraction);
    void setVoicePosition(int32_t voice, float position);
    void setRangeStart(float x);
    void setRangeEnd(float x);
    void setNumWaves(int32_t n);
    // The wave limit held to 2..256.
    int32_t getNumWaves() const;
    // The waves the table position runs over now.
    int32_t getUsedWaves() const { return numWaves; }
    int32_t positionToWaveCount(float x) const;
    // The number of waves a normalised number-of-waves value selects (the editors' name).
    int32_t positionToTableIndex(float x) const { return positionToWaveCount(x); }
    void setIncrementMode(int32_t mode);
    void setBaseKey(int32_t key);
    void setTranspose(float t);
    int32_t getWaveSize() const;
    void setReverse(bool on);
    void setNormalize(bool on);
    void setSpectralView(bool on);
    // Makes the view's 1024-point set-up when it is missing, as turning the view on does; a
    // caller that turns it on under the render's lock calls this first, outside that lock.
    void prepareSpectralView();
    void setSteppedIndex(bool on) { steppedIndex = on ? 1 : 0; }
    // 128..4096 samples per wave for base key -1.
    void setWindowSize(int32_t n);

    // ---- Loading (editor and state threads) ---------------------------------------------------------
    // Each keeps the table in place when the file does not open or read, or when its geometry
    // is not usable (wave size outside 1..2048, no wave, no sample).
    bool importSample(const char* path);
    bool loadResamplerFile(const char* path);
    bool loadWavetableFile(IContentFile* entry);
    // A ".table" file (and its ".tune" text) by path or content reference; the step follows
    // the table kind and the stored key.
    bool loadTableFile(const char* path);

    // ---- Stored blocks (current folder of the store) ------------------------------------------------
    void writeFreeformData(Core::CDataStore& store);
    void readFreeformData(Core::CDataStore& store);
    void writeResamplerData(Core::CDataStore& store);
    void readResamplerData(Core::CDataStore& store);
    void writeVolumeEnvelope(Core::CDataStore& store);
    void readVolumeEnvelope(Core::CDataStore& store);
    // The freeform chunk and the given host parameters' block (for the editor's freeform
    // presets).
    void writeFreeformChunk(Core::CDataStore& store, Ostra::IPluginParameter* const* parameters, int32_t count);
    void readFreeformChunk(Core::CDataStore& store, Ostra::IPluginParameter* const* parameters, int32_t count);

    // ---- Resampler volume envelope (no lock: single float stores and reads) --------------------------
    void setEnvStartLevel(float x) { env[kEnvStartLevel] = x; }
    void setEnvStartCurve(float x) { env[kEnvStartCurve] = x; }
    void setEnvEndLevel(float x) { env[kEnvEndLevel] = x; }
    void setEnvEndCurve(float x) { env[kEnvEndCurve] = x; }
    // Raises the end time to at least x.
    void setEnvStartTime(float x);
    // Lowers the start time to at most x.
    void setEnvEndTime(float x);
    float getEnvStartLevel() const { return env[kEnvStartLevel]; }
    float getEnvStartTime() const { return env[kEnvStartTime]; }
    float getEnvStartCurve() const { return env[kEnvStartCurve]; }
    float getEnvEndLevel() const { return env[kEnvEndLevel]; }
    float getEnvEndTime() const { return env[kEnvEndTime]; }
    float getEnvEndCurve() const { return env[kEnvEndCurve]; }
    void resetVolumeEnvelope();
    // Gain at table position x (0..1); 1 for table kind 0.
    float evalVolumeEnvelope(float x) const;
    static float levelDbToUnit(float v) { return (v + 20.0f) / 40.0f; }
    static float unitToLevelDb(float u) { return 40.0f * u - 20.0f; }

    // ---- State (names the oscillator, the editors and the tests share) -----------------------------
    uint64_t cacheKeys[kVoices];
    int32_t tableKind = 1;  // 0 freeform, 1 resampler, 2 wavetable
    uint8_t normalize = 0;
    float workWave[kWave] = {};
    float (*renderedWaves)[kWave] = nullptr;  // kVoices rows in fresh zero pages
    int32_t edgeFadeMode = kFadeZero;
    float edgeFadeAmount = 0.0f;
    Section sectionA{0, 0, 0.0f};
    Section sectionB{0, kWave, 0.0f};
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;
    float voicePositions[kVoices] = {};
    int32_t sampleCount = 0;
    std::shared_ptr<float[]> tableData;
    std::shared_ptr<float[]> reversedData;
    int32_t incrementMode = kIncrement;
    int32_t baseKey = -1;  // 12..48, a negative code, or 2048 for table kind 2
    float keyTranspose = 0.0f;
    float step = 600.0f / kWave;
    Core::RelaxedAtomic<int32_t> numWaves = 64;  // the editor reads it while a load or the render sets it
    int32_t waveLimit = 256;
    uint8_t spectralView = 0;
    uint8_t reverse = 0;
    uint8_t steppedIndex = 0;
    float env[kNumEnvValues] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    // The modulation values of each envelope value, written by the oscillator's targets.
    float envModA[kNumEnvValues] = {};
    float envModB[kNumEnvValues] = {};
    Core::Threads::Lock lock;
    double tableTranspose = 0.0;
    int32_t waveSize = 0;
    int32_t wavesInTable = 0;
    uint8_t settingsChanged = 1;
    int32_t generation = 0;
    std::string fileName;
    int32_t loadedWaveSize = 0;
    int32_t loadedWaves = 0;
    int32_t loadedTranspose = 0;
    int32_t windowSize = 600;
    int32_t displayVoice = 0;
    uint8_t ownsTables = 1;

private:
    // 640 KB of waves that an oscillator which never renders a table does not need resident.
    // Cleared only after a row was handed out for writing: reading fresh pages commits them on
    // some kernels.
    os::ZeroPageArray<float> renderedWaveMemory_;
    bool wavesHandedOut_ = false;
    // Two writers that meet may raise it once between them: it still moves.
    Core::RelaxedAtomic<uint32_t> rowChanges_ = 0;
    void noteRowChange() { rowChanges_ = rowChanges_.load() + 1; }

    // A table ready to be exchanged for the one in place.
    struct PreparedTable {
        std::shared_ptr<float[]> samples;
        std::shared_ptr<float[]> reversed;
        int32_t count = 0;
        int32_t waveSize = 0;
        int32_t waves = 0;
        double transpose = 0.0;
    };

    void invalidate();
    void recomputeStep();
    void pointBaseAtVoiceZero(int32_t newLength);
    // False when the geometry cannot be read or there is no sample; out untouched then.
    static bool prepareTable(const float* samples, int64_t available, int64_t waveSizeIn, int64_t wavesIn,
                             double transpose, float gain, PreparedTable* out);
    static bool prepareFromRecord(const wavetable_data_t& record, bool applyGain, PreparedTable* out);
    // Exchanges the table under the lock and records the loaded geometry (the shared loader
    // steps); the old table is freed after the lock is left.
    void installTable(PreparedTable& table);
    void readTable(float x, float* out);
    void smoothSection(const Section& section, bool isSectionB, float* wave);
    void applyEdgeFade(float* wave, int32_t n);
    void applySpectralView(float* wave);
    // Step 1 of the freeform reader; the values published are returned for the caller.
    struct FreeformResult {
        float amountA = 0.0f;
        float amountB = 0.0f;
        int32_t split = 0;
    };
    FreeformResult readFreeformLocked(Core::CDataStore& store);
    void publishFreeform(const FreeformResult& result);
    // The normalised set of one of the oscillator's host parameters, notification kind 4.
    void setHostParameter(int32_t parameter, float normalized);
    void setHostParameterPlain(int32_t parameter, float plain);
    Core::Threads::Lock* coreLock() const;

    CQuorvel* owner_;
    int32_t index_;
    IOscillatorServices* services_ = nullptr;
    std::unique_ptr<CRealFFT> fft2048_;
    std::unique_ptr<CRealFFT> fft1024_;
    // Scratch of the render, used under the lock.
    float work_[kWave];
    float aside_[kWave];
    float spectrum_[kWave + 2];
};
