#pragma once

// Stand-in contents for built-in resources whose real data is not there yet: each of the kind
// its readers expect (image, sample, table, zip archive).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pack {

// An 8-bit RGB PNG of one colour (0xRRGGBB).
std::vector<uint8_t> makePng(uint32_t width, uint32_t height, uint32_t rgb);
// 16-bit mono PCM WAV at 44,100 Hz: a sine of the frequency for one second (whole cycles for
// mains hum), or with frequency 0 half a second of quiet noise from the seed.
std::vector<uint8_t> makeWav(double frequency, uint32_t seed);
// Waveshaper table 0..9: count 16384 and the table's generated transfer curve, index 8192
// standing for input 0.
std::vector<uint8_t> makeShaperTable(int32_t table);
// A zip archive of the named entries in this order (an entry without bytes is stored empty);
// false when it cannot be written.
bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);

}  // namespace pack
