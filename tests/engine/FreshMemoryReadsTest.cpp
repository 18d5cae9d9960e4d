#include <gtest/gtest.h>

#include <cstdio>

#include "CoreProcessTestSupport.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "support/PageWriteCounter.h"
#include "support/engine/EngineTestHarness.h"

namespace {

using testsupport::PageWriteCounter;

constexpr double kPageMb = 4096.0 / 1e6;

// A kernel that commits read faults makes every page the engine reads resident. An engine keeps
// some 45 MB of fresh zero pages (comb lines, vibrato rings, rendered waves, decimators,
// transform buffers, routing tables) that only sound writes; clearing them by reading them
// first would cost all of it there. The modulation targets' rows are read by their clears:
// there that costs what writing them did, here nothing.
TEST(FreshMemoryReads, BuildingAnEngineAndRenderingReadsAlmostNoPageItNeverWrites)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    std::printf("kernel: %s\n", PageWriteCounter::kernelKind().c_str());
    PageWriteCounter counter(PageWriteCounter::Watch::readsAndWrites);
    enginetest::EngineTestHarness engine;
    enginetest::HostBlocks blocks(256);
    for (int block = 0; block < 8; ++block)
        blocks.process(engine.core(), 256);
    const double onlyReadMb = double(counter.pagesOnlyRead()) * kPageMb;
    const double writtenMb = double(counter.pagesWritten()) * kPageMb;
    std::printf("fresh pages: %.1f MB written, %.1f MB only read\n", writtenMb, onlyReadMb);
    EXPECT_LT(onlyReadMb, 1.6) << counter.pagesOnlyRead() << " fresh pages read and never written";
    EXPECT_LT(writtenMb + onlyReadMb, 4.4) << "resident where read faults commit";
}

// The rows a processor renders into are cleared only after one was handed out; clearing after
// a render still clears them.
TEST(FreshMemoryReads, WaveTableProcessorClearsRenderedWavesOnlyAfterHandingOneOut)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    enginetest::EngineTestHarness engine;
    long onlyRead = 0;
    {
        PageWriteCounter counter(PageWriteCounter::Watch::readsAndWrites);
        CWaveTableProcessor processor(&engine.core(), 0);
        processor.clearTables();
        onlyRead = counter.pagesOnlyRead();
    }
    EXPECT_LT(double(onlyRead) * kPageMb, 0.1) << onlyRead << " pages read by building and clearing";

    CWaveTableProcessor processor(&engine.core(), 0);
    processor.getWave(3)[17] = 0.5f;
    processor.clearTables();
    EXPECT_EQ(processor.renderedWaves[3][17], 0.0f);
}

}  // namespace
