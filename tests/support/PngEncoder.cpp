/*
 * Builds PNG streams in memory, either complete images through libpng or a bare header put
 * together by hand. encodePng lays the samples out as byte rows, gathers plain pointers to them in
 * a WriteJob and passes that to runWrite, where libpng's errors land; its output grows a string
 * through appendBytes. pngHeaderOnly needs zlib alone, for the checksum, and so can announce a
 * width and height with no pixels behind them.
 */
#include "support/PngEncoder.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace testsupport {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the string that runWrite registered. libpng delivers a file in many
    // pieces, so each is appended.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// With a null flush function libpng may fall back on its own, which takes the io pointer for a
// FILE*.
void flushNothing(png_structp) {}

int channels(int colourType)
{
    // A palette pixel (3) is a single index, whatever its entry holds.
    switch (colourType) {
    case 0:
    case 3:
        return 1;
    case 4:
        return 2;
    case 2:
        return 3;
    default:
        return 4;
    }
}

void appendBigEndian(std::string& out, uint32_t value)
{
    // Most significant byte first, as PNG stores integers: 13 becomes 00 00 00 0D.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

}  // namespace

namespace {

struct WriteJob {
    std::string* out;
    const PngLayout* layout;
    png_bytepp rows;
    png_colorp palette;
    int paletteCount;
    png_bytep alpha;
    int alphaCount;
};

// Only plain pointers live across libpng's error return here.
bool runWrite(png_structp png, png_infop info, const WriteJob* job)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, job->out, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(job->layout->width), png_uint_32(job->layout->height), job->layout->bitDepth,
                 job->layout->colourType, job->layout->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job->paletteCount > 0)
        png_set_PLTE(png, info, job->palette, job->paletteCount);
    if (job->alphaCount > 0)
        png_set_tRNS(png, info, job->alpha, job->alphaCount, nullptr);
    // Only the pointers are stored, so the rows must outlive png_write_png, which makes the
    // interlace passes itself.
    png_set_rows(png, info, job->rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

std::string encodePng(const PngLayout& layout)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    const int perPixel = channels(layout.colourType);
    const int bytesPerSample = layout.bitDepth == 16 ? 2 : 1;
    std::vector<uint8_t> bytes(size_t(layout.width) * size_t(layout.height) * size_t(perPixel * bytesPerSample));
    // Surplus samples are ignored and absent ones stay zero. A 2 by 1 RGB image at 16 bits has 12
    // bytes, so k stops after 5.
    for (size_t k = 0; k < layout.samples.size() && k * size_t(bytesPerSample) < bytes.size(); ++k) {
        if (bytesPerSample == 2) {
            bytes[2 * k] = uint8_t(layout.samples[k] >> 8);
            bytes[2 * k + 1] = uint8_t(layout.samples[k] & 0xFF);
        } else {
            bytes[k] = uint8_t(layout.samples[k]);
        }
    }
    std::vector<png_color> palette;
    // An incomplete last triple is dropped: 7 bytes give two entries.
    for (size_t k = 0; k + 2 < layout.palette.size(); k += 3)
        palette.push_back({layout.palette[k], layout.palette[k + 1], layout.palette[k + 2]});
    std::vector<uint8_t> alpha = layout.paletteAlpha;
    std::vector<png_bytep> rows(size_t(layout.height));
    const size_t stride = size_t(layout.width) * size_t(perPixel * bytesPerSample);
    for (int y = 0; y < layout.height; ++y)
        rows[size_t(y)] = bytes.data() + size_t(y) * stride;
    const WriteJob job{&out, &layout, rows.data(), palette.data(), int(palette.size()), alpha.data(), int(alpha.size())};
    const bool written = runWrite(png, info, &job);
    png_destroy_write_struct(&png, &info);
    // A failed write may have left a partial stream in out, so it is discarded.
    return written ? out : std::string();
}

std::string pngHeaderOnly(uint32_t width, uint32_t height)
{
    std::string out("\x89PNG\r\n\x1a\n", 8);
    // The CRC covers type and data but not the length, hence the separate string.
    std::string chunk = "IHDR";
    appendBigEndian(chunk, width);
    appendBigEndian(chunk, height);
    chunk += char(8);  // bit depth
    chunk += char(6);  // RGBA
    chunk += std::string(3, '\0');
    // The length counts the data alone: 4 + 4 + 1 + 1 + 3 = 13.
    appendBigEndian(out, 13);
    out += chunk;
    appendBigEndian(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()))));
    return out;
}

}  // namespace testsupport
