/*
 * Converts one channel's blocks between two sample rates by stepping a fractional read position
 * through a short history of input. A caller sets the rates, allocates, then enables; changing a
 * rate clears ready, and until the next enable the process calls pass input through unconverted.
 * interpolateBlock writes straight to the destination for processCount, or into the ring that
 * process and processAdd then drain at their own count. The read position and the last four
 * history samples carry over so that consecutive blocks join up.
 */
#include "libFX/CSampleRateConvert_32.h"

#include <cassert>
#include <cmath>

#include "CORE/VectorOps.h"

namespace libFX {

namespace {

// The fixed-count path delivers its frames 0.5 dB down.
constexpr double kOutputGain = 0.95;
// Elements 0..3 of the history hold the last four samples of the previous block.
constexpr int32_t kHistoryLead = 4;

// Rounds to the nearest whole frame: 44100 / 12000 + 0.5 is 4.175, giving 4.
inline int32_t marginFor(float outputRate)
{
    return int32_t(outputRate / 12000.0f + 0.5f);
}

// Buffers start on a 64-byte boundary of the block.
inline int32_t alignedFloats(int32_t count)
{
    constexpr int32_t kLine = 16;
    return (count + kLine - 1) / kLine * kLine;
}

}  // namespace

CSampleRateConvert_32::~CSampleRateConvert_32()
{
    freeBuffers();
}

void CSampleRateConvert_32::setInputRate(float rate)
{
    m_InputRate = rate;
    retune();
}

void CSampleRateConvert_32::setOutputRate(float rate)
{
    m_OutputRate = rate;
    retune();
}

// The lead and ring size stay as they are although they derive from the output rate, so set that
// rate before allocating.
void CSampleRateConvert_32::retune()
{
    m_Ready = false;
    const float high = m_InputRate > m_OutputRate ? m_InputRate : m_OutputRate;
    const float low = m_InputRate > m_OutputRate ? m_OutputRate : m_InputRate;
    // Half the lower rate, capped just under half the higher: 96000 to 44100 gives min(47904,
    // 22050) = 22050.
    const float cutoff = 0.499f * high < 0.5f * low ? 0.499f * high : 0.5f * low;
    m_Filter.designLowPass(high, cutoff);
    m_Position = 2.0;
    m_Step = double(m_InputRate) / double(m_OutputRate);
}

void CSampleRateConvert_32::setCapacities(int32_t maxInputBlock, int32_t maxOutputBlock)
{
    const int32_t margin = marginFor(m_OutputRate);
    m_MaxInputBlock = maxInputBlock;
    m_MaxOutputBlock = maxOutputBlock;
    // The output block plus twice the lead: at 44100 with blocks of 512 that is 512 + 8 + 2 = 522.
    m_RingCapacity = maxOutputBlock + 2 * margin + 2;
    m_HistoryCapacity = maxInputBlock + 10;
    m_Lead = margin + 1;
}

// Must agree with the sizes in setCapacities, because takeStorage splits the block by those.
int32_t CSampleRateConvert_32::storageFloats(int32_t maxInputBlock, int32_t maxOutputBlock) const
{
    const int32_t margin = marginFor(m_OutputRate);
    return alignedFloats(maxInputBlock + 10) + alignedFloats(maxOutputBlock + 2 * margin + 2);
}

void CSampleRateConvert_32::takeStorage(float* storage)
{
    m_History = storage;
    m_Ring = storage + alignedFloats(m_HistoryCapacity);
    m_Written = false;
    // Fresh buffers are zero already; writing them again would touch every page.
    restart();
}

bool CSampleRateConvert_32::allocate(int32_t maxInputBlock, int32_t maxOutputBlock)
{
    m_Ready = false;
    // Freeing first leaves both pointers null if the allocation fails, so enable cannot make the
    // kernel ready.
    freeBuffers();
    setCapacities(maxInputBlock, maxOutputBlock);
    float* storage = Core::vec_alloc_zeroed(storageFloats(maxInputBlock, maxOutputBlock));
    if (!storage)
        return false;
    m_OwnsStorage = true;
    takeStorage(storage);
    return true;
}

bool CSampleRateConvert_32::allocateIn(float* storage, int32_t maxInputBlock, int32_t maxOutputBlock)
{
    m_Ready = false;
    freeBuffers();
    setCapacities(maxInputBlock, maxOutputBlock);
    if (!storage)
        return false;
    takeStorage(storage);
    return true;
}

void CSampleRateConvert_32::enable()
{
    if (m_History && m_Ring)
        m_Ready = true;
}

void CSampleRateConvert_32::reset()
{
    // Buffers nothing wrote since they were zero stay untouched (and out of resident memory).
    if (m_History && m_Ring && m_Written) {
        Core::vec_zero_sparse(m_Ring, m_RingCapacity);
        Core::vec_zero_sparse(m_History, m_HistoryCapacity);
    }
    m_Written = false;
    restart();
}

void CSampleRateConvert_32::restart()
{
    m_Filter.resetState();
    m_Position = 2.0;
    if (!m_History || !m_Ring)
        return;
    // Reading starts at the first element and writing m_Lead elements further on, so the first
    // m_Lead frames delivered are the zeros in between.
    m_RingEnd = m_Ring + m_RingCapacity;
    m_RingRead = m_Ring;
    // The lead is the way out's buffering latency; nothing re-aligns the pointers later.
    m_RingWrite = m_Ring + (m_Lead < m_RingCapacity ? m_Lead : 0);
}

void CSampleRateConvert_32::freeBuffers()
{
    if (m_OwnsStorage)
        Core::vec_free(m_History);
    m_OwnsStorage = false;
    m_History = nullptr;
    m_Ring = nullptr;
    m_RingWrite = m_RingRead = m_RingEnd = nullptr;
}

int32_t CSampleRateConvert_32::advanceClock(int32_t frames)
{
    // Counts the output positions up to frames + 1, the last whole entry from which the cubic can
    // still read two further on. With step 2, position 2 and 64 frames, trunc(63 / 2 + 1) is 32
    // and the position returns to 2 + 64 - 64 = 2.
    const int32_t produced = int32_t(std::trunc((double(frames) + 1.0 - m_Position) / m_Step + 1.0));
    m_Position = m_Position + double(produced) * m_Step - double(frames);
    return produced;
}

int32_t CSampleRateConvert_32::processCount(const float* input, float* destination, int32_t frames)
{
    if (frames <= 0)
        return 0;
    if (!convertsRates() || !m_Ready) {
        if (input != destination)
            Core::vec_copy(input, destination, frames);
        return frames;
    }
    return interpolateBlock(input, frames, destination, false);
}

void CSampleRateConvert_32::process(const float* input, int32_t inputFrames, float* destination, int32_t outputFrames)
{
    if (!convertsRates() || !m_Ready) {
        // Passing through reads outputFrames samples, whatever inputFrames says, so the input must
        // be that long.
        if (outputFrames > 0 && input != destination)
            Core::vec_copy(input, destination, outputFrames);
        return;
    }
    if (inputFrames > 0)
        interpolateBlock(input, inputFrames, nullptr, true);
    for (int32_t i = 0; i < outputFrames; ++i) {
        destination[i] = float(double(*m_RingRead) * kOutputGain);
        if (++m_RingRead == m_RingEnd)
            m_RingRead = m_Ring;
    }
}

void CSampleRateConvert_32::processAdd(const float* input, int32_t inputFrames, float* destination,
                                       int32_t outputFrames)
{
    if (!convertsRates() || !m_Ready) {
        // Without conversion the input holds only its own frames.
        const int32_t frames = inputFrames < outputFrames ? inputFrames : outputFrames;
        if (frames > 0)
            Core::vec_add(input, destination, destination, frames);
        return;
    }
    if (inputFrames > m_MaxInputBlock)
        inputFrames = m_MaxInputBlock;
    if (inputFrames > 0)
        interpolateBlock(input, inputFrames, nullptr, true);
    // More than a ring's worth would deliver the same samples twice.
    if (outputFrames > m_RingCapacity)
        outputFrames = m_RingCapacity;
    for (int32_t i = 0; i < outputFrames; ++i) {
        destination[i] += *m_RingRead;
        if (++m_RingRead == m_RingEnd)
            m_RingRead = m_Ring;
    }
}

// Filters or copies the block into the history behind the previous block's last four samples,
// then reads it at the fractional positions of the output frames.
int32_t CSampleRateConvert_32::interpolateBlock(const float* input, int32_t frames, float* destination, bool toRing)
{
    // Callers stay within the sizes they gave; past them the history would overflow.
    assert(frames <= m_MaxInputBlock);
    if (frames > m_MaxInputBlock)
        frames = m_MaxInputBlock;
    m_Written = true;
    float* block = m_History + kHistoryLead;
    // Lowering the rate would fold content above half the output rate back into the signal, so the
    // low-pass has to run before samples are skipped.
    if (m_InputRate > m_OutputRate)
        m_Filter.processAntiAlias(input, block, frames);
    else
        Core::vec_copy(input, block, frames);

    const double entry = m_Position;
    int32_t produced = int32_t(std::trunc((double(frames) + 1.0 - entry) / m_Step + 1.0));
    if (produced < 0)
        produced = 0;
    double x = entry;
    for (int32_t k = 0; k < produced; ++k) {
        const float value = interpolate(x);
        x += m_Step;
        if (toRing) {
            *m_RingWrite = value;
            if (++m_RingWrite == m_RingEnd)
                m_RingWrite = m_Ring;
        } else {
            destination[k] = value;
        }
    }
    // Rebases the position onto the next block. The first position not produced lay above frames +
    // 1, so the result stays above 1 and interpolate can read entry i - 1.
    m_Position = entry - double(frames) + double(produced) * m_Step;
    // Copying upwards stays correct when a block is shorter than four and the ranges overlap: with
    // one frame, entry 0 takes 1, then 1 takes 2.
    for (int32_t i = 0; i < kHistoryLead; ++i)
        m_History[i] = m_History[frames + i];
    return produced;
}

double CSampleRateConvert_32::getLatency() const
{
    if (!convertsRates())
        return 0.0;
    double inputFrames = double(kHistoryLead) - 2.0;  // position 2 reads history entry 2, frame -2
    if (m_InputRate > m_OutputRate) {
        const double a1 = -double(m_Filter.minusA1);
        const double a2 = -double(m_Filter.minusA2);
        const double b0 = m_Filter.b0;
        const double b1 = m_Filter.b1;
        const double b2 = m_Filter.b2;
        const double numerator = b0 + b1 + b2;
        const double denominator = 1.0 + a1 + a2;
        // The low-pass's group delay at zero frequency, in input frames.
        if (numerator != 0.0 && denominator != 0.0)
            inputFrames += (b1 + 2.0 * b2) / numerator - (a1 + 2.0 * a2) / denominator;
    }
    // Dividing by the step turns input frames into output frames: 44100 to 88200 gives 2 / 0.5 =
    // 4, plus a lead of 8, so 12.
    return inputFrames / m_Step + double(m_Lead);
}

// Catmull-Rom cubic: t = 0 gives y1, t = 1 gives y2, and y0 and y3 only shape the slopes. x must
// be at least 1, and two entries must follow its whole part.
float CSampleRateConvert_32::interpolate(double x) const
{
    const int32_t i = int32_t(x);
    const float t = float(x) - float(i);
    const float y0 = m_History[i - 1];
    const float y1 = m_History[i];
    const float y2 = m_History[i + 1];
    const float y3 = m_History[i + 2];
    return y1 + t * ((y2 - y0) * 0.5f + (((3.0f * (y1 - y2) - y0 + y3) * t - (5.0f * y1 + y3)) * 0.5f + (y0 + 2.0f * y2)) * t);
}

}  // namespace libFX
