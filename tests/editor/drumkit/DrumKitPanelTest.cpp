// The drum-kit panel as a whole: how the slots stack, the overlay and selection pixels, the
// routing edits spread over the selected slots, the quick output assignments and voice modes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DrumKitFixtures.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "platform/gui/dnd/DragData.h"
#include "source/editor/CWaveRenderer.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/editor/routing/CGenericRouteModuleData.h"
#include "source/editor/routing/CRouteHeader.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/routing/RouteTable.h"
#include "source/skin/SkinOpening.h"
#include "support/DisplayCanvas.h"
#include "editor/routing/RouteTestTables.h"
#include "support/engine/DispatcherCalls.h"

namespace drumkittest {

namespace {

// Draws the view (in its parent's coordinates) on a black software canvas as large as its
// rectangle's far corner.
std::unique_ptr<displaytest::Canvas> drawOnBlack(Merra::CView* view)
{
    // The view keeps its own offset on the canvas, so callers read pixels back at getViewSize()
    // coordinates and not from (0, 0). The two extra pixels leave a margin past the right and
    // bottom edges.
    const CRect r = view->getViewSize();
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(r.right) + 2, int(r.bottom) + 2);
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    // The tests draw the same view several times, so it is marked dirty before each draw and the
    // result does not hang on an earlier one.
    view->setDirty(true);
    view->drawRect(canvas->context(), r);
    canvas->finish();
    return canvas;
}

// Replaces the route table of a drum slot with the given routes, packed from the first entry on.
// It writes straight into the engine's table, with no notification and no rebuild, and expects at
// most kRouteTableUsed routes.
void fillDrumTable(CQuorvel& core, int32_t slot, const std::vector<route_t>& routes)
{
    route_t* table = core.getRouteTable(4, slot);
    // Clearing comes first: entries beyond the new routes would otherwise keep their old contents,
    // and findRouteEntry could still find them.
    std::memset(static_cast<void*>(table), 0, sizeof(route_t) * kRouteTableUsed);
    for (size_t i = 0; i < routes.size(); ++i)
        table[i] = routes[i];
}

}  // namespace

// Slot 11 is the anchor of the stack and the others follow from it. With a positive offset slot 0
// ends up lowest on the page, with a negative one it ends up on top.
TEST_F(DrumKitPageTest, SlotsStackFromSlotElevenByTheSkinOffsetAndANegativeOneStacksUpwards)
{
    const double offset = Merra::getSkinFile()->getInt("drumkit.slot.offset");
    // An offset of zero would let the loop below pass with all the slots on one spot.
    ASSERT_GT(offset, 0);
    for (int32_t s = 0; s < 11; ++s)
        EXPECT_DOUBLE_EQ(slot(s)->getViewSize().top - slot(s + 1)->getViewSize().top, offset) << s;

    // The same build over the factory skin with the offset turned round and an overlay picture.
    skin.model.replaceFallback(Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true));
    // One flat colour, in a picture as large as the overlay rectangle, gives each covered pixel
    // the same expected value.
    const Merra::CColor overlayColour(10, 200, 30, 255);
    skin.load({{"editor/skin.txt", "drumkit.slot.pos=(4,330),(728,28)\ndrumkit.slot.offset=-29\n"
                                   "drumkit.slot.overlay.bitmap=\"editor/overlay.png\"\n"
                                   "drumkit.slot.overlay.pos=(300,40),(18,36)\n"},
               {"editor/overlay.png", skinmodeltest::flatPng(overlayColour, 18, 36)}});
    // The old page goes away with its views, so panel points at nothing usable until findPanel()
    // has run on the new tabs. No call to slot() may come in between.
    frame()->removeView(tabs, true);
    tabs = createOscillatorTabs(world->editor(), frame());
    ASSERT_NE(tabs, nullptr);
    findPanel();
    ASSERT_NE(panel, nullptr);
    // With the offset of -29, slot 11 stays at 330 and slot 0 lands at 330 - 11 * 29 = 11, still
    // inside the page.
    EXPECT_DOUBLE_EQ(slot(11)->getViewSize().top, 330);
    for (int32_t s = 0; s < 11; ++s)
        EXPECT_DOUBLE_EQ(slot(s + 1)->getViewSize().top - slot(s)->getViewSize().top, 29) << "slot 0 on top: " << s;
    ASSERT_NE(panel->getOverlay(), nullptr);

    // The overlay is drawn over the slots, at full opacity.
    auto drawn = drawOnBlack(panel);
    // The overlay position (300, 40) counts from the panel's corner while the canvas uses the
    // parent's coordinates, so the panel's own left and top are added to each pixel read.
    const CRect r = panel->getViewSize();
    int covered = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 18; ++x) {
            const Merra::CColor c = drawn->at(int(r.left) + 300 + x, int(r.top) + 40 + y);
            // Each channel may be off by 2 for rounding. A slot showing through even partly would
            // push pixels out of that band and lower the count below 18 * 36 = 648.
            covered += std::abs(c.red - overlayColour.red) <= 2 && std::abs(c.green - overlayColour.green) <= 2 &&
                       std::abs(c.blue - overlayColour.blue) <= 2;
        }
    EXPECT_EQ(covered, 18 * 36) << "the overlay covers what the slots drew";
}

TEST_F(DrumKitPageTest, SelectionFrameDropHoverAndTheEditCaptionAsDrawn)
{
    // Slots 3 to 6 are selected after the shift click, and slot 3, clicked last, is the primary
    // one whose frame is checked.
    click(slotPoint(6));
    clickWith(slotPoint(3), gui::kXShiftMask);
    ASSERT_TRUE(slot(3)->isPrimary());
    Merra::CDrumKitSlotView* primary = slot(3);
    const CRect r = primary->getViewSize();
    {
        auto canvas = drawOnBlack(primary);
        // The primary slot's frame: white at alpha 20 over its alpha-5 fill, left of the gradient.
        const Merra::CColor edge = canvas->at(int(r.left + r.getWidth() / 2), int(r.top));
        // Taken from the same column two rows down, past the frame line, so that the two pixels
        // differ by the frame alone.
        const Merra::CColor inside = canvas->at(int(r.left + r.getWidth() / 2), int(r.top) + 2);
        // White at alpha 20 lifts a value v by 20 * (255 - v) / 255. Over the fill, where v is
        // about 5, that is 20 * 250 / 255 = 19, so the edge should read about 24.
        EXPECT_NEAR(edge.red - inside.red, 20 * (255 - inside.red) / 255, 3) << "frame alpha 20";
    }
    {
        // An unselected slot draws no frame and no gradient where nothing else is.
        auto canvas = drawOnBlack(slot(9));
        const CRect q = slot(9)->getViewSize();
        const Merra::CColor edge = canvas->at(int(q.left + q.getWidth() / 2), int(q.top));
        // The canvas starts black, so a top edge that stays near 0 shows that nothing was drawn
        // there.
        EXPECT_LE(edge.red, 2);
    }
    // A sample drag over the slot: the hover colour (214, 145, 70), framed 3 pixels wide.
    gui::MemoryDragData data;
    data.addFile(writeWav("hover.wav"));
    Merra::CDragContainer drag(&data);
    slot(9)->onDragEnter(&drag, CPoint(5, 5));
    EXPECT_TRUE(slot(9)->isDragHover());
    {
        auto canvas = drawOnBlack(slot(9));
        const CRect q = slot(9)->getViewSize();
        const Merra::CColor edge = canvas->at(int(q.left + q.getWidth() / 2), int(q.top));
        EXPECT_NEAR(edge.red, 214, 3);
        EXPECT_NEAR(edge.green, 145, 3);
        EXPECT_NEAR(edge.blue, 70, 3);
    }
    // The hover state lasts until the drag leaves, so it is ended here before the later drawings
    // and mouse moves.
    slot(9)->onDragLeave(&drag, CPoint(5, 5));
    EXPECT_FALSE(slot(9)->isDragHover());

    // "EDIT" shows on the waveform only while the mouse is over it.
    Merra::CDrumKitSampleView* sample = slot(3)->getSampleView();
    // Counts the light pixels of the waveform view. Red and blue must both pass 150, a test the
    // caption's text meets and the waveform itself does not, as the count of 0 without hover
    // shows.
    auto captionPixels = [&] {
        auto canvas = drawOnBlack(sample);
        const CRect s = sample->getViewSize();
        int bright = 0;
        for (int y = int(s.top); y < int(s.bottom); ++y)
            for (int x = int(s.left); x < int(s.right); ++x)
                bright += canvas->at(x, y).red > 150 && canvas->at(x, y).blue > 150;
        return bright;
    };
    moveTo(centreOf(sample));
    EXPECT_TRUE(sample->isHovered());
    EXPECT_GT(captionPixels(), 20);
    // The slot's name lies outside the waveform, so moving there ends the hover without leaving
    // the slot.
    moveTo(slotPoint(3));
    EXPECT_FALSE(sample->isHovered());
    EXPECT_EQ(captionPixels(), 0);
    // A left click on the waveform opens the sample editor; another button does not.
    const int shown = log->count(Notify::ShowDrumKitSampleEditor);
    click(centreOf(sample));
    EXPECT_EQ(log->count(Notify::ShowDrumKitSampleEditor), shown + 1);
}

TEST_F(DrumKitPageTest, ThePlayCursorFollowsAPreviewAndHidesWhenTheSlotIsMuted)
{
    // 44100 frames at 44.1 kHz make one second of sound, long enough for the preview to be still
    // running after all the blocks rendered below.
    gui::MemoryDragData data;
    data.addFile(writeWav("long.wav", 0.5f, 44100));
    Merra::CDragContainer drag(&data);
    ASSERT_TRUE(slot(2)->onDrop(&drag, CPoint(5, 5)));
    Merra::CDrumKitSampleView* sample = slot(2)->getSampleView();
    // Held, the frame lock keeps the GUI timer's own ticks out: only the test's ticks count.
    Merra::CFrameLock hold(frame());
    // The preview needs the dropped sample, and it starts only once the frame lock is held, so no
    // timer tick can slip in between.
    ASSERT_NE(core().previewDrumSlot(2), nullptr);
    // 40 blocks of 256 frames are 10240 frames. At an engine rate of 44.1 kHz that is 10240 /
    // 44100 = 0.23 of the sample, well within the bounds of 0.1 and 0.5.
    for (int i = 0; i < 40; ++i)
        renderBlock(256);
    sample->onTimer(15);
    const float first = sample->getPlayPosition();
    EXPECT_GT(first, 0.1f);
    EXPECT_LT(first, 0.5f);
    for (int i = 0; i < 40; ++i)
        renderBlock(256);
    sample->onTimer(15);
    EXPECT_GT(sample->getPlayPosition(), first) << "the cursor moves on";
    // Exactly one tick lies between the two readings, so the previous position must be the first
    // one. An extra tick from the GUI timer would break this.
    EXPECT_FLOAT_EQ(sample->getPreviousPlayPosition(), first);

    // The cursor as drawn: a column lit at the position that an idle slot leaves dark.
    const CRect s = sample->getViewSize();
    // The column is worked out once and kept, so the drawing after the mute is measured at the
    // very place where the cursor stood.
    const int x = int(s.left + sample->getPlayPosition() * s.getWidth());
    auto cursorLight = [&] {
        auto canvas = drawOnBlack(sample);
        int lit = 0;
        // The sum of red and green is compared with 200 first, and the outcome adds 0 or 1, so lit
        // counts rows and not brightness.
        for (int y = int(s.top); y < int(s.bottom); ++y)
            lit += canvas->at(x, y).red + canvas->at(x, y).green > 200;
        return lit;
    };
    const int playing = cursorLight();

    // The engine's state changes before the notification goes out, so whoever reads it on being
    // notified finds the slot muted already.
    core().setSoloMute(4, 2, 1, -1);
    frame()->notify(nullptr, Notify::SoloMuteChanged);
    ASSERT_TRUE(sample->isMuted());
    // Two ticks are needed to clear both positions: a tick hands the current position on to the
    // previous one, so after a single tick the old cursor could still be held there.
    sample->onTimer(15);
    sample->onTimer(15);
    EXPECT_LT(sample->getPlayPosition(), 0.0f);
    EXPECT_LT(sample->getPreviousPlayPosition(), 0.0f);
    EXPECT_LT(cursorLight(), playing) << "no cursor while muted";
}

TEST_F(DrumKitPageTest, AnAddRouteChoiceChangesEverySelectedTableWithOneRebuild)
{
    // None of the tables may hold a gain route at the start, or finding one afterwards would prove
    // nothing.
    for (int32_t s : {1, 4, 7})
        ASSERT_EQ(findRouteEntry(kRouteGain, core().getRouteTable(4, s)), nullptr) << s;
    click(slotPoint(1));
    clickWith(slotPoint(4), gui::kXControlMask);
    clickWith(slotPoint(7), gui::kXControlMask);
    ASSERT_EQ(selection(), std::vector<int32_t>({1, 4, 7}));
    Merra::CDrumKitRouteHeader* header = panel->getRouteHeader();
    ASSERT_NE(header, nullptr);
    // The menu is opened before its entries are searched, and the wanted entry is found by tag, so
    // its place in the menu may change freely.
    header->openAddMenu();
    Merra::CCustomOptionMenu* menu = header->getAddMenu();
    int32_t gain = -1;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i)->getTag() == Merra::CRouteHeader::kGainTag)
            gain = i;
    // gain is still -1 when no entry carries the tag, which stops the test before choose() gets a
    // bad index.
    ASSERT_GE(gain, 0);
    // Earlier steps may have caused rebuilds too, so only the increase over this count matters.
    const int32_t rebuilds = testsupport::dispatcherCalls(*core().getDispatcher()).count("rebuildRoutingTable");
    menu->choose(gain, nullptr);
    for (int32_t s : {1, 4, 7})
        EXPECT_NE(findRouteEntry(kRouteGain, core().getRouteTable(4, s)), nullptr) << s;
    // Slot 3 lies between the selected slots 1 and 4, so this also tells control clicks from a
    // range.
    EXPECT_EQ(findRouteEntry(kRouteGain, core().getRouteTable(4, 3)), nullptr) << "an unselected slot";
    // Three tables change in one choice. A rebuild for each table would raise the count by 3.
    EXPECT_EQ(testsupport::dispatcherCalls(*core().getDispatcher()).count("rebuildRoutingTable"), rebuilds + 1);
}

TEST_F(DrumKitPageTest, RouteHooksRepeatTheEditOnEverySelectedSlot)
{
    // Both slots get the same three routes, so that each edit, which names a route by type and
    // index, finds its match in either table.
    for (int32_t s : {2, 3})
        fillDrumTable(core(), s,
                      {routetest::routeOf(kRouteSend, 1, 1.0f, 0.2f), routetest::routeOf(kRouteGain, 0, 1.0f),
                       routetest::routeOf(kRouteOutput, 5)});
    // Slot 6 holds the same output route as the other two. The retarget could reach it, and only
    // the selection keeps it out.
    fillDrumTable(core(), 6, {routetest::routeOf(kRouteOutput, 5)});
    click(slotPoint(2));
    clickWith(slotPoint(3), gui::kXShiftMask);
    Merra::CDrumKitRouteView* routes = panel->getRouteView();
    routes->setRouteValue(kRouteSend, 1, 0.7f);
    // The value is passed in decibels and stored as a linear factor: 10 to the power of -6 / 20 is
    // 0.501187, the number checked below.
    routes->setRouteValue(kRouteGain, 0, -6.0f);
    routes->setRouteEnabled(kRouteSend, 1, false);
    routes->retargetRoute(kRouteOutput, 5, 2);
    for (int32_t s : {2, 3}) {
        SCOPED_TRACE(s);
        route_t* table = core().getRouteTable(4, s);
        EXPECT_FLOAT_EQ(findRouteEntry(kRouteSend, table)->level, 0.7f);
        EXPECT_EQ(findRouteEntry(kRouteSend, table)->flag.on, 0);
        EXPECT_NEAR(findRouteEntry(kRouteGain, table)->flag.gain, 0.501187f, 1e-5f);
        EXPECT_EQ(findRouteEntry(kRouteOutput, table)->index, 2);
    }
    EXPECT_EQ(findRouteEntry(kRouteOutput, core().getRouteTable(4, 6))->index, 5) << "not selected";
}

TEST_F(DrumKitPageTest, QuickOutputAssignmentsClampTheBusAndSkipSlotsWithoutAnOutput)
{
    // No slot is clicked in this test, yet the assignments are expected on all twelve slots: they
    // go by the slots with an output route and not by the selection.
    for (int32_t s = 0; s < 12; ++s)
        fillDrumTable(core(), s, {routetest::routeOf(kRouteOutput, 0)});
    // Overwrites the table just filled, leaving slot 4 with a send and no output.
    fillDrumTable(core(), 4, {routetest::routeOf(kRouteSend, 3, 1.0f, 0.5f)});
    Merra::CDrumKitRouteView* routes = panel->getRouteView();
    Merra::CView sender(CRect(0, 0, 1, 1));
    struct QuickCase {
        int32_t tag;
        int32_t bus;
    };
    // The bus comes from the sender's tag and is held between 0 and 5: tag 9 gives 5, tag -3 gives
    // 0, and tag 2 passes unchanged.
    for (const QuickCase& c : {QuickCase{9, 5}, QuickCase{-3, 0}, QuickCase{2, 2}}) {
        sender.setTag(c.tag);
        routes->notify(&sender, Notify::DKQuickSetAUXDefault);
        for (int32_t s = 0; s < 12; ++s) {
            route_t* output = findRouteEntry(kRouteOutput, core().getRouteTable(4, s));
            if (s == 4) {
                // The assignment changes existing output routes and must not add one.
                EXPECT_EQ(output, nullptr);
            } else {
                EXPECT_EQ(output->index, c.bus) << "tag " << c.tag << " slot " << s;
            }
        }
    }
    // Here each slot gets its own output, kDrumAux plus its index. The sender still carries tag 2,
    // which plays no part.
    routes->notify(&sender, Notify::DKQuickSetAUX);
    for (int32_t s = 0; s < 12; ++s) {
        // Slot 4 is passed over without moving the others up: slot 5 still gets kDrumAux + 5.
        if (s != 4) {
            EXPECT_EQ(findRouteEntry(kRouteOutput, core().getRouteTable(4, s))->index,
                      Merra::CGenericRouteModuleData::kDrumAux + s);
        }
    }
    EXPECT_EQ(findRouteEntry(kRouteSend, core().getRouteTable(4, 4))->index, 3) << "the send is left alone";
}

TEST_F(DrumKitPageTest, VoiceModesChangeOnlyWithSeveralSlotsSelected)
{
    // All slots start in mode 1, the poly mode, so a change to mono shows as 0.
    for (int32_t s = 0; s < 12; ++s)
        kit().setSlotVoiceMode(s, 1);
    click(slotPoint(5));
    frame()->notify(nullptr, Notify::DrumSlotVoiceModeMono);
    EXPECT_EQ(kit().getSlotVoiceMode(5), 1) << "the sample editor sets a single slot itself";
    // The control click adds slot 8 to slot 5, and from two selected slots on the same
    // notification takes effect.
    clickWith(slotPoint(8), gui::kXControlMask);
    frame()->notify(nullptr, Notify::DrumSlotVoiceModeMono);
    EXPECT_EQ(kit().getSlotVoiceMode(5), 0);
    EXPECT_EQ(kit().getSlotVoiceMode(8), 0);
    // Slot 6 lies between the two selected slots and must keep its mode.
    EXPECT_EQ(kit().getSlotVoiceMode(6), 1);
    frame()->notify(nullptr, Notify::DrumSlotVoiceModePoly);
    EXPECT_EQ(kit().getSlotVoiceMode(5), 1);
    EXPECT_EQ(kit().getSlotVoiceMode(8), 1);
}

}  // namespace drumkittest

namespace drumkittest {
namespace {

// A preset load frees the kit's samples: between its begin and end a slot's waveform draws
// nothing, not even when the kit reports changed samples meanwhile, and shows the slot's sample
// again at the end.
TEST_F(DrumKitPageTest, ASlotsWaveformLetsGoOfItsSampleWhileAPresetLoads)
{
    gui::MemoryDragData data;
    data.addFile(writeWav("hit.wav"));
    Merra::CDragContainer drag(&data);
    ASSERT_TRUE(slot(4)->onDrop(&drag, CPoint(5, 5)));
    Merra::CDrumKitSampleView* sample = slot(4)->getSampleView();
    // Counts pixels whose three channels add up to more than 60. The threshold is low so that dim
    // parts of the waveform count as well.
    auto litPixels = [&](Merra::CDrumKitSampleView* view) {
        auto canvas = drawOnBlack(view);
        const CRect s = view->getViewSize();
        int lit = 0;
        for (int y = int(s.top); y < int(s.bottom); ++y)
            for (int x = int(s.left); x < int(s.right); ++x)
                lit += canvas->at(x, y).red + canvas->at(x, y).green + canvas->at(x, y).blue > 60;
        return lit;
    };
    const int loaded = litPixels(sample);
    // The neighbouring slot has no sample, so its count covers whatever an empty waveform view
    // draws and serves as the reference for the rest of the test.
    const int empty = litPixels(slot(5)->getSampleView());
    ASSERT_GT(loaded, empty + 100) << "the waveform";

    // Only the notifications are sent and no preset is really loaded. The kit still holds the
    // sample, so an empty drawing must come from the view having let go of it.
    frame()->notify(nullptr, Notify::BeginSetPreset);
    EXPECT_EQ(litPixels(sample), empty) << "drawn as an empty slot";
    // This notification normally makes the view read its sample again, which must wait here until
    // the load has ended.
    frame()->notify(nullptr, Notify::DrumSamplesChanged);
    EXPECT_EQ(litPixels(sample), empty) << "not read again in the middle of the load";
    sample->onTimer(15);
    EXPECT_LT(sample->getPlayPosition(), 0.0f) << "no cursor";
    frame()->notify(nullptr, Notify::EndSetPreset);
    // The kit was never changed, so the waveform must come back with exactly as many lit pixels as
    // before.
    EXPECT_EQ(litPixels(sample), loaded);
}

}  // namespace
}  // namespace drumkittest
