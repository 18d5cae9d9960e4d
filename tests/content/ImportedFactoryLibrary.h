#pragma once

// The factory package the build makes, imported into a scratch content location.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "source/content/ContentImport.h"
#include "support/ContentLocation.h"

namespace factorytest {

class ImportedFactoryLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        std::string message;
        ASSERT_TRUE(Merra::importContentFile(QV_FACTORY_PACKAGE, nullptr, nullptr, Merra::CRect(), nullptr, message))
            << message;
        location.scan();
        root = location.expansions() / "Factory.qvxp";
    }

    // The files below a folder, sorted.
    static std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder, const std::string& extension)
    {
        std::vector<std::filesystem::path> files;
        std::error_code failed;
        for (std::filesystem::recursive_directory_iterator it(folder, failed), end; !failed && it != end;
             it.increment(failed))
            if (it->is_regular_file() && it->path().extension() == extension)
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
        return files;
    }

    testsupport::ContentLocation location;
    std::filesystem::path root;
};

}  // namespace factorytest
