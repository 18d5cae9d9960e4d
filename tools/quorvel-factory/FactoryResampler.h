#pragma once

// The factory's resampler files, "resampler/<group>/<name>.rsmpl": sounds recorded at 73.5 Hz,
// a period of exactly kResamplerPeriod samples (base key D2, 2 cents off), that change slowly
// from period to period: a pluck's decay, a brass swell, a vowel walk, a filter sweep. Any
// slice of one period read from a period boundary (the resampler's default window) is a whole
// cycle, so scanning the file replays the sound's change without a click.

#include <string>

namespace factory {

constexpr int kResamplerPeriod = 600;
constexpr int kResamplerPeriods = 220;

bool writeFactoryResampler(const std::string& root, std::string& error);

}  // namespace factory
