// Writes the built-in init preset: the whole state of an instance built without one, with every
// oscillator's sub oscillator silent, as the preset writer stores it.
//
//   quorvel-initpreset --output <file>
//
// The build runs it with a data root of its own, so no user setting reaches the result. An
// output whose bytes did not change is not touched.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr int32_t kSubOscVolumeRow = 71;

int fail(const std::string& message)
{
    std::fprintf(stderr, "quorvel-initpreset: %s\n", message.c_str());
    return 1;
}

bool sameAsFile(const std::string& path, const void* data, uint64_t size)
{
    Core::CFastFile file;
    uint64_t existing = 0;
    void* bytes = file.read_all_path(path.c_str(), &existing);
    const bool same = bytes && existing == size && std::memcmp(bytes, data, size) == 0;
    std::free(bytes);
    return same;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--output") != 0)
        return fail("usage: quorvel-initpreset --output <file>");
    const std::string output = argv[2];

    auto core = std::make_unique<CQuorvel>(nullptr);
    // Each shaper takes its own defaults, its first curve among them.
    if (CModuleDispatcher* dispatcher = core->getDispatcher())
        for (int32_t k = 0; k < 4; ++k)
            if (CShaperModule* shaper = dispatcher->getShaperModule(k))
                shaper->resetToDefaults();
    CQuorvelPreset* holder = core->getPresetHolder();
    for (float* cells : holder->oscParams)
        cells[kSubOscVolumeRow] = 0.0f;
    void* data = nullptr;
    int32_t size = 0;
    holder->writePresetData(&data, &size);
    if (!data || size <= 0)
        return fail("the preset writer gave no data");
    if (sameAsFile(output, data, static_cast<uint64_t>(size)))
        return 0;

    const std::string temporary = output + ".part";
    Core::create_directories(Core::get_file_directory_str(output.c_str()).c_str());
    Core::CFastFile file;
    if (file.write_all_path(temporary.c_str(), data, static_cast<uint64_t>(size), 0) != static_cast<uint64_t>(size) ||
        !Core::move_file(temporary, output, true)) {
        Core::remove_file(temporary.c_str());
        return fail("cannot write " + output);
    }
    return 0;
}
