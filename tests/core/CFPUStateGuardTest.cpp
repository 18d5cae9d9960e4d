#include "CORE/CFPUStateGuard.h"

#include <gtest/gtest.h>

#include "platform/os/OsFpu.h"

namespace {

// Restores the test thread's control word whatever a case leaves behind.
class CFPUStateGuardTest : public ::testing::Test {
protected:
    void SetUp() override { original = os::readSseControlWord(); }
    void TearDown() override { os::loadSseControlWord(original); }

    uint32_t original = 0;
};

TEST_F(CFPUStateGuardTest, FlushModesAreClearedInsideAndRestoredAfter)
{
    os::loadSseControlWord(0x9FC0);  // flush-to-zero, denormals-are-zero, all exceptions masked
    {
        Core::CFPUStateGuard guard;
        EXPECT_EQ(os::readSseControlWord(), 0x1F80u);
    }
    // Denormals-are-zero is not among the saved bits, so it comes back cleared.
    EXPECT_EQ(os::readSseControlWord(), 0x9F80u);
}

TEST_F(CFPUStateGuardTest, DefaultWordIsLeftAloneStickyFlagsIncluded)
{
    struct Row {
        uint32_t entered;
    };
    for (const Row row : {Row{0x1F80}, Row{0x1FA0}}) {
        SCOPED_TRACE(row.entered);
        os::loadSseControlWord(row.entered);
        {
            Core::CFPUStateGuard guard;
            EXPECT_EQ(os::readSseControlWord(), row.entered) << "nothing is loaded on entry";
        }
        EXPECT_EQ(os::readSseControlWord(), row.entered) << "nor on exit";
    }
}

TEST_F(CFPUStateGuardTest, ChangesMadeInsideAreUndone)
{
    os::loadSseControlWord(0x1F80);
    {
        Core::CFPUStateGuard guard;
        os::loadSseControlWord(0x7F80);  // round toward zero
    }
    EXPECT_EQ(os::readSseControlWord(), 0x1F80u);
}

TEST_F(CFPUStateGuardTest, DenormalsSurviveInsideTheGuard)
{
    os::loadSseControlWord(0x9FC0);
    volatile float tiny = 1e-38f;
    float inside = 0.0f;
    {
        Core::CFPUStateGuard guard;
        inside = tiny * 0.01f;  // a denormal result, not flushed
    }
    EXPECT_GT(inside, 0.0f);
}

}  // namespace
