// The stereo shifter's band layout: the bands it lays out from its six parameters, where its
// handles lie, the drag of a handle through the fake window system with the edits the frame
// passes on, the hover readout, and changes made off the GUI thread.
#include "source/editor/fx/CMono2StereoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FXStereoVintageFixtures.h"
#include "framework/ParameterProperty.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CKDR_StereoShifter_Editor.h"
#include "source/fx/effects/CKDR_StereoShifter.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"

namespace {

// The frequency at an x offset of a plot of the given width: 8 Hz at 0, 22,050 Hz at the width,
// in steps of 2 %.
double mono2StereoFrequencyAt(double x, double width)
{
    // About 400 steps of 2 % span the plot, since ln(22050 / 8) / ln(1.02) is roughly 400. The
    // frequency grows by the same factor for each pixel, so half the width gives the geometric
    // mean of the two ends, about 420 Hz, and not their average.
    const double steps = std::log(22050.0 / 8.0) / std::log(1.02);
    return 8.0 * std::pow(1.02, x * steps / width);
}

Merra::CPoint mono2StereoCentre(const Merra::CRect& r) { return Merra::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// A display over parameters of its own in a frame of 400 x 200, the plot at (20, 10) - (380, 190).
class Mono2StereoLayoutTest : public testing::Test {
protected:
    // The parameters are set up first because the display is built from pointers to them. Their
    // ids 0 to 5 follow the same order as the list handed to the display. The default order of 10
    // makes band 9 the last one, an odd index, which the tests rely on when they expect handle 1
    // on the right side.
    void SetUp() override
    {
        setUp(order, "Order", 1.0f, 16.0f, 10.0f, 0);
        setUp(startFrequency, "StartFreq", 15.0f, 20000.0f, 100.0f, 1);
        setUp(startGain, "StartGain", -8.0f, 8.0f, 0.0f, 2);
        setUp(endFrequency, "EndFreq", 15.0f, 20000.0f, 1000.0f, 3);
        setUp(endGain, "EndGain", -8.0f, 8.0f, 0.0f, 4);
        setUp(overlap, "Overlap", 0.0f, 1.0f, 1.0f, 5);
        // The frame gets the recording editor at construction, before the display is added, so the
        // registrations the tests look up are found in that editor.
        frame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 400, 200), nullptr, &editor);
        Merra::CMono2StereoDisplay::CInfo info;
        // The plot starts at (20, 10) and measures 360 x 180, so its centre line is at y = 100.
        // The tests subtract 20 from an x coordinate before turning it into a frequency.
        info.rect = Merra::CRect(20, 10, 380, 190);
        info.parameters = {&order, &startFrequency, &startGain, &endFrequency, &endGain, &overlap};
        display = static_cast<Merra::CMono2StereoDisplay*>(info.build());
        frame->addView(display);
    }
    // The frame goes first and takes the display with it, while the parameters and the editor that
    // display is registered with still exist.
    void TearDown() override { frame.reset(); }
    static void setUp(Ostra::ParameterProperty& p, const char* name, float min, float max, float value, int32_t id)
    {
        Ostra::EffectParameterRow row;
        row.key = row.name = row.shortName = name;
        row.min = min;
        row.max = max;
        row.value = row.defaultValue = value;
        row.id = id;
        p.setup(row);
    }
    // Drawing is what places the handles: a test that wants current hit rectangles has to paint
    // after its last change, whereas the bands are already up to date without it.
    std::unique_ptr<displaytest::Canvas> paint()
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 400, 200);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        canvas->context()->setClipRect(Merra::CRect(0, 0, 400, 200));
        display->draw(canvas->context());
        canvas->finish();
        return canvas;
    }
    // The display learns of a change through the editor's registration of it.
    void set(Ostra::ParameterProperty& p, float value)
    {
        // The value has to be stored before the display is told, since the call passes on the
        // parameter alone. The bands can be read from the plotter straight afterwards.
        p.setValue(value);
        display->updateFromParameter(&p);
    }

    // Members are destroyed in reverse order, so the parameters and the editor have to stay
    // declared above the frame, whose display points at them. The display pointer below owns
    // nothing while the frame holds the view.
    Ostra::ParameterProperty order, startFrequency, startGain, endFrequency, endGain, overlap;
    editortest::RecordingEditor editor{nullptr, 400, 200};
    std::unique_ptr<Merra::CFrame> frame;
    Merra::CMono2StereoDisplay* display = nullptr;
};

TEST_F(Mono2StereoLayoutTest, WithTheDefaultsBothHandlesLieOnTheCentreLineAt100And1000Hz)
{
    // With no registration the lookup may give null, which counts as 0 here so that the check
    // fails instead of crashing.
    EXPECT_EQ(editor.getRegisteredViews(&endGain) ? editor.getRegisteredViews(&endGain)->size() : 0u, 1u)
        << "attached under each parameter";
    // The text colour is made nearly white for this one paint, so that the handles stand out from
    // the black canvas. The skin file is shared, so the old colour goes back at once, before a
    // check can fail.
    const Merra::CColor savedTextColour = Merra::getSkinFile()->kDisplayTextColor;
    Merra::getSkinFile()->kDisplayTextColor = Merra::CColor(250, 250, 250, 255);
    auto canvas = paint();
    Merra::getSkinFile()->kDisplayTextColor = savedTextColour;

    const double expected[2] = {100.0, 1000.0};
    for (int32_t h = 0; h < 2; ++h) {
        SCOPED_TRACE(h);
        const Merra::CRect& hit = display->getHandle(h).hit;
        EXPECT_DOUBLE_EQ(hit.getWidth(), 12.0);
        EXPECT_DOUBLE_EQ(hit.getHeight(), 12.0);
        const Merra::CPoint c = mono2StereoCentre(hit);
        // Half a pixel below the centre line: a gain of 0 is moved half a pixel off zero.
        EXPECT_NEAR(c.y, 100.0, 0.51);
        // One pixel is worth about 2.2 % in frequency, far more than the 0.1 % allowed, so the
        // rectangle must be centred on the exact position and not on a whole pixel. For 100 Hz
        // that is 127.5 of 400 steps, or about 114.8 pixels from the plot's left edge.
        EXPECT_NEAR(mono2StereoFrequencyAt(c.x - 20.0, 360.0), expected[h], expected[h] * 0.001);
        const Merra::CColor ink = canvas->at(int(c.x), int(c.y));
        EXPECT_GT(int(ink.red) + int(ink.green) + int(ink.blue), 3 * 200) << "the handle is drawn there";
    }
    // The half-pixel shift belongs to the drawing alone: the gains stay exactly 0. An odd band may
    // hold -0, which compares equal to 0.
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(display->getPlotter().getBand(i).gain, 0.0f) << i;
    EXPECT_FALSE(display->getHandle(0).rightSide);
    EXPECT_TRUE(display->getHandle(1).rightSide) << "band 9 is a right-channel band";
}

// Even bands carry the gain as it is and odd bands carry it negated. Each row sets all six
// parameters, because values left by the row before would otherwise leak into the layout.
TEST_F(Mono2StereoLayoutTest, TheBandsAlternateBetweenTheChannelsAndShareOneWidth)
{
    struct Row {
        const char* name;
        float order, startFrequency, startGain, endFrequency, endGain, overlap;
        float width;  // expected; 0: not checked
    };
    // The rows with a width pin the special cases: 0.2 when the frequencies are equal or the
    // overlap is 0, and 0.001 when the end lies far below the start. The others only have to come
    // out wider than 0.2.
    const Row rows[] = {
        {"equal gains", 10, 100, 6, 1000, 6, 1, 0},
        {"a gain ramp", 10, 200, 0, 4000, 4.5f, 1, 0},
        {"equal frequencies", 10, 1000, 3, 1000, 3, 1, 0.2f},
        {"an end far below the start", 10, 16000, 2, 20, 2, 1, 0.001f},
        {"no overlap", 6, 100, 6, 10000, -6, 0, 0.2f},
        {"two bands", 2, 300, 5, 3000, 1, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        set(order, row.order);
        set(startFrequency, row.startFrequency);
        set(startGain, row.startGain);
        set(endFrequency, row.endFrequency);
        set(endGain, row.endGain);
        set(overlap, row.overlap);
        const Merra::Merra_EQPlot& plot = display->getPlotter();
        const int32_t n = int32_t(row.order);
        ASSERT_EQ(plot.getBandCount(), n);
        for (int32_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            // The magnitude runs linearly from the start gain to the end gain. In the ramp from 0
            // to 4.5 over ten bands each step is 0.5, so band 3 has a magnitude of 1.5 and, being
            // odd, a gain of -1.5. The division needs at least two bands, which every row has.
            const float magnitude = row.startGain + (row.endGain - row.startGain) * float(i) / float(n - 1);
            EXPECT_NEAR(plot.getBand(i).gain, i % 2 == 0 ? magnitude : -magnitude, 1e-5);
            // The display's own points and the plotter's bands must agree exactly, so these two
            // checks allow no tolerance.
            EXPECT_EQ(display->getPoint(i).gain, plot.getBand(i).gain);
            EXPECT_EQ(display->getPoint(i).frequency, plot.getBand(i).frequency);
            EXPECT_EQ(plot.getBand(i).width, plot.getBand(0).width) << "one width for all";
        }
        EXPECT_NEAR(plot.getBand(0).frequency, row.startFrequency, 1e-3);
        EXPECT_NEAR(plot.getBand(n - 1).frequency, row.endFrequency, 1e-2);
        if (row.width > 0.0f)
            EXPECT_FLOAT_EQ(plot.getBand(0).width, row.width);
        else
            EXPECT_GT(plot.getBand(0).width, 0.2f) << "a span widens the bands";
        // The spacing is checked only where there is a band between the ends and the span rises.
        // From 200 to 4000 Hz with ten bands an even spread would put the second band at about 622
        // Hz, and it must lie below that.
        if (n > 2 && row.endFrequency > row.startFrequency) {
            // Crowded towards the start: the second band is nearer the start than an even spread.
            const float even = row.startFrequency + (row.endFrequency - row.startFrequency) / float(n - 1);
            EXPECT_LT(plot.getBand(1).frequency, even);
        }
    }
    set(startGain, 6.0f);
    set(endGain, 6.0f);
    set(order, 10.0f);
    // The loop never paints, so the handles are placed only now, with ten bands and the last row's
    // frequencies of 300 and 3000 Hz.
    paint();
    EXPECT_TRUE(display->getHandle(1).rightSide);
    EXPECT_LT(mono2StereoCentre(display->getHandle(0).hit).y, 100.0) << "+6 dB on the left: up";
    EXPECT_GT(mono2StereoCentre(display->getHandle(1).hit).y, 100.0) << "-6 dB on the right: down";
}

TEST_F(Mono2StereoLayoutTest, BandCountsOutsideTheDisplaysRoomAreClampedForTheLayout)
{
    set(startGain, 4.0f);
    set(order, 1.0f);
    // This reference is used again after the order changes to 16, so the display has to go on
    // laying out into the same plot object.
    const Merra::Merra_EQPlot& plot = display->getPlotter();
    ASSERT_EQ(plot.getBandCount(), 1);
    // One band at position 1, with the start gain.
    EXPECT_FLOAT_EQ(plot.getBand(0).frequency, 1000.0f);
    EXPECT_FLOAT_EQ(plot.getBand(0).gain, 4.0f);
    // With one band the usual division by the band count less one would be a division by zero. The
    // width and the handle's position must still be finite.
    EXPECT_TRUE(std::isfinite(plot.getBand(0).width));
    paint();
    // The last band is now band 0, so both handles stand for the same left-channel band.
    EXPECT_FALSE(display->getHandle(1).rightSide);
    EXPECT_TRUE(std::isfinite(display->getHandle(1).hit.left));

    set(order, 16.0f);
    EXPECT_EQ(plot.getBandCount(), Merra::CMono2StereoDisplay::kMaxBands);
    // Band 12 sits at the end frequency, so it is the last of thirteen: the span is spread over
    // the clamped count and not over the sixteen asked for.
    EXPECT_NEAR(plot.getBand(12).frequency, 1000.0f, 1e-2);
    paint();
    EXPECT_FALSE(display->getHandle(1).rightSide) << "band 12 is a left-channel band";
}

TEST_F(Mono2StereoLayoutTest, AHandleOutsideTheViewKeepsItsLastRectangle)
{
    paint();
    // Taken as a copy, because a reference would follow the display's own rectangle and the
    // comparison below would hold whatever happened.
    const Merra::CRect before = display->getHandle(1).hit;
    set(endFrequency, 20000.0f);
    set(endGain, 8.0f);  // band 9: -8 dB, below the plot's bottom edge
    paint();
    EXPECT_EQ(display->getHandle(1).hit.left, before.left);
    EXPECT_EQ(display->getHandle(1).hit.top, before.top);
    // Only the hit rectangle stays behind. The band's point moves on to its true position, below
    // the plot's bottom edge at 190.
    EXPECT_GT(display->getPoint(9).y, 190.0);
}

TEST_F(Mono2StereoLayoutTest, ACopyKeepsTheLayoutAndRemovalUnregisters)
{
    set(startGain, 5.0f);
    paint();
    // The copy is taken after a paint, so it has handle rectangles to carry over. It refers to the
    // same parameter objects as the display and does not duplicate them.
    auto* copy = static_cast<Merra::CMono2StereoDisplay*>(display->newCopy());
    EXPECT_EQ(copy->getPlotter().getBandCount(), 10);
    EXPECT_EQ(copy->getPlotter().getBand(0).gain, 5.0f);
    EXPECT_EQ(copy->getHandle(0).hit.left, display->getHandle(0).hit.left);
    EXPECT_EQ(copy->getParameterAt(Merra::CMono2StereoDisplay::kEndGain), &endGain);
    EXPECT_TRUE(copy->isTypeOf("CMono2StereoDisplay") && copy->isTypeOf("CControl") && copy->isTypeOf("CView"));
    // The copy was never added to a frame, so the test gives up its reference itself.
    copy->forget();

    // With false the frame takes the view out but leaves its reference to the test, which is why
    // the test forgets the display at the end. The registration must already be gone by then.
    frame->removeView(display, false);
    const auto* views = editor.getRegisteredViews(&endGain);
    EXPECT_TRUE(!views || views->empty());
    display->forget();
}

// The display in the stereo shifter's editor, the frame's edits written down.
class Mono2StereoEditRecorder : public editortest::RecordingEditor {
public:
    Mono2StereoEditRecorder()
        : RecordingEditor(nullptr, fxstereovintagetest::kAreaWidth, fxstereovintagetest::kAreaHeight)
    {
    }
    // All three kinds of call go into one list, so their order across both parameters can be
    // checked.
    void beginEdit(Ostra::IPluginParameter* p) override { edits.push_back({"begin", p}); }
    void performEdit(Ostra::IPluginParameter* p) override { edits.push_back({"automate", p}); }
    void endEdit(Ostra::IPluginParameter* p) override { edits.push_back({"end", p}); }
    struct Edit {
        std::string kind;
        Ostra::IPluginParameter* parameter;
    };
    std::vector<Edit> edits;
};

class Mono2StereoInEditorTest : public fxstereovintagetest::FXStereoVintageTest {
protected:
    void SetUp() override
    {
        FXStereoVintageTest::SetUp();
        // The recording editor is put in place before the effect and its editor are created, so
        // the edits of the whole test reach it.
        frame->setEditor(&recording);
        shifter = dynamic_cast<CKDR_StereoShifter*>(place(fxstereovintagetest::kInsertBus, 34));
        ASSERT_NE(shifter, nullptr);
        auto* editor = dynamic_cast<CKDR_StereoShifter_Editor*>(shifter->getEditor());
        ASSERT_NE(editor, nullptr);
        display = editor->getMono2StereoDisplay();
        ASSERT_NE(display, nullptr);
        input.pump();  // this thread is the GUI thread
        paint();       // places the handles
    }
    // The recording editor is a member of this class and is destroyed before the base fixture's
    // members. The frame is therefore given the base's recorder again before the rest is torn
    // down.
    void TearDown() override
    {
        frame->setEditor(&recorder);
        FXStereoVintageTest::TearDown();
    }
    Ostra::ParameterProperty* parameter(int32_t role) const { return display->getParameterAt(role); }
    Merra::CPoint inFrame(Merra::CPoint p) const
    {
        // The conversion changes the point in place. It works on the parameter's copy, so the
        // caller's point keeps its local coordinates.
        display->localToFrame(p);
        return p;
    }

    Mono2StereoEditRecorder recording;
    CKDR_StereoShifter* shifter = nullptr;
    Merra::CMono2StereoDisplay* display = nullptr;
};

TEST_F(Mono2StereoInEditorTest, DraggingTheLastHandleUpLowersTheEndGainAndTheHostSeesBothParameters)
{
    using Role = Merra::CMono2StereoDisplay::Role;
    Ostra::ParameterProperty* gain = parameter(Role::kEndGain);
    Ostra::ParameterProperty* frequency = parameter(Role::kEndFrequency);
    ASSERT_STREQ(gain->getInternalNameText(), "Shifter EndGain");
    ASSERT_TRUE(display->getHandle(1).rightSide) << "ten bands: the last is a right-channel band";
    const float startFrequency = frequency->getValue();
    const Merra::CPoint centre = inFrame(mono2StereoCentre(display->getHandle(1).hit));
    const Merra::CPoint top = inFrame(Merra::CPoint(0, display->getViewSize().top));
    const int x = int(std::lround(centre.x)), fromY = int(std::lround(centre.y));

    send(gui::RawInput::kButtonPress, x, fromY, 1);
    std::vector<float> gains;
    // Up to the row where the grabbed centre reaches the plot's top.
    const int toY = int(std::lround(top.y + (fromY - centre.y)));
    // Steps of four pixels may stop short of the target row, so one more move after the loop lands
    // exactly on it.
    for (int y = fromY - 4; y >= toY; y -= 4) {
        send(gui::RawInput::kMotion, x, y, 0, testsupport::FakeWindowInput::kLeftHeld, 20);
        gains.push_back(gain->getValue());
    }
    send(gui::RawInput::kMotion, x, toY, 0, testsupport::FakeWindowInput::kLeftHeld, 20);
    const float atTop = gain->getValue();
    send(gui::RawInput::kButtonRelease, x, toY, 1, testsupport::FakeWindowInput::kLeftHeld, 20);

    ASSERT_GE(gains.size(), 3u);
    for (size_t i = 1; i < gains.size(); ++i)
        EXPECT_LE(gains[i], gains[i - 1]) << "upwards lowers a right-side band's gain";
    // The pairwise checks would also pass if the gain never moved, so the whole drag must lower it
    // strictly.
    EXPECT_LT(gains.back(), gains.front());
    // -7 dB at the top, held within the parameter's range.
    EXPECT_FLOAT_EQ(atTop, std::max(-7.0f, gain->getMin()));
    EXPECT_NEAR(frequency->getValue(), startFrequency, startFrequency * 0.02f) << "a vertical drag keeps the frequency";
    EXPECT_EQ(display->getPoint(9).gain, -atTop) << "the layout follows the parameter";

    // The expected sequence is begin frequency, begin gain, any number of automations, end
    // frequency, end gain. Kind and match are joined into one string such as "begin:1", so that a
    // failure shows both.
    const auto& edits = recording.edits;
    ASSERT_GE(edits.size(), 6u);
    EXPECT_EQ(edits[0].kind + ":" + std::to_string(edits[0].parameter == frequency), "begin:1");
    EXPECT_EQ(edits[1].kind + ":" + std::to_string(edits[1].parameter == gain), "begin:1");
    EXPECT_EQ(edits[edits.size() - 2].kind + ":" + std::to_string(edits[edits.size() - 2].parameter == frequency),
              "end:1");
    EXPECT_EQ(edits.back().kind + ":" + std::to_string(edits.back().parameter == gain), "end:1");
    int frequencyAutomations = 0, gainAutomations = 0;
    for (size_t i = 2; i + 2 < edits.size(); ++i) {
        EXPECT_EQ(edits[i].kind, "automate") << i;
        frequencyAutomations += edits[i].parameter == frequency;
        gainAutomations += edits[i].parameter == gain;
    }
    EXPECT_GT(gainAutomations, 0);
    // The drag is vertical, yet the frequency is automated as often as the gain: a move passes on
    // the pair, whichever of the two changed.
    EXPECT_EQ(frequencyAutomations, gainAutomations) << "both parameters with every move";
}

TEST_F(Mono2StereoInEditorTest, APressOffTheHandlesOrWithTheRightButtonStartsNoDrag)
{
    const Merra::CRect& view = display->getViewSize();
    const Merra::CPoint empty = inFrame(Merra::CPoint(view.left + 3, view.top + 3));
    send(gui::RawInput::kButtonPress, int(empty.x), int(empty.y), 1);
    send(gui::RawInput::kButtonRelease, int(empty.x), int(empty.y), 1, testsupport::FakeWindowInput::kLeftHeld);
    const Merra::CPoint handle = inFrame(mono2StereoCentre(display->getHandle(0).hit));
    send(gui::RawInput::kButtonPress, int(handle.x), int(handle.y), 3);
    send(gui::RawInput::kMotion, int(handle.x), int(handle.y) - 20, 0, testsupport::FakeWindowInput::kRightHeld, 20);
    send(gui::RawInput::kButtonRelease, int(handle.x), int(handle.y) - 20, 3, testsupport::FakeWindowInput::kRightHeld);
    // Handle 0 sets the start gain, so a drag begun by either press would have left an edit of it
    // here.
    for (const auto& edit : recording.edits)
        EXPECT_NE(edit.parameter, parameter(Merra::CMono2StereoDisplay::kStartGain)) << edit.kind;
}

TEST_F(Mono2StereoInEditorTest, HoveringAHandleShowsItsFrequencyAndGainInTheHintLine)
{
    const Merra::CPoint handle = inFrame(mono2StereoCentre(display->getHandle(0).hit));
    // The pointer first moves in the open, 30 pixels to the left and with no button held, so that
    // the second move enters the handle.
    send(gui::RawInput::kMotion, int(handle.x) - 30, int(handle.y), 0, 0);
    send(gui::RawInput::kMotion, int(handle.x), int(handle.y), 0, 0);
    const std::string hint = display->getHandleHint();
    Ostra::ParameterProperty* frequency = parameter(Merra::CMono2StereoDisplay::kStartFrequency);
    Ostra::ParameterProperty* gain = parameter(Merra::CMono2StereoDisplay::kStartGain);
    ASSERT_STREQ(frequency->getInternalNameText(), "Shifter StartFreq");
    // "<frequency's name>: <value> / <gain's name>: <value>"
    EXPECT_EQ(hint.rfind(std::string(frequency->getNameText()) + ": ", 0), 0u) << hint;
    // The second name must follow the separator directly, and 3 is the length of " / ". Both names
    // are read from the parameters and not written out here.
    const size_t slash = hint.find(" / ");
    ASSERT_NE(slash, std::string::npos) << hint;
    EXPECT_EQ(hint.find(gain->getNameText(), slash), slash + 3) << hint;
    ASSERT_NE(frame->getReadout(), nullptr);
    EXPECT_EQ(std::string(frame->getReadout()->getText()), hint) << "shown in the frame's hint line";
}

TEST_F(Mono2StereoInEditorTest, ChangesFromAnotherThreadShowAtTheNextIdlePass)
{
    Ostra::ParameterProperty* gain = parameter(Merra::CMono2StereoDisplay::kEndGain);
    const float before = display->getPoint(9).gain;
    std::thread automation([gain] { gain->setValue(-2.0f); });
    // Joining first makes sure the new value is stored before the layout is read, so an unchanged
    // band shows that the display waited for the idle pass.
    automation.join();
    EXPECT_EQ(display->getPoint(9).gain, before) << "nothing is laid out off the GUI thread";
    idle();
    EXPECT_FLOAT_EQ(display->getPoint(9).gain, 2.0f) << "band 9 is a right-channel band";
}

}  // namespace
