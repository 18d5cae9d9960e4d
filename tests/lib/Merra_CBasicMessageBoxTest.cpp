// The message box: button records and layout from the option string, the release that closes
// and then reports, a release beside every button, the formatted text, and the drawing of text
// lines and button states on the pixels.
#include "lib/Merra_CBasicMessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "support/InEditorWindowFixtures.h"

using displaytest::Backend;
using Merra::CBasicMessageBox;
using Merra::CColor;
using Merra::CFrame;
using Merra::CPoint;
using Merra::CRect;

namespace {

// Coordinates are cut to whole numbers. Comparing strings lets a failure print all four sides at
// once.
std::string rectText(const CRect& r)
{
    return "(" + std::to_string(int(r.left)) + ", " + std::to_string(int(r.top)) + ", " +
           std::to_string(int(r.right)) + ", " + std::to_string(int(r.bottom)) + ")";
}

// The -1 values stand for "not reported", because 0 is a real value and a real button index.
struct Reported {
    int32_t value = -1;
    int32_t button = -1;
    void* userData = nullptr;
    bool closedFirst = false;
    int calls = 0;
};

// The box whose state report() looks at. A plain function cannot capture it, so a test sets this
// before the click and clears it before the frame drops the box.
CBasicMessageBox* reportingBox = nullptr;

// closedFirst is read while the callback runs, the one moment at which closing before reporting
// can be told from closing after it. The count shows a second report that the other fields would
// simply overwrite.
void report(int32_t value, int32_t button, void* userData)
{
    auto* out = static_cast<Reported*>(userData);
    out->value = value;
    out->button = button;
    out->userData = userData;
    out->closedFirst = reportingBox && reportingBox->isClosed();
    ++out->calls;
}

// Press and release go to the frame, not to the box, so the frame's own routing decides which view
// gets them. The point is passed by value, so the caller's copy stays as it was.
void release(CFrame& frame, CPoint p)
{
    frame.onMouseDown(p, Merra::kLButton);
    frame.onMouseUp(p, 0);
}

// The 500 x 200 window is centred in 1000 x 800, so its left is (1000 - 500) / 2 = 250 and its top
// (800 - 200) / 2 = 300. Buttons are 150 x 20 and begin 150 below the top. With two, the first
// name stands on the right, 275 from the window's left, and the second 75 from it; a single one
// starts 25 from it.
TEST(CBasicMessageBox, ButtonsAreLaidOutFromTheOptionString)
{
    windowtest::FixedTick tick;
    CFrame frame(CRect(0, 0, 1000, 800));
    struct Row {
        const char* options;
        std::vector<std::string> texts;
        std::vector<std::string> rects;
    };
    const std::string empty = rectText(CRect());
    // Empty pieces between bars make no button, so "|NO||YES|" gives the same two places as
    // "OK|CANCEL". Three choices keep their records and texts but get no rectangles. An empty and
    // a null string both give no buttons.
    const Row rows[] = {
        {"OK|CANCEL", {"OK", "CANCEL"}, {"(525, 450, 675, 470)", "(325, 450, 475, 470)"}},
        {"OK", {"OK"}, {"(275, 450, 425, 470)"}},
        {"|NO||YES|", {"NO", "YES"}, {"(525, 450, 675, 470)", "(325, 450, 475, 470)"}},
        {"A|B|C", {"A", "B", "C"}, {empty, empty, empty}},
        {"", {}, {}},
        {nullptr, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options ? row.options : "null");
        auto* box = new CBasicMessageBox(&frame, row.options, "Title", "Text", nullptr, 0, nullptr);
        CRect window;
        box->getWindowRect(window);
        EXPECT_EQ(rectText(window), "(250, 300, 750, 500)");
        // Stops here on a wrong count, since the loop below indexes the buttons by the expected
        // size.
        ASSERT_EQ(box->getButtons().size(), row.texts.size());
        for (size_t i = 0; i < row.texts.size(); ++i) {
            EXPECT_EQ(box->getButtons()[i].text, row.texts[i]);
            EXPECT_EQ(rectText(box->getButtons()[i].rect), row.rects[i]);
        }
        // The closed box remains a child of the frame, because no paint runs in this loop; each
        // row reads only the box it made itself.
        box->close();
    }
}

// A button's edge counts as part of it, so an empty rectangle at (0, 0) would still contain the
// point (0, 0). A hit test on the rectangle alone would close the box here and report a choice
// nobody could see.
TEST(CBasicMessageBox, ButtonsThatWereNotLaidOutTakeNoRelease)
{
    windowtest::FixedTick tick;
    CFrame frame(CRect(0, 0, 1000, 800));
    Reported reported;
    auto* box = new CBasicMessageBox(&frame, "A|B|C", "", "", &report, 0, &reported);
    // Their empty rectangles sit at the frame's corner.
    release(frame, CPoint(0, 0));
    EXPECT_FALSE(box->isClosed());
    EXPECT_EQ(reported.calls, 0);
}

// Each choice is cut on its own, after the split: the 5000 characters before the bar neither
// swallow the bar nor shorten the 100 characters that follow it.
TEST(CBasicMessageBox, LongChoicesAreCutTo63CharactersAndAnyLengthSplits)
{
    windowtest::FixedTick tick;
    CFrame frame(CRect(0, 0, 1000, 800));
    const std::string first(5000, 'x');
    const std::string second = std::string(100, 'y');
    const std::string options = first + "|" + second;
    auto* box = new CBasicMessageBox(&frame, options.c_str(), "", "", nullptr, 0, nullptr);
    ASSERT_EQ(box->getButtons().size(), 2u);
    EXPECT_EQ(box->getButtons()[0].text, std::string(63, 'x'));
    EXPECT_EQ(box->getButtons()[1].text, std::string(63, 'y'));
}

TEST(CBasicMessageBox, AReleaseOnAButtonClosesTheBoxAndThenReportsIt)
{
    windowtest::FixedTick tick;
    CFrame frame(CRect(0, 0, 1000, 800));
    Reported reported;
    auto* box = new CBasicMessageBox(&frame, "OK|CANCEL", "Question", "Sure?", &report, 42, &reported);
    reportingBox = box;

    // One pixel beside CANCEL (325, 450, 475, 470), and below it: the box stays open.
    for (const CPoint p : {CPoint(324, 460), CPoint(476, 460), CPoint(400, 471), CPoint(400, 449)}) {
        // The four points lie just outside each side in turn: left, right, bottom and top. All are
        // inside the window, so the box does get the clicks and must ignore them.
        release(frame, p);
        EXPECT_FALSE(box->isClosed()) << p.x << ", " << p.y;
    }
    EXPECT_EQ(reported.calls, 0);
    // After a release that missed the buttons, no pressed state may be left over for the next
    // click.
    EXPECT_FALSE(box->isPressed());

    // The edge belongs to the button.
    release(frame, CPoint(325, 470));
    EXPECT_EQ(reported.calls, 1);
    EXPECT_EQ(reported.value, 42);
    // The index follows the option string, not the position on screen: CANCEL is second in the
    // string and so is 1, although it stands on the left.
    EXPECT_EQ(reported.button, 1);
    EXPECT_EQ(reported.userData, &reported);
    EXPECT_TRUE(reported.closedFirst);
    // The next paint lets the frame remove the box, so the global must not go on pointing to it.
    reportingBox = nullptr;

    // Removed at the end of the next pass.
    EXPECT_TRUE(frame.isChild(box));
    windowtest::paintFrame(frame, Backend::kSoftware);
    EXPECT_EQ(frame.getNbViews(), 0);
}

// The function form receives only the button index. The lambda writes to chosen by reference, so
// chosen has to live until the click has been handled.
TEST(CBasicMessageBox, TheFunctionFormReportsTheIndexAndTheFormattedTextIsFilled)
{
    windowtest::FixedTick tick;
    CFrame frame(CRect(0, 0, 1000, 800));
    std::vector<int32_t> chosen;
    auto* box = new CBasicMessageBox(&frame, "NO|YES", "", "", Merra::MessageBoxHandler([&](int32_t button) {
                                         chosen.push_back(button);
                                     }),
                                     0, nullptr);
    // (600, 460) lies inside the first button's rectangle (525, 450, 675, 470), so NO is chosen
    // with index 0.
    release(frame, CPoint(600, 460));
    EXPECT_EQ(chosen, std::vector<int32_t>{0});
    EXPECT_TRUE(box->isClosed());

    CBasicMessageBox* formatted =
        CBasicMessageBox::createFormatted(&frame, "OK", nullptr, 0, nullptr, "Warning!", "Missing %d of %s", 3, "10");
    EXPECT_EQ(formatted->getText(), "Missing 3 of 10");
    EXPECT_EQ(formatted->getTitle(), "Warning!");
    EXPECT_TRUE(frame.isChild(formatted));
}

// A 600 x 300 frame: the box's window is (50, 50, 550, 250), OK (325, 200, 475, 220), CANCEL
// (125, 200, 275, 220).
class MessageBoxPixels : public testing::TestWithParam<Backend> {
protected:
    // White behind everything, so that dark pixels in the text band can be counted as letters.
    MessageBoxPixels() { frame.setBackgroundColor(CColor(255, 255, 255, 255)); }

    // Dark rows of the text band's middle columns, counted as runs.
    static int inkRuns(displaytest::Canvas& canvas)
    {
        // A run starts at a dark row that follows a row without ink and ends at the next row
        // without ink, so each line of text counts once however tall its letters are. The band
        // from 80 to 169 ends above the buttons, which start at 200.
        int runs = 0;
        bool inRun = false;
        for (int y = 80; y < 170; ++y) {
            bool ink = false;
            for (int x = 250; x < 350 && !ink; ++x) {
                const CColor c = canvas.at(x, y);
                // All three channels must be below 70, so the paler pixels of smoothed letter
                // edges do not count and cannot join two lines into one run.
                ink = c.red < 70 && c.green < 70 && c.blue < 70;
            }
            if (ink && !inRun)
                ++runs;
            inRun = ink;
        }
        return runs;
    }
    // The button's pixels, as one string.
    static std::string buttonPixels(displaytest::Canvas& canvas, const CRect& r)
    {
        // Alpha is left out, since only the visible colour matters. Both calls being compared must
        // use the same rectangle, or the strings would differ in length alone.
        std::string out;
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x) {
                const CColor c = canvas.at(x, y);
                out += char(c.red);
                out += char(c.green);
                out += char(c.blue);
            }
        return out;
    }

    // Declared before the frame, so the fixed tick is in place before the frame is built and is
    // taken away only after the frame is gone.
    windowtest::FixedTick tick;
    CFrame frame{CRect(0, 0, 600, 300)};
};

TEST_P(MessageBoxPixels, TwoLineFeedsDrawThreeLines)
{
    struct Row {
        const char* text;
        int lines;
    };
    for (const Row row : {Row{"WWW", 1}, Row{"WWW\nWWW\nWWW", 3}}) {
        SCOPED_TRACE(row.text);
        auto* box = new CBasicMessageBox(&frame, "OK", "", row.text, nullptr, 0, nullptr);
        // The clock moves on a second before the paint, so the pixels are not taken at the moment
        // of opening.
        tick.advance(1000);
        auto canvas = windowtest::paintFrame(frame, GetParam());
        EXPECT_EQ(inkRuns(*canvas), row.lines);
        box->close();
        // Closing only marks the box. This second paint makes the frame drop it before the next
        // row adds its own.
        windowtest::paintFrame(frame, GetParam());
    }
}

TEST_P(MessageBoxPixels, HoveredAndPressedButtonsAreDrawnAsTheLookAndFeelDrawsThem)
{
    // The pointer is not kept: the box attaches itself to the frame, and the test reaches it only
    // through the frame's mouse calls and paints.
    new CBasicMessageBox(&frame, "OK|CANCEL", "", "", nullptr, 0, nullptr);
    const CRect ok(325, 200, 475, 220);
    tick.advance(1000);
    const std::string idle = buttonPixels(*windowtest::paintFrame(frame, GetParam()), ok);
    CPoint over(400, 210);
    // The three states build on one another: the mouse stays over OK from here on, so the pressed
    // picture is also a hovered one. Taking the pictures in another order would need a move away
    // or a release in between.
    frame.onMouseMoved(over, 0);
    const std::string hovered = buttonPixels(*windowtest::paintFrame(frame, GetParam()), ok);
    frame.onMouseDown(over, Merra::kLButton);
    const std::string pressed = buttonPixels(*windowtest::paintFrame(frame, GetParam()), ok);

    // The software look draws only the pressed state differently; the OpenGL one all three.
    EXPECT_NE(pressed, hovered);
    EXPECT_NE(pressed, idle);
    if (GetParam() == Backend::kOpenGL)
        EXPECT_NE(hovered, idle);
    else
        EXPECT_EQ(hovered, idle);
}

INSTANTIATE_TEST_SUITE_P(BothContexts, MessageBoxPixels, testing::Values(Backend::kSoftware, Backend::kOpenGL),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::kSoftware ? "Software" : "OpenGL";
                         });

}  // namespace
