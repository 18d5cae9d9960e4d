// The shapers' transfer tables are read from the built-in archive when a table curve is first
// chosen, not when the engine is made: each case runs in a fresh process, where nothing has read
// them yet.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CoreProcessTestSupport.h"
#include "CORE/CDataStore.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/shaper/ShaperCurveTable.h"
#include "source/engine/shaper/ShaperKernels.h"
#include "support/FreshProcess.h"
#include "support/TestSupport.h"

namespace {

using enginetest::EngineTestHarness;

// Given to the child process by the test at the end and looked up by freshCasesRegistered, so both
// sides must use this one name.
constexpr const char* kFreshProcessVariable = "QUORVEL_SHAPER_TABLES_FRESH_PROCESS";
constexpr const char* kFreshSuite = "ShaperTablesInAFreshProcess";

// Returns copies, so a result taken before loadShaperTables can still be compared with the tables
// afterwards. Fetching a table here must not itself cause a read, or the silence check after the
// plain render would fail.
std::vector<std::vector<float>> allTables()
{
    std::vector<std::vector<float>> tables;
    for (int32_t j = 0; j < kNumShaperTables; ++j) {
        const float* t = getShaperTransferTable(j);
        tables.emplace_back(t, t + kShaperTablePoints);
    }
    return tables;
}

// Unread tables hold only zeros, so a single nonzero point in one table is enough to show that a
// read took place.
bool allSilent(const std::vector<std::vector<float>>& tables)
{
    for (const std::vector<float>& table : tables)
        for (float value : table)
            if (value != 0.0f)
                return false;
    return true;
}

// A chord through the default sound for a tenth of a second; the main pair's level.
double renderChord(EngineTestHarness& engine)
{
    enginetest::HostBlocks blocks(256);
    std::vector<float> left;
    for (int32_t b = 0; b < 18; ++b) {
        // The notes go in ahead of the first block, so all 18 blocks, 18 x 256 = 4608 samples,
        // count towards the level.
        if (b == 0)
            for (int32_t key : {60, 64, 67})
                engine.dispatcher().noteOn(key, 0.8f, 0, 0);
        blocks.process(engine.core(), 256);
        left.insert(left.end(), blocks.channel(0).begin(), blocks.channel(0).end());
    }
    return testsupport::rms(left);
}

// The name doubles as the registered test's name and as part of the filter that selects it.
struct Choice {
    const char* name;
    std::function<void(EngineTestHarness&)> choose;
};

// The list is static because the registered factories keep references to its elements and each
// fixture keeps a pointer to one, long after registration has returned.
const std::vector<Choice>& choices()
{
    static const std::vector<Choice> list = {
        {"ThePickedCurve", [](EngineTestHarness& engine) { engine.dispatcher().getShaperModule(0)->setCurveById("IDTABLE3"); }},
        {"AStoredPreset",
         [](EngineTestHarness& engine) {
             CShaperModule* shaper = engine.dispatcher().getShaperModule(1);
             // A stored shaper that names only its curve; the rest falls back to the defaults.
             Core::CDataStore store(0);
             store.set_folder("shaper/shaper%i/parameters", shaper->getIndex());
             // The 8 is the number of characters in the curve's id, without the terminating zero.
             store.set_data("model", "IDTABLE7", 8);
             shaper->loadState(&store, shaper->getIndex(), 0);
         }},
        {"ThePlotOfATableCurve",
         [](EngineTestHarness&) {
             const float input[3] = {-0.5f, 0.0f, 0.5f};
             float output[3] = {};
             // The plotted values are dropped: only the table read that plotting causes matters,
             // and no module of the engine is touched.
             plotShaperCurve(kShaperCurveFirstTable + 4, input, output, 3, 1.0f);
         }},
    };
    return list;
}

struct ShaperTablesInAFreshProcess : testing::Test {
    explicit ShaperTablesInAFreshProcess(const Choice* choice) : choice_(choice) {}

    void TestBody() override
    {
        EngineTestHarness engine;
        EXPECT_GT(renderChord(engine), 0.01) << "the chord sounds";
        // Fatal, because tables read before the choice would let the checks below pass whatever
        // the choice did.
        ASSERT_TRUE(allSilent(allTables())) << "making the engine and a plain render read no table";
        if (!choice_)
            return;
        choice_->choose(engine);
        const std::vector<std::vector<float>> chosen = allTables();
        EXPECT_FALSE(allSilent(chosen));
        loadShaperTables();
        EXPECT_EQ(chosen, allTables()) << "the tables a first use reads are those an explicit load reads";
    }

    const Choice* choice_;
};

// Registered only in the fresh process: the shared one has read the tables already.
[[maybe_unused]] const bool freshCasesRegistered = [] {
    // This runs during static initialization, before the test runner starts, so an ordinary run
    // never lists these cases.
    if (!std::getenv(kFreshProcessVariable))
        return false;
    ::testing::RegisterTest(kFreshSuite, "APlainRender", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new ShaperTablesInAFreshProcess(nullptr); });
    for (const Choice& choice : choices())
        ::testing::RegisterTest(kFreshSuite, choice.name, nullptr, nullptr, __FILE__, __LINE__,
                                [&choice]() -> ::testing::Test* { return new ShaperTablesInAFreshProcess(&choice); });
    return true;
}();

TEST(ShaperTablesFirstUse, ARenderReadsNoneAndEachWayOfChoosingATableCurveReadsThem)
{
    std::vector<std::string> names = {"APlainRender"};
    for (const Choice& choice : choices())
        names.push_back(choice.name);
    // One process per name, since the first choice fills the tables for the rest of its process.
    // The filter becomes, for example, ShaperTablesInAFreshProcess.APlainRender.
    for (const std::string& name : names)
        EXPECT_TRUE(testsupport::passesInAFreshProcess(kFreshProcessVariable, std::string(kFreshSuite) + "." + name));
}

}  // namespace
