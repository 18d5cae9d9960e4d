#include "libFX/libFXToolSampleRateConverter.h"

#include <climits>
#include <cmath>
#include <utility>

#include <new>

#include "CORE/TraceLines.h"
#include "CORE/VectorOps.h"

namespace libFX {

namespace {

constexpr int32_t kInitialFrames = 1024;

void reportAssertion(const char* condition)
{
    Core::Trace::errorLine("assertion failed: %s", condition);
}

}  // namespace

CSampleRateConverter::CSampleRateConverter(int32_t numChannels) : m_NumChannels(numChannels > 0 ? numChannels : 2)
{
    allocateStorage(kInitialFrames, false);
    rebuildChannelTable();
    makeKernels();
}

CSampleRateConverter::CSampleRateConverter(int32_t numChannels, int32_t maxBlockFrames, float inputRate,
                                           float outputRate)
    : m_NumChannels(numChannels > 0 ? numChannels : 2)
{
    makeKernels();
    configure(maxBlockFrames, inputRate, outputRate);
}

void CSampleRateConverter::makeKernels()
{
    if (!(m_NumChannels < kMaxChannels)) {
        reportAssertion("m_NumChannels < kMaxChannels");
        return;
    }
    m_WayIn.reset(new (std::nothrow) CSampleRateConvert_32[size_t(m_NumChannels)]);
    m_WayOut.reset(new (std::nothrow) CSampleRateConvert_32[size_t(m_NumChannels)]);
    if (!m_WayIn || !m_WayOut) {
        m_WayIn.reset();
        m_WayOut.reset();
    }
}

// The kernels never free storage they were given.
CSampleRateConverter::~CSampleRateConverter() = default;

void CSampleRateConverter::allocateStorage(int32_t innerFrames, bool withKernels)
{
    constexpr size_t kLine = 16;  // floats: 64 bytes, so that no two channels share a cache line
    const size_t frames = innerFrames > 0 ? size_t(innerFrames) : 0;
    const size_t stride = (frames + kLine - 1) / kLine * kLine;
    const size_t channelFloats = stride * size_t(2 * m_NumChannels);
    const bool kernels = withKernels && m_WayIn && m_WayOut;
    size_t total = channelFloats;
    if (kernels)
        for (int32_t i = 0; i < m_NumChannels; ++i)
            total += size_t(m_WayIn[i].storageFloats(m_MaxBlock, m_MaxInnerBlock)) +
                     size_t(m_WayOut[i].storageFloats(m_MaxInnerBlock, m_MaxBlock));
    if (total > size_t(INT32_MAX))
        throw std::bad_alloc();
    // Zero pages from the system: nothing is read or written until the converter runs. A block
    // that holds the new layout is kept: cleared of what was written (by the old layout), it is
    // all zeros again, as a fresh one is.
    os::ZeroPageArray<float> block;
    const bool reuse = m_Storage.get() && total > 0 && total * sizeof(float) <= m_Storage.bytes();
    if (reuse) {
        clearWritten();
        block = std::move(m_Storage);
    } else if (total > 0) {
        block = os::ZeroPageArray<float>(total);
    }
    float* const storage = block.get();
    // The kernels drop their pointers into the old block before it goes.
    if (kernels) {
        float* at = storage + channelFloats;
        for (int32_t i = 0; i < m_NumChannels; ++i) {
            m_WayIn[i].allocateIn(at, m_MaxBlock, m_MaxInnerBlock);
            at += m_WayIn[i].storageFloats(m_MaxBlock, m_MaxInnerBlock);
            m_WayOut[i].allocateIn(at, m_MaxInnerBlock, m_MaxBlock);
            at += m_WayOut[i].storageFloats(m_MaxInnerBlock, m_MaxBlock);
        }
    }
    m_Storage = std::move(block);
    m_ChannelStride = stride;
    m_ChannelsWritten = false;
}

void CSampleRateConverter::setInputRate(float rate)
{
    if (rate > 1.0f)
        m_InputRate = rate;
    retuneKernels();
    if (m_MaxBlock > 0)
        allocateBuffers(m_MaxBlock);
}

void CSampleRateConverter::setOutputRate(float rate)
{
    if (rate > 1.0f)
        m_OutputRate = rate;
    retuneKernels();
    if (m_MaxBlock > 0)
        allocateBuffers(m_MaxBlock);
}

void CSampleRateConverter::setMaxBlockSize(int32_t frames)
{
    if (frames < 1)
        return;
    allocateBuffers(frames);
}

void CSampleRateConverter::configure(int32_t maxBlockFrames, float inputRate, float outputRate)
{
    if (inputRate > 1.0f)
        m_InputRate = inputRate;
    if (outputRate > 1.0f)
        m_OutputRate = outputRate;
    retuneKernels();
    allocateBuffers(maxBlockFrames >= 1 ? maxBlockFrames : m_MaxBlock);
}

void CSampleRateConverter::retuneKernels()
{
    if (!m_WayIn || !m_WayOut)
        return;
    // The way in goes from the outer rate to the inner one, the way out back.
    for (int32_t i = 0; i < m_NumChannels; ++i) {
        m_WayIn[i].setInputRate(m_InputRate);
        m_WayIn[i].setOutputRate(m_OutputRate);
        m_WayOut[i].setInputRate(m_OutputRate);
        m_WayOut[i].setOutputRate(m_InputRate);
    }
}

void CSampleRateConverter::allocateBuffers(int32_t frames)
{
    m_MaxBlock = frames;
    // The ratio is divided in single precision, then widened.
    m_MaxInnerBlock = int32_t(double(frames) * double(m_OutputRate / m_InputRate) + 32.0);
    allocateStorage(m_MaxInnerBlock, true);
    rebuildChannelTable();
    if (!m_WayIn || !m_WayOut)
        return;
    for (int32_t i = 0; i < m_NumChannels; ++i) {
        m_WayIn[i].enable();
        m_WayOut[i].enable();
    }
}

int32_t CSampleRateConverter::getInputFramesFor(int32_t frames)
{
    m_RequestedFrames = frames;
    // The first way-in kernel is the block clock, as if the frames had gone through it; the
    // host-output pattern never writes input, so the clock advances once per block.
    if (m_WayIn && m_WayIn[0].convertsRates()) {
        m_InnerFrames = m_WayIn[0].advanceClock(frames);
        return m_InnerFrames;
    }
    m_InnerFrames = frames;
    return frames;
}

int32_t CSampleRateConverter::writeInput(float** input, int32_t frames)
{
    m_ChannelsWritten = true;
    m_RequestedFrames = frames;
    m_InnerFrames = frames;
    if (!m_WayIn) {
        for (int32_t i = 0; i < m_NumChannels; ++i)
            copyFrames(input[i], channel(i), frames);
        return frames;
    }
    for (int32_t i = 0; i < m_NumChannels; ++i)
        m_InnerFrames = m_WayIn[i].processCount(input[i], channel(i), frames);
    return m_InnerFrames;
}

void CSampleRateConverter::readOutput(float** destination)
{
    for (int32_t i = 0; i < m_NumChannels; ++i) {
        const float* inner = channel(m_NumChannels + i);
        if (m_WayOut)
            m_WayOut[i].process(inner, m_InnerFrames, destination[i], m_RequestedFrames);
        else
            copyFrames(inner, destination[i], m_RequestedFrames);
    }
}

bool CSampleRateConverter::copiesOutput() const
{
    if (!m_WayOut)
        return true;
    for (int32_t i = 0; i < m_NumChannels; ++i)
        if (m_WayOut[i].convertsRates() && m_WayOut[i].isReady())
            return false;
    return true;
}

void CSampleRateConverter::reset() { clearWritten(); }

void CSampleRateConverter::clearWritten()
{
    // Channels nothing wrote since they were zero are neither read nor written, so their pages
    // stay out of resident memory on every kernel.
    if (m_Storage.get() && m_ChannelsWritten)
        Core::zero_sparse(m_Storage.get(), m_ChannelStride * size_t(2 * m_NumChannels) * sizeof(float));
    m_ChannelsWritten = false;
    if (!m_WayIn || !m_WayOut)
        return;
    for (int32_t i = 0; i < m_NumChannels; ++i) {
        m_WayIn[i].reset();
        m_WayOut[i].reset();
    }
}

void CSampleRateConverter::reserveForOutputRate(float rate)
{
    if (!(rate > m_OutputRate))
        return;
    const float kept = m_OutputRate;
    setOutputRate(rate);
    setOutputRate(kept);
}

int32_t CSampleRateConverter::getLatency() const
{
    if (!m_WayOut || m_NumChannels < 1)
        return 0;
    return int32_t(std::lround(m_WayOut[0].getLatency()));
}

const CSampleRateConvert_32* CSampleRateConverter::getWayInKernel(int32_t channel) const
{
    return m_WayIn && channel >= 0 && channel < m_NumChannels ? &m_WayIn[channel] : nullptr;
}

const CSampleRateConvert_32* CSampleRateConverter::getWayOutKernel(int32_t channel) const
{
    return m_WayOut && channel >= 0 && channel < m_NumChannels ? &m_WayOut[channel] : nullptr;
}

void CSampleRateConverter::rebuildChannelTable()
{
    // A refused channel count still fills only the table's two halves of kMaxChannels.
    const int32_t listed = m_NumChannels < kMaxChannels ? m_NumChannels : kMaxChannels;
    for (int32_t i = 0; i < kMaxChannels; ++i) {
        m_ChannelTable[i] = i < listed ? channel(i) : nullptr;
        m_ChannelTable[kOutputChannelOffset + i] = i < listed ? channel(m_NumChannels + i) : nullptr;
    }
}

void CSampleRateConverter::copyFrames(const float* source, float* destination, int32_t frames)
{
    if (frames > 0 && source != destination)
        Core::vec_copy(source, destination, frames);
}

}  // namespace libFX
