/*
 * Checks the result value used to report success or failure: its shared constants, its comparison,
 * its formatted message and its copying.
 */
#include "CORE/CResult.h"

#include <gtest/gtest.h>

TEST(CResult, SharedResults)
{
    EXPECT_EQ(Core::CResult::ok_result.code, 0);
    EXPECT_EQ(Core::CResult::ok_result.message, "");
    EXPECT_EQ(Core::CResult::error_result.code, 1);
    EXPECT_EQ(Core::CResult::error_result.sub_code, 0);
    EXPECT_EQ(Core::CResult::error_result.message, "Unknown error");
}

TEST(CResult, OnlyCodesAreCompared)
{
    const Core::CResult fresh;
    EXPECT_TRUE(fresh.equals(Core::CResult::ok_result));
    EXPECT_TRUE(fresh.message.empty());

    // Sub code and message both differ from error_result, yet the two are equal because code is 1
    // in each.
    const Core::CResult failure(1, 2, "zip file has wrong format");
    EXPECT_TRUE(failure.equals(Core::CResult::error_result));
    EXPECT_TRUE(failure.differs(Core::CResult::ok_result));
    EXPECT_FALSE(failure.equals(Core::CResult::ok_result));
    EXPECT_EQ(failure.sub_code, 2);
}

TEST(CResult, MessageIsFormatted)
{
    const Core::CResult result(1, 0, "cannot load sample %s", "Kick 01.wav");
    EXPECT_EQ(result.message, "cannot load sample Kick 01.wav");
    // Outside text passed through %s keeps its own % signs.
    const Core::CResult literal(1, 0, "%s", "100%s.wav");
    // The finished text is not formatted a second time, or the "%s" in it would ask for an
    // argument that isn't there.
    EXPECT_EQ(literal.message, "100%s.wav");
}

TEST(CResult, CopyAndAssign)
{
    Core::CResult result(1, 3, "cannot read source file");
    const Core::CResult copy = result;
    EXPECT_EQ(copy.code, 1);
    EXPECT_EQ(copy.sub_code, 3);
    EXPECT_EQ(copy.message, "cannot read source file");

    // Assigning an object to itself must not clear the message before it has been copied.
    result.assign(result);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.sub_code, 3);
    EXPECT_EQ(result.message, "cannot read source file");

    result.assign(Core::CResult::ok_result);
    EXPECT_TRUE(result.equals(Core::CResult::ok_result));
    EXPECT_EQ(result.sub_code, 0);
    EXPECT_TRUE(result.message.empty());
}
