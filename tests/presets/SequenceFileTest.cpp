// Drum sequence files: written as a data store, and named only once they hold the sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CORE/CDataStore.h"
#include "source/content/CExpansionManager.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ContentLocation.h"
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
    testsupport::ContentLocation location;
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

TEST_F(SequenceFileTest, TheSavedFileLoadsBackIntoTheSequencer)
{
    CDrumKitSequencer& sequencer = *engine.dispatcher().getDrumKitSequencer();
    sequencer.addEvent(0.5, 1, 0.7f);
    sequencer.addEvent(2.0, 6, 1.0f);
    const std::string kits =
        location.folderExpansion("Kits.qvxp", testsupport::ContentLocation::expansionInfo(7, "Kits"));
    ASSERT_TRUE(presets().saveSequenceFile((kits + "/groove.qvsq").c_str()));

    sequencer.resetToDefaults();
    ASSERT_EQ(sequencer.getNumEvents(), 0);
    location.scan();
    ASSERT_EQ(sequencer.loadSequenceFile("#ID#7/groove.qvsq", 0).code, 0);
    ASSERT_EQ(sequencer.getNumEvents(), 2);
    const struct {
        double position;
        int32_t slot;
        float velocity;
    } kExpected[] = {{0.5, 1, 0.7f}, {2.0, 6, 1.0f}};
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const DrumSeqEvent* event = sequencer.getEvent(i);
        ASSERT_NE(event, nullptr);
        EXPECT_DOUBLE_EQ(event->position, kExpected[i].position);
        EXPECT_EQ(event->slot, kExpected[i].slot);
        EXPECT_FLOAT_EQ(event->velocity, kExpected[i].velocity);
    }
}

}  // namespace
