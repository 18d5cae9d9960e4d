#pragma once

// A sample's spectrogram as an RGB picture: time left to right, frequency bottom to top on a
// log scale from 30 Hz to 20 kHz, level from -100 dBFS (dark) to 0 dBFS (bright), written as a
// PNG for the factory report.

#include <string>
#include <vector>

namespace factory {

// False with the reason in error when the PNG cannot be written.
bool writeSpectrogramPng(const std::vector<float>& samples, double sampleRate, const std::string& path,
                         std::string& error);

}  // namespace factory
