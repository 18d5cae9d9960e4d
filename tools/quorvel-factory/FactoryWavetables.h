#pragma once

// The factory wavetables: "/wavetables/<family>/<name>.table", each a sweep of kTableFrames
// frames made from spectra (see FrameSynthesis), written by the instrument's table writer.

#include <functional>
#include <string>
#include <vector>

#include "FrameSynthesis.h"

namespace factory {

constexpr int kTableFrames = 64;

// One table: the spectrum of its frame at position t (0 for the first frame, 1 for the last).
struct WavetableRecipe {
    const char* family;
    const char* name;
    std::function<Spectrum(double t)> frame;
};

const std::vector<WavetableRecipe>& factoryWavetableRecipes();

// Writes every table below root; false (with the path in error) on the first that fails.
bool writeFactoryWavetables(const std::string& root, std::string& error);

}  // namespace factory
