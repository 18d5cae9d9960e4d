#pragma once

// The factory oscillator shapes: "/shapes/<group>/<name>.wt", one band-limited cycle each,
// written by the instrument's shape writer.

#include <functional>
#include <string>
#include <vector>

#include "FrameSynthesis.h"

namespace factory {

struct ShapeRecipe {
    const char* group;
    const char* name;
    std::function<Spectrum()> spectrum;
};

const std::vector<ShapeRecipe>& factoryShapeRecipes();

bool writeFactoryShapes(const std::string& root, std::string& error);

}  // namespace factory
