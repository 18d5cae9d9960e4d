#pragma once

// Colour and rectangle comparisons shared by the lib tests.

#include <gtest/gtest.h>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

namespace libtest {

// All four channels equal.
inline bool same(const Merra::CColor& a, const Merra::CColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

inline void expectRect(const Merra::CRect& r, double left, double top, double right, double bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

}  // namespace libtest
