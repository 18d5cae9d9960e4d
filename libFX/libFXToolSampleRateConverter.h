#pragma once

#include <cstdint>
#include <memory>

#include "libFX/CSampleRateConvert_32.h"
#include "platform/os/OsVirtualMemory.h"

namespace libFX {

// Moves a multichannel signal from the caller's rate (the input rate) to the rate it works at
// in between (the output rate) and back. The instrument core uses one per output pair to bring
// its 44,100 Hz engine to the host rate; oversampling blocks use one to run at a multiple.
//
// Not thread-safe: rate and size setters re-lay the buffers, so they must not run while a
// transfer runs on the same object. The transfers allocate nothing, and neither do the setters
// while the new buffers fit the block already held (see reserveForOutputRate).
class CSampleRateConverter {
public:
    static constexpr int32_t kMaxChannels = 100;
    // Entries of the channel table from which readOutput converts back.
    static constexpr int32_t kOutputChannelOffset = 100;

    // 0 or less gives 2 channels; kMaxChannels or more is refused (frames then pass unchanged).
    explicit CSampleRateConverter(int32_t numChannels);
    // The same as configure right after the constructor above, with one allocation instead of two.
    CSampleRateConverter(int32_t numChannels, int32_t maxBlockFrames, float inputRate, float outputRate);
    ~CSampleRateConverter();
    CSampleRateConverter(const CSampleRateConverter&) = delete;
    CSampleRateConverter& operator=(const CSampleRateConverter&) = delete;

    // Rates of 1 Hz or less are ignored; either setter clears all conversion state.
    void setInputRate(float rate);
    void setOutputRate(float rate);
    // The largest block at the input rate; ignored below 1.
    void setMaxBlockSize(int32_t frames);
    // The three setters above with one reallocation instead of one each.
    void configure(int32_t maxBlockFrames, float inputRate, float outputRate);
    // Sizes the block for output rates up to rate at the current input rate and block size, so
    // that an oversampling block changing its factor in the render reserves nothing; the
    // output rate stays as it is.
    void reserveForOutputRate(float rate);

    // Host-output clock: the output-rate frames to render for `frames` input-rate frames.
    int32_t getInputFramesFor(int32_t frames);
    // Converts one block per channel into table entries 0..n-1; returns the frames produced.
    int32_t writeInput(float** input, int32_t frames);
    // Converts table entries 100..100+n-1 back into exactly the requested frames per channel.
    void readOutput(float** destination);
    // Whether readOutput only copies the frames (equal rates): a caller may then render straight
    // into its destinations instead of into entries 100 and up.
    bool copiesOutput() const;
    void reset();
    void allocateBuffers(int32_t frames);
    // The delay from the inner signal to readOutput's frames, in input-rate frames, rounded:
    // 0 when the rates are equal.
    int32_t getLatency() const;

    // Entry i: the output-rate frames of channel i after writeInput; entry 100 + i: the frames
    // of channel i that readOutput converts back.
    // Handing the table out counts as writing the channels (a reset then clears them).
    float** getChannelTable()
    {
        m_ChannelsWritten = true;
        return m_ChannelTable;
    }
    int32_t getNumChannels() const { return m_NumChannels; }
    float getInputRate() const { return m_InputRate; }
    float getOutputRate() const { return m_OutputRate; }
    int32_t getRequestedFrames() const { return m_RequestedFrames; }
    int32_t getInnerFrames() const { return m_InnerFrames; }
    int32_t getMaxBlockSize() const { return m_MaxBlock; }
    int32_t getMaxInnerBlockSize() const { return m_MaxInnerBlock; }
    // Null when construction was refused.
    const CSampleRateConvert_32* getWayInKernel(int32_t channel) const;
    const CSampleRateConvert_32* getWayOutKernel(int32_t channel) const;

private:
    // The kernels of every channel; none when the channels are refused or memory is short.
    void makeKernels();
    // Both rates into every kernel; each kernel's setters clear its conversion state.
    void retuneKernels();
    void rebuildChannelTable();
    // One zeroed block for the inner channels and, when the kernels exist and withKernels is
    // set, their buffers: pages nobody writes stay out of resident memory. A block already held
    // that fits is cleared and laid out anew instead.
    void allocateStorage(int32_t innerFrames, bool withKernels);
    // What reset zeroes: the inner channels and the kernels' buffers, as far as written.
    void clearWritten();
    float* channel(int32_t index) const { return m_Storage.get() + size_t(index) * m_ChannelStride; }
    static void copyFrames(const float* source, float* destination, int32_t frames);

    int32_t m_NumChannels;
    // 2 n inner channels of m_ChannelStride floats, then the kernels' buffers.
    os::ZeroPageArray<float> m_Storage;
    size_t m_ChannelStride = 0;
    // Whether the inner channels may hold anything but zeros.
    bool m_ChannelsWritten = false;
    float m_InputRate = 44100.0f;
    float m_OutputRate = 44100.0f;
    int32_t m_RequestedFrames = 512;
    int32_t m_InnerFrames = 512;
    int32_t m_MaxBlock = 1024;
    int32_t m_MaxInnerBlock = 1024;
    std::unique_ptr<CSampleRateConvert_32[]> m_WayIn;
    std::unique_ptr<CSampleRateConvert_32[]> m_WayOut;
    float* m_ChannelTable[2 * kMaxChannels] = {};
};

}  // namespace libFX
