#pragma once

// A data root of its own for one test: the configuration store starts empty and reads and
// writes "config.xml" under a fresh folder; the process's root and a fresh store come back after.

#include <filesystem>
#include <memory>
#include <string>

#include "source/presets/CConfigStore.h"
#include "support/TestSupport.h"

namespace testsupport {

class ScratchConfig {
public:
    ScratchConfig() : root_(makeTemporaryFolder("qv-config")), environment_(std::make_unique<EnvironmentOverride>())
    {
        environment_->set("QUORVEL_DATA_ROOT", root_.c_str());
        CConfigStore::staticInit();
    }
    ~ScratchConfig()
    {
        environment_.reset();
        CConfigStore::staticInit();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchConfig(const ScratchConfig&) = delete;
    ScratchConfig& operator=(const ScratchConfig&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path configFile() const { return std::filesystem::path(CConfigStore::getPath()); }

private:
    std::filesystem::path root_;
    std::unique_ptr<EnvironmentOverride> environment_;
};

}  // namespace testsupport
