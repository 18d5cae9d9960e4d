/*
 * Turns interleaved sample bytes into two float channels. A format record carries the sample kind,
 * width, divisor, byte order and where the right channel comes from; convertFrames steps through
 * the frames and calls decodeSample for each value.
 */
#include "source/files/InterleavedFrames.h"

#include "source/files/ByteOrder.h"

namespace Core {

float decodeSample(const SampleFormat& format, const uint8_t* p)
{
    const bool le = format.littleEndian;
    switch (format.kind) {
    case SampleFormat::kUnsigned8:
        // Unsigned samples rest at 128, so with a divisor of 128 a byte of 0 gives -1 and 192
        // gives 0.5.
        return float(double(int(p[0]) - 128) / format.divisor);
    case SampleFormat::kSigned8:
        return float(double(int8_t(p[0])) / format.divisor);
    case SampleFormat::kSigned16:
        return float(double(le ? read_s16le(p) : read_s16be(p)) / format.divisor);
    case SampleFormat::kSigned24:
        return float(double(le ? read_s24le(p) : read_s24be(p)) / format.divisor);
    case SampleFormat::kSigned32:
        return float(double(le ? read_s32le(p) : read_s32be(p)) / format.divisor);
    case SampleFormat::kFloat32:
        // Floats are passed on as stored; the divisor is not applied.
        return le ? read_f32le(p) : read_f32be(p);
    case SampleFormat::kNone:
        break;
    }
    return 0.0f;
}

SampleFormat aiffSampleFormat(int sampleSize, int channels, bool floats, bool littleEndian)
{
    switch (sampleSize) {
    case 8:
        return {SampleFormat::kSigned8, 1, 128.0, channels == 2, littleEndian};
    case 16:
        return {SampleFormat::kSigned16, 2, 32767.0, channels == 2, littleEndian};
    // 20-bit samples also take 3 bytes and share the 24-bit scale.
    case 20:
    case 24:
        return {SampleFormat::kSigned24, 3, 8388608.0, channels >= 2, littleEndian};
    case 32:
        if (floats)
            return {SampleFormat::kFloat32, 4, 1.0, channels == 2, false};
        return {SampleFormat::kSigned32, 4, 2147483648.0, channels == 2, littleEndian};
    default:
        return {};
    }
}

void convertFrames(const SampleFormat& format, const uint8_t* data, size_t stride, uint32_t frames, float* left,
                   float* right)
{
    if (format.kind == SampleFormat::kNone)
        return;
    for (uint32_t i = 0; i < frames; ++i) {
        // The stride covers a whole frame, so further channels are stepped over. In 16-bit stereo
        // with stride 4, frame 3 starts at byte 12 and its right sample at 14.
        const uint8_t* frame = data + size_t(i) * stride;
        left[i] = decodeSample(format, frame);
        right[i] = format.rightFromSecond ? decodeSample(format, frame + format.sampleBytes) : left[i];
    }
}

}  // namespace Core
