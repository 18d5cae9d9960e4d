/*
 * Draws a spectrogram into an RGB buffer and encodes it with libpng. For each column spectrumAt
 * gives levels per FFT bin; each row picks its frequency, interpolates between two bins and gets a
 * colour from colourOf. The file is opened only once the picture is complete. The FFT object is
 * static and reused by later calls.
 */
#include "SpectrogramPicture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include "source/engine/wavetable/CRealFFT.h"

namespace factory {

namespace {

constexpr int kWindow = 2048;
constexpr int kHeight = 240;
constexpr int kMaxWidth = 900;
constexpr double kLowestHz = 30.0;
constexpr double kHighestHz = 20000.0;
constexpr double kFloorDb = -100.0;

struct Rgb {
    uint8_t r, g, b;
};

// Dark blue through red to pale yellow.
Rgb colourOf(double level)
{
    const double x = std::clamp(level, 0.0, 1.0);
    // Two straight ramps that meet at b for x = 0.5. Level 0.25 is halfway up the first: red 105,
    // green 25, blue 55.
    const auto channel = [x](double a, double b, double c) {
        const double v = x < 0.5 ? a + (b - a) * x * 2.0 : b + (c - b) * (x - 0.5) * 2.0;
        return uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
    };
    return {channel(10, 200, 255), channel(10, 40, 240), channel(40, 70, 170)};
}

// Hann-windowed level in dBFS per bin (a full-scale sine reads 0 dB) of the window at start.
std::vector<double> spectrumAt(CRealFFT& transform, const std::vector<float>& samples, long start)
{
    // Zeros stand in for positions before or after the sample. The output holds 1025 bins as real
    // and imaginary pairs, hence kWindow + 2.
    std::vector<float> in(kWindow, 0.0f), bins(kWindow + 2);
    for (int n = 0; n < kWindow; ++n) {
        const long at = start + n;
        if (at >= 0 && at < long(samples.size()))
            in[size_t(n)] = samples[size_t(at)] * float(0.5 - 0.5 * std::cos(2.0 * M_PI * n / kWindow));
    }
    transform.forward(in.data(), bins.data());
    std::vector<double> levels(kWindow / 2 + 1);
    for (size_t k = 0; k < levels.size(); ++k) {
        // The window halves a sine's amplitude and the transform halves it again.
        const double magnitude = 4.0 * std::hypot(bins[2 * k], bins[2 * k + 1]);
        // The lower limit keeps silence from taking the logarithm of zero; it reads -240 dB.
        levels[k] = 20.0 * std::log10(std::max(magnitude, 1e-12));
    }
    return levels;
}

struct PngJob {
    FILE* file;
    uint32_t width, height;
    const uint8_t* rgb;
};

bool writeRows(png_structp png, png_infop info, const PngJob* job)
{
    // libpng reports errors by jumping back here. The jump skips C++ destructors, so this function
    // keeps only plain locals and the pixel buffer stays with the caller.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, job->file);
    png_set_IHDR(png, info, job->width, job->height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < job->height; ++y)
        png_write_row(png, job->rgb + size_t(y) * job->width * 3);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool writeSpectrogramPng(const std::vector<float>& samples, double sampleRate, const std::string& path,
                         std::string& error)
{
    static CRealFFT transform(kWindow);
    // A column every 5 ms for short sounds, fewer for long ones.
    const long hop = std::max<long>(long(0.005 * sampleRate), long(samples.size()) / kMaxWidth + 1);
    // Rounded up, and at least 1 for an empty sample. At 44.1 kHz one second has hop 220 and 201
    // columns; ten seconds have hop 491 and 899 columns.
    const int width = int(std::max<long>(1, (long(samples.size()) + hop - 1) / hop));
    std::vector<uint8_t> rgb(size_t(width) * kHeight * 3);
    const double binHz = sampleRate / kWindow;
    for (int column = 0; column < width; ++column) {
        // Centres the window on the column's time, so the first one starts at -1024.
        const std::vector<double> levels = spectrumAt(transform, samples, column * hop - kWindow / 2);
        for (int row = 0; row < kHeight; ++row) {
            // Row 0 is the top at 20 kHz, row 239 the bottom at 30 Hz, with equal frequency ratios
            // between rows.
            const double hz = kLowestHz * std::pow(kHighestHz / kLowestHz, double(kHeight - 1 - row) / (kHeight - 1));
            // At 44.1 kHz a bin is about 21.5 Hz wide, so 30 Hz falls at bin 1.39. Rows above half
            // the sample rate repeat the last bin.
            const double bin = std::min(hz / binHz, double(levels.size() - 1));
            const size_t low = size_t(bin);
            const size_t high = std::min(low + 1, levels.size() - 1);
            const double db = levels[low] + (levels[high] - levels[low]) * (bin - double(low));
            // Maps -100 dB to 0, -50 dB to 0.5 and 0 dB to 1.
            const Rgb c = colourOf((db - kFloorDb) / -kFloorDb);
            uint8_t* pixel = rgb.data() + (size_t(row) * width + size_t(column)) * 3;
            pixel[0] = c.r;
            pixel[1] = c.g;
            pixel[2] = c.b;
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const PngJob job{file, uint32_t(width), uint32_t(kHeight), rgb.data()};
    bool written = png && info && writeRows(png, info, &job);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands first so that it runs even after a failed encode; its own failure counts too,
    // as buffered data may be written only then.
    written = std::fclose(file) == 0 && written;
    if (!written)
        error = "cannot encode " + path;
    return written;
}

}  // namespace factory
