// A custom option menu in a frame window on the fake window system: scripted presses, moves and
// releases open the pop-up, choose entries with the release guard, keep it open on entries that
// cannot be chosen and close it on a click outside; the wheel steps the control; a frame closed
// with the pop-up open releases it. Then the open pop-up on the OpenGL context's layers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CORE/TickCount.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"
#include "support/PlainWindow.h"
#include "support/ViewTreeFixtures.h"

using Merra::CCustomOptionMenu;
using Merra::CColor;
using Merra::CMenuItem;
using Merra::CPoint;
using Merra::CRect;
using Merra::MenuView;

namespace {

// A 300 x 200 frame window with a menu [A, B, -, C, Off (disabled)] at (20, 20, 120, 40).
class CustomMenuInput : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::fakeTick = 500000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 200), &hostWindow, &editor);
        menu = new CCustomOptionMenu(CRect(20, 20, 120, 40), frame.get(), &listener, nullptr, 0);
        menu->addEntriesFromString("A|B|-|C|Off");
        menu->getEntry(4)->setEnabled(false);
        menu->setSelectCallback([this](CMenuItem* item) { chosen.push_back(item->getTitle()); });
        frame->addView(menu);
        native = testsupport::fakeWindowOf(*frame);
        ASSERT_NE(native, nullptr);
    }
    void TearDown() override
    {
        frame.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
        Merra::installTickCountSource(nullptr);
    }

    void press(const CPoint& at) { send(gui::RawInput::kButtonPress, at, 0, 1); }
    void move(const CPoint& at) { send(gui::RawInput::kMotion, at, 0, 0); }
    void release(const CPoint& at) { send(gui::RawInput::kButtonRelease, at, gui::kXButton1Mask, 1); }
    void key(uint32_t keysym)
    {
        events.sendKey(*native, gui::RawInput::kKeyPress, keysym);
    }
    void wheel(const CPoint& at, bool up) { send(gui::RawInput::kButtonPress, at, 0, up ? 4 : 5); }
    void send(gui::RawInput::Type type, const CPoint& at, uint32_t state, uint32_t button)
    {
        events.send(*native, type, int(at.x), int(at.y), button, state);
    }
    MenuView* topView() const
    {
        Merra::CMenuContainer* container = menu->getOpenContainer();
        return container ? static_cast<MenuView*>(container->getView(0)) : nullptr;
    }
    CPoint entry(int32_t position) const
    {
        const CRect& r = topView()->getColumns()[0].items[size_t(position)]->rect;
        return CPoint(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
    }

    gui::FakeWindow* native = nullptr;
    testsupport::FakeWindowEvents events;
    int hostWindow = 0;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, 300, 200};
    viewtree::Log log;
    viewtree::RecordingListener listener{&log};
    std::unique_ptr<Merra::CFrame> frame;
    CCustomOptionMenu* menu = nullptr;
    std::vector<std::string> chosen;
};

TEST_F(CustomMenuInput, APressOpensAQuickReleaseChoosesNothingAndAClickInsideChooses)
{
    press(CPoint(30, 30));
    ASSERT_NE(topView(), nullptr);
    EXPECT_EQ(frame->getModalView(), menu->getOpenContainer());
    EXPECT_EQ(topView()->getViewSize().left, 20);
    EXPECT_EQ(topView()->getViewSize().top, 40);

    guitest::fakeTick += 100;
    move(entry(1));
    release(entry(1));  // the opening click's release
    EXPECT_TRUE(chosen.empty());
    ASSERT_NE(topView(), nullptr);
    EXPECT_EQ(topView()->getHoveredRecord(), topView()->getColumns()[0].items[1]);

    guitest::fakeTick += 50;  // still within 200 ms of the opening, but a click inside removes the guard
    press(entry(3));
    release(entry(3));
    EXPECT_EQ(chosen, (std::vector<std::string>{"C"}));
    EXPECT_EQ(menu->getCurrentIndex(false), 2);
    EXPECT_STREQ(menu->getDisplayText(), "C");
    EXPECT_EQ(menu->getOpenContainer(), nullptr);
    EXPECT_EQ(frame->getModalView(), nullptr);

    // The frame takes ordinary clicks again: the next press opens anew.
    press(CPoint(30, 30));
    EXPECT_NE(menu->getOpenContainer(), nullptr);
}

TEST_F(CustomMenuInput, EscapeClosesThePopupWithItsOpenSubMenuAndChoosesNothing)
{
    menu->addEntryByPath("More|D");
    press(CPoint(30, 30));
    guitest::fakeTick += 1000;
    ASSERT_NE(topView(), nullptr);
    move(entry(5));
    ASSERT_NE(topView()->getOpenSubView(), nullptr) << "the sub-menu opens on hover";
    key(0x61);  // 'a' leaves it open
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    key(0xff1b);  // Escape
    EXPECT_EQ(menu->getOpenContainer(), nullptr);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(frame->getNbViews(), 1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(log.empty()) << "the listener hears nothing";
    // The frame takes clicks again.
    press(CPoint(30, 30));
    EXPECT_NE(menu->getOpenContainer(), nullptr);
}

TEST_F(CustomMenuInput, EntriesThatCannotBeChosenKeepItOpenAndAClickOutsideClosesIt)
{
    press(CPoint(30, 30));
    guitest::fakeTick += 1000;
    for (int32_t position : {2, 4}) {  // the separator, the disabled entry
        SCOPED_TRACE(position);
        press(entry(position));
        release(entry(position));
        ASSERT_NE(menu->getOpenContainer(), nullptr);
    }
    press(CPoint(280, 180));
    release(CPoint(280, 180));
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(menu->getOpenContainer(), nullptr);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(frame->getNbViews(), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(CustomMenuInput, TheWheelStepsTheClosedControl)
{
    menu->setCurrent(0, false);
    wheel(CPoint(30, 30), false);  // down: distance -1
    EXPECT_EQ(menu->getCurrentIndex(false), 1);
    EXPECT_EQ(chosen, (std::vector<std::string>{"B"}));
    wheel(CPoint(30, 30), false);
    EXPECT_EQ(menu->getCurrentIndex(false), 2);
    wheel(CPoint(30, 30), false);  // Off is disabled: wraps to A
    EXPECT_EQ(menu->getCurrentIndex(false), 0);
}

TEST_F(CustomMenuInput, AFrameClosedWithThePopupOpenReleasesIt)
{
    press(CPoint(30, 30));
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    frame.reset();  // LeakSanitizer: the container and its views are released
}

// Draws a solid colour over its rectangle.
class Solid : public Merra::CView {
public:
    Solid(const CRect& rect, const CColor& colour) : CView(rect), colour_(colour) {}
    void draw(Merra::CDrawContext* context) override
    {
        context->setFillColor(colour_);
        context->drawRect(getViewSize(), Merra::kDrawFilled);
    }

private:
    CColor colour_;
};

TEST(CustomMenuLayers, TheOpenPopupLiesAboveLaterViewsAndShowsTheHoverFill)
{
    Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
    {
        int parent = 0;
        Merra::CFrame frame(CRect(0, 0, 300, 200), &parent);
        auto* menu = new CCustomOptionMenu(CRect(10, 10, 100, 30), &frame, nullptr, nullptr, 0);
        menu->addEntriesFromString("A|B|C");
        frame.addView(menu);
        menu->popup();
        Merra::CMenuContainer* container = menu->getOpenContainer();
        ASSERT_NE(container, nullptr);
        auto* view = static_cast<MenuView*>(container->getView(0));
        const CRect b = view->getColumns()[0].items[1]->rect;
        CPoint hover((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        frame.onMouseMoved(hover, 0);

        displaytest::GlCanvas canvas(300, 200);
        view->draw(canvas.context());
        // Drawn after the pop-up, on layer 0: a red block over the whole entry area.
        Solid later(CRect(0, 0, 300, 200), CColor(255, 0, 0, 255));
        later.draw(canvas.context());
        canvas.finish();
        // Right of B's text: the hover fill (0, 255, 255) under the white hover highlight.
        const CColor hovered = canvas.at(int(b.right) - 6, int(hover.y));
        EXPECT_LT(hovered.red, 120);
        EXPECT_GT(hovered.green, 200);
        EXPECT_GT(hovered.blue, 200);
        // Entry A: the pop-up's background over the red, and opaque: none of the red shows through,
        // neither at the top of the gradient nor at the bottom.
        const CRect a = view->getColumns()[0].items[0]->rect;
        const CColor other = canvas.at(int(a.right) - 6, int((a.top + a.bottom) / 2));
        EXPECT_GT(other.green, 120);
        EXPECT_GT(other.blue, 120);
        const CRect& whole = view->getViewSize();
        for (const int y : {int(whole.top) + 2, int(whole.bottom) - 7}) {
            SCOPED_TRACE(y);
            const CColor ground = canvas.at(int(whole.right) - 8, y);
            EXPECT_LE(std::abs(int(ground.red) - int(ground.green)), 8);
            EXPECT_LE(std::abs(int(ground.red) - int(ground.blue)), 8);
        }
        // Beyond the pop-up, the red block.
        EXPECT_EQ(canvas.at(250, 150).red, 255);
        EXPECT_EQ(canvas.at(250, 150).green, 0);
        menu->closePopup();
        EXPECT_EQ(frame.getNbViews(), 1);
    }
    Merra::installPlatformFrameFactory(nullptr);
}

}  // namespace
