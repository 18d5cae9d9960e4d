/*
 * Drives the MIDI learn display inside an editor that runs on a fake window. A controller message
 * goes to the core, an idle pass hands its number to the display, and a press and drag from the
 * display onto a knob or a drop-taking button binds that controller to the parameter behind it.
 * The outcome is read from the display's fields, the controller map, the count of assignment
 * notifications, the warning box and painted pixels. Time is a settable tick, so tests that check
 * a settled picture move it past the text slide before they paint. No drag starts before a first
 * controller has arrived.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_AnimKnob.h"
#include "editor/views/MidiViewsFixtures.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CMidiDragContainer.h"
#include "source/editor/CPrevNextDummyParameter.h"
#include "source/editor/CTopMenuPresetHandlingContainer.h"
#include "source/editor/IMidiDropShapeDraw.h"
#include "source/editor/views/CMidiControlerDisplay.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/DisplayCanvas.h"
#include "support/InEditorWindowFixtures.h"
#include "support/ViewTreeFixtures.h"

namespace {

using Merra::CMidiControlerDisplay;
using Merra::CPoint;
using Merra::CRect;

class MidiLearnDisplay : public midiviewstest::MidiViewsInEditor {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since frame() and core() are used on the next line.
        MidiViewsInEditor::SetUp();
        display = new CMidiControlerDisplay("main.midilearn", frame(), &core());
        frame()->addView(display);
        volume = dynamic_cast<CQuorvelParam*>(core().getModuleParameter(11, 0, 0));
        // The cast gives null for a parameter of another class. A failed ASSERT leaves SetUp, and
        // gtest then skips the test body, so the tests use volume without checking it again.
        ASSERT_NE(volume, nullptr);
        ASSERT_TRUE(volume->getFlags() & Ostra::IPluginParameter::kFlagAutomatable);
        knob = addKnob(kKnobRect, volume);
        plainKnob = addKnob(kPlainKnobRect, &notAutomatable);
    }
    // The knob goes straight into the frame, as the display does, so its rectangle can be used
    // unchanged for mouse positions and for reading pixels off the painted frame.
    Merra::Merra_AnimKnob* addKnob(const CRect& rect, Ostra::IPluginParameter* parameter)
    {
        auto* added = new Merra::Merra_AnimKnob(rect, frame(), nullptr, 0, 1, rect.getHeight(), nullptr, CPoint(),
                                                parameter);
        frame()->addView(added);
        return added;
    }
    CMidi2ParameterHandler& map() { return *core().getMidiControllerMap(); }
    // The controllers the parameter follows, in controller order.
    std::vector<int32_t> controllersOf(Ostra::IPluginParameter* parameter)
    {
        std::vector<int32_t> found;
        // A target counts when either of its two parameter pointers matches, so one lookup serves
        // the volume parameter and the editor's own next-preset parameter. Two controllers bound
        // to one parameter give two entries, so a comparison with {74} also shows that an old
        // binding is gone and that nothing was bound twice.
        for (int32_t c = 0; c < 128; ++c)
            for (const CMidi2ParameterHandler::Target& target : map().getTargets(c))
                if (target.parameter == parameter || target.hostParameter == parameter)
                    found.push_back(c);
        return found;
    }
    CPoint displayCentre() const
    {
        const CRect& r = display->getViewSize();
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static CPoint centreOf(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    // 0xB0 is the control change status on the first channel. The idle pass belongs to the step,
    // because the display takes the new number over there and not while the message is being sent.
    void controller(uint8_t number, uint8_t value = 64)
    {
        send(midiviewstest::midiBytes(0xB0, number, value));
        idlePass();
    }
    // Press on the display, move through the points (window pixels), and hold: the drag runs.
    void pressAndMove(std::initializer_list<CPoint> points)
    {
        // The start is always the display's centre, so the distance that decides whether a drag
        // begins is measured from displayCentre(). No release is sent here: a second call without
        // releaseAt() presses again at the centre while the first press is still open.
        const CPoint start = displayCentre();
        world->press(int(start.x), int(start.y));
        for (const CPoint& p : points)
            world->move(int(p.x), int(p.y));
        fake->pump();
    }
    void releaseAt(const CPoint& p)
    {
        world->release(int(p.x), int(p.y));
        fake->pump();
    }
    void dragTo(const CPoint& target)
    {
        pressAndMove({CPoint(target.x, target.y - 10), target});
        // The release repeats the last move's point, so the drop lands on the view that was under
        // the pointer when the drag last moved.
        releaseAt(target);
    }
    std::unique_ptr<displaytest::Canvas> paint()
    {
        return midiviewstest::paintWholeFrame(*frame());
    }
    // The text colour's rows in the text part of the display (right of the icon): the first and
    // last inked row of each band of consecutive inked rows, in frame rows.
    std::vector<std::pair<int, int>> inkBands(const displaytest::Canvas& canvas)
    {
        const CRect& r = display->getViewSize();
        const Merra::CColor ink = display->textStyle.colour;
        // Neighbouring inked rows merge into one band and a single empty row splits them. Ink on
        // rows 10 to 18 and 30 to 38 gives {10, 18} and {30, 38}, from top to bottom.
        std::vector<std::pair<int, int>> bands;
        bool inBand = false;
        for (int y = int(r.top); y < int(r.bottom); ++y) {
            bool inked = false;
            // The scan starts two pixels right of the icon, because the icon is drawn in the text
            // colour and would otherwise count as text. It stops at the first inked pixel, which
            // is enough to mark the row.
            for (int x = int(r.left + CMidiControlerDisplay::kIconOffset + CMidiControlerDisplay::kIconSize) + 2;
                 x < int(r.right) && !inked; ++x) {
                const Merra::CColor p = canvas.at(x, y);
                // Blended with the panel: the text's blue well above its red.
                inked = int(p.blue) - int(p.red) > (int(ink.blue) - int(ink.red)) / 2;
            }
            if (inked && !inBand)
                bands.push_back({y, y});
            // This must follow the push above: the first inked row opens its band there, so back()
            // has an element by now. A band of one row stays {y, y}.
            if (inked)
                bands.back().second = y;
            inBand = inked;
        }
        return bands;
    }

    // Both squares are 60 by 60, with centres at (430, 330) and (630, 330). Being square, they
    // make an inscribed circle touch each side at its middle, which the outline test relies on.
    static inline const CRect kKnobRect{400, 300, 460, 360};
    static inline const CRect kPlainKnobRect{600, 300, 660, 360};
    CMidiControlerDisplay* display = nullptr;
    CQuorvelParam* volume = nullptr;
    viewtree::FakeParameter notAutomatable{"Plain", "0"};
    Merra::Merra_AnimKnob* knob = nullptr;
    Merra::Merra_AnimKnob* plainKnob = nullptr;
};

TEST_F(MidiLearnDisplay, ShowsNothingUntilTheFirstControllerThenSlidesItInFromBelow)
{
    const CRect r = display->getViewSize();
    ASSERT_GT(r.getWidth(), 100) << "the factory skin places it";
    EXPECT_EQ(display->text, "none");
    // Sampled five pixels in from the corner, as the reference for what the display shows before
    // any MIDI has been sent.
    const Merra::CColor before = paint()->at(int(r.left) + 5, int(r.top) + 5);

    // 0x90 is a note-on, so this message passes through the same path without being a controller.
    send(midiviewstest::midiBytes(0x90, 60, 100));
    idlePass();
    EXPECT_EQ(display->controller, CMidiControlerDisplay::kNoController) << "only controllers count";
    {
        auto canvas = paint();
        EXPECT_TRUE(inkBands(*canvas).empty()) << "nothing is drawn before a controller";
        const Merra::CColor now = canvas->at(int(r.left) + 5, int(r.top) + 5);
        EXPECT_EQ(std::vector<int>({now.red, now.green, now.blue}), std::vector<int>({before.red, before.green, before.blue}));
    }

    send(midiviewstest::midiBytes(0xB0, 74, 10));
    EXPECT_EQ(display->text, "none") << "the MIDI path only posts";
    idlePass();
    EXPECT_EQ(display->text, "CC74");
    EXPECT_EQ(display->previousText, "none");
    EXPECT_EQ(display->controller, 74);

    // Bands of text rows as the slide runs: (1 - cos(pi p)) / 2 of the height, 40 rows.
    const int mid = int((r.top + r.bottom) / 2);
    // With a height of 40 and a slide of 200 ms, 100 ms is p = 0.5 and the ease is (1 - cos(pi /
    // 2)) / 2 = 0.5. The new text then stands 40 * (1 - 0.5) = 20 rows below the middle and the
    // old one as far above it, hence two bands. The 400 ms row checks that the text stays put
    // after the end.
    struct Step {
        uint32_t ms;
        int bands;
        int shift;  // of the new text's centre below the middle
    } const steps[] = {{0, 1, 40}, {100, 2, 20}, {200, 1, 0}, {400, 1, 0}};
    // Read after the idle pass that started the slide, so the steps' milliseconds count from its
    // beginning.
    const uint32_t start = tick.get();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        tick.set(start + step.ms);
        auto canvas = paint();
        const std::vector<std::pair<int, int>> bands = inkBands(*canvas);
        // An ASSERT and not an EXPECT, because bands[0] and bands.back() below would be undefined
        // on an empty vector.
        ASSERT_EQ(int(bands.size()), step.bands);
        if (step.ms == 0) {
            // "none" in place, "CC74" still below the display.
            EXPECT_NEAR((bands[0].first + bands[0].second) / 2, mid, 3);
            continue;
        }
        // Bands run from top to bottom and the new text enters from below, so the last band is the
        // new text. When one band is left, it is that same text at rest.
        const std::pair<int, int>& incoming = bands.back();
        EXPECT_NEAR((incoming.first + incoming.second) / 2, mid + step.shift, 4);
        if (step.bands == 2) {
            EXPECT_LT(bands[0].second, mid - 8) << "the old text leaves upwards";
        }
    }
    EXPECT_FALSE(display->isDirty()) << "a finished slide stops asking for paints";

    // The same controller again restarts nothing; another one slides again.
    const int64_t startedAt = display->slideTimer.start_;
    // Without this step a restarted slide would get the same start time as the old one, and the
    // comparison below could not tell the two apart.
    tick.advance(100);
    controller(74, 99);
    EXPECT_EQ(display->slideTimer.start_, startedAt);
    // A repeated number must not push "CC74" into previousText either, or the text would slide
    // over itself whenever the value of the same controller changes.
    EXPECT_EQ(display->previousText, "none");
    controller(7);
    EXPECT_EQ(display->text, "CC7");
    EXPECT_EQ(display->previousText, "CC74");
    EXPECT_NE(display->slideTimer.start_, startedAt);
}

TEST_F(MidiLearnDisplay, TheEaseComesFromTheTableAndIsClamped)
{
    // The middle rows follow (1 - cos(pi p)) / 2: for p = 0.25 that is (1 - 0.7071068) / 2 =
    // 0.1464466. The rows for -1 and 3 lie outside 0 to 1 and have to give the end values. The
    // tolerance of 1e-4 leaves room for the rounding of a table.
    struct Row {
        float p;
        float ease;
    } const rows[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.1464466f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.p);
        EXPECT_NEAR(CMidiControlerDisplay::slideEase(row.p), row.ease, 1e-4f);
    }
}

TEST_F(MidiLearnDisplay, BeforeAnyControllerOrWithinFivePixelsNoDragStarts)
{
    const CPoint knobCentre = centreOf(kKnobRect);
    dragTo(knobCentre);
    EXPECT_EQ(display->drag, nullptr);
    EXPECT_FALSE(display->pressed);
    EXPECT_TRUE(controllersOf(volume).empty());

    controller(74);
    const CPoint start = displayCentre();
    // The limit holds for each axis by itself: this point is about 7.07 pixels away in a straight
    // line and still starts no drag, while 6 pixels along one axis do.
    pressAndMove({CPoint(start.x + 5, start.y - 5)});
    EXPECT_TRUE(display->pressed);
    EXPECT_EQ(display->drag, nullptr) << "five pixels are not a drag";
    pressAndMove({CPoint(start.x, start.y + 6)});
    ASSERT_NE(display->drag, nullptr) << "six are";
    EXPECT_EQ(display->drag->getController(), 74);
    // The dragged item writes the number with a space, "CC 74", while the display's own text is
    // "CC74".
    EXPECT_EQ(display->drag->getItemText(0), "CC 74");
    releaseAt(CPoint(start.x, start.y + 6));
    EXPECT_EQ(display->drag, nullptr);
    EXPECT_TRUE(controllersOf(volume).empty()) << "released over the display itself";
}

TEST_F(MidiLearnDisplay, ADragOverAnAutomatableKnobOutlinesItInGreen)
{
    controller(74);
    // 500 ms is well past the 200 ms slide, so the paints below show the text at rest.
    tick.advance(500);
    const CPoint centre = centreOf(kKnobRect);
    // The outline is the circle inscribed in the knob: its left and top edge points.
    const CPoint onCircle[] = {CPoint(kKnobRect.left, centre.y), CPoint(centre.x, kKnobRect.top)};
    auto green = [](const Merra::CColor& p) { return p.green > 180 && p.red < 90 && p.blue < 90; };
    // Takes three pixels across the line at both points: at the left point x varies (399 to 401 at
    // row 330), at the top point y varies (299 to 301 at column 430). A stroke that lands a pixel
    // to either side of the edge is still found, and the highest possible count is six.
    auto countGreen = [&](const displaytest::Canvas& canvas) {
        int found = 0;
        for (const CPoint& p : onCircle)
            for (int d = -1; d <= 1; ++d)
                found += green(canvas.at(int(p.x) + (p.y == centre.y ? d : 0), int(p.y) + (p.x == centre.x ? d : 0)));
        return found;
    };

    pressAndMove({CPoint(centre.x, centre.y - 40), centre});
    ASSERT_NE(display->drag, nullptr);
    EXPECT_TRUE(display->showTarget);
    // A knob brings no outline of its own, so shapeTarget stays null and the display draws the
    // circle from targetCircle. The button test further down shows the other case.
    EXPECT_EQ(display->shapeTarget, nullptr);
    EXPECT_DOUBLE_EQ(display->targetCircle.left, kKnobRect.left);
    EXPECT_DOUBLE_EQ(display->targetCircle.right, kKnobRect.right);
    {
        auto canvas = paint();
        EXPECT_GE(countGreen(*canvas), 2);
        EXPECT_FALSE(green(canvas->at(int(centre.x), int(centre.y)))) << "an outline, not a disc";
        midiviewstest::writeZoomedPngIfAsked(*frame(), 1.0, CRect(350, 0, 1300, 400), "midilearn_drag");
    }

    // Over the knob whose parameter is not automatable: no outline.
    const CPoint plain = centreOf(kPlainKnobRect);
    // The drag from above is still open, so this gesture also shows the target being cleared when
    // the pointer comes to rest on a knob that cannot take the drop.
    pressAndMove({plain});
    EXPECT_FALSE(display->showTarget);
    // The sampled points belong to the first knob, so zero means that its outline has been taken
    // away again.
    EXPECT_EQ(countGreen(*paint()), 0);
    releaseAt(plain);
    EXPECT_EQ(display->drag, nullptr);
    EXPECT_TRUE(controllersOf(&notAutomatable).empty());
    EXPECT_EQ(heard(Notify::MIDI_AssignmentChanged), 0);
}

TEST_F(MidiLearnDisplay, DropsOnNothingOrAPlainKnobAssignNothing)
{
    controller(74);
    // One target has no knob under it and the other has a knob with a parameter that refuses
    // assignment. Both end the drag in the same way, with no box and no notification.
    for (const CPoint& target : {CPoint(900, 700), centreOf(kPlainKnobRect)}) {
        SCOPED_TRACE(target.x);
        dragTo(target);
        EXPECT_EQ(display->drag, nullptr);
        EXPECT_FALSE(display->showTarget);
        EXPECT_EQ(topBox(), nullptr);
    }
    EXPECT_TRUE(controllersOf(volume).empty());
    EXPECT_TRUE(controllersOf(&notAutomatable).empty());
    EXPECT_EQ(heard(Notify::MIDI_AssignmentChanged), 0);
}

TEST_F(MidiLearnDisplay, ADropAssignsAndTheKnobThenFollowsTheController)
{
    controller(74);
    dragTo(centreOf(kKnobRect));
    EXPECT_EQ(display->drag, nullptr);
    EXPECT_FALSE(display->showTarget);
    EXPECT_EQ(topBox(), nullptr) << "no warning for a free parameter";
    EXPECT_EQ(controllersOf(volume), std::vector<int32_t>{74});
    EXPECT_EQ(heard(Notify::MIDI_AssignmentChanged), 1);

    // Both ends of the 7-bit range: 0 / 127 gives 0.0 and 127 / 127 gives 1.0, so the controller
    // covers the parameter's whole normalized range.
    for (const uint8_t value : {uint8_t(0), uint8_t(127)}) {
        SCOPED_TRACE(int(value));
        send(midiviewstest::midiBytes(0xB0, 74, value));
        editor()->idle();
        EXPECT_NEAR(volume->getNormalized(), value / 127.0, 1e-6);
        EXPECT_NEAR(knob->getValue(), value / 127.0, 1e-6) << "the knob follows its parameter";
    }
}

TEST_F(MidiLearnDisplay, AnAssignedParameterMovesOnlyAfterTheWarningIsConfirmed)
{
    // Bound directly in the map, which raises no counted notification: the CANCEL row below still
    // expects zero.
    map().assignQuorvelParam(20, volume);
    controller(74);
    // The order of the rows matters. CANCEL leaves controller 20 in place, so the OK row starts
    // from the same state and meets the same warning. The notification counts are running totals
    // over both rows.
    struct Answer {
        const char* button;
        std::vector<int32_t> controllers;
        int32_t notifications;
    } const answers[] = {{"CANCEL", {20}, 0}, {"OK", {74}, 1}};
    for (const Answer& row : answers) {
        SCOPED_TRACE(row.button);
        dragTo(centreOf(kKnobRect));
        EXPECT_EQ(display->drag, nullptr) << "the drag ends while the box asks";
        Merra::CBasicMessageBox* box = topBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getTitle(), "WARNING!");
        EXPECT_EQ(box->getText(), "This will overwrite the existing assignment.\nAre you sure?");
        ASSERT_EQ(box->getButtons().size(), 2u);
        EXPECT_STREQ(box->getButtons()[0].text, "OK");
        EXPECT_STREQ(box->getButtons()[1].text, "CANCEL");
        EXPECT_EQ(controllersOf(volume), std::vector<int32_t>{20}) << "nothing moves before the answer";
        answer(box, row.button);
        EXPECT_EQ(topBox(), nullptr);
        // After OK the list holds 74 alone: the old binding to 20 is replaced and not kept beside
        // the new one.
        EXPECT_EQ(controllersOf(volume), row.controllers);
        EXPECT_EQ(heard(Notify::MIDI_AssignmentChanged), row.notifications);
    }
}

TEST_F(MidiLearnDisplay, AButtonThatTakesDropsOutlinesItselfAndTakesTheEditorsParameter)
{
    // The next-preset parameter: not automatable, named "@...", behind a drop-taking button.
    CPrevNextDummyParameter* next = editor()->getDummyParameter(0);
    ASSERT_NE(next, nullptr);
    const CRect buttonRect(800, 300, 840, 324);
    auto* button = new Merra::Merra_ActionButton_MIDIDrop(buttonRect, frame(), next, nullptr, 12, false, 0.0f);
    frame()->addView(button);
    controller(74);
    tick.advance(500);
    const CPoint centre = centreOf(buttonRect);
    pressAndMove({CPoint(centre.x, centre.y - 30), centre});
    ASSERT_TRUE(display->showTarget);
    // The cast turns the button into a pointer to its drop-shape base before the comparison,
    // because with several bases that part may have a different address from the object itself.
    EXPECT_EQ(display->shapeTarget, static_cast<Merra::IMidiDropShapeDraw*>(button));
    {
        // Its own outline: the rectangle's edge, green.
        auto canvas = paint();
        const Merra::CColor edge = canvas->at(int(buttonRect.left), int(centre.y));
        EXPECT_GT(edge.green, 180);
        EXPECT_LT(edge.red, 90);
    }
    releaseAt(centre);
    EXPECT_EQ(controllersOf(next), std::vector<int32_t>{74});
    EXPECT_TRUE(map().isPluginParamAssigned(next));
    EXPECT_EQ(heard(Notify::MIDI_AssignmentChanged), 1);
}

TEST_F(MidiLearnDisplay, ItsPictureShowsBehindTheLineAtAlpha160)
{
    Merra::CBitmap* picture = display->getBackground();
    ASSERT_NE(picture, nullptr) << "the skin gives the box a picture";
    ASSERT_TRUE(picture->isLoaded());
    controller(74);
    tick.advance(500);
    const CRect& r = display->getViewSize();
    // Left of the icon, where only the picture lies over the panel.
    const int x = int(r.left) + 20, y = int((r.top + r.bottom) / 2);
    const Merra::CColor shown = paint()->at(x, y);
    // Takes a reference of the test's own, because setBackground(nullptr) may drop the view's
    // reference and with it the bitmap. It is given back by forget() once the view holds the
    // picture again.
    picture->remember();
    display->setBackground(nullptr);
    const Merra::CColor under = paint()->at(x, y);
    display->setBackground(picture);
    picture->forget();
    // The picture's texel there, premultiplied, at 160 / 255 over what lies under the box.
    const Merra::CColor texel = picture->getPixel(int32_t(20 * picture->getWidth() / r.getWidth()),
                                                  int32_t(picture->getHeight() / 2));
    const double a = 160.0 / 255.0;
    // The texel's colour already contains its alpha, so it is scaled by a alone, while what lies
    // under it keeps 1 - a * alpha / 255. A texel of 100 with alpha 255 over 40 gives 62.7 + 14.9,
    // about 77.6.
    const auto blended = [&](uint8_t t, uint8_t u) { return t * a + u * (1.0 - a * texel.alpha / 255.0); };
    EXPECT_NEAR(shown.red, blended(texel.red, under.red), 3.0);
    EXPECT_NEAR(shown.green, blended(texel.green, under.green), 3.0);
    EXPECT_NEAR(shown.blue, blended(texel.blue, under.blue), 3.0);
}

TEST_F(MidiLearnDisplay, LooksRightAtBothZooms)
{
    controller(74);
    tick.advance(500);
    auto canvas = paint();
    const CRect& r = display->getViewSize();
    // The six dots of the socket icon in the text colour, 50 pixels in.
    bool iconInked = false;
    for (int x = int(r.left) + 50; x < int(r.left) + 80; ++x)
        for (int y = int(r.top); y < int(r.bottom); ++y)
            iconInked = iconInked || canvas->at(x, y).blue > 150;
    EXPECT_TRUE(iconInked);
    // One band means that the slide is over and that the icon's dots were not taken for text.
    EXPECT_EQ(inkBands(*canvas).size(), 1u);
    const CRect around(r.left - 300, r.top - 10, r.right + 460, r.bottom + 10);
    // The pictures are written on request for a look by eye, and no expectation depends on them.
    for (const double zoom : {1.0, 0.5})
        midiviewstest::writeZoomedPngIfAsked(*frame(), zoom, around, "midilearn");
}

}  // namespace
