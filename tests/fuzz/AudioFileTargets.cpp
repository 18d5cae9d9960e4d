// Fuzz targets of the audio files: WAV, AIFF, Ogg Vorbis, the own sample formats, wavetables.
#include <memory>
#include <vector>

#include "CORE/CMemoryDataStream.h"
#include "fuzz/FuzzTargets.h"
#include "source/files/CAIFFReader.h"
#include "source/files/CAifFile.h"
#include "source/files/CGranularFile.h"
#include "source/files/COggFile.h"
#include "source/files/CResamplerFile.h"
#include "source/files/CWAVReader.h"
#include "source/files/CWavFile.h"
#include "source/files/CWavSample.h"
#include "source/files/QrvlWavetableFile.h"
#include "source/files/TuneText.h"
#include "source/files/wavetable_data_t.h"

namespace {

// A stream over a private copy, so that a reader cannot write into the fuzzer's bytes.
class CopyStream {
public:
    // The input is copied first and the stream is then built over that copy, so one object carries
    // both the bytes and the read position, which starts at 0.
    CopyStream(const uint8_t* data, size_t size)
        : bytes_(fuzz::copyOf(data, size)), stream_(bytes_.data(), static_cast<int32_t>(bytes_.size()), 0)
    {
    }
    Core::CMemoryDataStream& get() { return stream_; }

private:
    // Must stay declared ahead of stream_: members are initialised in declaration order, and the
    // stream's constructor takes this vector's pointer and size.
    std::vector<uint8_t> bytes_;
    Core::CMemoryDataStream stream_;
};

// Wraps the input anew on each call, so a loader starts at the first byte however far an earlier
// one read. The result is dropped because a refused input is an ordinary outcome here.
void loadSample(Core::IAudioSample& sample, const uint8_t* data, size_t size)
{
    CopyStream stream(data, size);
    (void)sample.loadFromStream(&stream.get());
}

}  // namespace

QV_FUZZ_TARGET(wav, "wav")
{
    Core::CWavFile file(1);
    loadSample(file, data, size);
    CopyStream stream(data, size);
    CWavSample sample;
    (void)sample.loadFromStream(&stream.get());
    // A third stream, since the load above may have left the second one at any position.
    CopyStream again(data, size);
    CWAVReader reader;
    reader.parse(again.get());
}

QV_FUZZ_TARGET(aiff, "aiff")
{
    Core::CAifFile file(1);
    loadSample(file, data, size);
    CopyStream stream(data, size);
    CAIFFReader reader;
    (void)reader.parse(stream.get());
}

QV_FUZZ_TARGET(ogg, "ogg")
{
    Core::COggFile file(true);
    loadSample(file, data, size);
}

QV_FUZZ_TARGET(ownSample, "own-sample")
{
    CResamplerFile resampler(1);
    loadSample(resampler, data, size);
    CGranularFile granular(1);
    loadSample(granular, data, size);
}

QV_FUZZ_TARGET(wavetable, "wavetable")
{
    CopyStream stream(data, size);
    wavetable_data_t record;
    (void)readQrvlWavetable(record, stream.get());
}

QV_FUZZ_TARGET(tune, "tune")
{
    CopyStream stream(data, size);
    wavetable_data_t record;
    // The record filled here is handed on to parseWavetableInfoText below, so that parser works on
    // fields that may already be set.
    readWavetableTuneText(record, &stream.get());
    // The text parsers take a pointer and a length rather than a stream, so they get a copy of
    // their own and its size.
    const std::vector<uint8_t> text = fuzz::copyOf(data, size);
    parseWavetableInfoText(record, reinterpret_cast<const char*>(text.data()), static_cast<int>(text.size()));
    (void)TuneText::readWavetableInfo(reinterpret_cast<const char*>(text.data()), text.size());
}
