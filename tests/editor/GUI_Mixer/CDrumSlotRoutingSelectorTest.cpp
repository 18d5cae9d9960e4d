// The drum-slot output menu: what a fresh slot shows, the route entry a choice writes, the
// message every menu rebuilds on, and the sound of the slot reaching the chosen host pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "MixerFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/routing/RouteTable.h"
#include "source/editor/GUI_Mixer/CDrumSlotRoutingSelector.h"
#include "support/DisplayCanvas.h"
#include "support/engine/DrumKitSamples.h"

namespace routingselectortest {

using Merra::CDrumSlotRoutingSelector;
using Merra::CRect;

constexpr int32_t kSn2 = 4;
constexpr int32_t kSn2Pair = 5 + kSn2;  // "Qrvl SN2": after the main pair and the four AUX pairs

class RoutingSelectorInWindow : public testing::Test {
protected:
    CDrumSlotRoutingSelector* add(uint8_t slot, double top = 10)
    {
        auto* menu = new CDrumSlotRoutingSelector(CRect(10, top, 70, top + 14), world.frame(), slot, &world.core());
        world.frame()->addView(menu);
        return menu;
    }
    // The position of the entry with the title; -1 when there is none.
    static int32_t positionOf(CDrumSlotRoutingSelector* menu, const char* title)
    {
        for (int32_t p = 0; p < menu->getNbEntries(); ++p)
            if (std::string(menu->getEntry(p)->getTitle()) == title)
                return p;
        return -1;
    }
    route_t* table(int32_t slot) { return world.core().getRouteTable(4, slot); }
    int notifications(const char* message) const
    {
        return int(std::count(world.editor.notified.begin(), world.editor.notified.end(), std::string(message)));
    }

    mixertest::MixerWindow world;
};

TEST_F(RoutingSelectorInWindow, ASlotWithoutADestinationShowsTheMasterOutputAndAChoiceAppendsOne)
{
    // A fresh instance sends every slot to the master effect bus: that entry is current.
    CDrumSlotRoutingSelector* fresh = add(0, 50);
    std::vector<CBasicModule*> buses;
    world.core().getModuleKeeper()->getActiveModules(13, buses);
    ASSERT_FALSE(buses.empty());
    const route_t* freshOutput = findRouteEntry(kRouteOutput, table(0));
    ASSERT_NE(freshOutput, nullptr);
    EXPECT_FALSE(fresh->showsMaster());
    EXPECT_EQ(fresh->getCurrent()->getTag(), freshOutput->index);

    // A table without an output entry (as older presets have) shows "MST. OUT".
    removeRouteEntry(kRouteOutput, table(kSn2));
    CDrumSlotRoutingSelector* menu = add(kSn2);
    CDrumSlotRoutingSelector* other = add(7, 30);
    removeRouteEntry(kRouteOutput, table(7));
    other->rebuildMenu();
    EXPECT_TRUE(menu->showsMaster());
    EXPECT_STREQ(CDrumSlotRoutingSelector::kMasterOutText, "MST. OUT");
    for (int32_t p = 0; p < menu->getNbEntries(); ++p)
        EXPECT_FALSE(menu->isCheckedEntry(p)) << p;
    ASSERT_EQ(menu->getNbEntries(), int32_t(buses.size()) + 13);
    EXPECT_STREQ(menu->getEntry(0)->getTitle(), buses[0]->getName());
    EXPECT_TRUE(menu->getEntry(int32_t(buses.size()))->isSeparator());
    EXPECT_STREQ(menu->getEntry(int32_t(buses.size()) + 1)->getTitle(), "AUX [BD]");
    EXPECT_STREQ(menu->getEntry(menu->getNbEntries() - 1)->getTitle(), "AUX [CRSH]");

    const int32_t routesBefore = countRoutes(table(kSn2));
    const int32_t position = positionOf(menu, "AUX [SN2]");
    ASSERT_GE(position, 0);
    menu->choose(position, nullptr);

    int32_t at = -1;
    const route_t* output = findRouteEntry(kRouteOutput, table(kSn2), &at);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->index, 0x6441757C);
    EXPECT_EQ(output->flag.on, 1);
    EXPECT_FLOAT_EQ(output->level, 1.0f);
    EXPECT_EQ(at, routesBefore) << "where the end entry was";
    EXPECT_EQ(countRoutes(table(kSn2)), routesBefore + 1);
    EXPECT_EQ(table(kSn2)[routesBefore + 1].kind, kRouteEnd);
    EXPECT_EQ(notifications(Notify::OscRouteChanged), 1);
    EXPECT_FALSE(menu->showsMaster());
    EXPECT_TRUE(menu->isCheckedEntry(position));
    EXPECT_STREQ(menu->getCurrent()->getTitle(), "AUX [SN2]");
    EXPECT_TRUE(other->showsMaster()) << "the other slot's menu rebuilt and still shows the master";
}

// The text a menu shows, drawn: "MST. OUT" inks, and so does the chosen entry.
TEST_F(RoutingSelectorInWindow, DrawsTheMasterOutputTextWhileThereIsNoDestination)
{
    removeRouteEntry(kRouteOutput, table(3));
    CDrumSlotRoutingSelector* menu = add(3);
    menu->setFontColor(Merra::CColor(255, 255, 255, 255));
    auto ink = [&]() {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 80, 30);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        menu->draw(canvas->context());
        canvas->finish();
        int count = 0;
        for (int y = 10; y < 24; ++y)
            for (int x = 10; x < 70; ++x)
                count += canvas->at(x, y).red > 128;
        return count;
    };
    EXPECT_GT(ink(), 20);
    menu->choose(positionOf(menu, "AUX [CLHH1]"), nullptr);
    EXPECT_GT(ink(), 20);
}

TEST_F(RoutingSelectorInWindow, AChoiceWithAnEntryPresentOnlyChangesItsDestination)
{
    CModuleKeeper* keeper = world.core().getModuleKeeper();
    std::vector<CBasicModule*> buses;
    keeper->getActiveModules(13, buses);
    if (buses.empty()) {
        ASSERT_NE(keeper->activateFirstInactive(13), nullptr);
        keeper->getActiveModules(13, buses);
    }
    CDrumSlotRoutingSelector* menu = add(2);
    // As a loaded preset leaves it: to "AUX [Ride]", switched off, at a quarter.
    route_t* loaded = findRouteEntry(kRouteOutput, table(2));
    ASSERT_NE(loaded, nullptr);
    loaded->index = 0x64417578 + 9;
    loaded->flag.on = 0;
    loaded->level = 0.25f;
    world.frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_STREQ(menu->getCurrent()->getTitle(), "AUX [Ride]") << "rebuilt from the loaded table";
    const int32_t routes = countRoutes(table(2));

    menu->choose(positionOf(menu, buses[0]->getName()), nullptr);
    const route_t* output = findRouteEntry(kRouteOutput, table(2));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->index, buses[0]->getIndex());
    EXPECT_EQ(output->flag.on, 0);
    EXPECT_FLOAT_EQ(output->level, 0.25f);
    EXPECT_EQ(countRoutes(table(2)), routes);
    EXPECT_STREQ(menu->getCurrent()->getTitle(), buses[0]->getName());

    // A destination no entry has shows the master output; the entry stays.
    findRouteEntry(kRouteOutput, table(2))->index = 12345;
    menu->rebuildMenu();
    EXPECT_TRUE(menu->showsMaster());
    EXPECT_EQ(findRouteEntry(kRouteOutput, table(2))->index, 12345);
}

// Slot SN2 plays a sine; after the choice its sound leaves on the "SN2" pair, not the main one.
TEST_F(RoutingSelectorInWindow, TheSlotThenSoundsOnItsHostPairAndNotOnTheMainPair)
{
    CQuorvel& core = world.core();
    for (int32_t g = 0; g < 8; ++g)
        world.engine.oscillator(g).setActive(false);
    core.getDrumKitModule()->setSlotSample(kSn2, enginetest::sineDrumSample(0.5f, 44100));
    enginetest::HostBlocks host(512);
    host.process(core, 512);

    auto peaks = [&](int32_t pair) {
        world.engine.dispatcher().startDrumVoice(kSn2, 1.0f, 0, 0.0f, 0.0f, 1.0f, 0, -1);
        float peak = 0.0f;
        for (int32_t b = 0; b < 4; ++b) {
            host.process(core, 512);
            for (int32_t c = 2 * pair; c < 2 * pair + 2; ++c)
                for (int32_t i = 0; i < 512; ++i)
                    peak = std::max(peak, std::fabs(host.channel(c)[size_t(i)]));
        }
        return peak;
    };
    EXPECT_GT(peaks(0), 0.05f) << "before the choice the slot plays on the main pair";

    CDrumSlotRoutingSelector* menu = add(kSn2);
    menu->choose(positionOf(menu, "AUX [SN2]"), nullptr);
    EXPECT_EQ(core.getOutputEnables()[kSn2Pair], 1);
    // Let the first voice's tail go.
    for (int32_t b = 0; b < 200; ++b)
        host.process(core, 512);
    const float onPair = peaks(kSn2Pair);
    EXPECT_GT(onPair, 0.05f);
    const float onMain = peaks(0);
    EXPECT_LT(onMain, onPair * 1e-3f) << "the main pair stays silent (below -60 dB of the slot's level)";
}

}  // namespace routingselectortest
