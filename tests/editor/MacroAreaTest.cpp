// The macro area of an open editor over the built factory skin: names and dials dimmed until
// the macro is routed, renaming, dragging a macro from its name, the buttons' frames from their
// state and modulation, the special-mode menu and the locate highlight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CenterAreaFixtures.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "support/FakeTextField.h"
#include "platform/gui/textfield/TextField.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/CMacroSpecialButtonContainer.h"
#include "source/editor/CMakroTextBox.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CMakroDial.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/DisplayCanvas.h"
#include "support/PngFile.h"

using centerareatest::rectInFrame;

namespace macroareatest {

// The carriage-return code, which the renaming test gives to the fake text field's press() to end
// the edit and commit the name.
constexpr uint32_t kReturnKey = 0x0D;

// The views the area was built from, found in the frame.
struct BuiltMacroArea {
    // Plain pointers into the frame's view tree that own nothing. Closing the editor takes the
    // frame away, so after a close or reopen they must be looked up again.
    Merra::CViewContainer* area = nullptr;
    // Indexed by macro number from 0: macros 0 to 2 are dials and share their index with knobs[],
    // macros 3 and 4 are buttons and sit at buttons[i - 3].
    CMakroTextBox* names[5] = {};
    Merra::CModableKnob* knobs[3] = {};
    CMacroSpecialButtonContainer* buttons[2] = {};
};

// Looks through the frame's direct children for the first container whose first child is a macro
// name field, then sorts that container's children by their dynamic type. If there is no such
// container every pointer stays null, so callers check area before using the rest.
BuiltMacroArea findMacroArea(Merra::CFrame* frame)
{
    BuiltMacroArea built;
    for (int32_t i = 0; i < frame->getNbViews() && !built.area; ++i) {
        auto* container = dynamic_cast<Merra::CViewContainer*>(frame->getView(i));
        // The count is tested before getView(0), so an empty container is passed over without
        // being asked for a child it does not have.
        if (!container || container->getNbViews() == 0 || !dynamic_cast<CMakroTextBox*>(container->getView(0)))
            continue;
        built.area = container;
        int32_t knobs = 0, buttons = 0;
        for (int32_t c = 0; c < container->getNbViews(); ++c) {
            Merra::CView* child = container->getView(c);
            // A name is stored under its own macro index, which has to be 0 to 4. Knobs and
            // buttons are stored in the order they are met, so knobs[i] belongs to macro i only if
            // the area adds them in macro order; the first test checks that.
            if (auto* name = dynamic_cast<CMakroTextBox*>(child))
                built.names[name->getMacroIndex()] = name;
            else if (auto* knob = dynamic_cast<Merra::CModableKnob*>(child); knob && knobs < 3)
                built.knobs[knobs++] = knob;
            else if (auto* button = dynamic_cast<CMacroSpecialButtonContainer*>(child); button && buttons < 2)
                built.buttons[buttons++] = button;
        }
    }
    return built;
}

// A pixel of the active skin's picture as it stores it.
Merra::CColor skinPicturePixel(Merra::CBitmap* picture, int x, int y)
{
    // No picture, no pixel buffer, or a point past the right or bottom edge gives transparent
    // black. Callers pass coordinates that are not negative.
    if (!picture || !picture->getPixelBuffer() || x >= int(picture->getWidth()) || y >= int(picture->getHeight()))
        return Merra::CColor(0, 0, 0, 0);
    // Rows lie one after another without padding, four bytes to a pixel. In a picture 144 wide,
    // the pixel (10, 39) starts at byte (39 * 144 + 10) * 4 = 22504.
    const auto* p = static_cast<const uint8_t*>(picture->getPixelBuffer()) +
                    (size_t(y) * size_t(picture->getWidth()) + size_t(x)) * 4;
    return Merra::CColor(p[0], p[1], p[2], p[3]);
}

// Each colour channel may differ by up to and including the tolerance; alpha is not compared. With
// the default, 100 against 103 matches and 100 against 104 does not.
bool nearPixel(const Merra::CColor& c, const Merra::CColor& p, int tolerance = 3)
{
    return std::abs(c.red - p.red) <= tolerance && std::abs(c.green - p.green) <= tolerance &&
           std::abs(c.blue - p.blue) <= tolerance;
}

// How far the brightest pixel of the rectangle stands above the darkest: the ink drawn there.
int inkContrast(const testsupport::RgbaImage& image, const Merra::CRect& r)
{
    // The limits start the wrong way round so that the first pixel sets both. Brightness is the
    // sum of three channels, 0 to 765: grey 200 on grey 50 gives 600 - 150 = 450. An empty
    // rectangle gives -765, which a check for a value above 0 catches.
    int brightest = 0, darkest = 3 * 255;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const uint8_t* p = image.at(x, y);
            const int sum = int(p[0]) + int(p[1]) + int(p[2]);
            brightest = std::max(brightest, sum);
            darkest = std::min(darkest, sum);
        }
    return brightest - darkest;
}

// How many columns of the rectangle hold ink: a pixel far from the face colour at its left end,
// also where a dim word's anti-aliased edge covers only part of a pixel.
int inkColumns(const testsupport::RgbaImage& image, const Merra::CRect& r)
{
    // The reference colour is read 8 pixels in at half height, so that spot must be bare face,
    // clear of both border and caption. The scan below also leaves out 8 columns at each side and
    // 4 rows at top and bottom, which keeps the border from counting as ink.
    const uint8_t* face = image.at(int(r.left) + 8, int((r.top + r.bottom) / 2));
    int columns = 0;
    for (int x = int(r.left) + 8; x < int(r.right) - 8; ++x) {
        bool ink = false;
        // The search down a column ends at its first ink pixel, so a column counts once however
        // tall the letter is.
        for (int y = int(r.top) + 4; y < int(r.bottom) - 4 && !ink; ++y) {
            const uint8_t* p = image.at(x, y);
            // The three channel differences are added up: 20 in each makes 60 and is still face,
            // 21 in each makes 63 and is ink.
            ink = std::abs(p[0] - face[0]) + std::abs(p[1] - face[1]) + std::abs(p[2] - face[2]) > 60;
        }
        columns += ink;
    }
    return columns;
}

// Starts each test from the same state: no routes, macros named "Macro 1" to "Macro 5", special
// mode off, and a freshly opened editor whose macro area is held in built.
class MacroAreaTest : public centerareatest::CenterAreaTest {
protected:
    void SetUp() override
    {
        CenterAreaTest::SetUp();
        // The slots are emptied and the route table rebuilt before reopen(), so the new views come
        // up with no macro in use. The dimming test relies on that starting point.
        matrix()->clearAllSlots();
        matrix()->rebuildRouteTable();
        for (int32_t i = 0; i < 5; ++i)
            core().getPresetHolder()->setMacroName(i, ("Macro " + std::to_string(i + 1)).c_str());
        // The opening builds the macro area: open again so it shows these names.
        reopen();
        // The lookup has to follow reopen(), because the views found before it belong to the
        // previous window.
        built = findMacroArea(frame());
        ASSERT_NE(built.area, nullptr);
        for (CMakroTextBox* name : built.names)
            ASSERT_NE(name, nullptr);
        for (Merra::CModableKnob* knob : built.knobs)
            ASSERT_NE(knob, nullptr);
        for (CMacroSpecialButtonContainer* button : built.buttons)
            ASSERT_NE(button, nullptr);
        core().applyMacroButtonSpecial(false);
    }
    void TearDown() override
    {
        // The mode is switched off before the base class tears down, while core() can still be
        // used, and also when a test stopped early with the mode on.
        core().applyMacroButtonSpecial(false);
        CenterAreaTest::TearDown();
    }
    CModHandler* matrix() { return core().getModHandler(); }
    mod_source_t* macroSource(int32_t i) { return findMacroSource(&core(), i); }
    // Macros count from 0 in these tests but from 1 as modulation targets and global parameters,
    // hence the i + 1 here and in macroParameter().
    mod_target_t* macroTarget(int32_t i) { return matrix()->findTarget(kModKindMacro, 0, i + 1); }
    CQuorvelParam* macroParameter(int32_t i) { return core().getModuleParam(kParamKindGlobal, 0, i + 1); }
    // Compares the source and target pointers of each slot and ignores the amount, so a route of
    // amount 0 counts as well.
    bool routes(const mod_source_t* source, const mod_target_t* target)
    {
        for (int32_t i = 0; i < matrix()->getNumSlots(); ++i)
            if (matrix()->getSlot(i)->source == source && matrix()->getSlot(i)->target == target)
                return true;
        return false;
    }
    Merra::CPoint centreOf(const Merra::CRect& r) { return Merra::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    testsupport::RgbaImage paint() { return centerareatest::drawFrameOnCanvas(frame(), 1.0); }

    BuiltMacroArea built;
};

}  // namespace macroareatest

using macroareatest::BuiltMacroArea;
using macroareatest::MacroAreaTest;
using macroareatest::nearPixel;
using macroareatest::skinPicturePixel;
using macroareatest::kReturnKey;
using macroareatest::inkColumns;
using macroareatest::inkContrast;
using centerareatest::writeFramePngIfAsked;

TEST_F(MacroAreaTest, TheAreaSitsInItsSkinRectanglesWithKnobsOnTheMacroParameters)
{
    writeFramePngIfAsked(frame(), "macro-area-100", 1.0);
    writeFramePngIfAsked(frame(), "macro-area-50", 0.5);
    // The area is given in frame coordinates, its children relative to the area: the name field at
    // (280, 8) starts at (1568, 486) in the frame. The second button measures 144 by 26, the size
    // of one frame in the button strips.
    EXPECT_EQ(editortest::text(built.area->getViewSize()), "(1288, 478, 1720, 598)");
    EXPECT_EQ(editortest::text(built.names[0]->getViewSize()), "(8, 8, 88, 26)");
    EXPECT_EQ(editortest::text(built.names[3]->getViewSize()), "(280, 8, 424, 26)");
    EXPECT_EQ(editortest::text(built.buttons[1]->getViewSize()), "(280, 86, 424, 112)");
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The knobs were collected in child order, so this also proves that knobs[i] really is the
        // dial of macro i, which the other tests take for granted.
        EXPECT_EQ(built.knobs[i]->getKnobParameter(), macroParameter(i));
        EXPECT_EQ(built.names[i]->getKnob(), built.knobs[i]);
        EXPECT_FALSE(built.names[i]->isButtonBox());
        EXPECT_STREQ(built.names[i]->getNameEdit()->getText(), ("Macro " + std::to_string(i + 1)).c_str());
    }
    for (int32_t i = 3; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(built.names[i]->isButtonBox());
        EXPECT_EQ(built.buttons[i - 3]->getMacroIndex(), i);
        EXPECT_EQ(built.buttons[i - 3]->getButton()->getParameter(), macroParameter(i));
        ASSERT_EQ(built.buttons[i - 3]->getZones().size(), 1u);
        EXPECT_EQ(built.buttons[i - 3]->getZones()[0].target, macroTarget(i));
    }
    // The name edit leaves the grip of the handle free at the left.
    EXPECT_EQ(editortest::text(built.names[0]->getNameEdit()->getViewSize()), "(10, 0, 80, 18)");
    EXPECT_EQ(built.names[0]->getDropper()->getModSource(), macroSource(0));
}

TEST_F(MacroAreaTest, NameAndDialAreDimmedUntilTheMacroIsRouted)
{
    CMakroTextBox* name = built.names[0];
    auto* dial = dynamic_cast<Merra::CMakroDial*>(built.knobs[0]->dial);
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(name->getNameEdit()->getFontColor().alpha, 127);
    EXPECT_FLOAT_EQ(dial->getOpacity(), 0.7f);
    // Both rectangles are taken once and used for both paintings, so the two contrasts are
    // measured over the same pixels.
    const Merra::CRect nameRect = rectInFrame(name->getNameEdit());
    const Merra::CRect dialRect = rectInFrame(dial);
    const testsupport::RgbaImage before = paint();
    const int nameBefore = inkContrast(before, nameRect), dialBefore = inkContrast(before, dialRect);

    // Macro 0 is the source and macro 1 merely the target. That brightens macro 0 alone; the
    // checks at the end show that being a target does not count as being in use.
    matrix()->addRoute(macroSource(0), macroTarget(1), 0);
    matrix()->rebuildRouteTable();
    EXPECT_EQ(name->getNameEdit()->getFontColor().alpha, 127) << "only the message makes the views look";
    frame()->notify(nullptr, Notify::ModMatrixModified);
    EXPECT_EQ(name->getNameEdit()->getFontColor().alpha, 255);
    EXPECT_FLOAT_EQ(dial->getOpacity(), 1.0f);
    const testsupport::RgbaImage after = paint();
    const int nameAfter = inkContrast(after, nameRect), dialAfter = inkContrast(after, dialRect);
    // The contrasts are divisors below, so a name or dial that drew nothing has to stop the test
    // here.
    ASSERT_GT(nameBefore, 0);
    ASSERT_GT(dialBefore, 0);
    // 255 over 127 doubles the text's contrast; 1.0 over 0.7 raises the dial's by 1.43.
    EXPECT_NEAR(double(nameAfter) / nameBefore, 2.0, 0.3);
    EXPECT_NEAR(double(dialAfter) / dialBefore, 1.0 / 0.7, 0.15);
    // The other dials stay dimmed.
    EXPECT_EQ(built.names[1]->getNameEdit()->getFontColor().alpha, 127);
    EXPECT_FLOAT_EQ(dynamic_cast<Merra::CMakroDial*>(built.knobs[1]->dial)->getOpacity(), 0.7f);
}

TEST_F(MacroAreaTest, ARenamedMacroKeepsAtMost253CharactersAndRenamesItsSource)
{
    auto fields = std::make_unique<gui::FakeTextFields>();
    // The maker is moved into the installer on the next line, so this plain pointer is kept to
    // type through. It must not be used once another maker is installed. The fake has to be in
    // place before the double click opens the edit.
    gui::FakeTextFields* typed = fields.get();
    gui::installTextFieldMaker(std::move(fields));
    // The recorder joins the frame before the name is typed, or it would miss the message that the
    // commit sends.
    auto* recorder = new centerareatest::MessageRecorderView();
    frame()->addView(recorder);
    Merra::Merra_TextEdit* edit = built.names[2]->getNameEdit();
    Merra::CPoint at = centreOf(rectInFrame(edit));
    frame()->onMouseDown(at, Merra::kLButton | Merra::kDoubleClick);
    ASSERT_TRUE(edit->isEditing());
    const std::string longName(300, 'w');
    typed->type(longName);
    typed->press(kReturnKey);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(std::strlen(core().getPresetHolder()->macroNames[2]), 253u);
    // rfind with position 0 can match only at the very start, so this is a "begins with" test. The
    // source's name puts the macro's number, counted from 1, before the typed name: index 2 reads
    // "Macro 3: ".
    EXPECT_EQ(std::string(macroSource(2)->displayName).rfind("Macro 3: www", 0), 0u) << macroSource(2)->displayName;
    ASSERT_EQ(recorder->count(Notify::MacroNameChanged), 1);
    // messages and senders run in parallel, so the place of the message is also the place of its
    // sender. The count of 1 asserted above guarantees that find() does not return the end.
    const auto sent = std::find(recorder->messages.begin(), recorder->messages.end(), Notify::MacroNameChanged);
    EXPECT_EQ(recorder->senders[size_t(sent - recorder->messages.begin())], built.names[2]);
    // A preset change shows the preset's name again.
    core().getPresetHolder()->setMacroName(2, "Cutoff");
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_STREQ(edit->getText(), "Cutoff");
    gui::installTextFieldMaker(nullptr);
}

TEST_F(MacroAreaTest, ADragFromAMacrosNameOntoAKnobRoutesTheMacro)
{
    // The grip: the left 10 pixels of macro 3's name field.
    const Merra::CRect field = rectInFrame(built.names[3]);
    // Five pixels in lies within the grip; from 10 pixels on, the name edit covers the handle and
    // would get the press instead.
    const Merra::CPoint from(field.left + 5, (field.top + field.bottom) / 2);
    const Merra::CPoint to = centreOf(rectInFrame(built.knobs[0]->dial));
    using gui::RawInput;
    // The state mask tells which buttons were down before the event, as in X11: 0 for the press,
    // button 1 for the moves and the release. The pointer first moves 20 pixels away from the
    // grip, then on to the dial, so the drag is under way before it reaches its target.
    world->send(RawInput::kButtonPress, int(from.x), int(from.y), 0);
    world->send(RawInput::kMotion, int(from.x) + 20, int(from.y) + 20, gui::kXButton1Mask, 0);
    world->send(RawInput::kMotion, int(to.x), int(to.y), gui::kXButton1Mask, 0);
    world->send(RawInput::kButtonRelease, int(to.x), int(to.y), gui::kXButton1Mask);
    fake->pump();
    EXPECT_TRUE(routes(macroSource(3), macroTarget(0)));
    EXPECT_EQ(built.names[3]->getNameEdit()->getFontColor().alpha, 255) << "macro 3 is in use now";
}

TEST_F(MacroAreaTest, AButtonShowsTheFrameOfItsStateAndModulation)
{
    // v is the button's own value; m and a go into the first element of the target's values and
    // offsets, in place of what the matrix would write.
    struct Row {
        float v, m, a;
        int32_t frame;
    };
    // Without modulation the frame follows the value, 0 or 1. An off button with 0.6, or with -0.5
    // + 0.7 = 0.2, shows frame 3; an on button with -0.6 shows frame 2.
    const Row rows[] = {
        {0, 0, 0, 0}, {1, 0, 0, 1}, {0, 0.6f, 0, 3}, {0, -0.5f, 0.7f, 3}, {1, -0.6f, 0, 2},
    };
    CMacroSpecialButtonContainer::_button_* button = built.buttons[0]->getButton();
    mod_target_t* target = macroTarget(3);
    ASSERT_NE(target->values, nullptr);
    ASSERT_NE(target->offsets, nullptr);
    Merra::CBitmap* strip = Merra::getSkinFile()->getBitmapByPath("editor/main/macros.on.png");
    ASSERT_NE(strip, nullptr);
    // The strip holds four frames of 26 rows each, so frame n starts at row n * 26. The pixel
    // lookups below depend on this.
    ASSERT_EQ(strip->getHeight(), 4 * 26);
    // Left of the caption, inside the face.
    const int px = 10, py = 13;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.v << " " << row.m << " " << row.a);
        button->setValue(row.v);
        target->values[0] = row.m;
        target->offsets[0] = row.a;
        EXPECT_EQ(button->currentFrame(), row.frame);
        // A new canvas for each row, larger than the 144 by 26 button, so no pixel of the previous
        // frame can pass for this one.
        displaytest::AggCanvas canvas(160, 40);
        button->draw(canvas.context());
        // For frame 3 this reads row 3 * 26 + 13 = 91 of the strip and compares it with row 13 of
        // the canvas.
        const Merra::CColor want = skinPicturePixel(strip, px, row.frame * 26 + py);
        EXPECT_TRUE(nearPixel(canvas.at(px, py), want))
            << int(canvas.at(px, py).red) << "," << int(canvas.at(px, py).green) << "," << int(canvas.at(px, py).blue);
    }
    // With the modulation back at 0, a value of 1 means frame 1, which is why the special strip is
    // compared from row 26 on.
    target->values[0] = 0.0f;
    target->offsets[0] = 0.0f;

    // The special mode shows its own strip: the lit face with the other caption.
    Merra::CBitmap* special = Merra::getSkinFile()->getBitmapByPath("editor/main/macros.or.png");
    ASSERT_NE(special, nullptr);
    button->setValue(1.0f);
    core().applyMacroButtonSpecial(true);
    displaytest::AggCanvas canvas(160, 40);
    button->draw(canvas.context());
    int likeSpecial = 0, likeNormal = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 144; ++x) {
            // Each match adds 1. All 144 * 26 = 3744 pixels must agree with the special strip, and
            // fewer with the normal one, which shows that the two pictures differ and the right
            // one was drawn.
            likeSpecial += nearPixel(canvas.at(x, y), skinPicturePixel(special, x, 26 + y));
            likeNormal += nearPixel(canvas.at(x, y), skinPicturePixel(strip, x, 26 + y));
        }
    EXPECT_EQ(likeSpecial, 144 * 26);
    EXPECT_LT(likeNormal, likeSpecial);
}

TEST_F(MacroAreaTest, TheButtonsAndTheirNamesOfferTheSpecialModeTheDialNamesNothing)
{
    using gui::RawInput;
    // Presses and releases button 3 at the centre, then pumps the events, so the menu is open, or
    // known not to open, when this returns.
    const auto rightClick = [&](const Merra::CRect& r) {
        const Merra::CPoint at = centreOf(r);
        world->send(RawInput::kButtonPress, int(at.x), int(at.y), 0, 3);
        world->send(RawInput::kButtonRelease, int(at.x), int(at.y), gui::kXButton3Mask, 3);
        fake->pump();
    };
    rightClick(rectInFrame(built.names[0]));
    EXPECT_EQ(built.names[0]->getContextMenu()->getNbEntries(), 0) << "a dial's name offers no menu";
    EXPECT_EQ(built.names[0]->getContextMenu()->getOpenContainer(), nullptr);

    // Both buttons on: switching the mode on turns the second off.
    macroParameter(3)->setNormalized(1.0, 4);
    macroParameter(4)->setNormalized(1.0, 4);
    struct Opener {
        const char* name;
        Merra::CRect rect;
        // A function rather than a stored pointer, so the menu is fetched after the right click of
        // the current round.
        Merra::CCustomOptionMenu* (*menu)(const BuiltMacroArea&);
    };
    const Opener openers[] = {
        {"button 1", rectInFrame(built.buttons[0]), [](const BuiltMacroArea& b) { return b.buttons[0]->getContextMenu(); }},
        {"name of button 2", rectInFrame(built.names[4]), [](const BuiltMacroArea& b) { return b.names[4]->getContextMenu(); }},
    };
    bool expectedOn = false;
    // The openers alternate: rounds 0 and 2 switch the mode on from the button, rounds 1 and 3
    // switch it off from the name. Each check mark thus shows a change made through the other
    // menu, so both must read the same mode.
    for (int round = 0; round < 4; ++round) {
        const Opener& opener = openers[round % 2];
        SCOPED_TRACE(testing::Message() << opener.name << " round " << round);
        rightClick(opener.rect);
        Merra::CCustomOptionMenu* menu = opener.menu(built);
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->getOpenContainer(), nullptr) << "the menu is open";
        ASSERT_EQ(menu->getNbEntries(), 1);
        EXPECT_STREQ(menu->getEntry(0)->getTitle(), "Macro Button Special Mode");
        EXPECT_EQ(menu->getEntry(0)->getTag(), 0);
        // expectedOn still holds the mode before the choice here; it is flipped after the menu
        // entry has been chosen.
        EXPECT_EQ(menu->getEntry(0)->isChecked(), expectedOn);
        menu->choose(0, nullptr);
        menu->closePopup();
        expectedOn = !expectedOn;
        EXPECT_EQ(core().getMacroButtonSpecial(), expectedOn);
        // Only round 0 starts with both buttons set to 1, so only there can the values show which
        // button gives way.
        if (round == 0) {
            EXPECT_DOUBLE_EQ(macroParameter(3)->getNormalized(), 1.0);
            EXPECT_DOUBLE_EQ(macroParameter(4)->getNormalized(), 0.0) << "the pair is never both on";
        }
    }
}

TEST_F(MacroAreaTest, LocatingAMacroFlashesItsKnobOrItsButton)
{
    auto* root = dynamic_cast<CFrameHack*>(frame());
    ASSERT_NE(root, nullptr);
    // New highlights are added at the end, so the old count is the index of the first new one,
    // whatever was there before.
    const int32_t before = root->getHighlightCount();
    locateModSource(macroSource(1));
    ASSERT_EQ(root->getHighlightCount(), before + 1);
    EXPECT_EQ(editortest::text(root->getHighlight(before).rect), editortest::text(rectInFrame(built.knobs[1])));
    locateModSource(macroSource(4));
    ASSERT_EQ(root->getHighlightCount(), before + 2);
    EXPECT_EQ(editortest::text(root->getHighlight(before + 1).rect), editortest::text(rectInFrame(built.buttons[1])));

    // With the window closed the sources point at nothing of it.
    editor()->close();
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(macroSource(i)->locateCallback, nullptr) << i;
        // Nothing is checked after this call: locating a source that has no callback just has to
        // return.
        locateModSource(macroSource(i));
    }
}

TEST_F(MacroAreaTest, ANameFieldCopiesAsItsOwnField)
{
    CMakroTextBox* name = built.names[3];
    EXPECT_STREQ(name->getClassName(), "CMakroTextBox");
    for (const char* kind : {"CMakroTextBox", "CViewContainer", "CView"})
        EXPECT_TRUE(name->isTypeOf(kind)) << kind;
    EXPECT_FALSE(name->isTypeOf("CControl"));
    // The copy is never added to a frame, so the test holds the reference and gives it up with
    // forget() at the end.
    auto* copy = dynamic_cast<CMakroTextBox*>(name->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getMacroIndex(), 3);
    EXPECT_TRUE(copy->isButtonBox());
    ASSERT_NE(copy->getNameEdit(), nullptr);
    EXPECT_NE(copy->getNameEdit(), name->getNameEdit());
    EXPECT_EQ(copy->getView(1), copy->getNameEdit()) << "the copy's own edit, over its own handle";
    EXPECT_EQ(copy->getView(0), copy->getDropper());
    // Committing through the copy writes to preset name 3, so the copy has its own views but still
    // serves the same macro.
    copy->commitName("Copied");
    EXPECT_STREQ(core().getPresetHolder()->macroNames[3], "Copied");
    copy->forget();
}

TEST_F(MacroAreaTest, ASourceDraggedOverAButtonLightsItAndTheDropModulatesTheButton)
{
    CMacroSpecialButtonContainer* holder = built.buttons[1];
    const Merra::CRect target = rectInFrame(holder);
    const Merra::CRect field = rectInFrame(built.names[0]);
    const Merra::CPoint from(field.left + 5, (field.top + field.bottom) / 2);
    const Merra::CPoint over = centreOf(target);
    // Just inside the frame's 2-pixel line, and a point of the face away from the caption.
    const Merra::CPoint edge(target.left + 12, target.top + 0.5);
    const Merra::CPoint face(target.left + 10, target.top + 13);
    // Painted before the drag starts, as the unlit picture against which the lit face is measured.
    const testsupport::RgbaImage plain = paint();

    using gui::RawInput;
    world->send(RawInput::kButtonPress, int(from.x), int(from.y), 0);
    world->send(RawInput::kMotion, int(from.x) + 20, int(from.y) + 20, gui::kXButton1Mask, 0);
    world->send(RawInput::kMotion, int(over.x), int(over.y), gui::kXButton1Mask, 0);
    // The events are pumped while the button is still held, since the highlight is there during
    // the drag and gone after the drop.
    fake->pump();
    ASSERT_TRUE(holder->hasHighlightedZone());
    const testsupport::RgbaImage lit = paint();
    // The cast drops the half pixel again: the button's top is 478 + 86 = 564, so 564.5 reads row
    // 564.
    const uint8_t* line = lit.at(int(edge.x), int(edge.y));
    // The highlight colour (0, 128, 255) added to the panel (draw mode 4), its edge smoothed.
    EXPECT_LE(line[0], 100);
    EXPECT_GE(line[1], 128);
    EXPECT_LE(line[1], 220);
    EXPECT_GE(line[2], 200);
    // White at alpha 60 over the face: each channel moves 60/255 of the way to white.
    for (int c = 0; c < 3; ++c) {
        const double below = plain.at(int(face.x), int(face.y))[c];
        // A channel of 100 should become 100 + 155 * 60 / 255, about 136; the tolerance of 4
        // leaves room for rounding.
        EXPECT_NEAR(lit.at(int(face.x), int(face.y))[c], below + (255.0 - below) * 60.0 / 255.0, 4.0) << c;
    }

    world->send(RawInput::kButtonRelease, int(over.x), int(over.y), gui::kXButton1Mask);
    fake->pump();
    EXPECT_TRUE(routes(macroSource(0), macroTarget(4)));
    EXPECT_FALSE(holder->hasHighlightedZone());
}

TEST_F(MacroAreaTest, AClickOnAButtonFlipsItsMacroAndTheHostSeesTheEdit)
{
    CQuorvelParam* parameter = macroParameter(3);
    parameter->setNormalized(0.0, 4);
    // The recorded calls are filtered by this index, so the parameter has to be one the host
    // knows.
    ASSERT_GE(parameter->hostIndex, 0);
    // Cleared so that the list holds the calls of the next click alone; the same is done before
    // the second click.
    world->host.calls.clear();
    const Merra::CPoint at = centreOf(rectInFrame(built.buttons[0]));
    click(at);
    EXPECT_DOUBLE_EQ(parameter->getNormalized(), 1.0);
    const auto kinds = [&] {
        std::vector<std::string> seen;
        for (const auto& call : world->host.calls)
            if (call.index == parameter->hostIndex)
                seen.push_back(call.kind);
        return seen;
    };
    const std::vector<std::string> seen = kinds();
    // Three calls are the least a full edit needs: begin, automate, end. The check also keeps
    // front() and back() off an empty list.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), "beginEdit");
    EXPECT_EQ(seen.back(), "endEdit");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "automate"), seen.end());
    // This looks at the unfiltered list: no call for another parameter may follow the end of the
    // edit.
    EXPECT_EQ(world->host.calls.back().kind, "endEdit");
    EXPECT_EQ(built.buttons[0]->getButton()->currentFrame(), 1);
    const Merra::CRect face = rectInFrame(built.buttons[0]);
    // The caption has to be measured now, while the button is on, because the next click changes
    // it.
    const int onCaption = inkColumns(paint(), face);
    world->host.calls.clear();
    click(at);
    EXPECT_DOUBLE_EQ(parameter->getNormalized(), 0.0);
    // A normalized value is never -1, so the check fails if no automate call came. With several
    // calls, the last value sent is the one kept.
    double sent = -1.0;
    for (const auto& call : world->host.calls)
        if (call.index == parameter->hostIndex && call.kind == "automate")
            sent = call.value;
    EXPECT_EQ(sent, 0.0) << "the host hears the 0";
    // Switched off it reads "OFF", a word half as wide again as the "ON" it read while on.
    const int offCaption = inkColumns(paint(), face);
    // A floor for the "ON" caption, so that the comparison below cannot pass on a face where
    // almost no ink was found.
    EXPECT_GT(onCaption, 8);
    // In whole numbers, 20 columns for "ON" give 20 * 5 / 4 = 25, so "OFF" needs at least 26.
    EXPECT_GT(offCaption, onCaption * 5 / 4) << "on " << onCaption << ", off " << offCaption;
    // A right click opens the menu and leaves the button as it is.
    click(at, 3);
    EXPECT_DOUBLE_EQ(parameter->getNormalized(), 0.0);
    built.buttons[0]->getContextMenu()->closePopup();
}

namespace {

// The frame lets go of its views while a button's open menu is one of them: the button closes
// the menu as it goes, and the frame must not touch the menu again.
TEST_F(MacroAreaTest, ClosingTheWindowWithAButtonsMenuOpenLetsBothGo)
{
    click(centreOf(rectInFrame(built.buttons[1])), 3);
    Merra::CCustomOptionMenu* menu = built.buttons[1]->getContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getOpenContainer(), nullptr) << "the menu is open";
    editor()->close();
    EXPECT_EQ(editor()->getFrame(), nullptr);
    world->open();
    // Searches the new frame instead of using built, whose pointers belong to the window that was
    // closed.
    EXPECT_NE(macroareatest::findMacroArea(frame()).area, nullptr) << "the next window is built as before";
}

}  // namespace
