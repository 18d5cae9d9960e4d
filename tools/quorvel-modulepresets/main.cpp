// Writes the module presets this build ships into a folder laid out as the content location's
// "settings/" (one folder per module kind), from which the build packs the built-in module-preset
// update. They are the factory library's own presets, made by the same writers on an instance
// that starts from the build's init preset, as the factory tool's does: the tool runs before the
// main archive that would hold that preset is packed.
//
//   quorvel-modulepresets --init-preset <file> --output <folder>
//
// The folder is made afresh. The build runs it with a data root of its own, so no user setting
// reaches the result.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "source/engine/CQuorvel.h"
#include "source/presets/CConfigStore.h"
#include "tools/quorvel-factory/FactoryModulePresets.h"

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "quorvel-modulepresets: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || std::strcmp(argv[1], "--init-preset") != 0 || std::strcmp(argv[3], "--output") != 0)
        return fail("usage: quorvel-modulepresets --init-preset <file> --output <folder>");
    const char* initPreset = argv[2];
    const std::filesystem::path output = argv[4];
    if (!std::filesystem::is_regular_file(initPreset))
        return fail(std::string("cannot read ") + initPreset);
    std::error_code failed;
    std::filesystem::remove_all(output, failed);
    std::filesystem::create_directories(output, failed);
    if (failed)
        return fail("cannot make " + output.string());
    // The first registration stands: the instance's own keeps this value and loads it.
    CConfigStore::registerSetting("DefaultPreset", initPreset, "Init Preset", 7, nullptr);
    auto core = std::make_unique<CQuorvel>(nullptr);
    std::string error;
    if (!factory::writeModulePresets(*core, output.string(), error))
        return fail(error);
    return 0;
}
