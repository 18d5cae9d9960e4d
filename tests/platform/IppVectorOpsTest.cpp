#include "platform/ipp/IppVectorOps.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ipp;

TEST(IppVectorOps, MoveShiftsInsideOneBufferInBothDirections)
{
    std::vector<float> values{0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(ippsMove_32f(values.data(), values.data() + 2, 5), ippStsNoErr);
    EXPECT_EQ(values, (std::vector<float>{0, 1, 0, 1, 2, 3, 4, 7}));
    EXPECT_EQ(ippsMove_32f(values.data() + 3, values.data(), 5), ippStsNoErr);
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4, 7, 3, 4, 7}));

    EXPECT_EQ(ippsMove_32f(values.data(), values.data() + 1, 0), ippStsSizeErr);
    EXPECT_EQ(ippsMove_32f(nullptr, values.data(), 2), ippStsNullPtrErr);
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4, 7, 3, 4, 7}));
}

TEST(IppVectorOps, InPlaceAddAccumulatesOnlyTheLength)
{
    std::vector<float> target{1, 1, 1, 1};
    const std::vector<float> source{0.5f, -2, 3, 100};
    EXPECT_EQ(ippsAdd_32f_I(source.data(), target.data(), 3), ippStsNoErr);
    EXPECT_EQ(target, (std::vector<float>{1.5f, -1, 4, 1}));
    EXPECT_EQ(ippsAdd_32f_I(source.data(), target.data(), -1), ippStsSizeErr);
    EXPECT_EQ(ippsAdd_32f_I(nullptr, target.data(), 3), ippStsNullPtrErr);
    EXPECT_EQ(target, (std::vector<float>{1.5f, -1, 4, 1}));
}

TEST(IppVectorOps, LargestMagnitudeAndPlainMaximum)
{
    const std::vector<float> values{0.25f, -3, 2, -0.5f};
    float out = -1;
    EXPECT_EQ(ippsMaxAbs_32f(values.data(), 4, &out), ippStsNoErr);
    EXPECT_EQ(out, 3.0f);
    EXPECT_EQ(ippsMax_32f(values.data(), 4, &out), ippStsNoErr);
    EXPECT_EQ(out, 2.0f);  // signs are kept
    const std::vector<float> negatives{-4, -2};
    EXPECT_EQ(ippsMax_32f(negatives.data(), 2, &out), ippStsNoErr);
    EXPECT_EQ(out, -2.0f);

    // Nothing is written for an empty count.
    out = 7;
    EXPECT_EQ(ippsMaxAbs_32f(values.data(), 0, &out), ippStsSizeErr);
    EXPECT_EQ(ippsMax_32f(values.data(), -2, &out), ippStsSizeErr);
    EXPECT_EQ(out, 7.0f);
}
