#include "FactoryDefaultPreset.h"

#include <filesystem>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/presets/CQuorvelPreset.h"

namespace factory {

namespace {

constexpr int32_t kNumShapers = 4;

}  // namespace

bool writeFactoryDefaultPreset(CQuorvel& core, const std::string& root, std::string& error)
{
    // The plain sound of a fresh instance, each shaper on its own defaults as the init preset has
    // them.
    if (CModuleDispatcher* dispatcher = core.getDispatcher())
        for (int32_t k = 0; k < kNumShapers; ++k)
            if (CShaperModule* shaper = dispatcher->getShaperModule(k))
                shaper->resetToDefaults();
    CQuorvelPreset* holder = core.getPresetHolder();
    holder->setPresetName("DEFAULT");
    const std::filesystem::path folder = std::filesystem::path(root) / "presets";
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    const std::string path = (folder / "DEFAULT.qrvl").string();
    if (!holder->savePresetFile(path.c_str(), false)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace factory
