// Drum sequence files: written as a data store, and named only once they hold the sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CORE/CDataStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

namespace fs = std::filesystem;

namespace {

class SequenceFileTest : public ::testing::Test {
protected:
    SequenceFileTest() : folder(testsupport::makeTemporaryFolder("sequencefile")) {}
    ~SequenceFileTest() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    CQuorvelPreset& presets() { return engine.presets(); }
    std::string file(const char* name) const { return (folder / name).string(); }

    fs::path folder;
    enginetest::EngineTestHarness engine;
};

TEST_F(SequenceFileTest, ASavedFileBecomesTheSequenceNameAndAFailedSaveKeepsThePreviousOne)
{
    const std::string first = file("groove.qvsq");
    ASSERT_TRUE(presets().saveSequenceFile(first.c_str()));
    EXPECT_STREQ(presets().getSequenceName(), first.c_str());
    Core::CDataStore reread(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    EXPECT_TRUE(reread.load_from_file(first.c_str())) << "a data store the loader can read";

    const struct {
        const char* name;
        std::string path;
    } kFailures[] = {
        {"folder missing", (folder / "missing" / "x.qvsq").string()},
        {"a folder in the way", folder.string()},
        {"empty path", ""},
    };
    for (const auto& r : kFailures) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(presets().saveSequenceFile(r.path.c_str()));
        EXPECT_STREQ(presets().getSequenceName(), first.c_str()) << "names no file that holds nothing";
    }
    EXPECT_FALSE(presets().saveSequenceFile(nullptr));
}

}  // namespace
