#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "CORE/Lock.h"
#include "framework/CNChannelBuffer.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

namespace ipp {
struct IppsFFTSpec_C_32fc;
}

namespace Merra {

class CDrawContext;
class CView;
class CSampleStream;

// a + (b - a) times the half-cosine weight of x in 0..1, read from the shared table.
float cosineCrossfade(float a, float b, float x);
// The shared half-cosine table of 65,535 entries, built once on first use.
const float* cosineCrossfadeTable();

// Receiver of the mono blocks a sample stream delivers.
class CDataStreamCallback {
public:
    virtual void onStreamData(CSampleStream* stream, float* samples, int count) = 0;

protected:
    ~CDataStreamCallback() = default;
};

// A ring of mono samples handed to a callback every block-size samples. Its owner provides the
// ring and the output (both of length samples); a new stream ignores its input.
class CSampleStream {
public:
    CSampleStream() = default;
    void pushStereo(const float* first, const float* second, int count);

    int32_t blockSize = 0;
    int32_t mode = 0;  // 0: ring from its start, 1: ring oldest sample first
    float* ringStart = nullptr;
    float* writePosition = nullptr;
    float* ringEnd = nullptr;
    float* output = nullptr;
    int32_t length = 0;
    int32_t ringPosition = 0;
    int32_t sinceDelivery = 0;
    CDataStreamCallback* callback = nullptr;
};

// Turns a mono sample stream into a spectrum picture: frames of 2048 samples, Blackman window,
// complex FFT, dB on a logarithmic axis, drawn as a filled curve with instant attack and slow
// release; also a grid, a spectrogram and band sums. Samples arrive on the audio thread through
// pushSamples; everything else runs on the GUI thread.
class CFFTRenderer : public CDataStreamCallback {
public:
    static constexpr int32_t kGridLevelLabels = 0x1;
    static constexpr int32_t kGridLevelLines = 0x2;
    static constexpr int32_t kGridLevelLabelsInside = 0x4;
    static constexpr int32_t kGridFrequencyLabels = 0x8;
    static constexpr int32_t kGridFrequencyLabelsInside = 0x10;

    CFFTRenderer(int lowest, int highest);
    virtual ~CFFTRenderer();
    CFFTRenderer(const CFFTRenderer&) = delete;
    CFFTRenderer& operator=(const CFFTRenderer&) = delete;

    void onStreamData(CSampleStream*, float*, int) override {}
    virtual void drawCurve(CDrawContext* context, const float* values, int32_t count, int32_t fftSize,
                           const CRect& rect, bool fill, const CColor& lineColour, const CColor& fillColour);
    // Analyses the pending frame; false when there was none or the audio side holds it.
    virtual bool processFrame();

    // Audio thread: allocation-free; the view (or none) is marked dirty per completed frame.
    void pushSamples(const float* samples, int count, CView* view);
    void pushSamplesStereo(const float* first, const float* second, int count, CView* view);

    void draw(CDrawContext* context, const CRect& rect);
    void drawSpectrum(CDrawContext* context, const CRect& rect);
    void drawGrid(CDrawContext* context, const CRect& rect);
    void drawGridCached(CDrawContext* context, const CRect& rect, bool force);

    void setupSpectrogram(int32_t columns, int32_t height);
    void clearSpectrogram();
    void updateSpectrogramColumn();
    void drawSpectrogram(CDrawContext* context, const CRect& rect);

    void setFFTSize(int32_t size);
    void reset();
    void resetPeaks();
    void copyBuffers(const CFFTRenderer* other);

    void setLineColor(const CColor& colour) { lineColour = colour; }
    void setFillColor(const CColor& colour) { fillColour = colour; }
    void setGridColor(const CColor& colour) { gridColour = colour; }
    void setMajorGridColor(const CColor& colour) { majorColour = colour; }
    void setLabelColor(const CColor& colour) { labelColour = colour; }

    static int sumBins(const float* source, float* destination, int sourceCount, int bandCount, int firstBin,
                       int lastBin);
    static int thirdOctaveBands(const float* source, float* destination, int sourceCount, double span);

    int32_t gridOptions = kGridLevelLines | kGridFrequencyLabels;
    bool peakHoldEnabled = true;
    bool bandMode = false;
    float range = 90.0f;
    float bandRange = 48.0f;

    int32_t getFFTSize() const { return fftSize; }
    int32_t getFillPosition() const { return fillPosition; }
    bool isFramePending() const { return framePending.load(std::memory_order_acquire); }
    const float* inputSamples() const { return inputBuffer.getChannel(0); }
    const float* analysisSamples() const { return analysisFrame.getChannel(0); }
    const std::vector<float>& displaySpectrum() const { return display; }
    const std::vector<float>& currentSpectrum() const { return current; }
    const std::vector<float>& peakSpectrum() const { return peaks; }
    float getSampleRate() const { return sampleRate; }
    float getLowest() const { return lowest; }
    float getHighest() const { return highest; }
    bool isSpectrogramEnabled() const { return spectrogramEnabled; }

private:
    struct SpectrogramNode {
        SpectrogramNode* next;
        CBitmap* column;
    };

    void createFFT(int32_t order);
    void freeFFT();
    void deleteRing();
    float levelRange() const { return bandMode ? bandRange : range; }
    float spanSteps() const;

    float sampleRate = 44100.0f;
    CColor lineColour{161, 163, 193, 200};
    CColor fillColour{161, 163, 193, 60};
    CColor gridColour{161, 163, 193, 20};
    CColor majorColour{161, 163, 193, 60};
    CColor labelColour{161, 163, 193, 200};
    // Nothing sets it, so the peak trace covers no bins.
    int32_t peakBinCount = 0;
    std::vector<float> display;
    std::vector<float> current;
    int32_t fftSize = 2048;
    bool gridCacheDirty = true;
    CBitmap gridCache;
    SpectrogramNode* newestColumn = nullptr;
    SpectrogramNode* oldestColumn = nullptr;
    int32_t spectrogramColumns = 0;
    bool spectrogramEnabled = false;
    Core::Threads::Lock spectrogramLock;
    std::vector<float> peaks;
    std::vector<uint8_t> holds;
    int32_t bandCount = 31;
    ipp::IppsFFTSpec_C_32fc* fftSpec = nullptr;
    uint8_t* fftSpecMemory = nullptr;
    uint8_t* fftWork = nullptr;
    Ostra::CNChannelBuffer workBuffer, magnitudeBuffer, inputBuffer, analysisFrame;
    int32_t fillPosition = 0;
    int32_t hop = 2048;
    std::atomic<bool> framePending{false};
    float lowest, highest;
};

}  // namespace Merra
