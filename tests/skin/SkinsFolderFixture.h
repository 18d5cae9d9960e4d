#pragma once

// A skins folder in a scratch content location, for the tests that open and list skins.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ZipFixtures.h"
#include "source/engine/CQuorvel.h"
#include "source/skin/SkinFileWriter.h"
#include "source/skin/SkinOpening.h"
#include "support/ScratchConfig.h"

namespace skinarchivetest {

// Each skin's text says which file it is, unless the test gives the entries.
class SkinsFolder {
public:
    SkinsFolder() : skins_(CQuorvel::getContentPath(Merra::kSkinsContentKind))
    {
        std::filesystem::create_directories(skins_);
    }

    const std::filesystem::path& path() const { return skins_; }
    const testsupport::ScratchConfig& config() const { return config_; }

    void addZip(const std::filesystem::path& relative, const std::string& label)
    {
        addZipEntries(relative, {{"editor/skin.txt", label}});
    }
    void addZipEntries(const std::filesystem::path& relative, const std::vector<ziptest::Entry>& entries)
    {
        std::filesystem::create_directories((skins_ / relative).parent_path());
        ziptest::writeZip((skins_ / relative).string(), entries);
    }
    void addSkinFile(const std::string& name, const std::string& label)
    {
        addZip("source.tmp", label);
        ASSERT_EQ(Merra::ConvertZipToSkinFile((skins_ / "source.tmp").c_str(), (skins_ / name).c_str()).code, 0);
        std::filesystem::remove(skins_ / "source.tmp");
    }

private:
    testsupport::ScratchConfig config_;
    std::filesystem::path skins_;
};

}  // namespace skinarchivetest
