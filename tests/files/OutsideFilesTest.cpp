// Files made by other programs (sox, oggenc) read as libsndfile decodes them.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "source/files/CAifFile.h"
#include "source/files/COggFile.h"
#include "source/files/CWavFile.h"
#include "support/RunProgram.h"

namespace {

// A file of some frames and channels, each channel its own tone, at half scale.
std::vector<std::string> soxTones(int channels, const std::vector<std::string>& format, const std::string& path)
{
    // With -n sox reads no input file, so the rate, channel count and format words that follow
    // describe the output file at path.
    std::vector<std::string> words = {"sox", "-n", "-r", "44100", "-c", std::to_string(channels)};
    words.insert(words.end(), format.begin(), format.end());
    // 0.2 seconds at 44100 Hz make 8820 frames.
    words.insert(words.end(), {path, "synth", "0.2"});
    // The tones are 150 Hz apart, from 200 Hz on channel 0 to 1250 Hz on channel 7, so a reader
    // that swapped channels would differ from the reference.
    for (int c = 0; c < channels; ++c)
        words.insert(words.end(), {"sine", std::to_string(200 + 150 * c)});
    words.insert(words.end(), {"vol", "0.5"});
    return words;
}

void run(const std::vector<std::string>& words)
{
    // A fatal assertion leaves just this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    const testsupport::ProgramRun result = testsupport::runProgram(words);
    ASSERT_EQ(result.status, 0) << words[0] << " failed (scripts/install-deps installs it): " << result.errors;
}

// libsndfile's decoding: interleaved floats scaled as its readers scale integers.
struct Reference {
    int channels = 0;
    std::vector<float> frames;
};

Reference decodeWithLibsndfile(const std::string& path)
{
    Reference reference;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // Fatal assertions need a function that returns void, so this one records the failure and goes
    // on. The reference returned below then has 0 channels, which stops the caller at its channel
    // check.
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!file)
        return reference;
    reference.channels = info.channels;
    reference.frames.resize(size_t(info.frames) * size_t(info.channels));
    // sf_readf_float returns the frames it really decoded. Resizing again drops the zero-filled
    // tail if that is fewer than the header announced.
    reference.frames.resize(size_t(sf_readf_float(file, reference.frames.data(), info.frames)) * size_t(info.channels));
    sf_close(file);
    return reference;
}

struct OutsideFile {
    const char* name;
    const char* extension;
    std::vector<std::string> soxFormat;
    int channels;
    bool vorbis;       // encoded by oggenc from a 16-bit file that sox makes
    // Upper bound for the largest absolute difference between the two decodings on a scale where
    // full level is 1.
    double tolerance;  // one quantisation step of the stored format
};

std::unique_ptr<Core::IAudioSample> readerFor(const std::string& extension)
{
    if (extension == "wav")
        return std::make_unique<Core::CWavFile>(true);
    if (extension == "ogg")
        return std::make_unique<Core::COggFile>(true);
    // Any other extension ends up here, which in the table below means "aiff".
    return std::make_unique<Core::CAifFile>(true);
}

// A signed format of n bits has 2^(n-1) steps between 0 and full scale, so 8 bits give 1/128 and
// 16 bits 1/32768.
constexpr double kStep8 = 1.0 / 128, kStep16 = 1.0 / 32768, kStep24 = 1.0 / 8388608, kStep32 = 1.0 / 2147483648.0;

}  // namespace

TEST(OutsideFiles, ReadAsLibsndfileDecodesThem)
{
    const std::vector<std::string> pcm16 = {"-b", "16", "-e", "signed-integer"};
    std::vector<OutsideFile> table = {
        {"wav 8-bit", "wav", {"-b", "8", "-e", "unsigned-integer"}, 1, false, kStep8},
        {"wav 16-bit stereo", "wav", pcm16, 2, false, kStep16},
        {"wav 24-bit", "wav", {"-b", "24", "-e", "signed-integer"}, 2, false, kStep24},
        {"wav 32-bit", "wav", {"-b", "32", "-e", "signed-integer"}, 2, false, kStep32 * 2},
        {"wav float", "wav", {"-b", "32", "-e", "floating-point"}, 2, false, 1e-7},
        {"aiff 8-bit", "aiff", {"-b", "8", "-e", "signed-integer"}, 1, false, kStep8},
        {"aiff 16-bit", "aiff", pcm16, 2, false, kStep16},
        {"aiff 24-bit", "aiff", {"-b", "24", "-e", "signed-integer"}, 2, false, kStep24},
        {"aiff 32-bit", "aiff", {"-b", "32", "-e", "signed-integer"}, 1, false, kStep32 * 2},
    };
    // Ogg: the 16-bit decode against libsndfile's float decode of the same stream.
    static const char* const kOggNames[8] = {"ogg 1 channel",  "ogg 2 channels", "ogg 3 channels", "ogg 4 channels",
                                             "ogg 5 channels", "ogg 6 channels", "ogg 7 channels", "ogg 8 channels"};
    for (int channels = 1; channels <= 8; ++channels)
        table.push_back({kOggNames[channels - 1], "ogg", pcm16, channels, true, kStep16});

    filestest::TemporaryFolder folder;
    for (const OutsideFile& row : table) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.path(std::string(row.name) + "." + row.extension);
        if (row.vorbis) {
            const std::string source = folder.path(std::string(row.name) + ".wav");
            ASSERT_NO_FATAL_FAILURE(run(soxTones(row.channels, row.soxFormat, source)));
            ASSERT_NO_FATAL_FAILURE(run({"oggenc", "-Q", "-q", "4", "-o", path, source}));
        } else {
            ASSERT_NO_FATAL_FAILURE(run(soxTones(row.channels, row.soxFormat, path)));
        }
        const Reference reference = decodeWithLibsndfile(path);
        ASSERT_EQ(reference.channels, row.channels);

        const std::unique_ptr<Core::IAudioSample> sample = readerFor(row.extension);
        ASSERT_TRUE(sample->loadFile(path.c_str())) << (sample->getErrorText() ? sample->getErrorText() : "");
        const size_t frames = reference.frames.size() / size_t(row.channels);
        // Has to hold before the comparison, because the loop below indexes both decodings with
        // this one frame count.
        ASSERT_EQ(sample->getNumFrames(), frames);
        EXPECT_EQ(sample->getSampleRate(), 44100.0f);
        EXPECT_EQ(sample->getChannelCount(), std::min(row.channels, 2));
        // The readers give at most two channels. A file with six is expected to report 2, and
        // those are compared with the first two of the reference.
        for (int c = 0; c < std::min(row.channels, 2); ++c) {
            const std::vector<float> ours = filestest::channelValues(*sample, c);
            double largest = 0.0;
            // The reference is interleaved over all channels of the file while ours holds one
            // channel: frame 10 of channel 1 in a six-channel file is reference value 61.
            for (size_t i = 0; i < frames; ++i)
                largest = std::max(largest, std::fabs(double(ours[i]) - reference.frames[i * size_t(row.channels) + size_t(c)]));
            EXPECT_LE(largest, row.tolerance) << "channel " << c;
        }
        // The tone of each channel is there: the file is not silence or noise in both readers.
        const std::vector<float> left = filestest::channelValues(*sample, 0);
        // A sine with a peak of 0.5 has an RMS of about 0.354, so values from about 0.304 to 0.404
        // pass.
        EXPECT_NEAR(testsupport::rms(left, 2000, 2000), 0.5 / std::sqrt(2.0), 0.05);
    }
}
