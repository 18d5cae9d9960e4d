/*
 * Writes and reads RGBA images as PNG files through libpng's stdio interface. Both functions
 * follow one pattern: open the file, create the libpng structs, set the jump point that libpng's
 * errors return to, then transfer the rows. Each exit after creation destroys the structs by hand,
 * while the unique_ptr closes the file. The reader has libpng convert other layouts to four bytes
 * per pixel before it sizes its buffer.
 */
#include "support/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace testsupport {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool writePng(const std::string& path, const RgbaImage& image)
{
    // Rows are handed over as bare pointers, so the buffer must match the size exactly: 2 by 3
    // pixels need 24 bytes.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.at(0, y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may fail only when they reach the disk; flushing here lets that count as a
    // failure.
    return std::fflush(file.get()) == 0;
}

bool readPng(const std::string& path, RgbaImage& image)
{
    image = RgbaImage();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Declared before the jump point so that a failure frees them.
    RgbaImage read;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // Expanding turns palettes and low-depth grey into 8-bit samples and tRNS into alpha; the
    // opaque filler then goes only to images still without alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    read.width = int(png_get_image_width(png, info));
    read.height = int(png_get_image_height(png, info));
    // This must follow png_read_update_info, which makes the row size reflect the conversions. A
    // longer row would overrun the buffer sized below.
    if (png_get_rowbytes(png, info) != size_t(read.width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    read.pixels.resize(size_t(read.width) * size_t(read.height) * 4);
    rows.resize(size_t(read.height));
    for (int y = 0; y < read.height; ++y)
        rows[size_t(y)] = read.pixels.data() + size_t(y) * size_t(read.width) * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // The caller's image is filled only after the whole file has been read.
    image = std::move(read);
    return true;
}

}  // namespace testsupport
