// The vinyl simulator's and the mini chain's editors as the effect host builds them: the vinyl
// panel that scrolls under the preset strip and its menus; the mini chain's sync menu and its
// undo records, the mini envelope display's grid, level scale, fixed zoom and play marker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "../CenterAreaFixtures.h"
#include "FXStereoVintageFixtures.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CScrollView.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/fx/CFXMiniChainEditor.h"
#include "source/editor/fx/CFXVinylSimulatorEditor.h"
#include "source/editor/fx/CMiniEnvelopeDisplay.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/effects/CFXMiniChain.h"

namespace {

using fxstereovintagetest::boundId;
using fxstereovintagetest::kInsertBus;
using Merra::CRect;

// Effect ids for place(), not to be mixed up with the parameter ids in the walk string and the
// menu table.
constexpr int32_t kVinylId = 20;
constexpr int32_t kMiniChainId = 18;

// The panel's children as words, frames and modulation knobs left out.
std::string vinylPanelWalk(Merra::CViewContainer* panel)
{
    std::string walk;
    auto add = [&walk](const std::string& word) { walk += (walk.empty() ? "" : " ") + word; };
    // The first cast that matches names the view. One that matches none is passed over silently,
    // which is how the frames and modulation knobs stay out.
    for (int32_t i = 0; i < panel->getNbViews(); ++i) {
        Merra::CView* view = panel->getView(i);
        if (dynamic_cast<Merra::CLabelLayer*>(view))
            add("labels");
        else if (auto* button = dynamic_cast<Merra::CCommonFXButton*>(view))
            add("button:" + std::to_string(boundId(button->getParameter())));
        else if (auto* dial = dynamic_cast<Merra::CCoronaDial*>(view))
            add("dial:" + std::to_string(boundId(dial->getParameter())));
        else if (auto* menu = dynamic_cast<Merra::CCustomOptionMenu*>(view))
            add("menu:" + std::to_string(boundId(menu->getParameter())));
        else if (auto* box = dynamic_cast<Merra::Merra_TextEdit*>(view))
            add("box:" + std::to_string(boundId(box->getParameter())));
    }
    return walk;
}

// The sum of every channel of every pixel inside the rectangle.
long inkIn(const displaytest::Canvas& canvas, const CRect& r)
{
    // Right and bottom edges are left out, so adjoining rectangles share no pixel. A pixel adds at
    // most 765, so the largest area used here, 572 by 160, stays near 70 million and fits even a
    // 32-bit long.
    long sum = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const Merra::CColor c = canvas.at(x, y);
            sum += c.red + c.green + c.blue;
        }
    return sum;
}

class FXVinylMiniChainTest : public fxstereovintagetest::FXStereoVintageTest {};

TEST_F(FXVinylMiniChainTest, TheVinylPanelHoldsEveryControlButTheSixPositionsAndScrollsAlone)
{
    place(kInsertBus, kVinylId);
    auto* editor = dynamic_cast<Merra::CFXVinylSimulatorEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->getPresetBrowser(), nullptr);
    Merra::CScrollView* scroll = editor->getScrollView();
    ASSERT_NE(scroll, nullptr);
    // The strip under everything, then the scrolling panel.
    int32_t browserAt = -1;
    int32_t scrollAt = -1;
    for (int32_t i = 0; i < editor->getNbViews(); ++i) {
        if (editor->getView(i) == editor->getPresetBrowser())
            browserAt = i;
        if (editor->getView(i) == scroll)
            scrollAt = i;
    }
    EXPECT_LT(browserAt, scrollAt);
    // The style is a set of bits, so only the scroll bar's own are compared and other flags may be
    // set.
    EXPECT_EQ(scroll->getStyle() & Merra::CScrollView::kVerticalScrollbar, Merra::CScrollView::kVerticalScrollbar);
    ASSERT_NE(scroll->getVerticalScrollbar(), nullptr);
    EXPECT_EQ(scroll->getVerticalScrollbar()->getDrawer(), Merra::getBrowserScrollBarDrawer());
    // The bounds come from the skin, so the test follows a changed layout. The visible part starts
    // at the panel's top but ends at the display's height, which cuts off the rest of the taller
    // panel.
    const CRect panelPos = Merra::getSkinFile()->getRect("fx.insertfx.durovirev.container.pos");
    EXPECT_EQ(scroll->getViewSize().top, panelPos.top);
    EXPECT_EQ(scroll->getViewSize().bottom, Merra::getSkinFile()->getRect("fx.display.pos").getHeight());
    // Everything about the wheel below depends on this: a panel that fits its view would have
    // nowhere to scroll.
    ASSERT_GT(panelPos.getHeight(), scroll->getViewSize().getHeight()) << "the factory panel needs the scroll bar";

    // Some rows pair a dial with a menu on the next id, such as dial:11 with menu:12, and dial:19
    // has no box of its own.
    const std::string walk =
        "labels button:1 dial:0 box:0 dial:14 box:14 dial:15 box:15 dial:23 box:23 dial:24 box:24 dial:16 box:16 "
        "dial:17 box:17 dial:10 box:10 dial:11 menu:12 dial:6 box:6 dial:7 menu:8 dial:18 box:18 dial:19 dial:21 "
        "box:21 menu:22 dial:3 box:3 menu:4 dial:25 box:25 menu:26";
    EXPECT_EQ(vinylPanelWalk(editor->getPanel()), walk);
    // A set, since a dial and its box bind the same id and should count once.
    std::set<int32_t> bound;
    for (int32_t i = 0; i < editor->getPanel()->getNbViews(); ++i)
        if (auto* control = dynamic_cast<Merra::CControl*>(editor->getPanel()->getView(i)))
            bound.insert(boundId(control->getParameter()));
    for (int32_t id : {2, 5, 9, 13, 20, 27})
        EXPECT_EQ(bound.count(id), 0u) << id;
    // The 22 bound ids and the six left out above make up 0 to 27 without a gap.
    EXPECT_EQ(bound.size(), size_t(22));
    centerareatest::writeFramePngIfAsked(frame.get(), "fx_vinyl", 1.0);

    // The wheel over the panel moves the controls' pixels; the preset strip's stay.
    const CRect strip = editor->getPresetBrowser()->getViewSize();
    const CRect lowerRows(0, 160, 572, 320);
    const auto before = paint();
    // Button 5 is the X11 wheel turned down. Each step is a press alone, at a point inside the
    // rows compared below.
    send(gui::RawInput::kButtonPress, 300, 200, 5, 0);
    send(gui::RawInput::kButtonPress, 300, 200, 5, 0, 20);
    send(gui::RawInput::kButtonPress, 300, 200, 5, 0, 20);
    // Several idle passes, so that a scroll carried out over time has moved before the second
    // picture is taken.
    for (int i = 0; i < 20; ++i)
        idle();
    const auto after = paint();
    EXPECT_EQ(inkIn(*before, strip), inkIn(*after, strip));
    EXPECT_NE(inkIn(*before, lowerRows), inkIn(*after, lowerRows));
    EXPECT_GT(scroll->getScrollOffset().y, 0.0) << "moved down the panel";
    fx().refreshEditors();
    // The editor is asked for again after the refresh, so neither it nor its panel needs to be the
    // same object as before.
    EXPECT_EQ(vinylPanelWalk(dynamic_cast<Merra::CFXVinylSimulatorEditor*>(editorOf(kInsertBus))->getPanel()), walk);
}

TEST_F(FXVinylMiniChainTest, EachVinylMenuEntrySetsItsValue)
{
    CInsertFX* effect = place(kInsertBus, kVinylId);
    auto* editor = dynamic_cast<Merra::CFXVinylSimulatorEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    struct Menu {
        int32_t id;
        std::vector<std::string> entries;
    };
    const Menu menus[] = {
        {12, {"Type 1", "Type 2", "Type 3", "Type 4"}}, {8, {"Type 1", "Type 2", "Type 3", "Type 4"}},
        {22, {"33 RPM", "45 RPM"}}, {4, {"60 Hz", "50 Hz"}}, {26, {"High", "Low"}},
    };
    for (const Menu& m : menus) {
        SCOPED_TRACE(m.id);
        Merra::CCustomOptionMenu* menu = nullptr;
        // Found by the parameter it is bound to and not by its place, so a reordered panel breaks
        // the walk test and not this one.
        for (int32_t i = 0; i < editor->getPanel()->getNbViews(); ++i)
            if (auto* found = dynamic_cast<Merra::CCustomOptionMenu*>(editor->getPanel()->getView(i)))
                if (boundId(found->getParameter()) == m.id)
                    menu = found;
        ASSERT_NE(menu, nullptr);
        // The modulatable menu is a menu as well and would pass the search above, so it is ruled
        // out by its own type.
        EXPECT_EQ(dynamic_cast<Merra::CCustomOptionMenuModable*>(menu), nullptr) << "a plain menu";
        ASSERT_EQ(menu->getNbEntries(), int32_t(m.entries.size()));
        Ostra::ParameterProperty* parameter = effect->getProperty(m.id);
        // Runs from the last entry down to 0. A parameter standing at 0 then has to move at each
        // choice, and each one is left at its first entry.
        for (int32_t i = int32_t(m.entries.size()) - 1; i >= 0; --i) {
            EXPECT_EQ(menu->getEntry(i)->getTitle(), m.entries[size_t(i)]);
            // The menu's own listener is handed over, so the choice travels the same way to the
            // parameter as a user's would.
            menu->choose(i, menu->getListener());
            // The entry number is the parameter's plain value: choosing the third entry has to
            // read back as 2. The tolerance covers the rounding on the way through the normalized
            // value.
            EXPECT_NEAR(parameter->fromNormalized(parameter->getNormalized()), double(i), 1e-4);
        }
    }
}

// ---- Mini chain without undo history --------------------------------------------------------

// The software context, noting the texts and lines drawn besides the pixels.
class MiniDisplayNotingContext : public Merra::CDrawContext_AGG {
public:
    MiniDisplayNotingContext() : CDrawContext_AGG(nullptr, nullptr, nullptr) {}
    // Notes the call and then draws for real, handing back the base class's result, so drawing
    // code that uses the returned number behaves as it would without the notes.
    float drawString(const char* text, const CRect& rect, bool useFontColour, Merra::CTextAlignment alignment) override
    {
        texts.emplace_back(text);
        boxes.push_back(rect);
        return CDrawContext_AGG::drawString(text, rect, useFontColour, alignment);
    }
    void drawLine(double x1, double y1, double x2, double y2) override
    {
        // The rectangle merely carries two end points here, so a line drawn backwards gives a left
        // greater than its right.
        lines.push_back(CRect(x1, y1, x2, y2));
        CDrawContext_AGG::drawLine(x1, y1, x2, y2);
    }
    // Texts and boxes grow together, one of each per string: boxes[i] is where texts[i] was drawn.
    std::vector<std::string> texts;
    std::vector<CRect> boxes;
    std::vector<CRect> lines;  // (x1, y1, x2, y2)
};

class MiniDisplayNotingCanvas {
public:
    // Four bytes for each of 600 by 400 pixels, all zero at the start. The plots used below fit
    // inside.
    MiniDisplayNotingCanvas() : pixels(size_t(600) * 400 * 4, 0)
    {
        renderer.attach(pixels.data(), 600, 400, 600 * 4);
        context.setRenderer(&renderer);
        context.resetClipRect();
    }
    // The order of these members matters. The renderer points into the pixels and the context at
    // the renderer, and as members are destroyed in reverse, each one goes before what it points
    // to.
    std::vector<uint8_t> pixels;
    Merra::CAggRenderer renderer;
    MiniDisplayNotingContext context;
};

class FXMiniChainDisplayTest : public fxstereovintagetest::FXStereoVintageTest {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use the three
    // pointers without checking them again.
    void SetUp() override
    {
        FXStereoVintageTest::SetUp();
        chain = dynamic_cast<CFXMiniChain*>(place(kInsertBus, kMiniChainId));
        ASSERT_NE(chain, nullptr);
        editor = dynamic_cast<Merra::CFXMiniChainEditor*>(editorOf(kInsertBus));
        ASSERT_NE(editor, nullptr);
        display = editor->getEnvelopeDisplay();
        ASSERT_NE(display, nullptr);
    }
    CFXMiniChain* chain = nullptr;
    Merra::CFXMiniChainEditor* editor = nullptr;
    Merra::CMiniEnvelopeDisplay* display = nullptr;
};

TEST_F(FXMiniChainDisplayTest, TheEditorLaysOutTheDisplayMixAndItsTwoMenus)
{
    EXPECT_STREQ(editor->getClassName(), "CFXMiniChainEditor");
    EXPECT_STREQ(display->getClassName(), "CMiniEnvelopeDisplay");
    for (const char* kind : {"CMiniEnvelopeDisplay", "CNPointEnvelopeDisplay", "Merra_NPointEnvelopeDisplay", "CControl", "CView"})
        EXPECT_TRUE(display->isTypeOf(kind)) << kind;
    // The display reports its changes to the editor and works on the effect's own envelope, not a
    // copy, so an edit in the display is an edit of the effect.
    EXPECT_EQ(display->getChangeListener(), editor);
    EXPECT_EQ(display->getEnvelope(), chain->getEnvelope());
    EXPECT_EQ(editor->getSyncMenu()->getTag(), Merra::CFXMiniChainEditor::kSyncTag);
    // The sync mode is no parameter: it is read and set on the effect directly. The editor
    // therefore has to tell this menu by its tag and bring it up to date by hand, while the scale
    // menu is bound as usual.
    EXPECT_EQ(editor->getSyncMenu()->getParameter(), nullptr);
    EXPECT_EQ(boundId(editor->getScaleMenu()->getParameter()), CFXMiniChain::kScale);
    std::vector<std::string> sync;
    for (int32_t i = 0; i < editor->getSyncMenu()->getNbEntries(); ++i)
        sync.push_back(editor->getSyncMenu()->getEntry(i)->getTitle());
    EXPECT_EQ(sync, (std::vector<std::string>{"First Note", "Host Sync", "Seq. BD", "Seq. Start"}));
    centerareatest::writeFramePngIfAsked(frame.get(), "fx_minichain", 1.0);
    // Both copies go through one loop as plain views, hence the cast. Each must give its own class
    // name, and forget() gives up the reference the copy was born with.
    for (Merra::CView* copy : {static_cast<Merra::CView*>(editor->newCopy()), display->newCopy()}) {
        EXPECT_STREQ(copy->getClassName(), copy->isTypeOf("CFXGenericEditor") ? "CFXMiniChainEditor" : "CMiniEnvelopeDisplay");
        copy->forget();
    }

    // A preset's sync mode reaches the menu; every zoom asked for stays 1.0.
    chain->setSyncMode(2);
    // The effect was changed behind the editor's back; the notification alone has to bring the
    // menu along, with no idle pass.
    editor->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(editor->getSyncMenu()->getCurrentIndex(false), 2);
    // Values on both sides of 1, so neither zooming in nor zooming out gets through.
    for (float zoom : {400.0f, 0.25f, 5000.0f})
        display->setTimeZoom(zoom);
    EXPECT_EQ(display->getTimeZoom(), 1.0f);

    fx().refreshEditors();
    EXPECT_NE(editor->getSyncMenu(), nullptr);
    // The menu is fetched anew after the rebuild and must show mode 2 again, which it can only
    // have from the effect.
    EXPECT_EQ(editor->getSyncMenu()->getCurrentIndex(false), 2);
    chain->setSyncMode(0);
}

TEST_F(FXMiniChainDisplayTest, TheGridReadsTheTimeScalesQuartersAtTopAndBottom)
{
    struct Case {
        int32_t scale;
        std::vector<std::string> texts;
    };
    // Each label appears twice, at the top and at the bottom of its line. The three lines stand at
    // the quarters of the whole width: for scale 0 that is 1/8, so 1/32, 2/32 written as 1/16, and
    // 3/32. Each further scale doubles the width.
    const Case cases[] = {
        {0, {"1/32", "1/32", "1/16", "1/16", "3/32", "3/32"}},
        {1, {"1/16", "1/16", "1/8", "1/8", "3/16", "3/16"}},
        {2, {"1/8", "1/8", "1/4", "1/4", "3/8", "3/8"}},
    };
    const CRect plot(10, 20, 410, 220);
    Ostra::ParameterProperty* scale = chain->getProperty(CFXMiniChain::kScale);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        scale->setNormalized(scale->toNormalized(double(c.scale)), 0);
        // A new canvas for each case, because the noted texts and lines add up over the life of a
        // context.
        MiniDisplayNotingCanvas canvas;
        display->drawGrid(&canvas.context, plot);
        EXPECT_EQ(canvas.context.texts, c.texts);
        ASSERT_EQ(canvas.context.lines.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            // The plot is 400 wide from x = 10, so the quarters fall on 110, 210 and 310. The half
            // added puts a one-pixel line on the centre of a pixel column and not across two.
            const double x = std::floor(double(k + 1) * 100.0 + 10.0) + 0.5;
            // The lines run from 28 to 212, leaving 8 pixels at each end of the plot for the
            // labels, whose boxes are 20 wide and centred on the line.
            EXPECT_EQ(editortest::text(canvas.context.lines[size_t(k)]), editortest::text(CRect(x, 28, x, 212)));
            EXPECT_EQ(editortest::text(canvas.context.boxes[size_t(2 * k)]), editortest::text(CRect(x - 10, 20, x + 10, 28)));
            EXPECT_EQ(editortest::text(canvas.context.boxes[size_t(2 * k + 1)]),
                      editortest::text(CRect(x - 10, 212, x + 10, 220)));
        }
    }
    scale->setNormalized(scale->toNormalized(1.0), 0);
}

TEST_F(FXMiniChainDisplayTest, TheLevelScaleLabelsSitOverTheirLines)
{
    MiniDisplayNotingCanvas canvas;
    display->drawLevelGrid(&canvas.context, CRect(10, 20, 410, 220));
    // The drawing order is part of the check: 0% comes first and the rest follow from the top
    // down.
    EXPECT_EQ(canvas.context.texts, (std::vector<std::string>{"0%", "75%", "50%", "25%"}));
    // Each box ends on its level. In a plot from 20 to 220, 75% lies at 20 + 200 * 0.25 = 70, so
    // its box of 8 starts at 62; 0% lies at 220 and starts at 212.
    const std::vector<double> tops = {212, 62, 112, 162};
    for (size_t i = 0; i < tops.size(); ++i)
        EXPECT_EQ(editortest::text(canvas.context.boxes[i]), editortest::text(CRect(13, tops[i], 53, tops[i] + 8)));
    ASSERT_EQ(canvas.context.lines.size(), 3u) << "none under 0%";
    // The levels 70, 120 and 170, moved by half a pixel for a sharp line.
    const std::vector<double> ys = {70.5, 120.5, 170.5};
    for (size_t i = 0; i < ys.size(); ++i)
        EXPECT_EQ(editortest::text(canvas.context.lines[i]), editortest::text(CRect(15.5, ys[i], 409.5, ys[i])));

    // Under 8 pixels every box starts at the plot's top.
    MiniDisplayNotingCanvas flat;
    // In this plot of 6 pixels the 0% box would start at 26 - 8 = 18, above the plot, so it is
    // held at 20, and the others likewise.
    display->drawLevelGrid(&flat.context, CRect(10, 20, 410, 26));
    ASSERT_EQ(flat.context.boxes.size(), 4u);
    for (const CRect& box : flat.context.boxes)
        EXPECT_EQ(box.top, 20.0);
}

TEST_F(FXMiniChainDisplayTest, TheMarkerFollowsThePlayStateOrTheFreePartOfTheCycle)
{
    struct Case {
        const char* what;
        bool running;
        int32_t index;
        float phase;
        double total, last;
        int32_t markerIndex;
        float markerPosition;
    };
    // Measured against a last time this small, the free half of the cycle is about 5e299, which a
    // double holds but a float does not. The marker must still come out as a plain 0.
    const double tiny = 1e-300;
    // While running, index and phase pass through. Otherwise the index is one higher, and the
    // positions fit (phase - 1) * last / (1 - total): "stopped" gives -0.5 * 0.25 / 0.5 = -0.25,
    // and the overrun gives -0.75 * 0.5 / -0.5 = 0.75. A last time of 0 counts as 1, so -0.2 / 0.5
    // = -0.4. With no free part left the position is 0 and nothing is divided by zero.
    const Case cases[] = {
        {"running", true, 2, 0.4f, 0.5, 0.25, 2, 0.4f},
        {"stopped", false, 0, 0.5f, 0.5, 0.25, 1, -0.25f},
        {"last point without time", false, 1, 0.8f, 0.5, 0.0, 2, -0.4f},
        {"no points", false, -1, -1.0f, 0.0, 1.0, 0, -2.0f},
        {"the points fill the cycle", false, 0, 0.5f, 1.0, 0.5, 1, 0.0f},
        {"the points overrun the cycle", false, 0, 0.25f, 1.5, 0.5, 1, 0.75f},
        {"a free part beyond float", false, 0, 0.5f, 0.5, tiny, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Start values that no case expects, so a path that leaves an output unwritten fails.
        int32_t index = 99;
        float position = 99.0f;
        Merra::CMiniEnvelopeDisplay::markerOf(c.running, c.index, c.phase, c.total, c.last, index, position);
        EXPECT_EQ(index, c.markerIndex);
        EXPECT_FLOAT_EQ(position, c.markerPosition);
    }

    // The timer keeps the marker; the drawn one takes it at the idle pass, a position outside
    // 0..1 (or not a number) as 0.
    display->onTimer(15);
    // Read before the idle pass, to compare what the timer worked out with what the drawing is
    // then given.
    const int32_t timerIndex = display->getMarkerIndex();
    idle();
    int32_t index = -5;
    float fraction = -5.0f;
    display->getPlayMarker(0, index, fraction);
    EXPECT_EQ(index, timerIndex);
    EXPECT_GE(fraction, 0.0f);
    EXPECT_LE(fraction, 1.0f);
    // Comparisons with a NaN are all false, so a limit written as "below 0 or above 1" would let
    // it through; it needs its own care. This call reaches the drawn marker directly, with no idle
    // pass between.
    display->setPlayPosition(1, std::numeric_limits<float>::quiet_NaN());
    display->getPlayMarker(0, index, fraction);
    EXPECT_EQ(fraction, 0.0f);
}

TEST_F(FXMiniChainDisplayTest, UndoRecordsApplyOnlyWithTheirTagAndWholeSize)
{
    // Four tag bytes, then the mode before (0) and the mode after (1), four bytes each with the
    // low byte first. One record thus serves both directions, and the last argument of applyUndo
    // picks the half.
    const uint8_t sync[12] = {0x63, 0x6E, 0x79, 0x73, 0, 0, 0, 0, 1, 0, 0, 0};
    chain->setSyncMode(0);
    editor->applyUndo(sync, 12, false);
    EXPECT_EQ(chain->getSyncMode(), 1) << "redo: the mode after";
    EXPECT_EQ(editor->getSyncMenu()->getCurrentIndex(false), 1) << "the menu follows";
    editor->applyUndo(sync, 12, true);
    EXPECT_EQ(chain->getSyncMode(), 0) << "undo: the mode before";

    // Short, cut or foreign records change nothing (the sanitizers watch the reads).
    std::vector<uint8_t> shortSync(sync, sync + 11);
    editor->applyUndo(shortSync.data(), int32_t(shortSync.size()), false);
    // The right size with another tag. Both bad records are applied as a redo, which would set the
    // mode to 1 if either were accepted, so the 0 checked below covers both.
    std::vector<uint8_t> foreign(sync, sync + 12);
    std::memcpy(foreign.data(), "dcba", 4);
    editor->applyUndo(foreign.data(), 12, false);
    EXPECT_EQ(chain->getSyncMode(), 0);

    // Copied by value, since a pointer would show the envelope's changed point and the comparison
    // at the end could not fail.
    const libFX::NPoint first = *chain->getEnvelope()->getPoint(0);
    const int32_t points = chain->getEnvelope()->numPoints;
    // The two sizes in the header claim 100 bytes each, but after the 12 bytes of header only 10
    // follow.
    std::vector<uint8_t> cut = {0x76, 0x6E, 0x65, 0x75, 100, 0, 0, 0, 100, 0, 0, 0};
    cut.resize(22, 0xAB);
    editor->applyUndo(cut.data(), int32_t(cut.size()), false);
    // Tried in both directions, because undo and redo use different parts of a record and each has
    // to check the sizes.
    editor->applyUndo(cut.data(), int32_t(cut.size()), true);
    // Both sizes have all bits set, which is -1 when signed. Added up in 32 bits, 12 - 1 - 1 = 10
    // is less than the record's 12 bytes, so a check of the sum alone would let it pass.
    std::vector<uint8_t> huge = {0x76, 0x6E, 0x65, 0x75, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    editor->applyUndo(huge.data(), int32_t(huge.size()), true);
    // The count and the first point together show that the envelope was neither resized nor
    // overwritten from its start.
    EXPECT_EQ(chain->getEnvelope()->numPoints, points);
    EXPECT_EQ(chain->getEnvelope()->getPoint(0)->timeMs, first.timeMs);
    EXPECT_EQ(chain->getEnvelope()->getPoint(0)->level, first.level);
}

}  // namespace
