// The master equaliser's two editors in the open plug-in editor: the small editor's band boxes
// and "Open" button, the EQ window on the EQ tab with its title, close box and band controls,
// which messages open and close it and when the EQ tab is shown or hidden, the close box's
// drawing, and the spectrum fed from a feeder thread and analysed once for both editors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../EditorResponseFixtures.h"
#include "Controls/Merra_CFFTRenderer.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/fx/CCloseButton.h"
#include "source/editor/fx/CEQPopupWindow.h"
#include "source/editor/fx/CFXEqEditor.h"
#include "source/editor/fx/CFXSmallEqEditor.h"
#include "source/editor/fx/CSoftButton.h"
#include "source/editor/fx/CEQDisplay.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/CFXManager.h"
#include "source/fx/effects/CFXMasterEQ.h"
#include "support/DisplayCanvas.h"
#include "support/FXTestEffects.h"

namespace {

using Merra::CFXSmallEqEditor;

// Handed over together with the effect when a test places it in a slot.
constexpr int32_t kMasterEQId = 19;

// The ids of the parameters the container's value boxes and menus are bound to, in order.
std::vector<int32_t> eqBoundIds(Merra::CViewContainer* container, bool menus)
{
    // The ids come in the order of the container's children, so the lists expected below also fix
    // the order in which the controls were added. Parameters that are not a ParameterProperty are
    // left out without a trace.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < container->getNbViews(); ++i) {
        Merra::CView* view = container->getView(i);
        // Both casts are tried because a menu may also pass as a text box; such a view counts as a
        // menu and is kept out of the list of value boxes.
        auto* menu = dynamic_cast<Merra::CCustomOptionMenu*>(view);
        auto* box = dynamic_cast<Merra::Merra_TextEdit*>(view);
        Ostra::IPluginParameter* parameter = menus ? (menu ? menu->getParameter() : nullptr)
                                                   : (box && !menu ? box->getParameter() : nullptr);
        if (auto* property = dynamic_cast<Ostra::ParameterProperty*>(parameter))
            ids.push_back(property->id);
    }
    return ids;
}

// The container's value box bound to the parameter of that id; null for none.
Merra::Merra_TextEdit* eqBoxOf(Merra::CViewContainer* container, int32_t id)
{
    // Looks at direct children and gives the first match. Unlike the id list above it does not
    // sort out menus, but the ids asked for in these tests, 6, 10 and 17, belong to no menu.
    for (int32_t i = 0; i < container->getNbViews(); ++i)
        if (auto* box = dynamic_cast<Merra::Merra_TextEdit*>(container->getView(i)))
            if (auto* property = dynamic_cast<Ostra::ParameterProperty*>(box->getParameter()); property && property->id == id)
                return box;
    return nullptr;
}

// Searches direct children in their order and gives null when none fits, so callers check the
// result. For the type menus of the EQ window this means the menu of the first band.
template <typename T>
T* eqFirstChild(Merra::CViewContainer* container)
{
    for (int32_t i = 0; i < container->getNbViews(); ++i)
        if (auto* view = dynamic_cast<T*>(container->getView(i)))
            return view;
    return nullptr;
}

// Gives each test one equaliser in bus 2, slot 2, whose small editor is attached to a container in
// the open editor's frame. Tests that detach the editor attach it again, since clicks reach it
// only while it is in the frame.
class CFXSmallEqEditorTest : public editorresponsetest::EditorResponseTest {
protected:
    void SetUp() override
    {
        // The base goes first, as the world and the frame used below come from it.
        EditorResponseTest::SetUp();
        fx = world->core().getFXManager();
        eq = place(2, 2);
        small = dynamic_cast<CFXSmallEqEditor*>(eq->getEditor());
        ASSERT_NE(small, nullptr);
        // A container of the test's own takes the place of the bus's editor area, so the small
        // editor can be attached and detached without switching pages.
        area = new Merra::CViewContainer(Merra::CRect(0, 0, 572, 320));
        frame()->addView(area);
        eq->attachEditorContext(area);
        // Shows that attaching really brought the editor into the frame; without that the clicks
        // and frame messages in the tests would not reach it.
        ASSERT_EQ(small->getFrame(), frame());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the editor leaves the area, the area leaves the frame, and the
        // base is torn down last because the frame belongs to it.
        eq->detachEditor();
        frame()->removeView(area);
        EditorResponseTest::TearDown();
    }

    // A master equaliser in the slot (which owns it), with its editor.
    CFXMasterEQ* place(int32_t bus, int32_t slot)
    {
        // Not deleted here, since the slot takes it over. The editor has to be created explicitly
        // before getEditor is used.
        auto* effect = new CFXMasterEQ;
        effect->setSampleRate(44100.0f);
        fxtest::placeEffect(*fx, bus, slot, effect, kMasterEQId);
        effect->createEditor();
        return effect;
    }
    // A click of the pointer at a point of the frame.
    void click(const Merra::CPoint& at)
    {
        // Press and release go through the window like a user's click, and the GUI loop then runs
        // so that their effects are there when the caller checks them.
        world->press(int(at.x), int(at.y));
        world->release(int(at.x), int(at.y));
        fake->pump();
    }
    // The view's rectangle is in the coordinates of its parent, so the second argument has to be
    // the container that directly holds the view; otherwise the converted point is off.
    Merra::CPoint centreOf(const Merra::CView* view, const Merra::CViewContainer* in)
    {
        const Merra::CRect& r = view->getViewSize();
        Merra::CPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return in->localToFrame(p);
    }
    void clickOpen() { click(centreOf(small->getOpenButton(), small)); }
    // The page of the centre tabs that an opened EQ window is put into.
    CTabContainer* eqPage()
    {
        return editor()->pages.centerTabs->getTabPage(editor()->pages.eqTab);
    }

    CFXManager* fx = nullptr;
    // Owned by its slot. The pointer to its editor below stays usable while the editor is
    // detached, which several tests rely on.
    CFXMasterEQ* eq = nullptr;
    CFXSmallEqEditor* small = nullptr;
    Merra::CViewContainer* area = nullptr;
};

TEST_F(CFXSmallEqEditorTest, TheWindowTitleNamesTheBusAndTheSlotCountedFromOne)
{
    struct Case {
        int32_t bus;
        int32_t slot;
        const char* title;
    };
    // Slot 2 is shown as "Slot 3". In the send rack, bus 7, the slot number itself names the send,
    // so slot 0 reads "SendFX 1" with no slot part, and bus 0 is the master.
    const Case cases[] = {{2, 2, "EQ: FX2 - Slot 3"}, {7, 0, "EQ: SendFX 1"}, {0, 0, "EQ: MASTER FX - Slot 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Bus 2, slot 2 already holds the fixture's equaliser, so that case uses it; placing
        // another there would replace the one the other members point to.
        CFXMasterEQ* effect = c.bus == 2 ? eq : place(c.bus, c.slot);
        auto* editor = static_cast<CFXSmallEqEditor*>(effect->getEditor());
        // Sent straight to the editor with its own button as the sender. The equalisers placed in
        // this loop are not attached to an area, so there is no button on screen to click.
        editor->notify(editor->getOpenButton(), Merra::EQMessages::OpenEQPopup);
        ASSERT_NE(editor->getPopupWindow(), nullptr);
        ASSERT_NE(editor->getWindowEditor()->getTitle(), nullptr);
        EXPECT_STREQ(editor->getWindowEditor()->getTitle()->getText(), c.title);
        editor->notify(nullptr, Merra::EQMessages::CloseEQPopup);
        EXPECT_EQ(editor->getPopupWindow(), nullptr);
    }
    // A new place while the window is open renames it.
    small->notify(small->getOpenButton(), Merra::EQMessages::OpenEQPopup);
    // Changes the index alone, without moving the effect; the title follows on refreshView, and
    // index 4 reads "Slot 5".
    eq->setSlotIndex(4);
    eq->refreshView();
    EXPECT_STREQ(small->getWindowEditor()->getTitle()->getText(), "EQ: FX2 - Slot 5");
    // Puts back the slot the effect really sits in before the window closes and the fixture is
    // torn down.
    eq->setSlotIndex(2);
    small->notify(nullptr, Merra::EQMessages::CloseEQPopup);
}

TEST_F(CFXSmallEqEditorTest, TheSmallEditorHasFrequencyAndGainTheWindowAlsoWidthAndAFiveTypeMenu)
{
    // Each band takes five ids, starting at five times its index: frequency, gain, width, type,
    // enable. Band 3 thus has frequency 15 and gain 16. The missing 2, 7, 12 and 17 are the
    // widths, which the small editor does not offer.
    EXPECT_EQ(eqBoundIds(small, false), (std::vector<int32_t>{0, 1, 5, 6, 10, 11, 15, 16}));
    EXPECT_TRUE(eqBoundIds(small, true).empty()) << "no type menu";
    Merra::CEQDisplay* display = small->getDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getSkinKey(), "fx.insertfx.equalizer.display");
    ASSERT_EQ(display->getBandCount(), 4);
    // By the same count band 3 has its type at 15 + 3 = 18 and its switch at 19. The display knows
    // both although the small editor has no control for the type.
    EXPECT_EQ(display->getBand(3)->type, eq->getProperty(18));
    EXPECT_EQ(display->getBand(3)->enable, eq->getProperty(19));
    EXPECT_EQ(display->getBand(1)->frequencyModulation, eq->getParameter(5));
    ASSERT_NE(small->getOpenButton(), nullptr);
    EXPECT_STREQ(small->getOpenButton()->getCaption(), "Open");

    Merra::CFXEqEditor* window = small->getWindowEditor();
    // The order within a band is frequency, width, gain, so the ids run 0, 2, 1 and not upward;
    // this is the order of the controls in the window.
    EXPECT_EQ(eqBoundIds(window, false), (std::vector<int32_t>{0, 2, 1, 5, 7, 6, 10, 12, 11, 15, 17, 16}));
    EXPECT_EQ(eqBoundIds(window, true), (std::vector<int32_t>{3, 8, 13, 18}));
    auto* menu = eqFirstChild<Merra::CCustomOptionMenu>(window);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbEntries(), 5);
    // The order matters beyond the wording, because the entry's index is the value of the type
    // parameter: a value of 2 selects "HighShlf".
    const char* const types[] = {"Peak", "LowShlf", "HighShlf", "Lowpass", "Highpass"};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(menu->getEntry(i)->getTitle(), types[i]);
    ASSERT_NE(window->getDisplay(), nullptr);
    EXPECT_EQ(window->getDisplay()->getSkinKey(), "center.equalizer.display");
    // The close box sits in the display's top right corner.
    auto* close = eqFirstChild<Merra::CCloseButton>(window);
    ASSERT_NE(close, nullptr);
    const Merra::CRect& d = window->getDisplayRect();
    // Compared as text so that a failure prints both rectangles. The box is 14 pixels square,
    // measured from the display's right and top edges.
    EXPECT_EQ(editortest::text(close->getViewSize()), editortest::text(Merra::CRect(d.right - 14, d.top, d.right, d.top + 14)));
    // The box reports to the small editor and not to the window it sits in, because the small
    // editor is the one that closes the window.
    EXPECT_EQ(close->getTarget(), small);
}

TEST_F(CFXSmallEqEditorTest, ASecondOpenMakesNoSecondWindowButShowsTheTabAgain)
{
    clickOpen();
    Merra::CEQPopupWindow* window = small->getPopupWindow();
    ASSERT_NE(window, nullptr);
    // The nesting is tab page, popup window, window editor; the two checks cover both links.
    EXPECT_TRUE(eqPage()->isChild(window));
    EXPECT_TRUE(window->isChild(small->getWindowEditor()));
    EXPECT_EQ(heard(Notify::ShowEQTab), 1);
    EXPECT_EQ(editor()->pages.centerTabs->getSelected() >= 0, true);

    clickOpen();
    // The same pointer shows that the first window was kept, while the second ShowEQTab message
    // shows that the press still brings the tab to the front.
    EXPECT_EQ(small->getPopupWindow(), window);
    EXPECT_EQ(heard(Notify::ShowEQTab), 2);
    // Counted on the page itself, because a second window there would not be visible through
    // getPopupWindow, which gives a single one.
    int32_t windows = 0;
    for (int32_t i = 0; i < eqPage()->getNbViews(); ++i)
        windows += dynamic_cast<Merra::CEQPopupWindow*>(eqPage()->getView(i)) ? 1 : 0;
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(heard(Notify::HideEQTab), 0);
}

TEST_F(CFXSmallEqEditorTest, APresetLoadOrTheEditorClosingClosesTheWindowAndHidesTheTab)
{
    struct Case {
        const char* message;
        bool editorShown;
    };
    const Case cases[] = {{Notify::EndSetPreset, true},
                          {Notify::EndSetPreset, false},
                          {Notify::EditorWillBeClosed, true},
                          {Notify::EditorWillBeClosed, false}};
    // The recorded messages add up over the cases, so the expected number grows by one each time;
    // a case that sent none or two would fail here.
    int32_t hidden = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + (c.editorShown ? ", shown" : ", not shown"));
        // The window is opened while the small editor is still attached, since its button has to
        // be in the frame to be clicked.
        clickOpen();
        ASSERT_NE(small->getPopupWindow(), nullptr);
        // Not shown: only the open window carries the message to it.
        if (!c.editorShown)
            eq->detachEditor();
        frame()->notify(nullptr, c.message);
        EXPECT_EQ(small->getPopupWindow(), nullptr);
        // The window editor outlives the popup and is merely taken out of it, so the next opening
        // can use it again.
        EXPECT_FALSE(small->getWindowEditor()->getParentView());
        EXPECT_EQ(heard(Notify::HideEQTab), ++hidden);
        if (!c.editorShown)
            eq->attachEditorContext(area);
    }
}

TEST_F(CFXSmallEqEditorTest, AnotherEditorsOpenClosesTheWindowWithoutHidingTheTab)
{
    CFXMasterEQ* other = place(3, 1);
    auto* otherEditor = static_cast<CFXSmallEqEditor*>(other->getEditor());
    clickOpen();
    ASSERT_NE(small->getPopupWindow(), nullptr);
    // The message passes through the frame, and its sender tells whose button was pressed. A
    // sender other than its own makes this editor give up its window.
    frame()->notify(otherEditor->getOpenButton(), Merra::EQMessages::OpenEQPopup);
    EXPECT_EQ(small->getPopupWindow(), nullptr);
    // The tab must stay, because the editor that was just opened uses the same one.
    EXPECT_EQ(heard(Notify::HideEQTab), 0);
}

TEST_F(CFXSmallEqEditorTest, TheCloseBoxClosesOnlyOnAReleaseInsideIt)
{
    clickOpen();
    ASSERT_NE(small->getPopupWindow(), nullptr);
    Merra::CFXEqEditor* window = small->getWindowEditor();
    auto* close = eqFirstChild<Merra::CCloseButton>(window);
    ASSERT_NE(close, nullptr);
    // Taken in frame coordinates while the window is open; it is used again for the second click,
    // as the first press does not close the window.
    const Merra::CPoint inside = centreOf(close, window);

    world->press(int(inside.x), int(inside.y));
    fake->pump();
    EXPECT_TRUE(close->isPressed());
    // The box is 14 pixels wide, so its edge is 7 from the centre and a move of 40 ends well
    // outside.
    world->move(int(inside.x) - 40, int(inside.y) + 40);
    world->release(int(inside.x) - 40, int(inside.y) + 40);
    fake->pump();
    // Leaving the box and letting go clears the pressed look as well, although nothing is sent.
    EXPECT_FALSE(close->isPressed());
    EXPECT_NE(small->getPopupWindow(), nullptr) << "released outside: nothing sent";
    EXPECT_EQ(heard(Notify::HideEQTab), 0);

    click(inside);
    EXPECT_EQ(small->getPopupWindow(), nullptr);
    EXPECT_EQ(heard(Notify::HideEQTab), 1);
}

TEST(CCloseButtonDraw, PressedIsBrightRedElseDarkRed)
{
    // Has no target, since only the drawing is looked at. With its corner at 2, 2 the button lies
    // inside the 20 by 20 canvas and its centre is at 9, 9.
    Merra::CCloseButton button(Merra::CRect(2, 2, 16, 16), nullptr);
    // Each call paints a new black canvas, so pixels of an earlier state cannot show through in a
    // later one.
    auto drawn = [&button]() {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 20, 20);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        button.draw(canvas->context());
        canvas->finish();
        return canvas;
    };
    // Inside the square, away from the cross and the rounded corners.
    const auto idle = drawn();
    // The point 9, 3 is in the middle column, one pixel below the top edge, where the plain fill
    // shows. The point 5, 5 lies on the diagonal and so on the cross.
    EXPECT_EQ(int(idle->at(9, 3).red), 128);
    EXPECT_EQ(int(idle->at(9, 3).green), 0);
    EXPECT_LT(int(idle->at(5, 5).green), 200) << "the cross is mid grey";
    Merra::CPoint at(9, 9);
    // The button is left held down so that the next drawing shows the pressed state.
    button.onMouseDown(at, Merra::kLButton);
    const auto pressed = drawn();
    EXPECT_EQ(int(pressed->at(9, 3).red), 225);
    EXPECT_EQ(int(pressed->at(9, 3).green), 0);
    EXPECT_GT(int(pressed->at(5, 5).green), int(idle->at(5, 5).green)) << "the cross is lighter pressed";
    // The release is outside the button, which returns it to the idle colour without a close
    // message being due.
    Merra::CPoint outside(40, 40);
    button.onMouseUp(outside, 0);
    EXPECT_EQ(int(drawn()->at(9, 3).red), 128);
}

TEST_F(CFXSmallEqEditorTest, TheOpenButtonDrawsTheSkinsBoxWithItsCaption)
{
    Merra::CSoftButton* button = small->getOpenButton();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->getFrameStyle(), 1) << "the factory skin's value boxes are framed boxes";
    const Merra::CRect& r = button->getViewSize();
    // The button draws at its own place in its parent, not at the origin, so the canvas has to
    // reach to its right and bottom edges.
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(r.right) + 2, int(r.bottom) + 2);
    canvas->context()->setClipRect(Merra::CRect(0, 0, r.right + 2, r.bottom + 2));
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    button->draw(canvas->context());
    canvas->finish();
    Merra::CSkinFile* skinFile = Merra::getSkinFile();
    // Read from the skin rather than written as numbers, so a change of the skin's colour does not
    // break the test.
    const Merra::CColor fill = skinFile->getColor("fx.insertfx.default.textbox", ".fill_color");
    // Inside the box, left of the centred caption.
    const Merra::CColor inside = canvas->at(int(r.left) + 4, int(r.top + r.bottom) / 2);
    EXPECT_EQ(int(inside.red), int(fill.red));
    EXPECT_EQ(int(inside.blue), int(fill.blue));
    // The caption's ink in the middle of the box is light.
    int brightest = 0;
    // The exact glyph pixels depend on the font, so a strip 24 pixels wide around the centre is
    // searched for its brightest green value instead of testing one point. Four pixels at the top
    // and bottom are skipped to keep the frame out.
    for (int y = int(r.top) + 4; y < int(r.bottom) - 4; ++y)
        for (int x = int(r.left + r.right) / 2 - 12; x < int(r.left + r.right) / 2 + 12; ++x)
            brightest = std::max(brightest, int(canvas->at(x, y).green));
    EXPECT_GT(brightest, 150);
}

// The spectrum's pixels: the renderer drawn as its editor draws its background.
std::vector<Merra::CColor> eqSpectrumPixels(Merra::CViewContainer* editor, const Merra::CRect& display)
{
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(display.right) + 1, int(display.bottom) + 1);
    canvas->context()->setClipRect(Merra::CRect(0, 0, display.right + 1, display.bottom + 1));
    editor->drawBackgroundRect(canvas->context(), display);
    canvas->finish();
    std::vector<Merra::CColor> pixels;
    // Every second pixel in both directions, a quarter of them all, is enough to see that the
    // curve moved. Both pictures compared must come from the same rectangle, so that equal
    // positions mean equal points.
    for (int y = int(display.top); y < int(display.bottom); y += 2)
        for (int x = int(display.left); x < int(display.right); x += 2)
            pixels.push_back(canvas->at(x, y));
    return pixels;
}

// Gives 0 for equal pictures. Alpha is not compared, and with lists of different length only the
// common part counts.
int eqChangedPixels(const std::vector<Merra::CColor>& a, const std::vector<Merra::CColor>& b)
{
    int changed = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        changed += (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue) ? 1 : 0;
    return changed;
}

// Band values changed from the small editor, by automation on another thread, or while the
// window was closed: the window's boxes and menus show the values as they are.
TEST_F(CFXSmallEqEditorTest, TheWindowsBandControlsFollowTheirParameters)
{
    clickOpen();
    ASSERT_NE(small->getPopupWindow(), nullptr);
    Merra::CFXEqEditor* window = small->getWindowEditor();
    // Id 6 is the gain of the second band, 10 the frequency of the third and 17 the width of the
    // fourth. Each is changed in a different way below.
    Merra::Merra_TextEdit* windowGain = eqBoxOf(window, 6);
    Merra::Merra_TextEdit* smallGain = eqBoxOf(small, 6);
    Merra::Merra_TextEdit* windowFrequency = eqBoxOf(window, 10);
    Merra::Merra_TextEdit* windowWidth = eqBoxOf(window, 17);
    ASSERT_TRUE(windowGain && smallGain && windowFrequency && windowWidth);
    Merra::CCustomOptionMenu* typeMenu = eqFirstChild<Merra::CCustomOptionMenu>(window);
    ASSERT_NE(typeMenu, nullptr);
    ASSERT_EQ(typeMenu->getParameter(), eq->getProperty(3)) << "the first band's type";

    // On the GUI thread, as the small editor's box or the curve's handle sets it.
    const std::string before = windowGain->getText();
    eq->getProperty(6)->setValue(9.0f);
    // No idle notice is sent in between: a change on the GUI thread has to reach both boxes at
    // once.
    EXPECT_STREQ(smallGain->getText(), windowGain->getText());
    EXPECT_NE(before, windowGain->getText()) << "the gain changed";

    // From the host's automation thread: shown at the next idle notice.
    const std::string frequencyBefore = windowFrequency->getText();
    std::thread automation([this] {
        eq->getProperty(10)->setNormalizedAndNotify(0.9f);
        eq->getProperty(3)->setValue(2.0f);
    });
    // Joined before the notice, so the changes are complete and no other thread touches the
    // parameters while the boxes are read.
    automation.join();
    frame()->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_NE(frequencyBefore, windowFrequency->getText());
    char expected[64] = {};
    // The string object writes into the buffer above, which is why the buffer's size is passed
    // along.
    Core::CString text(expected, sizeof(expected));
    // The expected text is made by the parameter itself from its present value, in the format the
    // box uses, so the check does not depend on how 0.9 is scaled to a frequency.
    eq->getProperty(10)->getDisplayTextEx(eq->getProperty(10)->getNormalized(), &text,
                                          Merra::Merra_TextEdit::kPlainFormatOption);
    EXPECT_STREQ(windowFrequency->getText(), text.c_str());
    EXPECT_EQ(typeMenu->getCurrentIndex(), 2) << "HighShlf";

    // Changed while the window is closed: shown when it opens again.
    small->notify(nullptr, Merra::EQMessages::CloseEQPopup);
    ASSERT_EQ(small->getPopupWindow(), nullptr);
    const std::string widthBefore = windowWidth->getText();
    // Goes to the far side of the range, from below 0.5 to 0.95 and otherwise to 0.05, so the
    // value changes by at least 0.45 and the text with it, whatever the width was before.
    eq->getProperty(17)->setNormalizedAndNotify(eq->getProperty(17)->getNormalized() < 0.5f ? 0.95f : 0.05f);
    clickOpen();
    ASSERT_NE(small->getPopupWindow(), nullptr);
    EXPECT_NE(widthBefore, windowWidth->getText());
    small->notify(nullptr, Merra::EQMessages::CloseEQPopup);
}

TEST_F(CFXSmallEqEditorTest, ASineFedOnAnotherThreadMovesTheSpectrumOnceForBothEditors)
{
    struct Case {
        const char* name;
        bool smallShown;
        bool windowOpen;
    };
    // The three cases cover each editor alone and both together, because the analysis has to run
    // if either one is visible and must still run only once if both are.
    const Case cases[] = {{"small editor", true, false}, {"window only", false, true}, {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening comes before detaching, since the button can be clicked only while the small
        // editor is in the frame.
        if (c.windowOpen)
            clickOpen();
        if (!c.smallShown)
            eq->detachEditor();
        // Also holds in the "window only" case, where the small editor itself is detached: an open
        // window is enough for it to count as shown.
        ASSERT_TRUE(small->isShown());
        Merra::CFXEqEditor* window = small->getWindowEditor();
        const std::vector<Merra::CColor> smallBefore = eqSpectrumPixels(small, small->getDisplayRect());
        const std::vector<Merra::CColor> windowBefore = eqSpectrumPixels(window, window->getDisplayRect());
        // The counter runs on over the cases, so each one measures from its own start.
        const int32_t analyses = small->getAnalysisCount();

        // One full analyser buffer of a 1 kHz sine from the feeder.
        std::thread feeder([this] {
            // At 44100 samples a second a 1 kHz period takes 44.1 samples, so 1024 samples hold
            // about 23 periods, a clear peak for the spectrum to show.
            std::vector<float> left(1024), right(1024);
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = 0.5f * std::sin(2.0f * 3.14159265f * 1000.0f * float(i) / 44100.0f);
            std::vector<float> outL(1024), outR(1024);
            float* inputs[2] = {left.data(), right.data()};
            float* outputs[2] = {outL.data(), outR.data()};
            eq->process(inputs, outputs, nullptr, 1024);
        });
        // Waiting for the feeder means the buffer is complete and the counter is read with no
        // other thread at work.
        feeder.join();
        EXPECT_EQ(small->getAnalysisCount(), analyses) << "nothing is analysed on the feeder's thread";
        frame()->notify(nullptr, Notify::kOnEditorIdle);
        EXPECT_EQ(small->getAnalysisCount(), analyses + 1) << "one analysis for both";
        frame()->notify(nullptr, Notify::kOnEditorIdle);
        // The second notice brings no new samples, so the count must stay where it was.
        EXPECT_EQ(small->getAnalysisCount(), analyses + 1) << "a buffer is analysed once";

        if (c.smallShown) {
            EXPECT_GT(eqChangedPixels(smallBefore, eqSpectrumPixels(small, small->getDisplayRect())), 0);
        }
        if (c.windowOpen) {
            EXPECT_GT(eqChangedPixels(windowBefore, eqSpectrumPixels(window, window->getDisplayRect())), 0);
        }
        if (c.smallShown && c.windowOpen) {
            // With both editors shown, each renderer has to hold the result of the one analysis
            // and not a spectrum of its own.
            EXPECT_EQ(small->getRenderer()->currentSpectrum(), window->getRenderer()->currentSpectrum());
        }

        // Restores the state that the next case and TearDown start from: small editor attached,
        // window closed.
        if (!c.smallShown)
            eq->attachEditorContext(area);
        if (c.windowOpen)
            small->notify(nullptr, Merra::EQMessages::CloseEQPopup);
    }
}

}  // namespace
