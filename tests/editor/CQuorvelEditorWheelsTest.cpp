// The modulation and pitch wheels dragged in the editor's fake window: each move sends one
// 32-byte MIDI record to the engine and to the host's MIDI output; the zoom menu's choice and
// text; the overlay switches' messages; and the custom-shape icons drawn from a shape.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CSimpleButtonBar.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "EditorResponseFixtures.h"
#include "lib/Merra_CBitmap.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/CCustomLFOShape.h"
#include "source/modmatrix/CMidiModSourceController.h"

namespace quorveleditorwheelstest {

constexpr int32_t kPitchWheelTag = 0x70697457;  // 'pitW'
constexpr int32_t kModWheelTag = 0x6D6F6457;    // 'modW'

// Puts two hand-made wheels into the open editor. Each wheel has the editor as its listener and
// sits in the frame, so a drag takes the mouse path, and the pages' pointers let the idle pass
// find the same wheels for values that come in from MIDI.
class CQuorvelEditorWheels : public editorresponsetest::EditorResponseTest {
protected:
    void SetUp() override
    {
        // Has to come first: makeWheel and the page pointers below use the editor and the frame.
        EditorResponseTest::SetUp();
        strip = new Merra::CBitmap();
        // The height of 100 is 5 times 20.0, the two numbers makeWheel hands to each knob. Both
        // wheels share this one strip.
        strip->setSize(20, 100);
        pitch = makeWheel(Merra::CRect(10, 400, 30, 420), kPitchWheelTag);
        modulation = makeWheel(Merra::CRect(50, 400, 70, 420), kModWheelTag);
        editor()->pages.pitchWheel = pitch;
        editor()->pages.modWheel = modulation;
    }
    void TearDown() override
    {
        // Gives up the fixture's own reference from new; the wheels are left to the frame they
        // were added to.
        strip->forget();
        EditorResponseTest::TearDown();
    }
    Merra::Merra_AnimKnob* makeWheel(const Merra::CRect& rect, int32_t tag)
    {
        auto* wheel = new Merra::Merra_AnimKnob(rect, nullptr, editor(), tag, 5, 20.0, strip, Merra::CPoint(), nullptr);
        // A known start matters because dragTo works out its distance from the wheel's current
        // value.
        wheel->setValue(0.0f);
        frame()->addView(wheel);
        return wheel;
    }
    // Moves the wheel from where it is to the value: 200 pixels are the whole range.
    void dragTo(Merra::Merra_AnimKnob* wheel, float value)
    {
        const Merra::CRect& r = wheel->getViewSize();
        // Upward is negative, so a higher value needs a negative dy: from 0 to 1 gives -200, from
        // 1 back to 0 gives 200, and from 0.5 to 0.75 gives -50.
        const int dy = int(std::lround(-(value - wheel->getValue()) * 200.0f));
        // Starts 10 pixels in from the left and top, the middle of a 20 x 20 wheel.
        world->drag(int(r.left + 10), int(r.top + 10), dy);
    }

    Merra::CBitmap* strip = nullptr;
    Merra::Merra_AnimKnob* pitch = nullptr;
    Merra::Merra_AnimKnob* modulation = nullptr;
};

// Each row's drag starts where the row before it ended, so neighbouring rows must differ and the
// first may not be 0, the wheel's starting value; otherwise there is no movement and nothing to
// send.
TEST_F(CQuorvelEditorWheels, ThePitchWheelSendsFourteenBitsAndTheModulationWheelController1)
{
    struct Row {
        float position;
        uint8_t low;
        uint8_t high;
    } const rows[] = {{1.0f, 0x58, 0x7F}, {0.0f, 0x28, 0x00}, {0.5f, 0x00, 0x40}, {0.75f, 0x6C, 0x5F}};
    CMidiModSourceController* sources = world->core().getDispatcher()->getMidiSources();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        // Emptied for each row, so that a record left by the row before cannot pass for this
        // one's.
        world->host.midi.clear();
        dragTo(pitch, row.position);
        ASSERT_FLOAT_EQ(pitch->getValue(), row.position);
        ASSERT_FALSE(world->host.midi.empty());
        // The last record is the one for the drag's end position.
        const Ostra::MidiRecord& sent = world->host.midi.back();
        EXPECT_EQ(sent.bytes[0], 0xE0);
        EXPECT_EQ(sent.bytes[1], row.low);
        EXPECT_EQ(sent.bytes[2], row.high);
        EXPECT_EQ(sent.kind, Ostra::MidiRecord::kPitchBend);
        // The record and the engine use -1 to 1, so position 0.75 becomes 0.5; the editor's
        // display value checked below keeps the wheel's own 0 to 1.
        EXPECT_FLOAT_EQ(sent.valueA.valueFloat, 2.0f * row.position - 1.0f);
        EXPECT_FLOAT_EQ(sources->getPitchBendTarget(), 2.0f * row.position - 1.0f) << "the engine has it";
        EXPECT_NEAR(editor()->getPitchBendDisplay(), row.position, 1e-6);
    }

    world->host.midi.clear();
    dragTo(modulation, 1.0f);
    ASSERT_FALSE(world->host.midi.empty());
    const Ostra::MidiRecord& sent = world->host.midi.back();
    // A control change on the first MIDI channel: controller 1, then 127 for the wheel at its top.
    EXPECT_EQ(sent.bytes[0], 0xB0);
    EXPECT_EQ(sent.bytes[1], 0x01);
    EXPECT_EQ(sent.bytes[2], 0x7F);
    EXPECT_EQ(sent.kind, Ostra::MidiRecord::kController);
    EXPECT_EQ(sent.valueB.controllerNumber, 1);
    EXPECT_FLOAT_EQ(sent.valueA.valueFloat, 1.0f);
    EXPECT_FLOAT_EQ(sources->getControllerValue(1), 1.0f);
    EXPECT_FLOAT_EQ(editor()->getModWheelDisplay(), 1.0f);
}

TEST_F(CQuorvelEditorWheels, IncomingWheelValuesShowAtTheNextIdlePass)
{
    editor()->setModWheelDisplay(0.4f);
    // Below the wheel's range, so the idle pass shows it as 0.
    editor()->setPitchBendDisplay(-1.0f);
    EXPECT_EQ(modulation->getValue(), 0.0f) << "the MIDI side only stores";
    editor()->idle();
    EXPECT_FLOAT_EQ(modulation->getValue(), 0.4f);
    EXPECT_FLOAT_EQ(pitch->getValue(), 0.0f);
    editor()->setPitchBendDisplay(3.0f);
    editor()->idle();
    EXPECT_FLOAT_EQ(pitch->getValue(), 1.0f) << "clamped to the wheel's range";
    // Nothing new: a wheel the user moved since stays where it is.
    pitch->setValue(0.3f);
    editor()->idle();
    EXPECT_FLOAT_EQ(pitch->getValue(), 0.3f);
}

TEST_F(CQuorvelEditorWheels, TheZoomMenuSetsTheZoomAndShowsItAndTheSwitchesSendTheirMessages)
{
    auto* menu = new Merra::COptionMenu(Merra::CRect(100, 0, 160, 20), nullptr, editor(), 0x7A6F6F6D);
    for (const int32_t percent : {50, 70, 100, 130})
        menu->addEntry(std::to_string(percent).c_str())->setTag(percent);
    frame()->addView(menu);
    editor()->pages.zoomMenu = menu;
    // The value is the entry's index, not its percentage: index 3 is the entry tagged 130, which
    // gives the factor 1.3.
    menu->setValue(3.0f);
    editor()->valueChanged(menu);
    EXPECT_NEAR(editor()->getZoomFactor(), 1.3, 1e-9);
    EXPECT_EQ(CQuorvel::readRegistryString("EditorScale", ""), "130");
    // The entry's title is a bare "130"; the text with the percent sign is read after this
    // notification.
    EXPECT_EQ(frame()->notify(nullptr, Notify::ZoomChanged), 1);
    EXPECT_STREQ(menu->getDisplayText(), "130%");
    // The stored zoom outlives the test: the next editor would open at 130 %.
    CQuorvel::writeRegistryString("EditorScale", "100");

    auto* toggle = new Merra::CSimpleButtonBar(Merra::CRect(0, 0, 10, 10), nullptr, editor(), 0, 2);
    frame()->addView(toggle);
    editor()->pages.granularOverlaySwitch = toggle;
    // Only the two exact ends send a message: 1 shows the overlay, 0 hides it, and 0.5 does
    // neither.
    for (const float value : {0.0f, 1.0f, 0.5f}) {
        SCOPED_TRACE(value);
        // The counts run on through the loop, so each pass compares against its own starting
        // figures.
        const int32_t shows = heard(Notify::ShowGranularSampleOverlay);
        const int32_t hides = heard(Notify::HideGranularSampleOverlay);
        toggle->setValue(value);
        editor()->valueChanged(toggle);
        EXPECT_EQ(heard(Notify::ShowGranularSampleOverlay) - shows, value == 1.0f ? 1 : 0);
        EXPECT_EQ(heard(Notify::HideGranularSampleOverlay) - hides, value == 0.0f ? 1 : 0);
    }
}

// The default shape rises straight from -1 to +1: the white line of each icon runs from the
// plot's bottom left to its top right.
TEST_F(CQuorvelEditorWheels, ARisingShapeDrawsAWhiteDiagonalAcrossTheIconsPlot)
{
    // The shape changes before the notification, so the icons read below must show the new one.
    world->core().getCustomLFOShape(0)->initDefaultShape();
    frame()->notify(nullptr, Notify::CustomLFOShapeChanged);
    Merra::CBitmap* icon = editor()->getCustomShapeIcon(0);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->getWidth(), 67);
    ASSERT_EQ(icon->getHeight(), 42);
    EXPECT_TRUE(icon->pixelsChanged);
    const auto* pixels = static_cast<const uint8_t*>(icon->getPixelBuffer());
    // Looks at the pixel and its eight neighbours, which allows for rounding and soft line edges.
    // All four bytes must exceed 200, so the order of the colour channels does not matter.
    const auto whiteAt = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= 67 || py >= 42)
                    continue;
                // Rows follow each other without padding, four bytes to a pixel: (5, 38) starts at
                // byte (38 * 67 + 5) * 4 = 10204.
                const uint8_t* p = pixels + (size_t(py) * 67 + size_t(px)) * 4;
                if (p[0] > 200 && p[1] > 200 && p[2] > 200 && p[3] > 200)
                    return true;
            }
        return false;
    };
    // The plot: x 5..62, y 4..38; the line goes from (5, 38) to (62, 4).
    for (int x = 8; x <= 59; x += 3) {
        SCOPED_TRACE(x);
        // The line climbs 34 rows over 57 columns: x = 8 gives 36.2, so row 36, and x = 59 gives
        // 5.8, so row 6.
        const double y = 38.0 - (x - 5) * (34.0 / 57.0);
        const int onLine = int(std::lround(y));
        EXPECT_TRUE(whiteAt(x, onLine));
        // The row below the line is tested only while it is still inside the plot. That begins at
        // x = 20, where the line is on row 29 and the test on row 37.
        if (onLine + 8 <= 38) {
            EXPECT_FALSE(whiteAt(x, onLine + 8)) << "only along the line";
        }
    }
    // The context icon (52 x 52) shows the same rise.
    Merra::CBitmap* context = editor()->getCustomShapeIcon(1);
    ASSERT_EQ(context->getWidth(), 52);
    const auto* contextPixels = static_cast<const uint8_t*>(context->getPixelBuffer());
    const uint8_t* bottomLeft = contextPixels + (size_t(47) * 52 + 6) * 4;
    const uint8_t* topRight = contextPixels + (size_t(4) * 52 + 46) * 4;
    // Byte 3 of a pixel is its alpha. Two neighbouring rows are added, so ink on either is enough,
    // and the sum is an int that cannot wrap at 255.
    EXPECT_GT(bottomLeft[3] + contextPixels[(size_t(46) * 52 + 6) * 4 + 3], 0);
    EXPECT_GT(topRight[3] + contextPixels[(size_t(5) * 52 + 46) * 4 + 3], 0);
}

}  // namespace quorveleditorwheelstest
