// The routing list over a real core in a test editor's frame on the fake window system: the rows
// a route table gives, their labels and slider pixels, and every edit through window input, with
// the undo steps the edits record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "framework/IPluginParameter.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDependentModuleCaller.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/routing/CGenericModuleRouteView.h"
#include "source/editor/routing/CGenericRouteModuleData.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/routing/ProcessingEntry.h"
#include "source/engine/routing/RouteTable.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CUndoManager.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FakeFrameWindow.h"
#include "support/engine/EngineTestHarness.h"
#include "editor/routing/RouteTestTables.h"

namespace routelisttest {

using Merra::CGenericRouteModuleData;
using Merra::CPoint;
using Merra::CRect;

// A hand-driven millisecond clock. input() moves it on with every event, and tests add to it
// directly to let time pass without input. It is a global that no test resets, so only differences
// between two readings mean anything.
uint32_t routeListTicks = 100000;
uint32_t routeListTickSource() { return routeListTicks; }

// Catches the "Go to" message the list sends to its frame.
class GoToRecorder : public Merra::CView {
public:
    // The empty rectangle keeps the recorder off the window's surface; it sits in the frame only
    // to receive messages.
    GoToRecorder() : CView(CRect(0, 0, 0, 0)) {}
    // The comparison is between pointers, not texts, so the sender has to pass this very constant.
    // Every message, recorded or not, still goes on to the base class, whose result is returned.
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        if (message == Notify::ShowDependendModule)
            if (auto* caller = dynamic_cast<Merra::CDependentModuleCaller*>(sender))
                calls.emplace_back(caller->moduleType, caller->moduleIndex);
        return CView::notify(sender, message);
    }
    // Module type first, then module index, in the order the requests arrived.
    std::vector<std::pair<int32_t, int32_t>> calls;
};

using routetest::routeOf;

// Each test follows one path: build() writes a route table into the core and puts a list on it,
// the geometry helpers turn rows into window pixels, and input() sends raw events through the fake
// window. The results are then read from the live table, the model and the undo steps. Row numbers
// can change with every edit or drag, so tests look rows up again instead of keeping them.
class RouteListInWindow : public testing::Test {
protected:
    static constexpr int kWidth = 200, kHeight = 700;

    void SetUp() override
    {
        // The clock goes in before the window opens, so nothing in the window's life is timed by
        // another source.
        Merra::installTickCountSource(&routeListTickSource);
        window.open(CRect(0, 0, kWidth, kHeight), &editor);
        frame->addView(recorder);
        core().getUndoManager()->clear();
    }
    void TearDown() override
    {
        // A test that removes the list itself must either set view to null or build another one
        // before it ends; otherwise this would remove the same view a second time.
        if (view)
            frame->removeView(view, true);
        // Done after the list is gone, so the view spends its whole life on the test's clock.
        Merra::installTickCountSource(nullptr);
    }
    CQuorvel& core() { return engine.core(); }
    // The table of the owner's slot holds exactly these routes; then the list is built on it.
    // Canonical: laid out as the engine keeps a table (markers, send places, an output).
    void build(int32_t ownerKind, int32_t slot, const std::vector<route_t>& routes, bool canonical = false)
    {
        // This points into the core's own storage, which the list then reads, so a later write
        // through table() changes what the list shows without recording an undo step.
        route_t* table = core().getRouteTable(ownerKind, slot);
        // Zeroed records give no rows: an empty route list ends up with just the two trailing
        // rows. The cast to void* tells the compiler that overwriting the records bytewise is
        // intended.
        std::memset(static_cast<void*>(table), 0, sizeof(route_t) * kRouteTableUsed);
        // The loop has no bound of its own, so routes may hold at most kRouteTableUsed entries;
        // the full-table test passes exactly that many.
        for (size_t i = 0; i < routes.size(); ++i)
            table[i] = routes[i];
        if (canonical) {
            // The layout step may add and move records, so tests with a canonical table find their
            // rows by label or type. Without it, row n is simply the nth route passed in, as long
            // as each one gives a row.
            applyRouteEntry(table);
            core().rebuildRouting();  // the engine attaches its targets
        }
        view = new Merra::CGenericModuleRouteView(CRect(0, 0, 160, kHeight), frame.get(), &core(), ownerKind, slot);
        frame->addView(view);
        // The tests ask for cell bounds straight after build(), so the layout has to be settled
        // here.
        view->recalculateLayout();
        // Cleared last, so that stepNames() holds only what the test itself does.
        core().getUndoManager()->clear();
    }
    CGenericRouteModuleData* model() { return view->getModel(); }
    // The row showing the label, -1 when none does.
    int32_t rowLabeled(const std::string& label)
    {
        // getLastRow() is an index and not a count, hence the inclusive bound. The first match
        // wins, and rows of height 0 are searched too.
        for (int32_t r = 0; r <= model()->getLastRow(); ++r)
            if (model()->rowLabel(model()->getRow(r)) == label)
                return r;
        return -1;
    }
    route_t* entryLabeled(const std::string& label)
    {
        const int32_t r = rowLabeled(label);
        // The pointer leads into the live table, so it shows the current state of the entry. Take
        // it again after an edit that may move entries.
        return r < 0 ? nullptr : model()->getRow(r).entry;
    }
    // The first row of the type, -1 when none.
    int32_t rowOfType(int32_t type)
    {
        // This also finds free positions, which have height 0 outside a drag and which labels()
        // therefore leaves out.
        for (int32_t r = 0; r <= model()->getLastRow(); ++r)
            if (model()->getRow(r).type == type)
                return r;
        return -1;
    }
    // Tests write through this pointer to reset a value between two gestures; such writes bypass
    // the undo handler and leave no step.
    route_t* table() { return model()->getTable(); }
    std::vector<std::string> labels()
    {
        std::vector<std::string> out;
        // Rows of height 0 are skipped, so the result is what a user would see from top to bottom.
        for (int32_t r = 0; r <= model()->getLastRow(); ++r)
            if (model()->getRow(r).height > 0)
                out.push_back(model()->rowLabel(model()->getRow(r)));
        return out;
    }
    // A point of a row (relative to its top-left corner) in window pixels.
    CPoint at(int32_t row, CPoint offset)
    {
        // Cell bounds are in the row view's coordinates, and localToFrame() changes p in place to
        // frame coordinates. The bounds are read at each call, so a point taken before a drag
        // starts can be wrong once free positions open.
        const CRect cell = view->getCellBounds(row, 0);
        CPoint p(cell.left + offset.x, cell.top + offset.y);
        view->getRowView()->localToFrame(p);
        return p;
    }
    CPoint sliderAt(int32_t row, double fraction)
    {
        const CRect& s = model()->getSliderRect();
        // Fraction 0 is the slider's left edge and 1 its right edge: on a slider 100 pixels wide,
        // 0.8 lands 80 pixels in. The height is the middle of the slider.
        return at(row, CPoint(s.left + s.getWidth() * fraction, (s.top + s.bottom) / 2));
    }
    CPoint switchOf(int32_t row)
    {
        const CRect& s = model()->getSwitchRect();
        return at(row, CPoint((s.left + s.right) / 2, (s.top + s.bottom) / 2));
    }
    CPoint labelOf(int32_t row)
    {
        const CRect& l = model()->getLabelRect();
        // Measured from the label's right edge, so the label must be wider than 20 pixels for the
        // point to lie on it. The same point serves to open the menu and to start a row drag.
        return at(row, CPoint(l.right - 20, (l.top + l.bottom) / 2));
    }
    // Lets gapMs pass, then delivers one event and handles it before returning, so a test can
    // check the outcome on the next line. The default gap of 700 ms separates one gesture from the
    // next; the double-click test passes 60 instead.
    void input(gui::RawInput::Type type, const CPoint& p, uint32_t state, uint32_t button, uint64_t gapMs = 700)
    {
        gui::RawInput raw;
        raw.type = type;
        // Fractions of a pixel are cut off here, which is why slider values are compared with a
        // tolerance of about a pixel.
        raw.x = int(p.x), raw.y = int(p.y);
        raw.state = state;
        raw.button = button;
        // The event's time stamp and the tick count advance by the same amount, because the code
        // under test may use either one. The time is moved first, so the event carries the new
        // time.
        raw.timeMs = window.time += gapMs;
        routeListTicks += uint32_t(gapMs);
        // script() only queues the event; without pump() the frame would not have seen it yet.
        window.fake->script(window.native->handle(), raw);
        window.fake->pump();
    }
    static uint32_t maskOf(uint32_t button)
    {
        // Any button other than 2 and 3 is treated as the left one.
        return button == 3 ? gui::kXButton3Mask : button == 2 ? gui::kXButton2Mask : gui::kXButton1Mask;
    }
    void click(const CPoint& p, uint32_t button = 1, uint64_t holdMs = 50)
    {
        input(gui::RawInput::kButtonPress, p, 0, button);
        // The state is the one just before the event, as in X11: a press does not yet carry its
        // own button, while a release still does. holdMs is the time between the two, which
        // decides between a short click and a long press.
        input(gui::RawInput::kButtonRelease, p, maskOf(button), button, holdMs);
    }
    void drag(const CPoint& from, const CPoint& to, uint32_t button = 1, uint32_t modifiers = 0)
    {
        // Modifiers are held from the press to the release. A single motion jumps to the end
        // point, and the release follows 40 ms after the press.
        input(gui::RawInput::kButtonPress, from, modifiers, button);
        input(gui::RawInput::kMotion, to, maskOf(button) | modifiers, 0, 20);
        input(gui::RawInput::kButtonRelease, to, maskOf(button) | modifiers, button, 20);
    }
    std::vector<std::string> stepNames()
    {
        CUndoManager* undo = core().getUndoManager();
        std::vector<std::string> names;
        // Oldest step first. Each index below the count must yield a name, since a std::string
        // cannot be built from a null pointer.
        for (int32_t i = 0; i < undo->getStepCount(); ++i) {
            const char* name = nullptr;
            undo->getStepName(i, &name);
            names.push_back(name);
        }
        return names;
    }
    // The pixels of one row as the list draws it.
    std::unique_ptr<displaytest::Canvas> drawRow(int32_t row, Merra::CColor background = Merra::CColor(0, 0, 0, 255),
                                                 displaytest::Backend backend = displaytest::Backend::kOpenGL)
    {
        // The canvas has the size of the cell and the row is drawn at its origin, so pixel
        // coordinates here match the model's slider, switch and label rectangles without any
        // offset.
        const CRect cell = view->getCellBounds(row, 0);
        auto canvas = displaytest::makeCanvas(backend, int(cell.getWidth()), int(cell.getHeight()));
        // The background shows through wherever the row's picture is transparent, so a test can
        // choose a colour that sets the chain line and the margins apart.
        canvas->paint(background);
        model()->dbDrawCell(canvas->context(), CRect(0, 0, cell.getWidth(), cell.getHeight()), row, 0, 0, view);
        // Drawing must be finished before any pixel is read.
        canvas->finish();
        return canvas;
    }

    // Members are destroyed in reverse order, so the window and editor go away while the engine
    // they work on still exists. The editor takes the host's address, which is why the host comes
    // before it.
    enginetest::EngineTestHarness engine;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, kWidth, kHeight};
    testsupport::FakeFrameWindow window;
    // This is a reference to the window's pointer and not to a frame, so it is valid before open()
    // and then shows the frame that open() made.
    std::unique_ptr<Merra::CFrame>& frame = window.frame;
    // SetUp() hands it to the frame; the fixture itself never deletes it.
    GoToRecorder* recorder = new GoToRecorder;
    Merra::CGenericModuleRouteView* view = nullptr;
};

// ---- Rows ------------------------------------------------------------------------------------

TEST_F(RouteListInWindow, TablesBecomeRowsWithTheirLabels)
{
    struct Case {
        const char* name;
        int32_t ownerKind;
        std::vector<route_t> routes;
        std::vector<std::string> expected;
    };
    // Indexes count from 0 and labels from 1: an amp with index 1 reads AMP2, and a send with
    // index 2 reads S3. The third argument of routeOf is a stage's on flag, or the factor of a
    // gain; the fourth is a send's level. A plain output leaves the two trailers in place, while
    // an AUX output replaces them.
    const Case cases[] = {
        {"empty", 3, {}, {"MST.FILTER", "OUTPUT"}},
        {"kinds 10 and 14 give no row",
         3,
         {routeOf(kRoutePlaceholder, 0), routeOf(kRouteAmp, 1), routeOf(kRouteDefaultOutput, 0)},
         {"AMP2", "MST.FILTER", "OUTPUT"}},
        {"the drum slot's AUX output ends the list",
         4,
         {routeOf(kRouteArpeggiator, 0), routeOf(kRouteOutput, CGenericRouteModuleData::kDrumAux + 2)},
         {"DRUM SQ", "AUX [SN1]"}},
        {"bus labels and sends",
         3,
         {routeOf(kRouteOutput, 3), routeOf(kRouteSend, 8, 1, 0.5f), routeOf(kRouteSend, 2, 1, 0.5f)},
         {" OUT FX3", "Send FX Bus", "S3: empty!", "MST.FILTER", "OUTPUT"}},
        {"stages by index",
         3,
         {routeOf(kRouteArpeggiator, 1), routeOf(kRoutePitch, 0), routeOf(kRouteTranceGate, 2),
          routeOf(kRouteShaper, 3), routeOf(kRouteGain, 0)},
         {"ARP2", "PITCH1", "STEP SQ.3", "SHAPER4", "GAIN", "MST.FILTER", "OUTPUT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.ownerKind, 0, c.routes);
        EXPECT_EQ(labels(), c.expected);
        // The list has to go before the next case overwrites the table under it, and the null
        // keeps TearDown() from removing it again.
        frame->removeView(view, true);
        view = nullptr;
    }
}

TEST_F(RouteListInWindow, OnlyTwoFiltersCanBeDraggedAndFreePositionsAreFlat)
{
    // The marker stands for a filter position that is free. It has a row in the model but no
    // height, so the amp follows the filter directly on screen.
    build(3, 0, {routeOf(kRouteFilter, 0), routeOf(kRouteFilterMarker, -1), routeOf(kRouteAmp, 0)});
    EXPECT_FALSE(model()->getRow(0).movable) << "a single filter stays where it is";
    EXPECT_TRUE(model()->getRow(1).freeSlot);
    EXPECT_EQ(view->getCellBounds(1, 0).getHeight(), 0) << "a free position shows only while dragging";
    input(gui::RawInput::kButtonPress, labelOf(0), 0, 1);
    input(gui::RawInput::kMotion, at(0, CPoint(70, 30)), gui::kXButton1Mask, 0, 20);
    EXPECT_FALSE(model()->isReordering());
    input(gui::RawInput::kButtonRelease, at(0, CPoint(70, 30)), gui::kXButton1Mask, 1, 20);
    frame->removeView(view, true);

    // With two filters present, both may move. They can now lie anywhere the engine's layout puts
    // them, so the rows are found by label.
    build(3, 0, {routeOf(kRouteFilter, 0, 1), routeOf(kRouteFilter, 1, 1), routeOf(kRouteAmp, 0)}, true);
    const int32_t first = rowLabeled("FILTER1");
    ASSERT_GE(first, 0);
    EXPECT_TRUE(model()->getRow(first).movable);
    EXPECT_TRUE(model()->getRow(rowLabeled("FILTER2")).movable);
    // Start the drag, then aim at the second filter as the list now lays it out.
    input(gui::RawInput::kButtonPress, labelOf(first), 0, 1);
    // The first motion only turns the press into a drag; the drop target is set by the next one.
    input(gui::RawInput::kMotion, at(first, CPoint(70, 16)), gui::kXButton1Mask, 0, 20);
    ASSERT_TRUE(model()->isReordering());
    const CPoint target = at(rowLabeled("FILTER2"), CPoint(70, 10));
    input(gui::RawInput::kMotion, target, gui::kXButton1Mask, 0, 20);
    EXPECT_EQ(model()->getDropTargetRow(), rowLabeled("FILTER2"));
    input(gui::RawInput::kButtonRelease, target, gui::kXButton1Mask, 1, 20);
    EXPECT_FALSE(model()->isReordering());
    // A filter dropped on another filter exchanges places with it, so FILTER2 now comes first.
    EXPECT_LT(rowLabeled("FILTER2"), rowLabeled("FILTER1")) << "the two filters swapped";
    EXPECT_EQ(stepNames(), std::vector<std::string>{"OSC1 route edit"});
}

TEST_F(RouteListInWindow, NoRowsWhileAPresetLoads)
{
    build(3, 0, {routeOf(kRouteAmp, 0)});
    // Three rows: AMP1, MST.FILTER and OUTPUT. While a preset is being set, the model reports none
    // at all, not even the trailers, so nothing is drawn from a half-written table.
    EXPECT_EQ(model()->dbGetNumRows(view), 3);
    view->notify(nullptr, Notify::BeginSetPreset);
    EXPECT_EQ(model()->dbGetNumRows(view), 0);
    view->notify(nullptr, Notify::EndSetPreset);
    EXPECT_EQ(model()->dbGetNumRows(view), 3);
}

TEST_F(RouteListInWindow, AFullTableWithoutAnEndRecordStopsAfter99Rows)
{
    // Every record is an amp, so no record marks the end and only the row limit can stop the walk.
    std::vector<route_t> routes(kRouteTableUsed, routeOf(kRouteAmp, 0));
    build(3, 0, routes);
    // 100 records written: the walk keeps to the 99 a table holds, plus the two trailers.
    EXPECT_EQ(model()->getLastRow(), kMaxRoutes + 1);
    EXPECT_EQ(model()->rowLabel(model()->getRow(kMaxRoutes)), "MST.FILTER");
    EXPECT_EQ(model()->rowLabel(model()->getRow(kMaxRoutes + 1)), "OUTPUT");
}

// ---- Row pictures ----------------------------------------------------------------------------

// A pixel of a skin picture, as the bitmap holds it (premultiplied, so as drawn when opaque).
Merra::CColor routePicturePixel(Merra::CBitmap& bitmap, int x, int y)
{
    // Four bytes per pixel in the order red, green, blue, alpha, with no padding between lines. In
    // a picture 160 wide, x 10 and y 2 give (2 * 160 + 10) * 4 = 1320. Nothing is checked, so the
    // caller keeps x and y inside the picture and makes sure it has a pixel buffer.
    const auto* bytes = static_cast<const uint8_t*>(bitmap.getPixelBuffer()) +
                        (size_t(y) * size_t(bitmap.getWidth()) + size_t(x)) * 4;
    return Merra::CColor(bytes[0], bytes[1], bytes[2], bytes[3]);
}

bool nearRouteColour(const Merra::CColor& a, const Merra::CColor& b, int tolerance)
{
    // Alpha is not compared. The tolerance is inclusive and applies to each channel on its own, so
    // 0 asks for equal colours.
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

TEST_F(RouteListInWindow, RowsShowTheSkinsRowPicturesAndSwitchFrames)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    ASSERT_NE(skin, nullptr);
    Merra::CBitmap* small = skin->getBitmap("osc.routing.bitmap_path_smallitem");
    Merra::CBitmap* big = skin->getBitmap("osc.routing.bitmap_path_bigitem");
    // The strip holds the switch's two states one above the other, and height_of_one is the height
    // of a single frame.
    const Merra::CSkinFile::bitmap_item_t onOff = skin->getBitmapItem("osc.routing.row.onoff");
    Merra::CBitmap* strip = skin->getBitmapByPath(onOff.bitmap_path.c_str());
    ASSERT_TRUE(small && big && strip);
    ASSERT_TRUE(small->getPixelBuffer() && big->getPixelBuffer() && strip->getPixelBuffer());
    // One row that is on, one that is off and one send at level 0, which together cover both
    // switch frames and the empty slider.
    build(3, 0, {routeOf(kRouteFilter, 0, 1), routeOf(kRouteShaper, 0, 0), routeOf(kRouteSend, 8, 1, 0.0f)});
    const int32_t on = rowLabeled("FILTER1"), off = rowLabeled("SHAPER1"), send = rowLabeled("Send FX Bus");
    ASSERT_TRUE(on >= 0 && off >= 0 && send >= 0);
    EXPECT_EQ(view->getCellBounds(on, 0).getWidth(), small->getWidth()) << "the pictures are as wide as the rows";
    EXPECT_EQ(view->getCellBounds(on, 0).getHeight(), small->getHeight());
    EXPECT_EQ(view->getCellBounds(send, 0).getHeight(), big->getHeight());

    const Merra::CColor grey(128, 128, 128, 255);
    const CRect& switchRect = model()->getSwitchRect();
    const CRect& slider = model()->getSliderRect();
    const int switchX = int((switchRect.left + switchRect.right) / 2), switchY = int((switchRect.top + switchRect.bottom) / 2);
    // The distance from the top of the switch to the sampled line, which is also the line inside
    // one frame of the strip.
    const int local = switchY - int(switchRect.top);
    for (const displaytest::Backend backend : {displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL}) {
        SCOPED_TRACE(backend == displaytest::Backend::kSoftware ? "software" : "OpenGL");
        // The software canvas has to match the picture exactly; OpenGL may differ by up to 3 in
        // each channel.
        const int tolerance = backend == displaytest::Backend::kSoftware ? 0 : 3;
        auto lit = drawRow(on, grey, backend);
        // The face right of the label, the clear margin beside the chain line, the line itself.
        const int faceX = lit->width - 12, faceY = lit->height / 2;
        // Picture pixels are premultiplied, so only a fully opaque one can be compared directly
        // with what was drawn.
        ASSERT_EQ(routePicturePixel(*small, faceX, faceY).alpha, 255);
        EXPECT_TRUE(nearRouteColour(lit->at(faceX, faceY), routePicturePixel(*small, faceX, faceY), tolerance));
        EXPECT_FALSE(nearRouteColour(lit->at(faceX, faceY), grey, 8)) << "the picture covers the list";
        EXPECT_TRUE(nearRouteColour(lit->at(10, 0), grey, 2)) << "the margin above the face is clear";
        EXPECT_LT(lit->at(lit->width / 2, 0).red, 30) << "where the chain line joins the next stage";

        // The switch shows the strip's lower frame while on, the upper one while off.
        const Merra::CColor onFrame = routePicturePixel(*strip, switchX - int(switchRect.left), onOff.height_of_one + local);
        const Merra::CColor offFrame = routePicturePixel(*strip, switchX - int(switchRect.left), local);
        // If the two frames looked alike at this point, the switch checks below would pass
        // whichever one was drawn.
        ASSERT_FALSE(nearRouteColour(onFrame, offFrame, 8));
        EXPECT_TRUE(nearRouteColour(lit->at(switchX, switchY), onFrame, tolerance));
        auto dark = drawRow(off, grey, backend);
        EXPECT_TRUE(nearRouteColour(dark->at(switchX, switchY), offFrame, tolerance));

        // The big row's picture holds the slider's track; a level of 0 leaves it bare.
        auto sendRow = drawRow(send, grey, backend);
        // The row picture starts at the row's corner, so the same coordinates address both the
        // canvas and the bitmap.
        const int trackX = int(slider.left) + 4, trackY = int(slider.top) + 3;
        EXPECT_TRUE(nearRouteColour(sendRow->at(trackX, trackY), routePicturePixel(*big, trackX, trackY), tolerance));
        EXPECT_FALSE(nearRouteColour(routePicturePixel(*big, trackX, trackY), routePicturePixel(*big, faceX, 6), 4))
            << "the track stands apart from the face";
    }
}

// ---- Slider pixels ---------------------------------------------------------------------------

// The columns of the slider's bottom line that the fill colour covers.
std::pair<int, int> filledColumns(displaytest::Canvas& canvas, const CRect& slider, const Merra::CColor& fill)
{
    // Both ends are inclusive, and {-1, -1} means that no column matched. Gaps are not noticed:
    // only the first and last matching columns are kept.
    int first = -1, last = -1;
    // The rectangle's bottom edge lies outside it, so the last line drawn is one pixel above.
    const int y = int(slider.bottom) - 1;
    for (int x = int(slider.left); x < int(slider.right); ++x) {
        const auto p = canvas.at(x, y);
        if (std::abs(p.red - fill.red) < 30 && std::abs(p.green - fill.green) < 30 &&
            std::abs(p.blue - fill.blue) < 30) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

TEST_F(RouteListInWindow, GainSlidersReadAndFillFromTheCentre)
{
    // The factor for 24 dB, the top of the range: 10 to the power 1.2, about 15.85.
    const float full = std::pow(10.0f, 24.0f / 20.0f);
    build(3, 0, {routeOf(kRouteGain, 0, 1.0f), routeOf(kRouteGain, 1, full), routeOf(kRouteGain, 2, 0.0f),
                 routeOf(kRouteGain, 3, NAN)});
    const CRect& s = model()->getSliderRect();
    char text[32];
    std::snprintf(text, sizeof(text), "%.2fdB", double(CGenericRouteModuleData::gainToDb(table()[0].flag.gain)));
    EXPECT_STREQ(text, "0.00dB");
    std::snprintf(text, sizeof(text), "%.2fdB", double(CGenericRouteModuleData::gainToDb(table()[1].flag.gain)));
    EXPECT_STREQ(text, "24.00dB");

    auto unity = drawRow(0);
    const auto none = filledColumns(*unity, s, model()->getSliderFillColor());
    // An empty result also passes, since -1 minus -1 is 0.
    EXPECT_LE(none.second - none.first, 3) << "no bar at 0 dB beyond the centre's pixels";

    auto top = drawRow(1);
    const auto right = filledColumns(*top, s, model()->getSliderFillColor());
    const int centre = int((s.left + s.right) / 2);
    // The range of -24 to 24 dB spans the slider with 0 dB at its centre, and the bar runs from
    // there to the value. At 24 dB it therefore covers everything from the centre to the right
    // edge.
    EXPECT_NEAR(right.first, centre - 1, 1) << "the bar starts at the centre";
    EXPECT_NEAR(right.second, int(s.right) - 1, 2) << "and fills the right half";

    // 0 and NaN draw as -24 dB: the left half, never an endless bar; the table keeps its value.
    for (int32_t row : {2, 3}) {
        auto low = drawRow(row);
        const auto left = filledColumns(*low, s, model()->getSliderFillColor());
        EXPECT_NEAR(left.first, int(s.left), 2) << row;
        EXPECT_NEAR(left.second, centre + 1, 2) << row;
    }
    // The limit applies to the drawing and the reading only; drawing a row must not write the
    // corrected value back.
    EXPECT_EQ(table()[2].flag.gain, 0.0f);
    // NaN is unequal even to itself, so an equality check could not show that it was kept.
    EXPECT_TRUE(std::isnan(table()[3].flag.gain));
    // The logarithm of 0 is minus infinity and that of a negative number is NaN, so both need the
    // lower limit. A factor of 1000 would be 60 dB and is held at 24.
    EXPECT_EQ(CGenericRouteModuleData::gainToDb(0.0f), -24.0f);
    EXPECT_EQ(CGenericRouteModuleData::gainToDb(NAN), -24.0f);
    EXPECT_EQ(CGenericRouteModuleData::gainToDb(-3.0f), -24.0f);
    EXPECT_EQ(CGenericRouteModuleData::gainToDb(1000.0f), 24.0f);
}

// ---- Editing ---------------------------------------------------------------------------------

TEST_F(RouteListInWindow, ASwitchClickTogglesTheStageAsOneStep)
{
    build(3, 2, {routeOf(kRouteFilter, 0, 1), routeOf(kRouteAmp, 0)}, true);
    ASSERT_NE(entryLabeled("FILTER1"), nullptr);
    click(switchOf(rowLabeled("FILTER1")));
    // The entry is looked up again after each click instead of keeping a pointer across the edit.
    EXPECT_EQ(entryLabeled("FILTER1")->flag.on, 0);
    click(switchOf(rowLabeled("FILTER1")));
    EXPECT_EQ(entryLabeled("FILTER1")->flag.on, 1);
    EXPECT_EQ(stepNames(), (std::vector<std::string>{"OSC3 route edit", "OSC3 route edit"}));
    CUndoManager* undo = core().getUndoManager();
    // Undoing to the current index takes back just the latest step. With steps 0 and 1 recorded,
    // this returns to the state between the two clicks, where the filter is off; applying the
    // index after the new current one brings step 1 back.
    undo->undoToStep(undo->getCurrentIndex());
    // Undo writes the table without going through the list, so the list is told to read it again.
    view->notify(nullptr, Notify::OscRouteChanged);
    EXPECT_EQ(entryLabeled("FILTER1")->flag.on, 0) << "undo restores the table";
    undo->applyStep(undo->getCurrentIndex() + 1);
    EXPECT_EQ(entryLabeled("FILTER1")->flag.on, 1);

    // The master filter's switch is its on parameter.
    Ostra::IPluginParameter* masterOn = core().getModuleParameter(13, 0, 0);
    ASSERT_NE(masterOn, nullptr);
    // The test compares with the opposite of the starting state, so it does not rely on what the
    // parameter is at first.
    const bool wasOn = masterOn->getNormalized() > 0.5;
    click(switchOf(rowLabeled("MST.FILTER")));
    EXPECT_EQ(masterOn->getNormalized() > 0.5, !wasOn);
}

TEST_F(RouteListInWindow, TheEnginesCompiledRouteFollowsASwitch)
{
    CModuleKeeper& keeper = engine.keeper();
    if (keeper.countActiveModules(4) == 0) {
        ASSERT_TRUE(keeper.activateFirstInactive(4));
    }
    // The canonical build matters here, because it rebuilds the engine's routing; the compiled
    // block then matches the table before the first click.
    build(3, 0, {routeOf(kRouteFilter, 0, 1), routeOf(kRouteAmp, 0), routeOf(kRouteOutput, 1, 1)}, true);
    const auto compiledFilters = [this] {
        int32_t n = 0;
        // The block is fetched on each call, since a switch click rebuilds it. The count stops at
        // the end entry or, failing that, at kMaxCompiledEntries.
        const ProcessingEntry* block = engine.dispatcher().getRoutingBlock(0);
        for (int32_t e = 0; e < kMaxCompiledEntries && block[e].kind != kEntryEnd; ++e)
            n += block[e].kind == kEntryFilter ? 1 : 0;
        return n;
    };
    ASSERT_EQ(compiledFilters(), 1);
    click(switchOf(rowLabeled("FILTER1")));
    EXPECT_EQ(compiledFilters(), 0) << "the routing was rebuilt without the bypassed filter";
    click(switchOf(rowLabeled("FILTER1")));
    EXPECT_EQ(compiledFilters(), 1);
}

TEST_F(RouteListInWindow, TheChainLineRunsThroughEveryRowButTheOutputs)
{
    build(4, 0, {routeOf(kRouteAmp, 0), routeOf(kRouteOutput, CGenericRouteModuleData::kDrumAux + 2)});
    const Merra::CColor grey(128, 128, 128, 255);
    // Samples the middle column two pixels above the row's lower edge. The grey background has red
    // 128, so a low value means the black line is there and 128 means nothing was drawn over it.
    const auto centreInk = [&](int32_t row) {
        auto canvas = drawRow(row, grey);
        return int(canvas->at(canvas->width / 2, canvas->height - 2).red);
    };
    EXPECT_LT(centreInk(rowLabeled("AMP1")), 30) << "a black line";
    EXPECT_NEAR(centreInk(rowLabeled("AUX [SN1]")), 128, 2) << "no line into an AUX output";
    frame->removeView(view, true);
    // centreInk draws through the current view, so it works on this new list as well.
    build(3, 0, {routeOf(kRouteAmp, 0)});
    EXPECT_NEAR(centreInk(rowLabeled("OUTPUT")), 128, 2);
    EXPECT_LT(centreInk(rowLabeled("MST.FILTER")), 30);
}

TEST_F(RouteListInWindow, SendDragsFollowTheMouseShiftAndRightButtonTenTimesSlower)
{
    build(3, 0, {routeOf(kRouteSend, 8, 1, 0.5f)});
    const double w = model()->getSliderRect().getWidth();
    const CPoint from = sliderAt(0, 0.5);
    // A move by a fifth of the slider's width. At normal speed it adds 0.2 to the level, giving
    // 0.7; ten times slower it adds 0.02, giving 0.52.
    const CPoint by20(from.x + w * 0.2, from.y);
    drag(from, by20);
    EXPECT_NEAR(table()[0].level, 0.7f, 0.01f);
    // Written directly to the table, so the reset adds no step and the count below stays at three.
    table()[0].level = 0.5f;
    drag(from, by20, 1, gui::kXShiftMask);
    EXPECT_NEAR(table()[0].level, 0.52f, 0.005f) << "shift";
    table()[0].level = 0.5f;
    drag(from, by20, 3);
    EXPECT_NEAR(table()[0].level, 0.52f, 0.005f) << "right button";
    EXPECT_EQ(stepNames().size(), 3u) << "each drag one step";

    // Two pixels or less is a click, and a long press sets the value under it at once.
    table()[0].level = 0.5f;
    core().getUndoManager()->clear();
    input(gui::RawInput::kButtonPress, from, 0, 1);
    input(gui::RawInput::kMotion, CPoint(from.x + 2, from.y), gui::kXButton1Mask, 0, 20);
    EXPECT_FLOAT_EQ(table()[0].level, 0.5f);
    // The release comes 420 ms after the press. That is past the short-click time, so the value is
    // set here without waiting for an idle pass, and nothing is left pending.
    input(gui::RawInput::kButtonRelease, CPoint(from.x + 2, from.y), gui::kXButton1Mask, 1, 400);
    EXPECT_NEAR(table()[0].level, 0.5f, 0.01f) << "the value at the press";
    EXPECT_FALSE(model()->hasPendingClick());
}

TEST_F(RouteListInWindow, MiddleClickResetsAndDoubleClickOpensTheEditor)
{
    build(3, 0, {routeOf(kRouteSend, 8, 1, 0.9f), routeOf(kRouteGain, 0, 4.0f)});
    // A middle click ignores where on the slider it falls: a send goes to 0.5 and a gain to a
    // factor of 1, which is 0 dB.
    click(sliderAt(0, 0.2), 2);
    EXPECT_FLOAT_EQ(table()[0].level, 0.5f);
    click(sliderAt(1, 0.2), 2);
    EXPECT_FLOAT_EQ(table()[1].flag.gain, 1.0f);
    EXPECT_EQ(stepNames().size(), 2u);

    table()[1].flag.gain = 2.0f;
    // A click and, within the double-click time, a second press.
    const CPoint p = sliderAt(1, 0.75);
    input(gui::RawInput::kButtonPress, p, 0, 1);
    input(gui::RawInput::kButtonRelease, p, gui::kXButton1Mask, 1, 30);
    EXPECT_TRUE(model()->hasPendingClick());
    // The second press comes 30 + 60 = 90 ms after the first one, before the waiting click could
    // have been committed.
    input(gui::RawInput::kButtonPress, p, 0, 1, 60);
    EXPECT_FALSE(model()->hasPendingClick()) << "the double click cancels the click";
    // The fake window system has no native field; the edit control holds the start text.
    char expected[32];
    // A factor of 2 reads as 6.02dB, the same value and unit the edit control starts with.
    std::snprintf(expected, sizeof(expected), "%.2fdB", 20.0 * std::log10(2.0));
    EXPECT_STREQ(view->getTextEditControl()->getText(), expected);
    input(gui::RawInput::kButtonRelease, p, gui::kXButton1Mask, 1, 30);
    // Far more than the waiting time. A click that was still pending would be committed in the
    // idle pass that follows.
    routeListTicks += 1000;
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_FLOAT_EQ(table()[1].flag.gain, 2.0f) << "nothing committed";
}

TEST_F(RouteListInWindow, TypedValuesAreReadWithCommaOrPointAndRecordNoStep)
{
    build(3, 0, {routeOf(kRouteSend, 8, 1, 0.2f), routeOf(kRouteGain, 0, 1.0f), routeOf(kRouteAmp, 0)});
    // Calls the model directly with a row, column 0 and the text, as though the edit control had
    // just closed. Gains are read in dB, so 1,5 gives a factor of about 1.19.
    model()->dbCellTextChanged(1, 0, "1,5", view);
    EXPECT_NEAR(CGenericRouteModuleData::gainToDb(table()[1].flag.gain), 1.5f, 1e-4f);
    // Sends are read as percent, so 150 would be 1.5 and is held at 1.
    model()->dbCellTextChanged(0, 0, "150", view);
    EXPECT_FLOAT_EQ(table()[0].level, 1.0f);
    // Text without a number counts as 0. For a send that means silence, but for a gain 0 dB means
    // a factor of 1, so the same text gives different results in the two rows.
    model()->dbCellTextChanged(0, 0, "abc", view);
    EXPECT_FLOAT_EQ(table()[0].level, 0.0f);
    model()->dbCellTextChanged(1, 0, "abc", view);
    EXPECT_FLOAT_EQ(table()[1].flag.gain, 1.0f);
    model()->dbCellTextChanged(1, 0, "-90", view);
    EXPECT_NEAR(CGenericRouteModuleData::gainToDb(table()[1].flag.gain), -24.0f, 1e-4f);
    model()->dbCellTextChanged(2, 0, "5", view);
    EXPECT_EQ(table()[2].flag.on, 1) << "other rows unchanged";
    EXPECT_TRUE(stepNames().empty());
}

TEST_F(RouteListInWindow, AShortClickSetsTheValueAtTheFirstIdlePassAfter200Ms)
{
    build(3, 0, {routeOf(kRouteSend, 8, 1, 0.1f), routeOf(kRouteSend, 2, 1, 0.3f)});
    // A short click is held back because it may be the first half of a double click. Its value is
    // set by an idle pass once enough time has gone by.
    click(sliderAt(0, 0.8), 1, 50);
    EXPECT_TRUE(model()->hasPendingClick());
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_FLOAT_EQ(table()[0].level, 0.1f) << "only 50 ms since the press";
    // 50 ms for the click plus these 150 make exactly 200 since the press, so the limit itself
    // already counts as passed.
    routeListTicks += 150;
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_NEAR(table()[0].level, 0.8f, 0.02f);
    EXPECT_EQ(stepNames(), std::vector<std::string>{"OSC1 route edit"});

    // A preset load in between drops the click: no entry gets its value.
    click(sliderAt(0, 0.2), 1, 50);
    ASSERT_TRUE(model()->hasPendingClick());
    // The table belongs to the core, so this pointer stays valid after the list is removed further
    // down.
    route_t* t = table();
    t[0] = routeOf(kRouteFilter, 1, 1);
    // The table has changed under the waiting click, which was aimed at a send. Committing it now
    // would write a level to what has become a filter.
    view->notify(nullptr, Notify::PresetChanged);
    routeListTicks += 1000;
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_EQ(t[0].kind, kRouteFilter);
    EXPECT_EQ(t[0].flag.on, 1) << "the filter's flag is not overwritten by a level";
    EXPECT_FLOAT_EQ(t[1].level, 0.3f);

    // The list removed with a click waiting is clean.
    click(sliderAt(1, 0.9), 1, 50);
    ASSERT_TRUE(model()->hasPendingClick());
    frame->removeView(view, true);
    view = nullptr;
    routeListTicks += 1000;
    EXPECT_FLOAT_EQ(t[1].level, 0.3f);
}

TEST_F(RouteListInWindow, AClickWaitingWhenTheWindowClosesIsCommittedAsOneStep)
{
    build(3, 0, {routeOf(kRouteSend, 8, 1, 0.1f), routeOf(kRouteSend, 2, 1, 0.3f)});
    click(sliderAt(1, 0.6), 1, 50);
    ASSERT_TRUE(model()->hasPendingClick());
    // The double click can no longer come.
    frame->notify(nullptr, Notify::EditorWillBeClosed);
    EXPECT_FALSE(model()->hasPendingClick());
    EXPECT_NEAR(table()[1].level, 0.6f, 0.02f);
    EXPECT_EQ(stepNames(), std::vector<std::string>{"OSC1 route edit"});
    core().getUndoManager()->undoToStep(0);
    EXPECT_FLOAT_EQ(table()[1].level, 0.3f) << "one undo gives the level before the click";
    EXPECT_FLOAT_EQ(table()[0].level, 0.1f);
    // After undoing to step 0 nothing is applied, so the step to redo is 0 itself.
    core().getUndoManager()->applyStep(0);
    EXPECT_NEAR(table()[1].level, 0.6f, 0.02f);
}

// ---- Menu ------------------------------------------------------------------------------------

class RouteListMenu : public RouteListInWindow {
protected:
    // Opens the row's destination menu with a click on its label, then chooses the entry.
    void choose(int32_t row, int32_t tag)
    {
        // A fatal check in this helper ends only the helper and not the test that called it. The
        // popup is closed before the choice is made, and the choice is then passed to the menu's
        // listener just as a real pick would be.
        click(labelOf(row), 1, 50);
        Merra::CCustomOptionMenu* menu = model()->getMenu();
        ASSERT_NE(menu->getOpenContainer(), nullptr) << "the menu opened";
        int32_t position = -1;
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->getTag() == tag)
                position = i;
        ASSERT_GE(position, 0) << "the menu has the entry";
        menu->closePopup();
        menu->choose(position, menu->getListener());
    }
    std::vector<std::string> titles()
    {
        // An entry without a title becomes an empty string, so positions here match the menu's
        // own. The entries can still be read after choose() has closed the popup.
        std::vector<std::string> out;
        Merra::CCustomOptionMenu* menu = model()->getMenu();
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            out.push_back(menu->getEntry(i)->getTitle() ? menu->getEntry(i)->getTitle() : "");
        return out;
    }
};

TEST_F(RouteListMenu, RemoveLeavesAFreeFilterPosition)
{
    build(3, 1, {routeOf(kRouteFilter, 0, 1), routeOf(kRouteFilter, 1, 1), routeOf(kRouteAmp, 0)}, true);
    // Counted after the engine has laid out the table, so the check below compares with what was
    // really there.
    const int32_t filters = int32_t(std::count_if(table(), table() + kRouteTableUsed,
                                                  [](const route_t& r) { return r.kind == kRouteFilter; }));
    // Tag -1 is the entry that removes the stage.
    choose(rowLabeled("FILTER2"), -1);
    EXPECT_EQ(rowLabeled("FILTER2"), -1) << "the filter row is gone";
    EXPECT_NE(rowLabeled("FILTER1"), -1);
    EXPECT_GE(rowOfType(kRouteFilterMarker), 0) << "a free filter position is left";
    EXPECT_EQ(std::count_if(table(), table() + kRouteTableUsed, [](const route_t& r) { return r.kind == kRouteFilter; }),
              filters - 1);
    EXPECT_EQ(stepNames(), std::vector<std::string>{"OSC2 route edit"});
    CUndoManager* undo = core().getUndoManager();
    undo->undoToStep(undo->getCurrentIndex());
    view->notify(nullptr, Notify::OscRouteChanged);
    EXPECT_NE(rowLabeled("FILTER2"), -1) << "undo brings the filter back";
}

TEST_F(RouteListMenu, AssigningTheAuxOutputsGivesEachDrumSlotItsOwn)
{
    // Every drum slot gets a table of its own with a plain output, because the command changes all
    // twelve and not only the slot on view.
    for (int32_t s = 0; s < 12; ++s) {
        route_t* t = core().getRouteTable(4, s);
        std::memset(static_cast<void*>(t), 0, sizeof(route_t) * kRouteTableUsed);
        t[0] = routeOf(kRouteAmp, 0);
        t[1] = routeOf(kRouteOutput, 0, 1);
    }
    build(4, 4, {routeOf(kRouteAmp, 0), routeOf(kRouteOutput, 0, 1)}, true);
    // An output with index 0 is labelled OUT MST.FX; clicking that row opens the menu with the
    // assign command.
    choose(rowLabeled("OUT MST.FX"), CGenericRouteModuleData::kAssignAux);
    const std::vector<std::string> menu = titles();
    EXPECT_NE(std::find(menu.begin(), menu.end(), "AUX [CRSH]"), menu.end());
    // Slot s gets index kDrumAux + s. The list on view shows slot 4, whose output thus becomes the
    // fifth AUX output.
    for (int32_t s = 0; s < 12; ++s)
        EXPECT_EQ(findRouteEntry(kRouteOutput, core().getRouteTable(4, s))->index, CGenericRouteModuleData::kDrumAux + s)
            << s;
    EXPECT_NE(rowLabeled("AUX [SN2]"), -1) << "slot 5's list shows its AUX output";
    EXPECT_EQ(rowLabeled("OUTPUT"), -1) << "and no trailers";
}

TEST_F(RouteListMenu, ARightClickOnAStageAsksForItsPage)
{
    build(3, 0, {routeOf(kRouteFilter, 0, 1), routeOf(kRouteFilter, 1, 1)});
    // This table is not canonical, so row 1 is the second filter. The right button asks for the
    // stage's page where the left one would open the menu.
    click(at(1, CPoint(70, 5)), 3);
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0], std::make_pair(2, 1)) << "filter module kind, index 1";
    EXPECT_TRUE(stepNames().empty());
}

TEST_F(RouteListInWindow, AShaperDropsOnlyOnAFreeShaperPosition)
{
    build(3, 0, {routeOf(kRouteShaper, 0, 1), routeOf(kRouteAmp, 0), routeOf(kRouteFilter, 0, 1),
                 routeOf(kRouteFilter, 1, 1), routeOf(kRouteMarker, -1)},
          true);
    // Looked up on each use, since a drop moves the row.
    const auto shaperRow = [this] { return rowLabeled("SHAPER1"); };
    ASSERT_GE(shaperRow(), 0);
    ASSERT_GE(rowOfType(kRouteMarker), 0);
    const int32_t before = shaperRow();
    // Onto a filter: nothing is dropped, nothing recorded.
    input(gui::RawInput::kButtonPress, labelOf(shaperRow()), 0, 1);
    input(gui::RawInput::kMotion, at(shaperRow(), CPoint(70, 16)), gui::kXButton1Mask, 0, 20);
    ASSERT_TRUE(model()->isReordering());
    // Taken after the drag has begun, because free positions that open in between push the rows
    // below them down.
    const CPoint filter = at(rowLabeled("FILTER2"), CPoint(70, 10));
    input(gui::RawInput::kMotion, filter, gui::kXButton1Mask, 0, 20);
    EXPECT_EQ(model()->getDropTargetRow(), -1);
    input(gui::RawInput::kButtonRelease, filter, gui::kXButton1Mask, 1, 20);
    EXPECT_EQ(shaperRow(), before);
    EXPECT_TRUE(stepNames().empty()) << "an unchanged table records nothing";
    // While dragging, the free shaper position opens to 3 pixels; release over it.
    input(gui::RawInput::kButtonPress, labelOf(shaperRow()), 0, 1);
    input(gui::RawInput::kMotion, at(shaperRow(), CPoint(70, 16)), gui::kXButton1Mask, 0, 20);
    const int32_t freeRow = rowOfType(kRouteMarker);
    EXPECT_EQ(view->getCellBounds(freeRow, 0).getHeight(), 3);
    // One pixel down, which is inside the 3 pixels the free position has while dragging.
    const CPoint free = at(freeRow, CPoint(70, 1));
    input(gui::RawInput::kMotion, free, gui::kXButton1Mask, 0, 20);
    EXPECT_EQ(model()->getDropTargetRow(), freeRow);
    input(gui::RawInput::kButtonRelease, free, gui::kXButton1Mask, 1, 20);
    EXPECT_EQ(shaperRow(), freeRow) << "the shaper took the free position";
    EXPECT_EQ(stepNames().size(), 1u);
}

// ---- Modulation drops ------------------------------------------------------------------------

TEST_F(RouteListInWindow, ASourceDroppedOnASendRoutesToItsTargetAndTheSliderLightsOnHover)
{
    // The canonical build is needed for the drop: the engine attaches the send's modulation target
    // when the routing is rebuilt.
    build(3, 0, {routeOf(kRouteAmp, 0), routeOf(kRouteSend, 2, 1, 0.5f), routeOf(kRouteOutput, 0, 1)}, true);
    const int32_t send = rowLabeled("S3: empty!");
    ASSERT_GE(send, 0);
    mod_target_t* target = model()->targetOf(model()->getRow(send).entry);
    ASSERT_NE(target, nullptr) << "the engine gave the send its level target";
    CModHandler* matrix = core().getModHandler();
    mod_source_t* velocity = matrix->findSourceByName("MMX_MIDI_VELO");
    ASSERT_NE(velocity, nullptr);
    // True once a matrix slot joins this source to this target. Both have to match in the same
    // slot.
    const auto routed = [&] {
        for (int32_t i = 0; i < matrix->getNumSlots(); ++i)
            if (matrix->getSlot(i)->source == velocity && matrix->getSlot(i)->target == target)
                return true;
        return false;
    };
    ASSERT_FALSE(routed());
    // The drag callbacks are called directly with this container, so no window events take part in
    // this test.
    Merra::CDragContainer* drag = Merra::CModDragContainer::create(velocity, CPoint(1, 1));

    const int32_t amp = rowLabeled("AMP1");
    model()->dbOnDragMove(drag, CPoint(10, 10), amp, 0, view);
    EXPECT_EQ(model()->getModDropRow(), -1) << "a row without a slider takes nothing";
    model()->dbOnDragMove(drag, CPoint(10, 10), send, 0, view);
    EXPECT_EQ(model()->getModDropRow(), send);
    // The slider is drawn lit: translucent white over it.
    auto lit = drawRow(send);
    const CRect& s = model()->getSliderRect();
    // The same pixel is read again after the drag has left. The level stays the same, so only the
    // highlight can make a difference.
    const auto litPixel = lit->at(int(s.right) - 3, int(s.top) + 3);
    model()->dbOnDragLeave(drag, CPoint(10, 10), send, 0, view);
    EXPECT_EQ(model()->getModDropRow(), -1);
    auto dark = drawRow(send);
    const auto darkPixel = dark->at(int(s.right) - 3, int(s.top) + 3);
    EXPECT_GT(litPixel.red, darkPixel.red + 50) << "lit " << int(litPixel.red) << " dark " << int(darkPixel.red);

    // Leaving has cleared the drop row, so the source has to hover over the send again before it
    // is dropped.
    model()->dbOnDragMove(drag, CPoint(10, 10), send, 0, view);
    model()->dbOnDrop(drag, CPoint(10, 10), send, 0, view);
    EXPECT_TRUE(routed());
    EXPECT_EQ(model()->getModDropRow(), -1);
    EXPECT_TRUE(stepNames().empty()) << "a drop records no route-edit step";
    // Gives up the test's own reference to the drag container.
    drag->forget();
}

// ---- Undo records ----------------------------------------------------------------------------

TEST(RouteEditUndo, StepsAreNamedAfterTheSlotAndApplyFromASpillFile)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CUndoHandler* handler = core.getUndoHandler();
    CUndoManager* undo = core.getUndoManager();
    undo->clear();
    // beginRouteEdit() keeps the table as it was, and routeEdited() compares it with the table as
    // it is now. A step is recorded only when the two differ.
    handler->beginRouteEdit(4, 11);
    handler->routeEdited();
    EXPECT_EQ(undo->getStepCount(), 0) << "unchanged";
    // The call above ended the edit although it recorded nothing, so a second one without a new
    // begin has nothing to compare.
    handler->routeEdited();
    EXPECT_EQ(undo->getStepCount(), 0) << "nothing pending";

    route_t* drums = core.getRouteTable(4, 11);
    // The edit has to begin before the table is changed, or the old values would already be lost.
    // Slot 11 counts from 0 and shows up as Slot12 in the step's name.
    handler->beginRouteEdit(4, 11);
    drums[0].level = 0.25f;
    handler->routeEdited();
    route_t* osc = core.getRouteTable(3, 0);
    // A copy, since osc points at the live table and the entry is about to change.
    const route_t oldFirst = osc[0];
    handler->beginRouteEdit(3, 0);
    osc[0].index = 5;
    handler->routeEdited();
    ASSERT_EQ(undo->getStepCount(), 2);
    const char* name = nullptr;
    undo->getStepName(0, &name);
    EXPECT_STREQ(name, "DK Slot12 route edit");
    undo->getStepName(1, &name);
    EXPECT_STREQ(name, "OSC1 route edit");

    // A record read back from a spill file applies the same.
    const int32_t large = CUndoManager::kSpillThreshold + 1;
    auto* payload = static_cast<uint8_t*>(CUndoManager::allocBuffer(handler, large));
    RouteUndoRecord record{};
    record.index = 0;
    record.kind = 3;
    // The two copies are taken on either side of the change to osc[1], so undo and redo differ in
    // that one level.
    std::memcpy(record.before, osc, sizeof(record.before));
    osc[1].level = 0.75f;
    std::memcpy(record.after, osc, sizeof(record.after));
    std::memcpy(payload, &record, sizeof(record));
    undo_step_t* step = CUndoManager::createStep(handler, kUndoRouteEdit, payload, large, "OSC1 route edit");
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->spilled);
    // The step made by hand is the third, at index 2. Undoing it must bring back the copy from
    // before, this time read from the file.
    undo->undoToStep(undo->getCurrentIndex());
    EXPECT_NE(osc[1].level, 0.75f);
    undo->applyStep(undo->getCurrentIndex() + 1);
    EXPECT_FLOAT_EQ(osc[1].level, 0.75f);
    // Undoes all three steps, so both tables are back to their first state.
    undo->undoToStep(0);
    EXPECT_EQ(osc[0].index, oldFirst.index);
    EXPECT_NE(drums[0].level, 0.25f);

    // A cut payload changes nothing.
    auto* cut = static_cast<uint8_t*>(CUndoManager::allocBuffer(handler, 100));
    // A pattern that would be easy to see in the table if any part of it were copied there.
    std::memset(cut, 0x7F, 100);
    ASSERT_NE(CUndoManager::createStep(handler, kUndoRouteEdit, cut, 100, "cut"), nullptr);
    // Copied before the undo, so that the table can be compared with its own earlier state.
    const route_t kept = osc[0];
    undo->undoToStep(undo->getCurrentIndex());
    EXPECT_EQ(std::memcmp(&kept, &osc[0], 16), 0);
}

}  // namespace routelisttest
