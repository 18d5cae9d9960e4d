// The LFO panel through the fake window system and on pixels: the sync bar's toggling, the rate
// dial's stepping and the one rate conversion per sync change, the synced-modulation switch's
// dimming, the free and synced delay dials after a preset, the "ONESHOT" strip, the shape
// preview (steady random shapes, live custom shapes, an entry past the list) and the sync bar's
// drop highlight and modulated image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>
#include <cmath>
#include <string>

#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_AnimKnob.h"
#include "LFOPanelFixtures.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/modmatrix/CLFOShapeSelector.h"
#include "source/editor/modmatrix/CLFOSyncButtonBar.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/LFORateLaw.h"
#include "source/modmatrix/ModRecords.h"

namespace {

using lfopaneltest::LFOPanels;
using mmxpagetest::pixelOf;
using Picture = mmxpagetest::Picture;
using Merra::CLFOContainer;

// Works mostly on the first LFO panel and checks parameter entries, the state of the views and
// pictures drawn from them against one another. The second panel serves as a control or as another
// editor of the shared custom shapes. Pictures are compared pixel for pixel or by summed colour
// channels, so a reference picture is usually drawn before the step that should change it. A
// preset load is imitated by setting parameters directly and then sending the preset message,
// after which the panel is checked.
class LFOPanel : public LFOPanels {
public:
    Merra::CLFOSyncButtonBar* bar() { return panels[0]->getSyncBar(); }
    // Buttons are numbered like the entries they set, from 1, since entry 0 is the free rate,
    // while the rectangles count from 0. Button 2 thus uses rectangle 1 and sets entry 2.
    void pressSyncButton(int32_t button)
    {
        click(inWindow(bar(), centreOf(bar()->getButtonRect(button - 1))));
    }
    // Gives null when the dial is of another kind, so a test asserts it before relying on the
    // dial.
    Merra::Merra_AnimKnob* rateKnob() { return dynamic_cast<Merra::Merra_AnimKnob*>(panels[0]->getRateDial().dial); }
    // Brightness is the plain sum of the three channels, from 0 to 765.
    static int brightest(const Picture& picture)
    {
        int most = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const Merra::CColor c = pixelOf(picture, x, y);
                most = std::max(most, int(c.red) + int(c.green) + int(c.blue));
            }
        return most;
    }
    // There is no tolerance, so this suits drawings that must repeat exactly.
    static bool samePicture(const Picture& a, const Picture& b) { return a.width == b.width && a.pixels == b.pixels; }
    // Counts the rows with a pixel above 300 in the channel sum, from column left onwards. More
    // than ten rows are needed, so a thin flat line does not pass as a shape.
    static bool inkedRows(const Picture& picture, int left)
    {
        int inked = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = left; x < picture.width; ++x)
                if (const Merra::CColor c = pixelOf(picture, x, y); c.red + c.green + c.blue > 300) {
                    ++inked;
                    // One bright pixel settles the row, so it counts once however much is drawn in
                    // it.
                    break;
                }
        return inked > 10;
    }
};

// Presses the same button twice: the first press turns the sync on, the second frees the rate
// again. Both states are checked on the rate dial, on the switch's alpha and in pixels.
TEST_F(LFOPanel, PressingTheActiveSyncButtonFreesTheRateAndDimsSyncedModulation)
{
    ASSERT_NE(rateKnob(), nullptr);
    Merra::Merra_ActionButton* syncedModulation = panels[0]->getSyncedModulationButton();
    ASSERT_NE(syncedModulation, nullptr);
    EXPECT_EQ(syncedModulation->getParameter(), parameter(0, CLFOContainer::kSyncedModulation));
    EXPECT_FALSE(rateKnob()->isStepped());
    EXPECT_FLOAT_EQ(syncedModulation->getAlpha(), 0.25f) << "free at the start";
    const Picture dim = drawView(syncedModulation);

    pressSyncButton(2);
    EXPECT_EQ(entryOf(parameter(0, CLFOContainer::kSync)), 2);
    // The synced rate moves in 12 steps over a drag range of 300, the free one without steps over
    // 200. Both settings must come back when the sync is released.
    EXPECT_TRUE(rateKnob()->isStepped());
    EXPECT_EQ(rateKnob()->getStepCount(), 12);
    EXPECT_FLOAT_EQ(rateKnob()->getDragRange(), 300.0f);
    EXPECT_FLOAT_EQ(syncedModulation->getAlpha(), 1.0f);
    const Picture lit = drawView(syncedModulation);

    pressSyncButton(2);
    EXPECT_EQ(entryOf(parameter(0, CLFOContainer::kSync)), 0);
    EXPECT_FALSE(rateKnob()->isStepped());
    EXPECT_FLOAT_EQ(rateKnob()->getDragRange(), 200.0f);
    EXPECT_FLOAT_EQ(syncedModulation->getAlpha(), 0.25f);
    const Picture again = drawView(syncedModulation);
    EXPECT_TRUE(samePicture(again, dim));
    // The button at a quarter of its strength over the dark fill of the picture.
    const int background = 30 + 33 + 38;
    // The background's channels sum to 101 and are subtracted, since the alpha scales what lies
    // above it: a lit maximum of 701 would give 101 + 0.25 * 600 = 251 when dimmed. The 12 leaves
    // room for rounding in three added channels.
    EXPECT_NEAR(double(brightest(dim) - background), 0.25 * (brightest(lit) - background), 12.0);

    // A press beside the buttons changes nothing.
    Merra::CPoint beside(bar()->getButtonRect(0).left - 3, bar()->getButtonRect(0).top + 4);
    // The point is three pixels left of the first button. The bar must report the press as handled
    // although the entry stays 0.
    EXPECT_EQ(bar()->onMouseDown(beside, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(entryOf(parameter(0, CLFOContainer::kSync)), 0);
}

// Follows the rate from free through normal and dotted back to free. Expected values are chained
// from one step to the next, so a missed or doubled conversion shows where it happens.
TEST_F(LFOPanel, EachSyncChangeConvertsTheRateOnce)
{
    CQuorvelParam* rate = parameter(0, CLFOContainer::kRate);
    const float tempo = core().getTempo();
    // Read before the press, which overwrites the parameter with the converted value.
    const auto free = float(rate->getNormalized());
    pressSyncButton(1);
    EXPECT_EQ(entryOf(parameter(0, CLFOContainer::kSync)), 1);
    const float synced = convertLfoRateForMode(kLFORateFree, kLFORateSyncNormal, free, tempo);
    // If the conversion left the value as it was, the next check could not tell one conversion
    // from none.
    EXPECT_NE(synced, free);
    EXPECT_NEAR(rate->getNormalized(), synced, 1e-6) << "converted once";
    pressSyncButton(3);
    // The change goes straight from normal to dotted, so it starts from the synced value and not
    // from the free one.
    const float dotted = convertLfoRateForMode(kLFORateSyncNormal, kLFORateSyncDotted, float(synced), tempo);
    EXPECT_NEAR(rate->getNormalized(), dotted, 1e-6);
    pressSyncButton(3);
    EXPECT_EQ(entryOf(parameter(0, CLFOContainer::kSync)), 0);
    EXPECT_NEAR(rate->getNormalized(), convertLfoRateForMode(kLFORateSyncDotted, kLFORateFree, dotted, tempo), 1e-6);
    EXPECT_EQ(entryOf(parameter(1, CLFOContainer::kSync)), 0) << "the other LFO is left alone";
}

// The conversion is the host's to record as well: the rate's value comes inside a begin and an
// end of its own, within the mode's edit, so that the mode's undo step holds the rate too.
TEST_F(LFOPanel, TheConvertedRateReachesTheHostInsideAnEditOfItsOwn)
{
    CQuorvelParam* rate = parameter(0, CLFOContainer::kRate);
    CQuorvelParam* sync = parameter(0, CLFOContainer::kSync);
    // Earlier calls are dropped, so both lists below start at the press.
    host.calls.clear();
    pressSyncButton(1);
    std::vector<std::string> rateCalls, order;
    for (const editortest::RecordingHostCallback::Call& call : host.calls) {
        if (call.index == rate->hostIndex)
            rateCalls.push_back(call.kind);
        // Value changes are left out, as this list shows how the edits nest. An edit of a third
        // parameter would be listed as other and fail the comparison.
        if (call.kind != "automate")
            order.push_back(call.kind + (call.index == rate->hostIndex ? " rate" : call.index == sync->hostIndex ? " sync" : " other"));
    }
    EXPECT_EQ(rateCalls, (std::vector<std::string>{"beginEdit", "automate", "endEdit"}));
    EXPECT_EQ(order, (std::vector<std::string>{"beginEdit sync", "beginEdit rate", "endEdit rate", "endEdit sync"}))
        << "the rate's edit lies inside the mode's";
    for (const editortest::RecordingHostCallback::Call& call : host.calls)
        if (call.kind == "automate" && call.index == rate->hostIndex) {
            EXPECT_NEAR(call.value, rate->getNormalized(), 1e-6);
        }
}

TEST_F(LFOPanel, APresetWithSyncedDelayShowsTheSyncedDelayDial)
{
    const CLFOContainer& p = *panels[0];
    EXPECT_TRUE(p.getDelayDial().view->isVisible());
    EXPECT_FALSE(p.getDelaySyncDial().view->isVisible());
    setPlain(parameter(0, CLFOContainer::kDelaySyncEnabled), 1.0);
    setPlain(parameter(0, CLFOContainer::kSync), 3.0);
    // Both parameters are set before the message, so the panel finds the complete new state when
    // it reads them.
    frame->notify(nullptr, Notify::PresetChanged);
    EXPECT_FALSE(p.getDelayDial().view->isVisible());
    EXPECT_TRUE(p.getDelaySyncDial().view->isVisible());
    EXPECT_TRUE(p.getFadeinDial().view->isVisible()) << "the fade-in stays free";
    EXPECT_FALSE(p.getFadeinSyncDial().view->isVisible());
    EXPECT_TRUE(rateKnob()->isStepped()) << "the loaded sync steps the rate";
    EXPECT_EQ(bar()->getSelection(), 3);
    auto* steps = dynamic_cast<Merra::Merra_AnimKnob*>(p.getDelaySyncDial().dial);
    ASSERT_NE(steps, nullptr);
    EXPECT_TRUE(steps->isStepped());
    // The synced delay has 13 steps, one more than the synced rate, with the same drag range.
    EXPECT_EQ(steps->getStepCount(), 13);
    EXPECT_FLOAT_EQ(steps->getDragRange(), 300.0f);

    // The menu itself switches the pair back.
    click(inWindow(p.getDelayMenu(), centreOf(p.getDelayMenu()->getViewSize())));
    ASSERT_NE(p.getDelayMenu()->getOpenContainer(), nullptr);
    // The choice goes to the menu's own listener, so the parameter and both dials must change
    // without another preset message.
    ASSERT_TRUE(chooseTitled(p.getDelayMenu(), "DELAY", p.getDelayMenu()->getListener()));
    p.getDelayMenu()->closePopup();
    EXPECT_EQ(entryOf(parameter(0, CLFOContainer::kDelaySyncEnabled)), 0);
    EXPECT_TRUE(p.getDelayDial().view->isVisible());
    EXPECT_FALSE(p.getDelaySyncDial().view->isVisible());
}

// The strip is clicked twice at the same point to cover both directions, and then the preview
// area, which is the part that opens the menu.
TEST_F(LFOPanel, ClickingOneShotTogglesItWithoutOpeningTheShapeMenu)
{
    Merra::CLFOShapeSelector* selector = panels[0]->getShapeSelector();
    ASSERT_NE(selector, nullptr);
    panels[0]->getTabs()->selectTab(0);
    editortest::paintOnce(*frame);
    const Merra::CPoint strip = inWindow(selector, centreOf(selector->getOneShotArea()));
    click(strip);
    EXPECT_EQ(entryOf(parameter(0, CLFOContainer::kOneShot)), 1);
    EXPECT_TRUE(selector->isOneShot());
    click(strip);
    EXPECT_EQ(entryOf(parameter(0, CLFOContainer::kOneShot)), 0);
    EXPECT_EQ(selector->getOpenContainer(), nullptr) << "the shape menu stays closed";
    // Elsewhere the shape menu opens: twenty shapes.
    click(inWindow(selector, centreOf(selector->getPreviewArea())));
    EXPECT_NE(selector->getOpenContainer(), nullptr);
    // Entries run from 0 to 19, with the three custom shapes at the end.
    EXPECT_EQ(selector->getNbEntries(), 20);
    selector->closePopup();
}

// Draws each random entry twice in one selector and once in another. The pictures must match to
// the pixel, so the preview cannot depend on fresh random numbers or on the instance.
TEST_F(LFOPanel, RandomShapesPreviewTheSameEveryTimeAndInEveryInstance)
{
    Merra::CLFOShapeSelector* one = panels[0]->getShapeSelector();
    Merra::CLFOShapeSelector* two = panels[1]->getShapeSelector();
    for (int32_t entry : {14, 15, 16}) {
        SCOPED_TRACE(entry);
        one->setCurrentEntry(entry);
        two->setCurrentEntry(entry);
        const Picture first = drawView(one);
        // Without this check, empty pictures would pass as equal. The columns of the one-shot
        // strip are skipped, since its ink would count too.
        EXPECT_TRUE(inkedRows(first, Merra::CLFOShapeSelector::kOneShotWidth)) << "a shape is drawn";
        EXPECT_TRUE(samePicture(drawView(one), first));
        EXPECT_TRUE(samePicture(drawView(two), first));
    }
}

TEST_F(LFOPanel, AnEditOfTheShownCustomShapeRedrawsThePreview)
{
    Merra::CLFOShapeSelector* selector = panels[0]->getShapeSelector();
    selector->setCurrentEntry(Merra::CLFOShapeSelector::kFirstCustomEntry + 1);  // custom shape 2
    const Picture before = drawView(selector);
    selector->setDirty(false);
    // The editor belongs to the second panel and the preview to the first, so the edit has to
    // cross panels through the shared shape.
    Merra::CCustomLFOShapeEditor* e = shapeEditor(1, 1);
    ASSERT_NE(e, nullptr);
    editortest::paintOnce(*frame);
    // Cleared again after the paint, so that the flag checked below is set during the drag.
    selector->setDirty(false);
    const Merra::EnvelopePointView& last = e->handles.back();
    const Merra::CPoint from = inWindow(e, Merra::CPoint(std::round(e->getArea().left + last.x),
                                                         std::round(e->getArea().top + last.y)));
    press(from);
    moveHeld(Merra::CPoint(from.x - 80, from.y + 60));
    // Checked before the release, so a preview that was updated just at the end of the drag would
    // fail.
    EXPECT_TRUE(selector->isDirty()) << "the preview follows the drag";
    release(Merra::CPoint(from.x - 80, from.y + 60));
    EXPECT_FALSE(samePicture(drawView(selector), before));
}

// Entry 19 is the last of twenty, so entry 20 is the first past the list and must show what 19
// shows.
TEST_F(LFOPanel, AStoredEntryPastTheListDrawsTheLastCustomShape)
{
    Merra::CLFOShapeSelector* selector = panels[0]->getShapeSelector();
    // Custom shape 3 as a square, so that it differs from every built-in shape.
    CCustomLFOShape::envelope_t* shape = core().getCustomLFOShape(2);
    shape->clearPoints();
    shape->startLevel = 1.0f;
    // The start level 1 is held for half the cycle, falls to 0 within a millionth and stays there
    // for the other half. The tiny time makes the edge practically vertical.
    for (const auto& [time, level] : std::vector<std::pair<double, float>>{{0.5, 1.0f}, {1e-6, 0.0f}, {0.5, 0.0f}}) {
        libFX::NPoint point;
        point.timeMs = time;
        point.level = level;
        shape->insertPoint(-1, point);
    }
    shape->updateAllPoints();
    shape->updateShapeTable();
    selector->setCurrentEntry(19);
    const Picture last = drawView(selector);
    selector->setCurrentEntry(20);
    EXPECT_EQ(selector->shownEntry(), 19);
    EXPECT_TRUE(samePicture(drawView(selector), last));
    // Shows that the picture does depend on the entry, or the equality above would also hold for a
    // selector that ignores it.
    selector->setCurrentEntry(16);
    EXPECT_FALSE(samePicture(drawView(selector), last));
}

// Compares two states of the bar with one plain picture: a source dragged over it, and a
// modulation that moves the shown kind while the parameter stays as it is.
TEST_F(LFOPanel, TheSyncBarHighlightsADraggedSourceAndShowsTheModulatedKind)
{
    Merra::CLFOSyncButtonBar* syncBar = bar();
    EXPECT_TRUE(syncBar->isTypeOf("CLFOSyncButtonBar"));
    EXPECT_TRUE(syncBar->isTypeOf("CMultiButtonBar"));
    const Merra::CRect r = syncBar->getViewSize();
    const Picture plain = drawView(syncBar);

    Merra::CDragContainer* drag = Merra::CModDragContainer::create(source("MMX_MIDI_VELO"), Merra::CPoint(1, 1));
    const Merra::CPoint over = inWindow(syncBar, centreOf(r));
    frame->onDragEnter(drag, over);
    frame->onDragMove(drag, over);
    ASSERT_TRUE(syncBar->hasHighlightedZone());
    const Picture highlighted = drawView(syncBar);
    // The top middle pixel lies on the highlight's edge, with little red, about half green and
    // strong blue.
    const Merra::CColor edge = pixelOf(highlighted, r.getWidth() / 2, 0);
    EXPECT_LT(edge.red, 40);
    EXPECT_NEAR(edge.green, 128, 30);
    EXPECT_GT(edge.blue, 200);
    const Merra::CColor under = pixelOf(plain, 6, r.getHeight() / 2);
    const Merra::CColor filled = pixelOf(highlighted, 6, r.getHeight() / 2);
    // The blend moves the channel towards 255 by 100/255 of the distance: 55 becomes 55 + 200 *
    // 100 / 255, about 133.
    EXPECT_NEAR(filled.red, under.red + (255 - under.red) * 100 / 255, 10) << "white at alpha 100 over the bar";
    frame->onDragLeave(drag, over);
    drag->forget();

    // Modulated to the third kind while the set value stays free.
    mod_target_t* target = Merra::findModTargetOfParameter(parameter(0, CLFOContainer::kSync));
    ASSERT_NE(target, nullptr);
    // Modulated fully up while no voice plays: the third kind.
    syncBar->setIdleMode(0);
    // The value is overwritten for one drawing and put back right after it, so the target does not
    // stay modulated.
    const float saved = target->values[0];
    target->values[0] = 1.0f;
    const Picture modulated = drawView(syncBar);
    target->values[0] = saved;
    const Merra::CRect third = syncBar->getButtonRect(2);
    // Pictures start at the bar's own corner, so the bar's left edge is subtracted from the
    // button's centre.
    const int x = int((third.left + third.right) / 2 - r.left), y = int(r.getHeight() / 2);
    const Merra::CColor off = pixelOf(plain, x, y), on = pixelOf(modulated, x, y);
    EXPECT_GT(on.red + on.green + on.blue, off.red + off.green + off.blue + 60) << "the third button shows lit";
}

}  // namespace
