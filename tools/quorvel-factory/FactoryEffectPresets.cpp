#include "FactoryEffectPresets.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "framework/ParameterProperty.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"

namespace factory {

namespace {

namespace fs = std::filesystem;

// Effects of the effect table by id, each with its settings as (property index, plain value).
struct EffectRecipe {
    int32_t effectId;
    const char* name;
    std::vector<std::pair<int32_t, double>> values;
};

constexpr int32_t kDelay = 0, kChorus = 2, kReverb = 5, kDistortion = 12, kCompressor = 17;

std::vector<EffectRecipe> effectRecipes()
{
    // Delay: 1 synced time, 2 feedback, 4 low pass, 5 high pass, 6 mix. Chorus: 1 stages, 3 speed,
    // 4 depth, 5 mix. Reverb: 0 mix, 1 decay, 2 pre-delay (ms), 3 damping, 7 room type.
    // Distortion: 0 drive, 1 gain (dB), 2 mix, 3 tone, 4 algorithm. Compressor: 0 input, 1 threshold,
    // 2 attack, 3 release, 4 ratio, 5 auto gain, 6 output.
    return {
        {kDelay, "Short Slap", {{1, 1}, {2, 0.15}, {4, 9000}, {6, 0.2}}},
        {kDelay, "Long Echo", {{1, 5}, {2, 0.55}, {4, 6000}, {5, 200}, {6, 0.3}}},
        {kReverb, "Small Room", {{0, 0.2}, {1, 0.35}, {2, 5}, {3, 0.6}, {7, 0}}},
        {kReverb, "Big Hall", {{0, 0.3}, {1, 0.9}, {2, 30}, {3, 0.4}, {7, 2}}},
        {kChorus, "Wide Chorus", {{1, 3}, {3, 0.6}, {4, 0.45}, {5, 0.45}}},
        {kChorus, "Subtle Chorus", {{1, 2}, {3, 0.3}, {4, 0.15}, {5, 0.2}}},
        {kDistortion, "Warm Drive", {{0, 0.35}, {1, -4}, {2, 1}, {3, 8000}}},
        {kDistortion, "Hard Clip", {{0, 0.8}, {1, -9}, {2, 1}, {3, 12000}, {4, 1}}},
        {kCompressor, "Gentle Glue", {{1, 0.5}, {2, 30}, {3, 150}, {4, 2}, {5, 1}}},
        {kCompressor, "Squash", {{0, 2}, {1, 0.15}, {2, 5}, {3, 80}, {4, 8}, {6, 1.5}}},
    };
}

bool writeEffectPreset(CQuorvel& core, const EffectRecipe& recipe, const fs::path& folder, std::string& error)
{
    CFXManager* manager = core.getFXManager();
    CInsertFX* effect = manager ? manager->createEffect(uint32_t(recipe.effectId)) : nullptr;
    if (!effect) {
        error = "no effect " + std::to_string(recipe.effectId);
        return false;
    }
    for (const auto& [index, plain] : recipe.values)
        if (Ostra::ParameterProperty* property = effect->getProperty(index))
            property->setNormalized(property->toNormalized(plain), 0);
    const fs::path effectFolder = folder / effect->getName();
    std::error_code failed;
    fs::create_directories(effectFolder, failed);
    const std::string path = (effectFolder / (std::string(recipe.name) + ".fxPreset")).string();
    const bool written = CInsertFX::savePresetFile(effect, path.c_str());
    effect->forget();
    if (!written)
        error = "cannot write " + path;
    return written;
}

}  // namespace

bool writeFactoryEffectPresets(CQuorvel& core, const std::string& folder, std::string& error)
{
    for (const EffectRecipe& recipe : effectRecipes())
        if (!writeEffectPreset(core, recipe, folder, error))
            return false;
    return true;
}

}  // namespace factory
