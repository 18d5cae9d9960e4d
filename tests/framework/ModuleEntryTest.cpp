/*
 * Checks the handle and path that loading the module leaves behind, that other DllMain reasons
 * leave both alone, and that the performance timer measures the span between start and stop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/CPerformanceTimer.h"
#include "framework/ModuleEntry.h"

namespace {

TEST(ModuleEntryTest, LoadKeepsTheModuleHandleAndItsFullPath)
{
    ASSERT_NE(Ostra::getModuleHandle(), nullptr);
    const std::filesystem::path path = Ostra::getModulePath();
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    // Linked into this test program, the module is the test program itself.
    EXPECT_EQ(path.filename(), "test_framework");
}

TEST(ModuleEntryTest, OtherReasonsChangeNothing)
{
    void* handle = Ostra::getModuleHandle();
    const std::string path = Ostra::getModulePath();
    int otherModule = 0;
    // Reason 1, process attach, is the one left out. Passing the address of a different object as
    // the module makes any overwrite of the stored handle visible.
    for (uint32_t reason : {0u, 2u, 3u}) {
        EXPECT_EQ(Ostra::DllMain(&otherModule, reason, nullptr), 1);
        EXPECT_EQ(Ostra::getModuleHandle(), handle);
        EXPECT_EQ(Ostra::getModulePath(), path);
    }
}

TEST(CPerformanceTimerTest, MeasuresElapsedMilliseconds)
{
    Ostra::CPerformanceTimer timer;
    EXPECT_EQ(timer.elapsedMs(), 0.0);
    timer.start();
    // Volatile keeps the compiler from removing the loop, which would leave almost nothing to
    // measure.
    volatile double sink = 0.0;
    for (int i = 0; i < 200000; ++i)
        sink = sink + i * 0.5;
    timer.stop();
    EXPECT_GT(timer.elapsedMs(), 0.0);
    EXPECT_LT(timer.elapsedMs(), 10000.0);
}

}  // namespace
