#pragma once

#include <atomic>
#include <cstdint>

#include "CORE/Lock.h"
#include "CORE/ThreadEvent.h"
#include "CORE/ThreadFunctions.h"
#include "source/fx/CCircFFTBuffer.h"
#include "source/fx/CNChannelBuffer.h"

namespace ipp {
struct IppsFFTSpec_R_32f;
}

// Stereo convolution with a stereo impulse response by uniformly partitioned FFT convolution,
// partitions of N = FFT size / 2 frames. The zero-latency path plays every call's samples at
// once; the deferred path plays them 2N frames late and spends less per call, optionally
// handing the period's spectral products to a worker thread of its own.
//
// Threads: process runs on the audio thread; setImpulse, clearImpulse and reset on a control
// thread. All of them take the process lock before the hand-off lock; the worker takes only
// the hand-off lock. Construction and setImpulse allocate; process does not, except that the
// first completed period of a worker engine starts the worker.
class CPartitionedConvolver {
public:
    static constexpr float kDefaultOutputGain = 0.04988156f;

    // fftSize: a power of two from 2 to 2^20 (otherwise the engine is never ready).
    // impulse: left and right arrays of impulseLength frames, or null for none.
    CPartitionedConvolver(int32_t fftSize, const float* const* impulse, int32_t impulseLength, bool useWorker);
    ~CPartitionedConvolver();
    CPartitionedConvolver(const CPartitionedConvolver&) = delete;
    CPartitionedConvolver& operator=(const CPartitionedConvolver&) = delete;

    // Replaces the impulse by `length` frames of impulse[0] (left) and impulse[1] (right) and
    // silences the engine. A length of 0 (or no impulse) leaves the engine not ready, as does a
    // failed allocation.
    void setImpulse(int32_t length, const float* const* impulse);
    // Drops the impulse; the engine then passes its input through unchanged and unscaled.
    void clearImpulse();
    // Silences the history; the impulse and the period position stay.
    void reset();

    // Convolves `frames` frames into the outputs (which may be the inputs). zeroLatency selects
    // the path; one engine is always run on the same path. A not-ready engine writes nothing.
    void process(const float* inL, const float* inR, float* outL, float* outR, int32_t frames, bool zeroLatency);

    bool isReady() const { return m_Ready.load(std::memory_order_acquire); }
    // A single 32-bit value the owner may change from any thread; applied per chunk.
    float outputGain() const { return m_OutputGain.load(std::memory_order_relaxed); }
    void setOutputGain(float gain) { m_OutputGain.store(gain, std::memory_order_relaxed); }

    int32_t getPartitionSize() const { return m_N; }
    // Above 0 while an impulse is held. Read it on the thread that loads impulses.
    int32_t getPartitionCount() const { return m_P; }
    bool usesWorker() const { return m_UseWorker; }
    // True from the first completed period of a worker engine until destruction.
    bool hasWorkerThread() const { return m_WorkerStarted.load(std::memory_order_acquire); }

private:
    struct Partition {
        float* spectrum[2];
    };

    enum Buffer { kChunkInput, kBlockInput, kBlockResult, kPendingResult, kInputSpectrum, kOverlap, kAccumulator,
                  kNumBuffers };

    static uint32_t workerMain(void* engine);

    void freePartitions();
    void releaseBuffers();
    bool loadPartitions(int32_t length, const float* const* impulse);
    bool setUpFFT(int32_t fftSize);

    void runChunk(const float* const in[2], float* const out[2], int32_t n, bool zeroLatency);
    void zeroLatencyPath(const float* const in[2], float* const out[2], int32_t n);
    void deferredPath(const float* const in[2], float* const out[2], int32_t n);
    void completeDeferredPeriod();
    void startWorker();
    // Every partition's product with the history entry of its age, into the accumulator, then
    // its inverse into the pending result: the period's job.
    void computeHistoryProducts(float* scratch, uint8_t* fftWork);

    void accumulate(const float* a, const float* b, float* sum, float* scratch) const;
    void forward(const float* samples, float* spectrum, uint8_t* fftWork) const;
    void inverse(const float* spectrum, float* samples, uint8_t* fftWork) const;
    float* buffer(Buffer which, int32_t c) const { return m_Buffers[which].channel(c); }

    int32_t m_N = 0;
    int32_t m_P = 0;
    Partition* m_Partitions = nullptr;

    ipp::IppsFFTSpec_R_32f* m_FFTSpec = nullptr;
    uint8_t* m_FFTSpecMemory = nullptr;
    uint8_t* m_FFTWork = nullptr;
    float* m_Scratch = nullptr;
    // The worker transforms while the audio thread transforms too, so it has buffers of its own.
    uint8_t* m_WorkerFFTWork = nullptr;
    float* m_WorkerScratch = nullptr;

    int32_t m_Fill = 0;
    CNChannelBuffer m_Buffers[kNumBuffers];
    CCircFFTBuffer m_History[2];
    int32_t m_NextPartition = 0;

    std::atomic<float> m_OutputGain{kDefaultOutputGain};

    Core::Threads::Lock m_ProcessLock;
    Core::Threads::Lock m_HandOffLock;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_WorkPending{false};
    Core::Threads::ThreadHandle m_Worker = nullptr;
    std::atomic<bool> m_WorkerStarted{false};
    // Set when the system refused the thread: the engine then does the job on the audio thread.
    bool m_WorkerRefused = false;
    Core::Threads::ThreadEvent m_Wake;
    Core::Threads::ThreadEvent m_Done;

    const bool m_UseWorker;
    std::atomic<bool> m_Ready{false};
};
