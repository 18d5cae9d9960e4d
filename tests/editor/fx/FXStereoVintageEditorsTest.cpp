// The stereo tools', clipper's, stereo matrix's and six vintage effects' editors as the effect
// host builds them: the controls each binds in creation order, the shifter's displays, the
// send rack's layout, value texts, stepped and snapping drags, the phase button's drawing and
// the phaser's range captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CORE/CString.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "../CenterAreaFixtures.h"
#include "FXDynamicsFixtures.h"
#include "FXStereoVintageFixtures.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/fx/CFXClipperEditor.h"
#include "source/editor/fx/CKDR_StereoShifter_Editor.h"
#include "source/editor/fx/CYVEditors.h"
#include "source/editor/fx/CMono2StereoDisplay.h"
#include "source/editor/fx/CSpectrum.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "support/FXEditorOf.h"

namespace {

using fxstereovintagetest::boundId;
using fxstereovintagetest::FXStereoVintageTest;
using fxstereovintagetest::kInsertBus;
using fxstereovintagetest::kSendRack;
using Merra::CRect;

// The editor's children in order, as "kind:id" words; frames and modulation knobs left out.
std::string fxStereoVintageWalk(CFXGenericEditor* editor)
{
    std::string walk;
    // Puts one space between words and none at the start; the expected walks have to be spaced the
    // same way.
    auto add = [&walk](const std::string& word) { walk += (walk.empty() ? "" : " ") + word; };
    // The first cast that succeeds names the view, so a class derived from another listed one has
    // to be tested before it. A view that matches nothing adds no word, and the comparison does
    // not notice it.
    for (int32_t i = 0; i < editor->getNbViews(); ++i) {
        // After the browser and the labels, walkWord is asked before the plain dials and boxes. It
        // supplies the words not formed here, such as threshold, gates, curve and reduction; an
        // empty answer passes the view on to the casts that follow.
        Merra::CView* view = editor->getView(i);
        if (dynamic_cast<CPresetBrowser*>(view))
            add("browser");
        else if (dynamic_cast<Merra::CLabelLayer*>(view))
            add("labels");
        else if (const std::string word = fxdynamicstest::walkWord(view, editor); !word.empty())
            add(word);
        else if (dynamic_cast<Merra::CSpectrum*>(view))
            add("spectrum");
        else if (auto* layout = dynamic_cast<Merra::CMono2StereoDisplay*>(view)) {
            // The ids are joined in the display's own slot order, so two swapped slots change the
            // text. The shifter expects 3,4,6,5,7,8; a slot without a parameter would read -1.
            std::string ids;
            for (int32_t r = 0; r < Merra::CMono2StereoDisplay::kNumParameters; ++r)
                ids += (r ? "," : "") + std::to_string(boundId(layout->getParameterAt(r)));
            add("layout:" + ids);
        } else if (auto* dial = dynamic_cast<Merra::CCoronaDial*>(view))
            add("dial:" + std::to_string(boundId(dial->getParameter())));
        else if (auto* box = dynamic_cast<Merra::Merra_TextEdit*>(view))
            add("box:" + std::to_string(boundId(box->getParameter())));
        else if (auto* menu = dynamic_cast<Merra::CCustomOptionMenu*>(view))
            add("menu:" + std::to_string(boundId(menu->getParameter())));
        else if (auto* phase = dynamic_cast<Merra::CPhaseButton*>(view))
            add("phase:" + std::to_string(boundId(phase->getParameter())));
        else if (auto* button = dynamic_cast<Merra::CCommonFXButton*>(view))
            add("button:" + std::to_string(boundId(button->getParameter())));
        else if (dynamic_cast<Merra::CCommenFXSlider*>(view))
            add("slider");
    }
    return walk;
}

struct FXEditorWalkCase {
    const char* name;
    int32_t effectId;
    const char* className;
    std::string walk;
};

// The walks follow creation order, so the browser's place matters: first for the rotary, last for
// the clipper, before the menu for the fuzzbox and absent for the trance gate. Id lists follow the
// controls too and must not be sorted.
std::vector<FXEditorWalkCase> fxEditorWalkCases()
{
    // As an example, d({0, 2}) gives "dial:0 box:0 dial:2 box:2". It adds no space at either end,
    // so the literals around it carry the spaces; a missing or doubled one fails the comparison.
    const auto d = fxstereovintagetest::dialBoxWords;
    return {
        {"shifter", 34, "CFXGenericEditor", "labels " + d({1, 2, 8, 3}) + " spectrum layout:3,4,6,5,7,8 browser"},
        {"expander", 33, "CKDR_StereoExpander_Editor", "labels " + d({0, 1, 3, 2, 4}) + " browser"},
        {"clipper", 32, "CFXClipperEditor", "labels " + d({0, 1, 2, 3}) + " browser"},
        {"stereo matrix", 15, "CFXStereoMatrixEditor", "labels " + d({0, 1, 2, 3, 4}) + " browser"},
        {"rotary", 31, "CYVRotaryEditor",
         "browser labels " + d({4, 2, 3, 6, 8, 10, 1}) + " menu:0 " + d({5, 7, 9, 12, 11})},
        {"phaser", 28, "CYVPhaserEditor", "browser labels " + d({0, 5, 3, 6, 10, 4, 9, 7, 8, 11}) + " slider"},
        {"flanger", 27, "CYVFlangerEditor",
         "browser labels " + d({0, 2}) + " phase:3 " + d({4, 6, 11, 1, 5, 7, 8, 9})},
        {"ensemble arp", 29, "CYVEnsembleEditor", "browser labels " + d({0, 5, 1, 6, 2, 7, 3, 4, 8, 10, 9})},
        {"ensemble 330", 30, "CYVEnsembleEditor2", "browser labels " + d({0, 4, 1, 5, 2, 3, 6, 8, 7})},
        {"chorus", 26, "CYVChorusEditor",
         "browser labels button:9 " + d({0, 5}) + " button:10 " + d({1, 6}) + " button:11 " + d({2, 7}) +
             " button:12 " + d({3, 8}) + " " + d({4, 14, 18, 17, 13, 15})},
        {"mblimiter", 25, "CFXMBLimiterEditor",
         "browser labels bands:0,1,2,3,4,18,19,20 meter:0 meter:1 meter:2 " + d({11, 5, 8, 12, 6, 9, 13, 7, 10, 14})},
        {"trancegate", 24, "CFXTranceGateEditor", "labels gates " + d({0})},
        {"compressor", 17, "CFXCompressorEditor",
         "labels threshold " + d({0, 4, 2, 3, 6}) + " curve button:5 reduction browser"},
        {"limiter", 16, "CFXLimiterEditor", "labels " + d({0, 1, 2}) + " button:5 " + d({3, 4}) + " reduction browser"},
        {"mbdist", 14, "CFXMBDistortionEditor", "labels bands:0,1,3,5,7,-1,-1,-1 " + d({2, 4, 6, 8}) + " browser"},
        {"fuzzbox", 13, "CFXFuzzboxEditor", "labels " + d({2, 3, 1, 4, 5, 6, 0}) + " browser menu:7"},
        {"distortion", 12, "CFXDistortionEditor", "labels " + d({0, 1, 5, 6, 3, 2}) + " menu:4 menu:7 browser"},
        {"bitcrusher", 11, "CFXBitcrusherEditor", "labels " + d({0, 1, 3, 4, 2}) + " browser"},
    };
}

// Every row goes into the same slot of the insert bus, so each effect replaces the one before it
// and the mix controls stay in the walk. The checks go from the class names to the controls, then
// to a rebuild and a copy.
TEST_F(FXStereoVintageTest, EveryEditorBindsItsControlsInTheirOrder)
{
    for (const FXEditorWalkCase& c : fxEditorWalkCases()) {
        SCOPED_TRACE(c.name);
        CInsertFX* effect = place(kInsertBus, c.effectId);
        ASSERT_NE(effect, nullptr);
        CFXGenericEditor* editor = testsupport::fxEditorOf(effect);
        ASSERT_NE(editor, nullptr);
        // This compares the reported name, not the C++ type: the shifter's editor is a
        // CKDR_StereoShifter_Editor but reports its base, CFXGenericEditor.
        EXPECT_STREQ(editor->getClassName(), c.className);
        EXPECT_TRUE(editor->isTypeOf(c.className));
        EXPECT_TRUE(editor->isTypeOf("CFXGenericEditor"));
        EXPECT_TRUE(editor->isTypeOf("CView"));
        EXPECT_EQ(fxStereoVintageWalk(editor), c.walk);
        EXPECT_EQ(editor->getParentView(), areas[kInsertBus]) << "shown in the bus's editor area";
        centerareatest::writeFramePngIfAsked(frame.get(), (std::string("fx_") + c.name).c_str(), 1.0);
        centerareatest::writeFramePngIfAsked(frame.get(), (std::string("fx_") + c.name + "_half").c_str(), 0.5);

        // A rebuild from the skin lays out the same controls again.
        fx().refreshEditors();
        // The pointer from before the rebuild is used again, so the same editor must have been
        // emptied and refilled; controls added to the old ones would double the words.
        EXPECT_EQ(fxStereoVintageWalk(editor), c.walk);

        // The copy is ours, so forget has to release it. One made as the plain base would report
        // CFXGenericEditor and fail in the rows that expect another name.
        Merra::CView* copy = editor->newCopy();
        EXPECT_STREQ(copy->getClassName(), c.className);
        copy->forget();
    }
}

TEST_F(FXStereoVintageTest, TheVintageEditorsShowTheirPresetStripFirstAndTheShifterItsDisplaysInOnePlace)
{
    place(kInsertBus, 27);
    CFXGenericEditor* flanger = editorOf(kInsertBus);
    ASSERT_NE(flanger->getPresetBrowser(), nullptr);
    EXPECT_EQ(editortest::text(flanger->getPresetBrowser()->getViewSize()), "(2, 2, 184, 23)");
    EXPECT_TRUE(flanger->getMouseEnabled());

    // This replaces the flanger in the same slot, so the flanger pointer must not be used from
    // here on.
    place(kInsertBus, 34);
    auto* shifter = dynamic_cast<CKDR_StereoShifter_Editor*>(editorOf(kInsertBus));
    ASSERT_NE(shifter, nullptr);
    ASSERT_NE(shifter->getSpectrumDisplay(), nullptr);
    ASSERT_NE(shifter->getMono2StereoDisplay(), nullptr);
    // Read from the skin and not written as numbers, so the test still holds when the skin moves
    // the display. Both views are children of the editor at the same time and must share this one
    // rectangle.
    const std::string area = editortest::text(Merra::getSkinFile()->getRect("fx.insertfx.klx_shifter.display.pos"));
    EXPECT_EQ(editortest::text(shifter->getSpectrumDisplay()->getViewSize()), area);
    EXPECT_EQ(editortest::text(shifter->getMono2StereoDisplay()->getViewSize()), area);
    EXPECT_STREQ(shifter->getSpectrumDisplay()->getClassName(), "CSpectrum");
    EXPECT_TRUE(shifter->getMono2StereoDisplay()->isTypeOf("CMono2StereoDisplay"));
}

}  // namespace
