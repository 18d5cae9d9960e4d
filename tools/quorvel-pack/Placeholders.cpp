/*
 * Builds small PNG, WAV and curve-table files as byte vectors in memory and writes named byte
 * vectors into a zip archive on disk. The put helpers append numbers byte by byte, so the layout
 * does not depend on the host's byte order: big-endian for PNG, little-endian for WAV and the
 * tables. Noise comes from a seeded generator and zip entries carry a fixed date, so neither the
 * clock nor outside randomness reaches the result.
 */
#include "Placeholders.h"

#include "ShaperCurves.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <cmath>
#include <cstring>

namespace pack {

namespace {

void putBig32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Writes the low bytes first: 44100 (0xAC44) in four bytes is 44 AC 00 00. With two bytes the
// upper half is dropped, which leaves a negative sample's 16-bit two's complement form intact.
void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

void putText(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

void putPngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    putBig32(out, static_cast<uint32_t>(data.size()));
    // The length field counts the data alone, while the checksum covers type and data, so start is
    // taken after the length is written.
    const size_t start = out.size();
    putText(out, type);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::vector<uint8_t> makePng(uint32_t width, uint32_t height, uint32_t rgb)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace
    putPngChunk(png, "IHDR", header);

    // Each row is one filter byte and three bytes per pixel: a 2x2 image gives 2 * (1 + 6) = 14
    // bytes before compression.
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);  // filter: none
        for (uint32_t x = 0; x < width; ++x)
            rows.insert(rows.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    }
    // compressBound gives the worst case; compress2 then sets the length to the bytes used, and
    // the resize keeps the unused tail out of the chunk.
    uLongf packedLength = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedLength);
    compress2(packed.data(), &packedLength, rows.data(), static_cast<uLong>(rows.size()), 9);
    packed.resize(packedLength);
    putPngChunk(png, "IDAT", packed);
    putPngChunk(png, "IEND", {});
    return png;
}

std::vector<uint8_t> makeWav(double frequency, uint32_t seed)
{
    constexpr uint32_t kRate = 44100;
    const uint32_t frames = frequency > 0 ? kRate : kRate / 2;
    std::vector<uint8_t> wav;
    putText(wav, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk, 8 for
    // the data header, then the samples. A tone gives 36 + 88200 = 88236.
    putLittle(wav, 36 + frames * 2, 4);
    putText(wav, "WAVEfmt ");
    putLittle(wav, 16, 4);
    putLittle(wav, 1, 2);  // PCM
    putLittle(wav, 1, 2);  // mono
    putLittle(wav, kRate, 4);
    putLittle(wav, kRate * 2, 4);
    putLittle(wav, 2, 2);
    putLittle(wav, 16, 2);
    putText(wav, "data");
    putLittle(wav, frames * 2, 4);
    // The xorshift steps below would stay at 0 for good from a state of 0, so seed 0 runs as seed
    // 1.
    uint32_t state = seed ? seed : 1;
    for (uint32_t n = 0; n < frames; ++n) {
        double value;
        if (frequency > 0) {
            value = 0.06 * std::sin(2.0 * M_PI * frequency * n / kRate);  // about -24 dBFS
        } else {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            value = 0.03 * (static_cast<double>(state) / 2147483648.0 - 1.0);  // about -35 dBFS RMS
        }
        // No clamp is needed: the louder case peaks at 0.06 * 32767, about 1966.
        putLittle(wav, static_cast<uint32_t>(static_cast<int32_t>(std::lround(value * 32767.0))), 2);
    }
    return wav;
}

std::vector<uint8_t> makeShaperTable(int32_t table)
{
    const std::vector<float> curve = makeShaperCurve(table);
    std::vector<uint8_t> bytes;
    bytes.reserve(4 + 4 * curve.size());
    putLittle(bytes, static_cast<uint32_t>(curve.size()), 4);
    for (float value : curve) {
        uint32_t bits;
        // Copies the float's bit pattern, not its rounded value, so that putLittle can write it in
        // a fixed byte order.
        std::memcpy(&bits, &value, sizeof bits);
        putLittle(bytes, bits, 4);
    }
    return bytes;
}

bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
{
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!archive)
        return false;
    bool written = true;
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};
        info.tmz_date.tm_mday = 1;
        info.tmz_date.tm_year = 1980;  // a fixed date keeps the archive the same on every build
        // An entry without bytes is stored uncompressed and skips the write call.
        const int method = bytes.empty() ? 0 : Z_DEFLATED;
        const int level = bytes.empty() ? 0 : 9;
        written = written && zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                                 level) == ZIP_OK;
        written = written && (bytes.empty() || zipWriteInFileInZip(archive, bytes.data(),
                                                                   static_cast<unsigned>(bytes.size())) == ZIP_OK);
        written = written && zipCloseFileInZip(archive) == ZIP_OK;
    }
    // After a failed step the remaining calls are skipped, but zipClose comes first in this test
    // so that the archive handle is released either way.
    return zipClose(archive, nullptr) == ZIP_OK && written;
}

}  // namespace pack
