// Editor overlays and their companions: presses the overlay's children leave stop at the
// overlay, the header setters without a header, the two-label switch's hit area and click
// message, the parameter switch's rebinding; then the header's and the switch's pixels.
#include "source/editor/CEditorOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/COscParameterSwitch.h"
#include "source/editor/CInvisibleButton.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/widgets/CModableKnob.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/ViewTreeFixtures.h"

namespace editoroverlaytest {

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

// The three colours lie far enough apart that a channel tolerance of 40 cannot mix them up: white
// and the orange differ by 135 in green, the blue by 255 in red from both. The pixel tests rely on
// this to tell brackets, bright text and dim text apart.
const char kOverlaySkin[] = "kDisplayColor4=(0,200,255,255)\n"
                            "kDisplayTextColor=(255,255,255,255)\n"
                            "kDisplayTextColorDARK=(255,120,0,255)\n";
const char kSwitchMessage[] = "Notify:TestSwitch";

// Alpha is left out of the comparison, and a channel that is off by exactly the tolerance still
// passes. With the default, (40, 160, 255) counts as (0, 200, 255), which admits slightly blended
// line pixels; a tolerance of 0 asks for the exact colour.
bool isColour(const CColor& c, int r, int g, int b, int tolerance = 40)
{
    return std::abs(c.red - r) <= tolerance && std::abs(c.green - g) <= tolerance && std::abs(c.blue - b) <= tolerance;
}

// The frame holds two views: below fills it, and the overlay, added after it, covers (50, 40) to
// (250, 160). The child's rectangle is in overlay coordinates, so in the frame it spans (60, 70)
// to (110, 100). Both recording views write to the same log, which shows who got a press and in
// what order.
class OverlayInFrame : public testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be in place before the CFrame is built, so that the frame gets a
        // headless platform window.
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 200), &parent, &editor);
        below = new viewtree::RecordingView(CRect(0, 0, 300, 200), "below", &log);
        below->moveAnswer = Merra::kMouseEventHandled;
        frame->addView(below);
        overlay = new Merra::CEditorOverlay(CRect(50, 40, 250, 160), frame.get(), true);
        child = new viewtree::RecordingView(CRect(10, 30, 60, 60), "child", &log);
        overlay->addView(child);
        frame->addView(overlay);
    }
    // log is declared after frame and would be destroyed before it, while the recording views hold
    // a pointer to it. Resetting here takes the frame down while log, editor and skin still exist.
    void TearDown() override { frame.reset(); }

    // As the first member the skin is loaded before the frame and the overlay are built, and it
    // outlives them.
    skinmodeltest::InstalledModel skin{kOverlaySkin};
    int parent = 0;
    editortest::RecordingEditor editor{nullptr, 300, 200};
    std::unique_ptr<Merra::CFrame> frame;
    viewtree::Log log;
    viewtree::RecordingView* below = nullptr;
    viewtree::RecordingView* child = nullptr;
    Merra::CEditorOverlay* overlay = nullptr;
};

TEST_F(OverlayInFrame, StartsHiddenAndKeepsThePressesAndMovesItsChildrenLeave)
{
    EXPECT_FALSE(overlay->isVisible());
    ASSERT_NE(overlay->getHeader(), nullptr);
    EXPECT_FALSE(overlay->getHeader()->isVisible()) << "hidden with the overlay";
    // The header is as wide as the overlay, 250 - 50 = 200, and its rectangle is relative to the
    // overlay's corner.
    EXPECT_EQ(editortest::text(overlay->getHeader()->getViewSize()), "(0, 0, 200, 20)");
    // This point is inside the overlay but outside the child, which ends at (110, 100) in the
    // frame.
    CPoint inside(200, 140);
    frame->onMouseDown(inside, Merra::kLButton);
    frame->onMouseUp(inside, Merra::kLButton);
    EXPECT_EQ(log.front(), "below down (200, 140)") << "a hidden overlay takes nothing";

    overlay->setVisible(true);
    EXPECT_TRUE(child->isVisible());
    log.clear();
    CPoint background(200, 140);
    // The overlay is asked directly here and must answer handled itself, although no child lies
    // under the point. The presses further down take the usual way through the frame.
    EXPECT_EQ(overlay->onMouseDown(background, Merra::kLButton), Merra::kMouseEventHandled);
    CPoint moved(210, 150);
    EXPECT_EQ(overlay->onMouseMoved(moved, 0), Merra::kMouseEventHandled);
    CPoint onBackground(200, 140);
    frame->onMouseDown(onBackground, Merra::kLButton);
    frame->onMouseUp(onBackground, Merra::kLButton);
    // rfind with position 0 matches a prefix alone, so an entry of whatever kind that starts with
    // "below" fails, whatever coordinates follow.
    for (const std::string& entry : log)
        EXPECT_EQ(entry.rfind("below", 0), std::string::npos) << entry;

    log.clear();
    CPoint onChild(70, 85);  // (20, 45) in the overlay
    frame->onMouseDown(onChild, Merra::kLButton);
    ASSERT_FALSE(log.empty());
    // The child is told the point in its parent's coordinates: 70 - 50 = 20 and 85 - 40 = 45.
    // Relative to its own corner at (10, 30) it would be (10, 15).
    EXPECT_EQ(log.front(), "child down (20, 45)");

    overlay->hideOverlay();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(child->isVisible());
    EXPECT_TRUE(frame->isDirty()) << "the area under it is repainted";
    overlay->showOverlay();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(child->isVisible());
}

// Each setter is checked by reading the value back from the header itself. The same four calls
// then go to an overlay built without a header, where they have nothing to act on.
TEST_F(OverlayInFrame, TheHeaderSettersReachTheHeaderAndDoNothingWithoutOne)
{
    overlay->setTitle("SAMPLE EDITOR");
    overlay->setHeaderFont(&Merra::kFontOswald, 13);
    overlay->setHeaderFontColor(CColor(1, 2, 3, 255));
    overlay->setHeaderSize(CRect(0, 0, 120, 24));
    Merra::CEditorOverlayHeader* header = overlay->getHeader();
    EXPECT_STREQ(header->getText(), "SAMPLE EDITOR");
    EXPECT_EQ(header->getFont(), &Merra::kFontOswald);
    EXPECT_EQ(header->getFontSize(), 13);
    EXPECT_TRUE(isColour(header->getFontColor(), 1, 2, 3, 0));
    EXPECT_EQ(editortest::text(header->getViewSize()), "(0, 0, 120, 24)");

    // With false as the last argument the overlay starts with no child at all. The view count is
    // therefore taken before and after the setters, to show that none of them creates a header on
    // demand.
    auto* bare = new Merra::CEditorOverlay(CRect(0, 0, 100, 80), frame.get(), false);
    frame->addView(bare);
    EXPECT_EQ(bare->getHeader(), nullptr);
    EXPECT_EQ(bare->getNbViews(), 0);
    bare->setTitle("ignored");
    bare->setHeaderFont(&Merra::kFontOswald, 13);
    bare->setHeaderFontColor(CColor(1, 2, 3, 255));
    bare->setHeaderSize(CRect(0, 0, 10, 10));
    EXPECT_EQ(bare->getNbViews(), 0);

    EXPECT_STREQ(overlay->getClassName(), "CEditorOverlay");
    for (const char* name : {"CEditorOverlay", "CViewContainer", "CView"})
        EXPECT_TRUE(overlay->isTypeOf(name)) << name;
    EXPECT_STREQ(header->getClassName(), "CEditorOverlayHeader");
    EXPECT_TRUE(header->isTypeOf("CEditorOverlayHeader"));
    EXPECT_TRUE(header->isTypeOf("CView"));
    // The header has getText and setText but is not a CTextLabel, so code that looks for labels by
    // type name will not find it.
    EXPECT_FALSE(header->isTypeOf("CTextLabel"));
    // The copy is added to no frame, so the reference held here has to be dropped by hand. The
    // pointer comparison shows that copying makes no second header: a change through the copy's
    // header would show in the original too.
    auto* copy = static_cast<Merra::CEditorOverlay*>(overlay->newCopy());
    EXPECT_EQ(copy->getHeader(), header) << "the copy shares the header";
    copy->forget();
}

// The switch covers x 20 to 220, with its first label at 20 to 100, a gap, and the second at 120
// to 220. hitTest is checked on its own first, then real clicks through the frame, without and
// with a click message.
TEST_F(OverlayInFrame, TheSwitchIsHitOnlyOnItsSecondLabelEdgesIncludedAndTellsTheFrame)
{
    viewtree::RecordingListener listener(&log);
    auto* button = new Merra::CInvisibleButton(CRect(20, 10, 220, 40), frame.get(), 5, &listener,
                                               CRect(20, 10, 100, 40), CRect(120, 10, 220, 40), "FFT", "WAVETABLE",
                                               Merra::CInvisibleButton::kNoIcon);
    // An icon size of 19 is the default; the pixel test for the grip computes its dot positions
    // from it.
    EXPECT_EQ(button->iconSize, 19);
    EXPECT_EQ(button->clickMessage, nullptr);
    button->setIconSize(17);
    EXPECT_EQ(button->iconSize, 17);
    frame->addView(button);
    // Both edges belong to the hit area: (120, 10) and (220, 40) are hits, while 220.5 is already
    // outside. A right edge taken as exclusive would refuse the point at 220.
    struct Row {
        const char* name;
        CPoint point;
        bool hit;
    } const rows[] = {
        {"inside the first label", CPoint(60, 25), false},
        {"between the labels", CPoint(110, 25), false},
        {"top-left corner of the second", CPoint(120, 10), true},
        {"bottom-right corner of the second", CPoint(220, 40), true},
        {"inside the second", CPoint(170, 25), true},
        {"just right of the second", CPoint(220.5, 25), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(button->hitTest(row.point, Merra::kLButton), row.hit);
    }

    // Without a message a click only reaches the listener.
    CPoint first(60, 25);
    frame->onMouseDown(first, Merra::kLButton);
    frame->onMouseUp(first, Merra::kLButton);
    CPoint second(170, 25);
    frame->onMouseDown(second, Merra::kLButton);
    frame->onMouseUp(second, Merra::kLButton);
    EXPECT_TRUE(editor.notified.empty());
    // The entry is searched for anywhere in the log, because the view below writes there too and
    // need not come after it.
    EXPECT_NE(std::find(log.begin(), log.end(), "valueChanged"), log.end());

    button->clickMessage = kSwitchMessage;
    frame->onMouseDown(first, Merra::kLButton);
    frame->onMouseUp(first, Merra::kLButton);
    EXPECT_TRUE(editor.notified.empty()) << "the first label takes no click";
    frame->onMouseDown(second, Merra::kLButton);
    frame->onMouseUp(second, Merra::kLButton);
    // Press and release together make one message, not one each, and the sender that goes with it
    // is the button.
    ASSERT_EQ(editor.notified.size(), 1u);
    EXPECT_EQ(editor.notified[0], kSwitchMessage);
    EXPECT_EQ(editor.notifySenders[0], button);
}

// Answers for oscillator parameters 0..3; the current oscillator lacks number 2.
class SwitchingEditor : public Merra::COscParameterSwitch {
public:
    // Each question is counted, including those answered with null, so asked shows how often the
    // switch looked and not how often it found something. The row is picked by oscillator at the
    // time of the call, so changing that field alone changes nothing in controls already bound.
    Ostra::IPluginParameter* getOscParameter(int32_t index) override
    {
        ++asked;
        if (index < 0 || index > 3 || index == missing)
            return nullptr;
        return &parameters[oscillator][index];
    }

    viewtree::FakeParameter parameters[2][4];
    int32_t oscillator = 0;
    // -1 equals no valid index, so all four parameters exist until a test sets another value.
    int32_t missing = -1;
    int asked = 0;
};

// Three controls are registered for numbers 0 to 2, the middle one as a modable knob. They are
// bound to oscillator 0, then switched to oscillator 1, which lacks number 2.
TEST(COscParameterSwitch, RebindsEveryControlItsOscillatorHasAndSkipsTheMissingOne)
{
    skinmodeltest::InstalledModel skin{""};
    SwitchingEditor editor;
    viewtree::TestControl a(CRect(0, 0, 10, 10), nullptr), b(CRect(0, 0, 10, 10), nullptr);
    Merra::CSkinFile::dialinfo_item_t macro;
    macro.pos = CRect(0, 0, 30, 30);
    // This flag is what the knob's dial depends on here, and the parameter is read back through
    // that dial.
    macro.use_macro_dial = 1;
    auto* knob = new Merra::CModableKnob(macro, nullptr, nullptr, static_cast<CQuorvelParam*>(nullptr), nullptr, nullptr);
    ASSERT_NE(knob->dial, nullptr);
    editor.addControl(&a, 0);
    editor.addModControl(knob, 1);
    editor.addControl(&b, 2);
    ASSERT_EQ(editor.getEntries().size(), 3u);
    // An entry for a knob fills modControl and leaves control null, so code that walks the entries
    // has to check which of the two is set.
    EXPECT_EQ(editor.getEntries()[1].modControl, knob);
    EXPECT_EQ(editor.getEntries()[1].control, nullptr);

    editor.switchParameters();
    EXPECT_EQ(a.getParameter(), &editor.parameters[0][0]);
    EXPECT_EQ(knob->dial->getParameter(), &editor.parameters[0][1]);
    EXPECT_EQ(b.getParameter(), &editor.parameters[0][2]);

    editor.oscillator = 1;
    editor.missing = 2;
    editor.switchParameters();
    // Two switches with three entries each make 6 questions: the missing parameter is asked for as
    // well, and its null answer leaves b bound as it was.
    EXPECT_EQ(editor.asked, 6);
    EXPECT_EQ(a.getParameter(), &editor.parameters[1][0]);
    EXPECT_EQ(knob->dial->getParameter(), &editor.parameters[1][1]);
    EXPECT_EQ(b.getParameter(), &editor.parameters[0][2]) << "kept where the oscillator has none";
    EXPECT_EQ(editor.getEntries().size(), 3u) << "nothing removed";
    // The controls are unbound before they go; b still points at oscillator 0's parameter. The
    // knob is on the heap and has no parent view, so it is dropped by hand, while a and b end with
    // the scope.
    knob->setParameter(nullptr);
    a.setParameter(nullptr);
    b.setParameter(nullptr);
    knob->forget();
}

// ---- Pixels -------------------------------------------------------------------------------------

// Columns of the canvas between x0 and x1 (exclusive) holding a pixel close to the colour.
std::vector<int> columnsWith(const displaytest::Canvas& canvas, int x0, int x1, int y0, int y1, int r, int g, int b)
{
    // The break adds a column once however many of its pixels match, and x rises, so front() is
    // the leftmost match and back() the rightmost. y1 is exclusive like x1.
    std::vector<int> columns;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (isColour(canvas.at(x, y), r, g, b)) {
                columns.push_back(x);
                break;
            }
    return columns;
}

TEST(CEditorOverlayPixels, TheHeaderFramesItsTitleBoxWithBracketsAndCentresTheTitle)
{
    skinmodeltest::InstalledModel skin{""};
    skin.load({{"editor/skin.txt", kOverlaySkin}});
    displaytest::AggCanvas canvas(200, 20);
    canvas.paint(CColor(0, 0, 0, 255));
    Merra::CEditorOverlayHeader header(CRect(0, 0, 200, 20));
    header.setText("TITLE");
    header.draw(canvas.context());
    // The title is measured with the font the header is expected to draw it in, and 4 is added for
    // the box. A title 36 wide gives a box of 40 centred on 100, so left is 80 and right is 120.
    canvas.context()->setFont(&Merra::kFontOswald, 13.0, 1);
    const double width = double(canvas.context()->getStringWidth("TITLE")) + 4.0;
    canvas.finish();
    const int left = int(100.0 - width / 2.0);
    const int right = int(100.0 + width / 2.0);
    // The bracket corners: on the box's outer pixel rows and columns.
    EXPECT_TRUE(isColour(canvas.at(left + 3, 0), 0, 200, 255)) << "top-left arm";
    EXPECT_TRUE(isColour(canvas.at(left, 2), 0, 200, 255)) << "top-left leg";
    EXPECT_TRUE(isColour(canvas.at(right - 4, 19), 0, 200, 255)) << "bottom-right arm";
    EXPECT_FALSE(isColour(canvas.at(100, 0), 0, 200, 255)) << "no line between the brackets";
    EXPECT_FALSE(isColour(canvas.at(left - 3, 0), 0, 200, 255)) << "nothing outside the box";
    // The title's ink in the text colour, inside the box.
    const std::vector<int> ink = columnsWith(canvas, 0, 200, 3, 17, 255, 255, 255);
    ASSERT_FALSE(ink.empty());
    EXPECT_GT(ink.front(), left);
    EXPECT_LT(ink.back(), right);
}

// One switch is drawn per icon mode, on a fresh black canvas. Colours are looked for in each
// label's own columns, so text in the wrong colour is found as well as missing text.
TEST(CEditorOverlayPixels, TheSwitchDrawsTheFirstLabelBrightTheSecondDimAndTheGripInFrontWhereAsked)
{
    skinmodeltest::InstalledModel skin{""};
    skin.load({{"editor/skin.txt", kOverlaySkin}});
    const CRect a(0, 0, 100, 24), b(110, 0, 210, 24);
    struct Row {
        int32_t mode;
        const char* name;
    } const rows[] = {{0, "no icon"}, {1, "grip before the second"}, {2, "grip before the first"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        displaytest::AggCanvas canvas(220, 24);
        canvas.paint(CColor(0, 0, 0, 255));
        Merra::CInvisibleButton button(CRect(0, 0, 210, 24), nullptr, 1, nullptr, a, b, "FFT", "WAVE", row.mode);
        button.draw(canvas.context());
        canvas.finish();
        EXPECT_TRUE(isColour(canvas.at(3, 0), 0, 200, 255)) << "brackets around the first label";
        EXPECT_FALSE(isColour(canvas.at(113, 0), 0, 200, 255)) << "none around the second";
        // Rows 2 to 21 are enough for the text and leave out the outermost rows, where the
        // brackets' arms run.
        const std::vector<int> bright = columnsWith(canvas, 0, 100, 2, 22, 255, 255, 255);
        const std::vector<int> dim = columnsWith(canvas, 110, 210, 2, 22, 255, 120, 0);
        ASSERT_FALSE(bright.empty());
        ASSERT_FALSE(dim.empty());
        EXPECT_TRUE(columnsWith(canvas, 0, 100, 2, 22, 255, 120, 0).empty()) << "the first label is not dim";
        EXPECT_TRUE(columnsWith(canvas, 110, 210, 2, 22, 255, 255, 255).empty()) << "the second is not bright";
        // The grip's dots sit at a third and two thirds of 0.8 x 19 from the label's left, on
        // the rows at a quarter, a half and three quarters of 19 around the middle.
        const double top = 12.0 - 19.0 / 2.0;
        // Counts how many of the six expected dots, two columns by three rows, show ink of the
        // given colour. With left at 0 the columns fall on 5 and 10, and with top at 2.5 the rows
        // fall on 7, 12 and 17.
        const auto gripInk = [&](double left, int r, int g, int bl) {
            int dots = 0;
            for (float column : {0.33f, 0.66f})
                for (float fraction : {0.25f, 0.5f, 0.75f}) {
                    // A dot about 2 px wide: some pixel beside its centre is at least half inked.
                    const int cx = int(std::lround(left + column * 15.2)), cy = int(std::lround(top + fraction * 19.0));
                    // The four pixels that meet at the rounded centre are tried. A full channel of
                    // 255 becomes 191 with a tolerance of 64, so 127 to 255 passes; a channel of 0
                    // becomes 64 and passes up to 128. Black fails, since the red it needs is
                    // missing.
                    bool inked = false;
                    for (int dy = -1; dy <= 0; ++dy)
                        for (int dx = -1; dx <= 0; ++dx)
                            inked = inked || isColour(canvas.at(cx + dx, cy + dy), r / 2 + 64, g / 2 + 64, bl / 2 + 64, 64);
                    dots += inked;
                }
            return dots;
        };
        // The count has to be all six or none, so half a grip fails in either case, and so does a
        // grip beside the wrong label.
        EXPECT_EQ(gripInk(a.left, 255, 255, 255), row.mode == 2 ? 6 : 0);
        EXPECT_EQ(gripInk(b.left, 255, 120, 0), row.mode == 1 ? 6 : 0);
    }
}

}  // namespace

}  // namespace editoroverlaytest
