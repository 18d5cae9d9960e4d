// The factory skin's shared knob looks as the skin factories build them for a parameter of the
// core: the dial each chooses, its film strip from the built skin, the handle and the ring.
#include <gtest/gtest.h>

#include <memory>

#include "BuiltFactorySkin.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/widgets/CBitmapShadowDial.h"
#include "source/editor/widgets/CCompositeDial.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/editor/widgets/CModulateValueGauge.h"
#include "source/editor/widgets/CModulationController.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/skin/SkinViewFactories.h"

namespace factoryskinknobstest {

namespace {

using Merra::CRect;

// The core is created once for the suite, while the skin model and the page are new for each test.
// Members are destroyed in reverse order, so the page and what is left in it go before the skin
// model declared above it.
class FactorySkinKnobs : public testing::Test {
protected:
    static void SetUpTestSuite() { core = new CQuorvel(nullptr); }
    static void TearDownTestSuite()
    {
        delete core;
        core = nullptr;
    }
    // The pointer comes from the shared core, so this may be called just between the suite's
    // set-up and tear-down.
    static CQuorvelParam* macro(int32_t g) { return core->getModuleParam(kParamKindGlobal, 0, g); }

    static CQuorvel* core;
    builtskin::FactorySkinModel skin;
    Merra::CViewContainer page{CRect(0, 0, 400, 200)};
};

CQuorvel* FactorySkinKnobs::core = nullptr;

TEST_F(FactorySkinKnobs, EachSharedLookBuildsItsDialWithTheHandleAtTheDialsCorner)
{
    // `growth` counts for one side: 3 makes the dial 40 + 2 * 3 = 46 wide. `second` asks for a
    // knob with two parameters, macro 1 and macro 2.
    struct Row {
        const char* key;
        bool second;
        const char* className;
        double growth;  // of the dial beyond the item's 40 x 40
    };
    for (const Row& row : {Row{"common.knob.strip", false, "CBitmapShadowDial", 0},
                           Row{"common.knob.macro", false, "CMakroDial", 3},
                           Row{"common.knob.corona", false, "CCoronaDial", 3},
                           Row{"common.knob.composite", true, "CMakroDial", 3}}) {
        SCOPED_TRACE(row.key);
        const Merra::modable_knob_result_t made =
            Merra::createModableKnobFromSkin(&page, row.key, core, macro(1), row.second ? macro(2) : nullptr, nullptr);
        ASSERT_NE(made.knob, nullptr);
        ASSERT_NE(made.dial, nullptr);
        EXPECT_STREQ(made.dial->getClassName(), row.className);
        EXPECT_NEAR(made.dial->getViewSize().getWidth(), 40 + 2 * row.growth, 1e-9);
        // The expected offset is read from the skin item, so moving the handle in the skin needs
        // no change here. It counts from the corner of the grown dial, not from the item's 40 x 40
        // square.
        const Merra::CSkinFile::dialinfo_item_t item = Merra::getSkinFile()->getDialInfo(row.key);
        const CRect& handle = made.knob->getController()->getViewSize();
        EXPECT_DOUBLE_EQ(handle.left, made.dial->getViewSize().left + item.controller_offset.x);
        EXPECT_DOUBLE_EQ(handle.getWidth(), 10.0);
        // Half the width left inside the inset, less 2, cut to a whole number: a dial 46 wide with
        // an inset of 3 would give (46 - 6) / 2 - 2 = 18.
        EXPECT_EQ(made.knob->getGauge()->radius,
                  int32_t((made.dial->getViewSize().getWidth() - 2 * item.gauge_inset) / 2 - 2));
        // The class name cannot tell the composite dial from the macro dial, as both rows expect
        // "CMakroDial"; the cast can.
        if (row.second) {
            EXPECT_NE(dynamic_cast<Merra::CCompositeDial*>(made.dial), nullptr);
        }
        if (auto* corona = dynamic_cast<Merra::CCoronaDial*>(made.dial)) {
            EXPECT_GT(corona->getInnerDiameter(), 0.0f);
        }
        if (auto* film = dynamic_cast<Merra::CBitmapShadowDial*>(made.dial)) {
            ASSERT_NE(film->getBackground(), nullptr) << "the strip is in the built skin";
            // The strip holds 31 pictures of 40 pixels one above the other, 1240 in all.
            EXPECT_EQ(film->getBackground()->getHeight(), 40 * 31);
        }
        // The parameter belongs to the core, which outlives the view and serves the next row
        // again, so the knob is detached while it still exists. After the removal the pointers in
        // `made` must be taken as dead.
        made.knob->setParameter(nullptr);
        page.removeView(made.view, true);
    }
}

}  // namespace

}  // namespace factoryskinknobstest
