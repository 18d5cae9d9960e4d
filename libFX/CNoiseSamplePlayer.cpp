#include "libFX/CNoiseSamplePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace libFX {

namespace {

constexpr double kLongestLength = double(std::numeric_limits<int32_t>::max() - CNoiseSamplePlayer::kTailFrames);

int32_t truncatedFrames(double frames) { return int32_t(std::clamp(std::trunc(frames), 0.0, kLongestLength)); }

}  // namespace

CNoiseSamplePlayer::CNoiseSamplePlayer() { buffer.allocate(size_t(kTailFrames), 2); }

void CNoiseSamplePlayer::setSample(ISample* recording, bool start, bool fromLoopStart)
{
    if (!recording)
        return;
    sample = recording;
    playing = false;
    if (rate != 0.0f)
        convert();
    position = 0;
    if (start && fromLoopStart && hasValidLoop() && loopStart != loopEnd)
        position = loopStart;
    if (start)
        playing = true;
}

void CNoiseSamplePlayer::changeRate(float newRate)
{
    if (!(newRate > 0.0f) || newRate == rate)
        return;
    const float previousRate = rate;
    rate = newRate;
    if (!sample)
        return;
    const int32_t oldPosition = position;
    convert();
    // The position counts frames of the copy at the previous rate; before the first conversion
    // it can only be a frame of the recording itself.
    const float from = previousRate > 0.0f ? previousRate : sample->getSampleRate();
    const double scaled = from > 0.0f ? double(oldPosition) * double(newRate) / double(from) : 0.0;
    position = std::min(truncatedFrames(scaled), std::max(length - 1, 0));
}

void CNoiseSamplePlayer::convert()
{
    position = 0;
    float** channels = sample->getChannels();
    const int32_t frames = sample->getFrameCount();
    const float sampleRate = sample->getSampleRate();
    // The converter ignores rates of 1 Hz or less, so such a recording is taken as empty.
    if (!channels || frames <= 0 || !(sampleRate > 1.0f)) {
        length = 0;
        buffer.allocate(size_t(kTailFrames), 2);
        loopStart = loopEnd = -1;
        return;
    }
    converter.setOutputRate(rate);
    converter.setInputRate(sampleRate);
    converter.setMaxBlockSize(kConvertBlock);
    converter.reset();

    const double ratio = double(rate) / double(sampleRate);
    length = truncatedFrames(double(frames) * ratio);
    buffer.allocate(size_t(length) + size_t(kTailFrames), 2);

    int32_t written = 0;
    for (int32_t offset = 0; offset < frames; offset += kConvertBlock) {
        const int32_t piece = std::min(kConvertBlock, frames - offset);
        float* input[2] = {channels[0] + offset, channels[1] + offset};
        const int32_t produced = converter.writeInput(input, piece);
        // The converter's clock may run a frame beyond the truncated length; the zero tail stays.
        const int32_t count = std::clamp(produced, 0, length - written);
        float** table = converter.getChannelTable();
        std::memcpy(buffer.getChannel(0) + written, table[0], size_t(count) * sizeof(float));
        std::memcpy(buffer.getChannel(1) + written, table[1], size_t(count) * sizeof(float));
        written += count;
    }
    convertLoopPoints(ratio);
}

void CNoiseSamplePlayer::convertLoopPoints(double ratio)
{
    SampleLoop loop;
    sample->getLoop(loop);
    if (loop.start >= 0 && loop.start != loop.end) {
        auto converted = [&](int32_t frame) {
            return int32_t(std::clamp(std::trunc(double(frame) * ratio), 0.0, double(length)));
        };
        loopStart = converted(loop.start);
        loopEnd = converted(loop.end);
    } else {
        loopStart = loopEnd = -1;
    }
}

void CNoiseSamplePlayer::readFrames(float* left, float* right, int32_t frames)
{
    const bool looping = loopEnabled && hasValidLoop();
    const float* sourceLeft = buffer.getChannel(0);
    const float* sourceRight = buffer.getChannel(1);
    int32_t i = 0;
    for (; i < frames && playing; ++i) {
        left[i] = sourceLeft[position];
        right[i] = sourceRight[position];
        if (looping) {
            position = position + 1 < loopEnd ? position + 1 : loopStart;
        } else if (position + 1 < length) {
            ++position;
        } else {
            playing = false;
            position = 0;
        }
    }
    for (; i < frames; ++i)
        left[i] = right[i] = 0.0f;
}

}  // namespace libFX
