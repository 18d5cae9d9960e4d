// The gated reverb's and the impulse effect's editors as the effect host builds them: the
// controls each binds in creation order, the time menu's three columns, the impulse displays'
// rectangles and parameters, send mode (twice) and the layout rebuilt afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "Controls/Merra_TextEdit.h"
#include "FXStereoVintageFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/fx/CFXGatedReverbEditor.h"
#include "source/editor/fx/CFXImpulseEditor.h"
#include "source/editor/fx/ImpulseDisplays.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/fx/effects/CFXImpulse.h"
#include "support/EditorFixtures.h"

namespace {

using fxstereovintagetest::boundId;
using fxstereovintagetest::FXStereoVintageTest;
using fxstereovintagetest::kInsertBus;
using fxstereovintagetest::kSendRack;
using Merra::CRect;

// Both numbers go to place(), which puts that effect into a slot; editorOf() then returns the
// editor built for it.
constexpr int32_t kImpulseEffectId = 9;
constexpr int32_t kGatedReverbEffectId = 10;

// The editor's children in order as "kind:id" words; frames and modulation knobs left out.
std::string reverbImpulseWalk(CFXGenericEditor* editor)
{
    // The first cast that succeeds names the view, so a class derived from another one in this
    // chain has to be tested before its base. A view that matches no cast adds no word, so an
    // unlisted kind of control goes unnoticed in the comparison.
    std::string walk;
    // The space goes in front of the second and later words, so the result has none at either end
    // and can be compared whole with the expected string.
    auto add = [&walk](const std::string& word) { walk += (walk.empty() ? "" : " ") + word; };
    for (int32_t i = 0; i < editor->getNbViews(); ++i) {
        Merra::CView* view = editor->getView(i);
        if (dynamic_cast<CPresetBrowser*>(view))
            add("browser");
        else if (dynamic_cast<Merra::CLabelLayer*>(view))
            add("labels");
        else if (dynamic_cast<Merra::CFXImpulseScope*>(view))
            add("scope");
        else if (dynamic_cast<Merra::CFXImpulseEnvelope*>(view))
            add("envelope");
        else if (dynamic_cast<Merra::CImpulsePicker*>(view))
            add("picker");
        else if (auto* dial = dynamic_cast<Merra::CCoronaDial*>(view))
            add("dial:" + std::to_string(boundId(dial->getParameter())));
        else if (auto* menu = dynamic_cast<Merra::CCustomOptionMenu*>(view))
            add("menu:" + std::to_string(boundId(menu->getParameter())));
        else if (auto* box = dynamic_cast<Merra::Merra_TextEdit*>(view))
            add("box:" + std::to_string(boundId(box->getParameter())));
        else if (dynamic_cast<Merra::CCommenFXSlider*>(view))
            add("slider");
        else if (dynamic_cast<Merra::CTextLabel*>(view))
            add("name");
    }
    return walk;
}

TEST_F(FXStereoVintageTest, GatedReverbAndImpulseEditorsBindTheirControlsInOrder)
{
    // A dial and the text box behind it carry the same id because both are bound to one parameter:
    // "dial:5 box:5" is one value shown twice. In the walks below the last such pair is the mix,
    // id 3 for the gated reverb and id 2 for the impulse effect.
    struct Case {
        const char* name;
        int32_t effectId;
        const char* walk;
    };
    const Case cases[] = {
        {"gated reverb", kGatedReverbEffectId, "labels menu:0 dial:1 box:1 dial:2 box:2 dial:3 box:3 browser"},
        {"impulse", kImpulseEffectId,
         "labels scope envelope name picker dial:5 box:5 dial:4 box:4 dial:3 box:3 dial:17 box:17 dial:18 box:18 "
         "dial:2 box:2 slider browser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(kInsertBus, c.effectId);
        CFXGenericEditor* editor = editorOf(kInsertBus);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(reverbImpulseWalk(editor), c.walk);
        ASSERT_NE(editor->getLabelLayer(), nullptr);
        // Mask 1 is the label group of the insert layout; the send mode test below expects 2 for
        // the same layer.
        EXPECT_EQ(editor->getLabelLayer()->getMask(), 1);
        // The layout built again from the skin is the same.
        rebuildAndShow(kInsertBus);
        // The editor is fetched anew after the rebuild, not taken from the pointer above, which
        // need not be valid any more. An equal walk shows that nothing was added twice, lost or
        // reordered.
        EXPECT_EQ(reverbImpulseWalk(editorOf(kInsertBus)), c.walk);
    }
}

TEST_F(FXStereoVintageTest, TheGateTimeMenuOpensInThreeColumnsOfFour)
{
    place(kInsertBus, kGatedReverbEffectId);
    auto* editor = dynamic_cast<Merra::CFXGatedReverbEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    Merra::CCustomOptionMenu* menu = editor->getTimeMenu();
    ASSERT_NE(menu, nullptr);
    // The click goes to the middle of the menu. The view's rectangle is sent as it stands, without
    // a conversion by localToFrame.
    const CRect& r = menu->getViewSize();
    const int x = int(r.left + r.right) / 2, y = int(r.top + r.bottom) / 2;
    send(gui::RawInput::kButtonPress, x, y, 1);
    // The release reports the left button as still held: the mask gives the buttons as they were
    // just before the event.
    send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld, 20);
    Merra::CMenuContainer* open = menu->getOpenContainer();
    ASSERT_NE(open, nullptr) << "the click opened the menu";
    auto* view = dynamic_cast<Merra::MenuView*>(open->getView(0));
    ASSERT_NE(view, nullptr);
    std::vector<std::vector<std::string>> columns;
    // The titles are read column by column from the laid-out view, so the comparison covers where
    // the columns break as well as the order of the twelve entries: plain values, then D, then T.
    for (const Merra::MenuView::Column& column : view->getColumns()) {
        columns.emplace_back();
        for (const Merra::MenuView::ItemRecord* item : column.items)
            columns.back().push_back(item->item->getTitle());
    }
    const std::vector<std::vector<std::string>> expected = {{"1/32", "1/16", "1/8", "1/4"},
                                                            {"1/32D", "1/16D", "1/8D", "1/4D"},
                                                            {"1/32T", "1/16T", "1/8T", "1/4T"}};
    EXPECT_EQ(columns, expected);
    // No entry was chosen, so the popup is still open at this point and has to be closed by hand.
    menu->closePopup();
}

TEST_F(FXStereoVintageTest, ImpulseDisplaysLieOverTheDisplayRectangleAndTakeTheEnvelopeParameters)
{
    place(kInsertBus, kImpulseEffectId);
    auto* editor = dynamic_cast<Merra::CFXImpulseEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    Merra::CSkinFile* skinFile = Merra::getSkinFile();
    // The expected rectangles come from the same skin entries, so moving the display in the skin
    // does not break the test; only a change in how they relate does.
    const CRect display = skinFile->getRect("fx.insertfx.impulse.display.pos");
    ASSERT_NE(editor->getScope(), nullptr);
    EXPECT_EQ(editortest::text(editor->getScope()->getViewSize()), editortest::text(display));
    ASSERT_NE(editor->getEnvelope(), nullptr);
    // The envelope is three pixels larger on each side. A display of (10, 10, 110, 60) gives (7,
    // 7, 113, 63), six more in width and in height.
    const CRect grown(display.left - 3, display.top - 3, display.right + 3, display.bottom + 3);
    EXPECT_EQ(editortest::text(editor->getEnvelope()->getViewSize()), editortest::text(grown));
    EXPECT_EQ(editor->getEnvelope()->getTag(), 0x454E56);
    // The cast yields the address of the editor's listener base, which under multiple inheritance
    // can differ from the address of the editor itself.
    EXPECT_EQ(editor->getEnvelope()->getListener(), static_cast<CControlListener*>(editor));
    // The index in this list is the envelope's role and the value is the parameter's id: role 0
    // drives parameter 8, role 1 parameter 11. Since the whole vector is compared, its length also
    // pins kNumParameters to seven.
    std::vector<int32_t> ids;
    for (int32_t role = 0; role < Merra::CFXImpulseEnvelope::kNumParameters; ++role)
        ids.push_back(boundId(editor->getEnvelope()->getParameterAt(role)));
    EXPECT_EQ(ids, (std::vector<int32_t>{8, 11, 10, 9, 14, 13, 12}));
    // The name runs along the lower edge of the envelope's area, in the display font's size.
    const Merra::CSkinFile::font_item_t font = skinFile->getFont("fx.insertfx.impulse.display.font");
    ASSERT_NE(editor->getNameLabel(), nullptr);
    // The label is as high as the font's size and ends at the grown bottom: with a bottom of 63
    // and a size of 12 it runs from 51 to 63.
    EXPECT_EQ(editortest::text(editor->getNameLabel()->getViewSize()), editortest::text(CRect(grown.left, grown.bottom - font.size, grown.right, grown.bottom)));
    EXPECT_STREQ(editor->getNameLabel()->getText(), "");
    ASSERT_NE(editor->getPicker(), nullptr);
    EXPECT_EQ(editortest::text(editor->getPicker()->getViewSize()), editortest::text(skinFile->getRect("fx.insertfx.impulse.button.load.pos")));
    EXPECT_EQ(editor->getPicker()->getOwner(), editor);
}

TEST_F(FXStereoVintageTest, SendModeTwiceLeavesNoMixPairOrFrameAndShowsLabelGroupTwo)
{
    struct Case {
        const char* name;
        int32_t effectId;
    };
    for (const Case& c : {Case{"gated reverb", kGatedReverbEffectId}, Case{"impulse", kImpulseEffectId}}) {
        SCOPED_TRACE(c.name);
        place(kSendRack, c.effectId);
        CFXGenericEditor* editor = editorOf(kSendRack);
        ASSERT_NE(editor, nullptr);
        // Placing the effect in the send rack has already put its editor into send mode, so this
        // count is taken with the mix controls gone. The call below is the second one and must not
        // take away another frame.
        const int32_t frames = editor->getFramedViewCount();
        editor->setSendMode(true);
        EXPECT_EQ(editor->getFramedViewCount(), frames) << "the second call finds nothing to take away";
        const std::string walk = reverbImpulseWalk(editor);
        // find() matches a prefix, so "dial:2" would also hit an id such as 20. The two walks hold
        // no such id, which makes the search exact for the mix controls.
        EXPECT_EQ(walk.find("dial:" + std::to_string(c.effectId == kImpulseEffectId ? 2 : 3)), std::string::npos);
        EXPECT_EQ(walk.find("box:" + std::to_string(c.effectId == kImpulseEffectId ? 2 : 3)), std::string::npos);
        EXPECT_EQ(editor->getLabelLayer()->getMask(), 2);
        // Although setSendMode(true) has just run, isSendMode() reads false for these two editors;
        // the label mask is what shows the mode here.
        EXPECT_FALSE(editor->isSendMode()) << "the base's flag and marker stay off";
        // One of the two branches runs per case. The getters must give null after the removal, so
        // no pointer to a removed control is kept.
        if (auto* gated = dynamic_cast<Merra::CFXGatedReverbEditor*>(editor)) {
            EXPECT_EQ(gated->getMixDial(), nullptr);
            EXPECT_EQ(gated->getMixTextBox(), nullptr);
        }
        if (auto* impulse = dynamic_cast<Merra::CFXImpulseEditor*>(editor)) {
            EXPECT_EQ(impulse->getMixDial(), nullptr);
            EXPECT_EQ(impulse->getMixTextBox(), nullptr);
        }
        // The effect host lays the send rack's editors out again in send mode.
        fx().refreshEditors();
        // The editor is asked for again after the refresh. Mask and frame count must match the
        // state before it, so laying out again brings no mix control back.
        EXPECT_EQ(editorOf(kSendRack)->getLabelLayer()->getMask(), 2);
        EXPECT_EQ(editorOf(kSendRack)->getFramedViewCount(), frames);
        // The slot is emptied so that the second case starts from the same state as the first.
        fx().removeEffect(kSendRack, fxstereovintagetest::kSlot);
    }
}

}  // namespace
