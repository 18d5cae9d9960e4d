/*
 * Convolves two channels with a long impulse by cutting it into partitions of N samples,
 * multiplying spectra of 2N points and overlap-adding the results. Input gathers in kBlockInput
 * until m_Fill reaches N; the period's spectrum then joins m_History, whose entries are paired
 * with the partitions by age. The zero-latency path transforms each chunk against partition 0 at
 * once, while the deferred path delivers two periods late and computes inline or on a worker
 * thread. m_ProcessLock keeps impulse changes out of a running chunk, m_HandOffLock guards what
 * the worker shares; code that needs both takes the process lock first.
 */
#include "source/fx/CPartitionedConvolver.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "CORE/VectorOps.h"
#include "platform/ipp/IppFFT.h"
#include "platform/ipp/IppVectorOps.h"

namespace {

using Core::Threads::ScopedLock;

// Spectra and blocks are 4N + 2 floats: 2N for the transform, the rest stays zero.
int32_t bufferLength(int32_t n) { return 4 * n + 2; }

// Pack spectra of length 2N with their two zero floats: the product covers the pair (2N - 1, 2N)
// as one complex number, which is the Nyquist term times the zero that follows it.
int32_t productLength(int32_t n) { return 2 * n + 2; }

constexpr int32_t kMaxOrder = 20;

}  // namespace

// A working transform alone makes the engine ready: until an impulse arrives, process copies input
// to output. An fftSize that is no power of two leaves it not ready for good, as setImpulse needs
// the transform too.
CPartitionedConvolver::CPartitionedConvolver(int32_t fftSize, const float* const* impulse, int32_t impulseLength,
                                             bool useWorker)
    : m_N(fftSize >> 1), m_UseWorker(useWorker)
{
    Core::Threads::create_lock(m_ProcessLock);
    Core::Threads::create_lock(m_HandOffLock);
    m_Ready = setUpFFT(fftSize);
    m_Done.mark_signalled();
    if (impulse && impulseLength != 0)
        setImpulse(impulseLength, impulse);
}

CPartitionedConvolver::~CPartitionedConvolver()
{
    // The worker must have ended before anything is freed, since it uses the rings, partitions and
    // lock released below. m_Stop is set before the wake, so the woken thread finds it and leaves
    // its loop.
    if (m_Worker) {
        m_Stop = true;
        m_Wake.set();
        Core::Threads::wait_forever(m_Worker);
        Core::Threads::close_handle(m_Worker);
        m_Worker = nullptr;
    }
    ipp::ippsFree(m_FFTSpecMemory);
    ipp::ippsFree(m_FFTWork);
    ipp::ippsFree(m_WorkerFFTWork);
    Core::vec_free(m_WorkerScratch);
    for (CCircFFTBuffer& ring : m_History)
        ring.release();
    freePartitions();
    releaseBuffers();
    Core::Threads::destroy_lock(m_HandOffLock);
    Core::Threads::destroy_lock(m_ProcessLock);
}

bool CPartitionedConvolver::setUpFFT(int32_t fftSize)
{
    if (fftSize < 2 || (fftSize & (fftSize - 1)) != 0)
        return false;
    int order = 0;
    while ((1 << order) < fftSize)
        ++order;
    if (order > kMaxOrder)
        return false;
    int specSize = 0, initSize = 0, workSize = 0;
    if (ipp::ippsFFTGetSize_R_32f(order, ipp::IPP_FFT_NODIV_BY_ANY, ipp::ippFFTHintFast, &specSize, &initSize,
                                  &workSize) != ipp::ippStsNoErr)
        return false;
    m_FFTSpecMemory = ipp::ippsMalloc_8u(specSize);
    m_FFTWork = ipp::ippsMalloc_8u(workSize);
    if (m_UseWorker) {
        m_WorkerFFTWork = ipp::ippsMalloc_8u(workSize);
        m_WorkerScratch = Core::vec_alloc_zeroed(bufferLength(m_N));
        if (!m_WorkerFFTWork || !m_WorkerScratch)
            return false;
    }
    if (!m_FFTSpecMemory || !m_FFTWork)
        return false;
    // Makes the transform's plans here, off the audio thread.
    return ipp::ippsFFTInit_R_32f(&m_FFTSpec, order, ipp::IPP_FFT_NODIV_BY_ANY, ipp::ippFFTHintFast, m_FFTSpecMemory,
                                  nullptr) == ipp::ippStsNoErr;
}

// ---------------------------------------------------------------------------------------------
// Impulse

void CPartitionedConvolver::freePartitions()
{
    if (m_Partitions) {
        for (int32_t p = 0; p < m_P; ++p) {
            Core::vec_free(m_Partitions[p].spectrum[0]);
            Core::vec_free(m_Partitions[p].spectrum[1]);
        }
        delete[] m_Partitions;
    }
    m_Partitions = nullptr;
    Core::vec_free(m_Scratch);
    m_Scratch = nullptr;
    m_P = 0;
}

void CPartitionedConvolver::releaseBuffers()
{
    for (CNChannelBuffer& b : m_Buffers)
        b.release();
}

bool CPartitionedConvolver::loadPartitions(int32_t length, const float* const* impulse)
{
    // Rounds up, in 64 bits because length + N - 1 could overflow: 1000 samples at N = 256 give
    // 1255 / 256 = 4 partitions, the last holding 232.
    const int64_t count = (int64_t(length) + m_N - 1) / m_N;
    m_Partitions = new (std::nothrow) Partition[size_t(count)]();
    if (!m_Partitions)
        return false;
    // Set before the spectra exist, so that freePartitions can walk a half-filled array after a
    // failure further down.
    m_P = int32_t(count);
    float* temporary = Core::vec_alloc(bufferLength(m_N));
    if (!temporary)
        return false;
    // The transforms are unscaled both ways; the partitions carry the 1 / 2N of the round trip.
    const float scale = 1.0f / float(2 * m_N);
    int32_t remaining = length;
    bool ok = true;
    for (int32_t p = 0; p < m_P && ok; ++p) {
        Partition& partition = m_Partitions[p];
        partition.spectrum[0] = Core::vec_alloc_zeroed(bufferLength(m_N));
        partition.spectrum[1] = Core::vec_alloc_zeroed(bufferLength(m_N));
        if (!partition.spectrum[0] || !partition.spectrum[1]) {
            ok = false;
            break;
        }
        // The upper N floats must be zero: two blocks of N samples convolve to 2N - 1, and without
        // this padding the tail would wrap round onto the start. The zeros also fill up a short
        // last partition.
        Core::vec_zero(temporary, bufferLength(m_N));
        const int32_t frames = std::min(m_N, remaining);
        for (int c = 0; c < 2; ++c) {
            Core::vec_copy(impulse[c] + int64_t(p) * m_N, temporary, frames);
            Core::vec_mul_const(temporary, scale, temporary, frames);
            forward(temporary, partition.spectrum[c], m_FFTWork);
        }
        remaining -= frames;
    }
    Core::vec_free(temporary);
    return ok;
}

void CPartitionedConvolver::setImpulse(int32_t length, const float* const* impulse)
{
    ScopedLock processGuard(&m_ProcessLock);
    ScopedLock handOffGuard(&m_HandOffLock);
    freePartitions();
    if (!impulse || !impulse[0] || !impulse[1] || length < 0)
        length = 0;

    // Without partitions the rings would hold no entry: an empty impulse leaves the engine not ready.
    bool ready = m_FFTSpec != nullptr && length > 0 && loadPartitions(length, impulse);
    for (int b = 0; b < kNumBuffers && ready; ++b)
        ready = m_Buffers[b].resize(b == kOverlap ? 2 * m_N + 2 : bufferLength(m_N), 2);
    if (ready) {
        m_Scratch = Core::vec_alloc_zeroed(bufferLength(m_N));
        ready = m_Scratch != nullptr;
    }
    for (CCircFFTBuffer& ring : m_History)
        ready = ready && ring.allocate(m_P, bufferLength(m_N));
    if (!ready) {
        for (CCircFFTBuffer& ring : m_History)
            ring.release();
        releaseBuffers();
        freePartitions();
    }
    m_Ready.store(ready, std::memory_order_release);
}

void CPartitionedConvolver::clearImpulse()
{
    ScopedLock processGuard(&m_ProcessLock);
    ScopedLock handOffGuard(&m_HandOffLock);
    // Readiness, rings and buffers stay, so runChunk passes the input through from now on; after
    // an empty setImpulse, by contrast, process leaves the output untouched.
    freePartitions();
}

void CPartitionedConvolver::reset()
{
    ScopedLock processGuard(&m_ProcessLock);
    ScopedLock handOffGuard(&m_HandOffLock);
    for (CNChannelBuffer& b : m_Buffers)
        b.clear();
    for (CCircFFTBuffer& ring : m_History)
        ring.clear();
}

// ---------------------------------------------------------------------------------------------
// Processing

void CPartitionedConvolver::process(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
                                    bool zeroLatency)
{
    if (!isReady() || !inL || !inR || !outL || !outR)
        return;
    const float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    // Whole partitions first, then the rest: no chunk is longer than a period.
    while (frames > 0) {
        const int32_t run = std::min(frames, m_N);
        {
            // Held for one run at a time, so an impulse change can slip in between two runs;
            // readiness is therefore tested again inside.
            ScopedLock guard(&m_ProcessLock);
            if (!isReady())
                return;
            // With N = 256 and m_Fill = 200, a run of 256 splits into 56 samples that complete the
            // period and 200 that open the next. Both paths rely on a chunk never crossing a
            // period end.
            const int32_t room = m_N - m_Fill;
            if (room >= run) {
                runChunk(in, out, run, zeroLatency);
            } else {
                runChunk(in, out, room, zeroLatency);
                const float* rest[2] = {in[0] + room, in[1] + room};
                float* restOut[2] = {out[0] + room, out[1] + room};
                runChunk(rest, restOut, run - room, zeroLatency);
            }
        }
        for (int c = 0; c < 2; ++c) {
            in[c] += run;
            out[c] += run;
        }
        frames -= run;
    }
}

void CPartitionedConvolver::runChunk(const float* const in[2], float* const out[2], int32_t n, bool zeroLatency)
{
    if (!m_Partitions) {
        for (int c = 0; c < 2; ++c)
            if (in[c] != out[c])
                Core::vec_copy(in[c], out[c], n);
        return;
    }
    if (zeroLatency)
        zeroLatencyPath(in, out, n);
    else
        deferredPath(in, out, n);
    const float gain = outputGain();
    for (int c = 0; c < 2; ++c)
        Core::vec_mul_const(out[c], gain, out[c], n);
}

void CPartitionedConvolver::zeroLatencyPath(const float* const in[2], float* const out[2], int32_t n)
{
    if (m_Fill == 0) {
        // Once per period: the products of the older partitions with the periods they belong to.
        // The first of them files the period just completed into the history.
        m_Buffers[kBlockInput].clear();
        m_Buffers[kAccumulator].clear();
        for (int32_t i = 1; i < m_P; ++i)
            for (int c = 0; c < 2; ++c)
                accumulate(m_History[c].pushOrGet(buffer(kInputSpectrum, c), i - 1), m_Partitions[i].spectrum[c],
                           buffer(kAccumulator, c), m_Scratch);
    }
    // The chunk keeps its offset within an otherwise zero block, so its product lands in the right
    // place: at N = 256, chunks of 100 and 156 samples occupy 0..99 and 100..255.
    m_Buffers[kChunkInput].clear();
    for (int c = 0; c < 2; ++c) {
        Core::vec_copy(in[c], buffer(kBlockInput, c) + m_Fill, n);
        Core::vec_copy(in[c], buffer(kChunkInput, c) + m_Fill, n);
    }
    // The transform is linear: the chunks of a period add up to the whole block's product.
    for (int c = 0; c < 2; ++c) {
        forward(buffer(kChunkInput, c), buffer(kInputSpectrum, c), m_FFTWork);
        accumulate(buffer(kInputSpectrum, c), m_Partitions[0].spectrum[c], buffer(kAccumulator, c), m_Scratch);
        inverse(buffer(kAccumulator, c), buffer(kBlockResult, c), m_FFTWork);
        // These n samples are final, because input still to come cannot affect earlier output.
        // Both input channels were copied above, so the outputs may be the inputs.
        Core::vec_add(buffer(kOverlap, c) + m_Fill, buffer(kBlockResult, c) + m_Fill, out[c], n);
    }
    m_Fill += n;
    if (m_Fill == m_N) {
        // The full block's spectrum has to stay in kInputSpectrum until the next period's first
        // call files it. The upper half of the result is the tail that is added to the next
        // period.
        for (int c = 0; c < 2; ++c) {
            forward(buffer(kBlockInput, c), buffer(kInputSpectrum, c), m_FFTWork);
            Core::vec_copy(buffer(kBlockResult, c) + m_N, buffer(kOverlap, c), m_N);
        }
        m_Buffers[kBlockInput].clear();
        m_Fill = 0;
    }
}

void CPartitionedConvolver::deferredPath(const float* const in[2], float* const out[2], int32_t n)
{
    for (int c = 0; c < 2; ++c) {
        Core::vec_copy(in[c], buffer(kBlockInput, c) + m_Fill, n);
        // Plays the result delivered at the last period end plus the tail of the one before it;
        // the new input is only stored. Copying it first lets a channel run in place.
        Core::vec_add(buffer(kOverlap, c) + m_Fill, buffer(kBlockResult, c) + m_Fill, out[c], n);
    }
    m_Fill += n;
    if (!m_UseWorker) {
        // The period's products spread evenly over its calls; all P are done when it is full.
        const int32_t target = int32_t(int64_t(m_P) * m_Fill / m_N);
        // For P = 10 and N = 256, a fill of 64 gives a target of 2, a full period 10. The history
        // changes only at the period end, so it does not matter which call computes a product.
        for (; m_NextPartition < target; ++m_NextPartition)
            for (int c = 0; c < 2; ++c)
                accumulate(m_History[c].get(m_NextPartition), m_Partitions[m_NextPartition].spectrum[c],
                           buffer(kAccumulator, c), m_Scratch);
    }
    if (m_Fill == m_N)
        completeDeferredPeriod();
}

void CPartitionedConvolver::completeDeferredPeriod()
{
    for (int c = 0; c < 2; ++c) {
        Core::vec_copy(buffer(kBlockResult, c) + m_N, buffer(kOverlap, c), m_N);
        forward(buffer(kBlockInput, c), buffer(kInputSpectrum, c), m_FFTWork);
    }
    m_Fill = 0;
    m_NextPartition = 0;
    if (m_UseWorker && !m_Worker && !m_WorkerRefused)
        startWorker();

    if (m_Worker) {
        // A job the worker has not even begun is waited for like one it is busy with: taking
        // the stale result would replay a period of the tail and drop the next.
        if (m_WorkPending.load(std::memory_order_acquire))
            m_Done.wait();
        // Must follow the wait and precede the new job, or the signal of the former job would end
        // the next wait too early.
        m_Done.reset();
        // The worker keeps this lock until it has cleared m_WorkPending, so its late false cannot
        // overwrite the true stored below. The pending result and the history also change hands
        // under it.
        ScopedLock guard(&m_HandOffLock);
        for (int c = 0; c < 2; ++c) {
            Core::vec_copy(buffer(kPendingResult, c), buffer(kBlockResult, c), bufferLength(m_N));
            m_History[c].push(buffer(kInputSpectrum, c));
        }
        m_WorkPending.store(true, std::memory_order_release);
    } else {
        if (m_UseWorker) {
            // No thread: the whole job now, before the new period joins the history.
            computeHistoryProducts(m_Scratch, m_FFTWork);
        } else {
            for (int c = 0; c < 2; ++c)
                inverse(buffer(kAccumulator, c), buffer(kPendingResult, c), m_FFTWork);
            m_Buffers[kAccumulator].clear();
        }
        // Pushed after the products were taken, the period first counts in the next ones and is
        // heard one period after those: 2N samples of delay, 512 at N = 256, the same as with the
        // worker.
        for (int c = 0; c < 2; ++c) {
            Core::vec_copy(buffer(kPendingResult, c), buffer(kBlockResult, c), bufferLength(m_N));
            m_History[c].push(buffer(kInputSpectrum, c));
        }
        return;
    }
    m_Wake.set();
}

void CPartitionedConvolver::startWorker()
{
    m_Worker = Core::Threads::create_thread(&CPartitionedConvolver::workerMain, this,
                                            Core::Threads::kThreadPriorityBelowNormal);
    if (!m_Worker) {
        // Remembered so that a refused thread is not requested again at every period end; the job
        // then runs inline.
        m_WorkerRefused = true;
        return;
    }
    m_WorkerStarted.store(true, std::memory_order_release);
    m_Done.mark_signalled();
}

// Expects a zero accumulator and leaves one behind for the next job. The caller brings scratch and
// work area, so worker and audio thread share neither. Once the partitions are gone it returns
// early and the pending result stays as it was.
void CPartitionedConvolver::computeHistoryProducts(float* scratch, uint8_t* fftWork)
{
    if (m_P <= 0 || !m_Partitions || !isReady())
        return;
    for (int32_t i = 0; i < m_P; ++i)
        for (int c = 0; c < 2; ++c)
            accumulate(m_History[c].get(i), m_Partitions[i].spectrum[c], buffer(kAccumulator, c), scratch);
    for (int c = 0; c < 2; ++c)
        inverse(buffer(kAccumulator, c), buffer(kPendingResult, c), fftWork);
    m_Buffers[kAccumulator].clear();
}

uint32_t CPartitionedConvolver::workerMain(void* engine)
{
    auto& self = *static_cast<CPartitionedConvolver*>(engine);
    for (;;) {
        Core::Threads::sleep_ms(0);
        self.m_Wake.wait();
        // Reset before the flags are read: a wake raised after this point stays set for the next
        // turn, so no job or stop is lost.
        self.m_Wake.reset();
        if (self.m_Stop.load(std::memory_order_acquire))
            break;
        if (!self.m_WorkPending.load(std::memory_order_acquire))
            continue;
        ScopedLock guard(&self.m_HandOffLock);
        self.computeHistoryProducts(self.m_WorkerScratch, self.m_WorkerFFTWork);
        // Done first: an audio side that sees no job pending and resets the event must find it
        // set already, or a late set would pass its wait for the next job.
        self.m_Done.set();
        self.m_WorkPending.store(false, std::memory_order_release);
    }
    self.m_Stop = false;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Vector steps

void CPartitionedConvolver::accumulate(const float* a, const float* b, float* sum, float* scratch) const
{
    // The product goes to scratch first, because sum has to keep what earlier partitions added.
    ipp::ippsMulPack_32f(a, b, scratch, productLength(m_N));
    ipp::ippsAdd_32f_I(scratch, sum, productLength(m_N));
}

void CPartitionedConvolver::forward(const float* samples, float* spectrum, uint8_t* fftWork) const
{
    ipp::ippsFFTFwd_RToPack_32f(samples, spectrum, m_FFTSpec, fftWork);
}

void CPartitionedConvolver::inverse(const float* spectrum, float* samples, uint8_t* fftWork) const
{
    // Yields the samples multiplied by 2N, which the scale stored in the partitions cancels: at N
    // = 256, 512 times 1 / 512.
    ipp::ippsFFTInv_PackToR_32f(spectrum, samples, m_FFTSpec, fftWork);
}
