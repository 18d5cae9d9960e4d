// The standard skin elements by id.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "SkinTestSupport.h"
#include "source/skin/SkinElements.h"

namespace skinelementstest {

using Merra::CColor;
using skintest::colourText;

std::string pathOf(int32_t id)
{
    const Merra::CSkinFile::element_t* element = Merra::findSkinElement(id);
    return element ? element->default_path : "(none)";
}

TEST(SkinElements, LookupsById)
{
    struct Case {
        int32_t id;
        const char* path;
        CColor colour;
    };
    const CColor clear(0, 0, 0, 0);
    const CColor unknown(255, 100, 255, 255);
    const Case cases[] = {
        {0, "editor/main/main.bg.png", clear},
        {7, "editor/common/common.dial.small.60.png", clear},
        {8, "editor/common/common.small_button.png", clear},
        {14, "", CColor(205, 138, 73, 255)},
        {15, "editor/common/common.dial.shadow.png", clear},
        {28, "editor/shape_icons/ctx.icon.square_trapeze.png", clear},
        {51, "editor/shape_icons/icon.random_tri.png", clear},
        {52, "(none)", unknown},
        {-1, "(none)", unknown},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(pathOf(row.id), row.path);
        EXPECT_EQ(colourText(Merra::getSkinElementColor(row.id)), colourText(row.colour));
    }
}

TEST(SkinElements, TheRampUpIconsShareAFileAndTheirMenuTwinsDoNot)
{
    EXPECT_EQ((std::set<std::string>{pathOf(39), pathOf(40), pathOf(41)}), std::set<std::string>{"editor/shape_icons/icon.ramp_up.png"});
    EXPECT_EQ((std::set<std::string>{pathOf(21), pathOf(22), pathOf(23)}).size(), 3u);
}

TEST(SkinElements, TheTableHoldsEveryIdOnceInStorageOrder)
{
    Merra::initSkinElements();
    Merra::initSkinElements();  // a second call changes nothing
    std::set<int32_t> ids;
    for (int32_t position = 0; position < Merra::kNumSkinElements; ++position) {
        const Merra::CSkinFile::element_t& element = Merra::kSkinElements[position];
        ids.insert(element.id);
        const int32_t expectedId = position == 7 ? 8 : position == 8 ? 7 : position;
        EXPECT_EQ(element.id, expectedId) << "position " << position;
        EXPECT_NE(std::string(element.name), "");
        EXPECT_EQ(std::string(element.default_path).empty(), element.id == 14) << element.name;
    }
    EXPECT_EQ(ids.size(), size_t(Merra::kNumSkinElements));
    EXPECT_EQ(std::string(Merra::kSkinElements[14].name), "SmallSlider_color");
    EXPECT_EQ(std::string(Merra::kSkinElements[7].name), "common_small_button");
}

}  // namespace skinelementstest
