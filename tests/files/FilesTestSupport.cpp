/*
 * Builds the fixtures that are too long for inline helpers and holds the checks shared by the
 * sample-file tests. Encoders turn numbers or channels into bytes in memory, forEachDamagedCopy
 * derives broken variants of such bytes and passes them to a callback, and expectConsistentSample
 * inspects what a load left behind. Expectations here are recorded against the running test, but a
 * fatal one only leaves the helper, not the test that called it.
 */
#include "FilesTestSupport.h"

#include <vorbis/vorbisenc.h>

#include "source/files/CompressedSampleBlock.h"

#include <cmath>
#include <fstream>
#include <random>

namespace filestest {

// For 44100, frexp gives 44100/65536 and exponent 16. The stored exponent is 16 - 1 + 16383 =
// 0x400E and the mantissa starts with 0xAC44, so the bytes are 40 0E AC 44 and six zeros.
Bytes extended80(double value)
{
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent);  // value = mantissa * 2^exponent, 0.5 <= mantissa < 1
    const uint64_t bits = uint64_t(std::ldexp(mantissa, 64));
    Bytes out;
    // The format counts its mantissa from 1 to 2, not from 0.5 to 1, hence the 1 taken off. Its
    // leading one-bit is stored explicitly and lands in bit 63.
    be16(out, uint32_t(exponent - 1 + 16383));
    be32(out, uint32_t(bits >> 32));
    be32(out, uint32_t(bits));
    return out;
}

namespace {

// Copies at once, because the page points into memory owned by the ogg stream, which later calls
// on that stream may reuse.
void appendPage(Bytes& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

// Needs at least one channel, and the first one sets the frame count for all.
Bytes encodeOggVorbis(const std::vector<std::vector<float>>& channels, long sampleRate)
{
    const int channelCount = int(channels.size());
    const long frames = long(channels[0].size());
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channelCount, sampleRate, 0.5f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number goes into every page header, so a fixed one keeps the output identical
    // between runs.
    ogg_stream_init(&stream, 20240);

    Bytes out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing forces the headers out now, so that audio begins on a fresh page as the Ogg mapping
    // of Vorbis requires.
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);

    float** input = vorbis_analysis_buffer(&dsp, int(frames));
    for (int c = 0; c < channelCount; ++c)
        std::copy(channels[size_t(c)].begin(), channels[size_t(c)].end(), input[c]);
    vorbis_analysis_wrote(&dsp, int(frames));
    // A count of 0 marks the end of the input; without it the encoder would hold back the last
    // blocks and not mark the final packet.
    vorbis_analysis_wrote(&dsp, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        // No packet is taken here, since the bitrate manager hands packets out in the loop below.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page))
                appendPage(out, page);
        }
    }
    // Writes out packets that did not fill a page.
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    // The info goes last, as the encoder state set up from it refers to it.
    vorbis_info_clear(&info);
    return out;
}

Bytes encodeBlock(const std::vector<float>& left, const std::vector<float>& right)
{
    // Room for the 12-byte header, 8 bytes per sample in each channel and 16 spare bytes; the real
    // size comes back through size.
    Bytes block(12 + left.size() * 16 + 16);
    float* pair[2] = {const_cast<float*>(left.data()), const_cast<float*>(right.data())};
    uint32_t size = uint32_t(block.size());
    EXPECT_TRUE(Core::encodeSampleBlock(pair, uint32_t(left.size()), block.data(), &size));
    block.resize(size);
    return block;
}

// The stride must not be 0, and the fixture must hold bytes when corrupted copies are asked for,
// since its size is the divisor that picks a place. The full length is not among the truncations.
void forEachDamagedCopy(const Bytes& fixture, size_t truncationStride, int corruptedCopies, uint32_t seed,
                        const std::function<void(const Bytes&)>& check)
{
    for (size_t length = 0; length < fixture.size(); length += truncationStride) {
        SCOPED_TRACE("truncated to " + std::to_string(length) + " bytes");
        check(Bytes(fixture.begin(), fixture.begin() + ptrdiff_t(length)));
    }
    std::mt19937 random(seed);
    for (int copy = 0; copy < corruptedCopies; ++copy) {
        Bytes damaged = fixture;
        // One to four writes; they may hit the same place or store the value already there, so a
        // copy can equal the fixture.
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i)
            damaged[random() % damaged.size()] = uint8_t(random());
        SCOPED_TRACE("corrupted copy " + std::to_string(copy));
        check(damaged);
    }
}

void expectConsistentSample(Core::IAudioSample& sample, bool loaded)
{
    if (!loaded)
        return;
    float** buffers = sample.getSampleBuffers();
    ASSERT_NE(buffers, nullptr);
    ASSERT_NE(buffers[0], nullptr);
    ASSERT_NE(buffers[1], nullptr);
    const uint32_t frames = sample.getNumFrames();
    for (int channel = 0; channel < 2; ++channel) {
        double sum = 0.0;
        for (uint32_t i = 0; i < frames; ++i)
            sum += std::fabs(double(buffers[channel][i]));
        for (uint32_t i = frames; i < frames + 10; ++i)
            ASSERT_EQ(buffers[channel][i], 0.0f) << "tail sample " << i - frames;
        // Damaged float data may hold NaN; the sum is only there to touch every frame.
        volatile double touched = sum;
        (void)touched;
    }
}

std::string TemporaryFolder::write(const std::string& relative, const Bytes& bytes) const
{
    const std::filesystem::path file = root / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the data is flushed before
    // the path is returned.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file.string();
}

// A file that cannot be opened gives an empty result, just like an empty file.
Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace filestest
