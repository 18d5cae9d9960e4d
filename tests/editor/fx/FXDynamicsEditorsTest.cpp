// The multiband limiter's, trance gate's, compressor's, limiter's and four distortion editors as
// the effect host builds them: the controls each binds in creation order, the band displays'
// parameters, the plain menus and their entries, the send rack's layout, and the fuzz box's
// centre-snapping gain dials.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "../CenterAreaFixtures.h"
#include "FXDynamicsFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/fx/CFXCompressorEditor.h"
#include "source/editor/fx/CFXDistortionEditor.h"
#include "source/editor/fx/CFXFuzzboxEditor.h"
#include "source/editor/fx/CFXMBDistortionEditor.h"
#include "source/editor/fx/CFXMBLimiterEditor.h"
#include "source/editor/fx/CFXTranceGateEditor.h"
#include "source/editor/fx/CGainReductionView.h"
#include "source/editor/fx/CMBDisplayStandIn.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/fx/effects/CFXMBLimiter.h"

namespace {

using fxdynamicstest::FXDynamicsTest;
using fxstereovintagetest::boundId;
using fxstereovintagetest::brightestIn;
using fxstereovintagetest::kInsertBus;
using fxstereovintagetest::kSendRack;
using Merra::CRect;

// The editor's children in order, as "kind:id" words; frames and modulation knobs left out.
std::string fxDynamicsWalk(CFXGenericEditor* editor)
{
    std::string walk;
    auto add = [&walk](const std::string& word) { walk += (walk.empty() ? "" : " ") + word; };
    auto* limiter = dynamic_cast<CFXMBLimiter*>(editor->getEffect());
    for (int32_t i = 0; i < editor->getNbViews(); ++i) {
        Merra::CView* view = editor->getView(i);
        if (dynamic_cast<CPresetBrowser*>(view))
            add("browser");
        else if (dynamic_cast<Merra::CLabelLayer*>(view))
            add("labels");
        else if (auto* display = dynamic_cast<Merra::CMBDisplay*>(view)) {
            std::string ids;
            for (int32_t p = 0; p < Merra::CMBDisplay::kNumParameters; ++p)
                ids += (p ? "," : "") + std::to_string(boundId(display->getParameterAt(p)));
            add("bands:" + ids);
        } else if (auto* meter = dynamic_cast<Merra::CMiniGR*>(view)) {
            int band = -1;
            for (int32_t b = 0; limiter && b < CFXMBLimiter::kNumBands; ++b)
                if (meter->getBandGain() == limiter->getBand(b))
                    band = b;
            add("meter:" + std::to_string(band));
        } else if (dynamic_cast<Merra::CTGSelector*>(view))
            add("gates");
        else if (dynamic_cast<Merra::CTresholdView*>(view))
            add("threshold");
        else if (dynamic_cast<Merra::CRatioDisplay*>(view))
            add("curve");
        else if (dynamic_cast<Merra::CGainReductionView*>(view))
            add("reduction");
        else if (auto* dial = dynamic_cast<Merra::CCoronaDial*>(view))
            add("dial:" + std::to_string(boundId(dial->getParameter())));
        else if (auto* box = dynamic_cast<Merra::Merra_TextEdit*>(view))
            add("box:" + std::to_string(boundId(box->getParameter())));
        else if (auto* menu = dynamic_cast<Merra::CCustomOptionMenu*>(view))
            add("menu:" + std::to_string(boundId(menu->getParameter())));
        else if (auto* button = dynamic_cast<Merra::CCommonFXButton*>(view))
            add("button:" + std::to_string(boundId(button->getParameter())));
    }
    return walk;
}

struct FXDynamicsWalkCase {
    const char* name;
    int32_t effectId;
    const char* className;
    std::string walk;
};

std::vector<FXDynamicsWalkCase> fxDynamicsWalkCases()
{
    const auto d = fxstereovintagetest::dialBoxWords;
    return {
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

TEST_F(FXDynamicsTest, EveryEditorBindsItsControlsInTheirOrder)
{
    for (const FXDynamicsWalkCase& c : fxDynamicsWalkCases()) {
        SCOPED_TRACE(c.name);
        CInsertFX* effect = place(kInsertBus, c.effectId);
        ASSERT_NE(effect, nullptr);
        CFXGenericEditor* editor = effect->getEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_STREQ(editor->getClassName(), c.className);
        EXPECT_TRUE(editor->isTypeOf(c.className));
        EXPECT_TRUE(editor->isTypeOf("CFXGenericEditor"));
        EXPECT_TRUE(editor->isTypeOf("CViewContainer"));
        EXPECT_EQ(fxDynamicsWalk(editor), c.walk);
        EXPECT_EQ(editor->getParentView(), areas[kInsertBus]) << "shown in the bus's editor area";
        if (CPresetBrowser* browser = editor->getPresetBrowser()) {
            EXPECT_EQ(editortest::text(browser->getViewSize()), "(2, 2, 184, 23)");
        }
        centerareatest::writeFramePngIfAsked(frame.get(), (std::string("fx_") + c.name).c_str(), 1.0);
        centerareatest::writeFramePngIfAsked(frame.get(), (std::string("fx_") + c.name + "_half").c_str(), 0.5);

        // A rebuild from the skin lays out the same controls again.
        fx().refreshEditors();
        EXPECT_EQ(fxDynamicsWalk(editor), c.walk);

        Merra::CView* copy = editor->newCopy();
        EXPECT_STREQ(copy->getClassName(), c.className);
        copy->forget();
    }
}

TEST_F(FXDynamicsTest, TheBandMetersAreRoundedWhateverTheSkinSaysAndTheDisplaysSitWhereTheSkinPutsThem)
{
    place(kInsertBus, 25);
    auto* limiter = dynamic_cast<Merra::CFXMBLimiterEditor*>(editorOf(kInsertBus));
    ASSERT_NE(limiter, nullptr);
    Merra::CSkinFile* skin = Merra::getSkinFile();
    ASSERT_EQ(skin->getFrameStyle("fx.insertfx.mblimiter.minigr1", ".bg").type, 1) << "the factory skin asks for type 1";
    for (int32_t band = 0; band < 3; ++band) {
        SCOPED_TRACE(band);
        Merra::CMiniGR* meter = limiter->getMeter(band);
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->getBackgroundStyle().type, 2);
        EXPECT_EQ(meter->getBarStyle().type, 2);
        const std::string key = "fx.insertfx.mblimiter.minigr" + std::to_string(band + 1);
        EXPECT_EQ(editortest::text(meter->getViewSize()), editortest::text(skin->getRect(key.c_str(), ".pos")));
        Merra::CPoint inside(meter->getViewSize().left + 2, meter->getViewSize().top + 2);
        EXPECT_EQ(meter->onMouseDown(inside, Merra::kLButton), Merra::kMouseEventNotHandled);
    }
    // On the pixels: the corner drawn as the rounded box, not as the square one type 1 is.
    Merra::CMiniGR* meter = limiter->getMeter(0);
    const CRect r = meter->getViewSize();
    const Merra::CColor rounded = paint()->at(int(r.left), int(r.top));
    Merra::CSkinFile::frame_style_t square = meter->getBackgroundStyle();
    square.type = 1;
    meter->setStyles(square, meter->getBarStyle());
    const Merra::CColor squared = paint()->at(int(r.left), int(r.top));
    EXPECT_GT(std::abs(int(rounded.red) - int(squared.red)) + std::abs(int(rounded.green) - int(squared.green)) +
                  std::abs(int(rounded.blue) - int(squared.blue)),
              15)
        << "the corner pixel differs from a square box's";

    EXPECT_EQ(editortest::text(limiter->getBandDisplay()->getViewSize()),
              editortest::text(skin->getRect("fx.insertfx.mblimiter.display", ".pos")));
}

TEST_F(FXDynamicsTest, TheBandDisplaysFollowTheirParametersButNotTheSolos)
{
    CInsertFX* effect = place(kInsertBus, 14);
    auto* display = dynamic_cast<Merra::CFXMBDistortionEditor*>(editorOf(kInsertBus))->getBandDisplay();
    ASSERT_NE(display, nullptr);
    effect->getProperty(0)->setValue(800.0f);
    effect->getProperty(1)->setValue(5000.0f);
    effect->getProperty(5)->setValue(6.0f);
    EXPECT_FLOAT_EQ(display->getCrossover(0), 800.0f);
    EXPECT_FLOAT_EQ(display->getCrossover(1), 5000.0f);
    EXPECT_FLOAT_EQ(display->getBandValue(1), effect->getProperty(5)->getValue());
    const float drive = display->getBandValue(0);
    effect->getProperty(2)->setValue(effect->getProperty(2)->getMax());
    EXPECT_EQ(display->getBandValue(0), drive) << "a drive dial's parameter is not the column's";

    place(kInsertBus, 25);
    CInsertFX* limiter = fx().getEffect(kInsertBus, fxstereovintagetest::kSlot);
    auto* limiterDisplay = dynamic_cast<Merra::CFXMBLimiterEditor*>(editorOf(kInsertBus))->getBandDisplay();
    limiter->getProperty(3)->setValue(4.0f);
    EXPECT_FLOAT_EQ(limiterDisplay->getBandValue(1), limiter->getProperty(3)->getValue());
    const float gain = limiterDisplay->getBandValue(0);
    limiter->getProperty(18)->setValue(1.0f);
    EXPECT_EQ(limiterDisplay->getBandValue(0), gain) << "the solos are not listened to";
    limiter->getProperty(18)->setValue(0.0f);
}

std::vector<std::string> fxMenuEntries(Merra::CCustomOptionMenu* menu)
{
    std::vector<std::string> entries;
    for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
        entries.emplace_back(menu->getEntry(i)->getTitle());
    return entries;
}

TEST_F(FXDynamicsTest, TheDistortionMenusArePlainAndListTheirChoices)
{
    const std::vector<std::string> oversampling{"OFF", "2", "4", "8"};
    CInsertFX* fuzz = place(kInsertBus, 13);
    auto* fuzzEditor = dynamic_cast<Merra::CFXFuzzboxEditor*>(editorOf(kInsertBus));
    ASSERT_NE(fuzzEditor, nullptr);
    EXPECT_EQ(fxMenuEntries(fuzzEditor->getOversampleMenu()), oversampling);
    EXPECT_EQ(dynamic_cast<Merra::CCustomOptionMenuModable*>(fuzzEditor->getOversampleMenu()), nullptr);
    // Bound before its entries came: it still shows the parameter.
    fuzz->getProperty(7)->setValue(2.0f);
    EXPECT_EQ(fuzzEditor->getOversampleMenu()->getCurrentIndex(), 2);

    CInsertFX* distortion = place(kInsertBus, 12);
    auto* editor = dynamic_cast<Merra::CFXDistortionEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(fxMenuEntries(editor->getAlgorithmMenu()), (std::vector<std::string>{"Digital", "Clip Dist.", "Logic"}));
    EXPECT_EQ(fxMenuEntries(editor->getOversampleMenu()), oversampling);
    for (Merra::CCustomOptionMenu* menu : {editor->getAlgorithmMenu(), editor->getOversampleMenu()})
        EXPECT_EQ(dynamic_cast<Merra::CCustomOptionMenuModable*>(menu), nullptr);
    EXPECT_EQ(editortest::text(editor->getAlgorithmMenu()->getViewSize()),
              editortest::text(Merra::getSkinFile()->getTextBox("fx.insertfx.distortion.textbox.algorythm").pos));
    distortion->getProperty(4)->setValue(1.0f);
    EXPECT_EQ(editor->getAlgorithmMenu()->getCurrentIndex(), 1);
    // Choosing an entry sets the parameter.
    editor->getOversampleMenu()->choose(3, nullptr);
    EXPECT_EQ(distortion->getProperty(7)->getValue(), 3.0f);
}

struct FXDynamicsSendCase {
    const char* name;
    int32_t effectId;
    int32_t mixId;
    const char* labels;
    const char* keptLabel;
};

const FXDynamicsSendCase kFXDynamicsSendCases[] = {
    {"fuzzbox", 13, 0, "fx.insertfx.fuzzbox.labels", "FUZZ"},
    {"distortion", 12, 2, "fx.insertfx.distortion.labels", "LEVEL"},
    {"bitcrusher", 11, 2, "fx.insertfx.bitcrusher.labels", "BITS"},
};

constexpr int kFXDynamicsLabelInk = 400;

TEST_F(FXDynamicsTest, TheSendRackTakesTheMixAwayAndShowsOnlyTheSecondLabelGroup)
{
    for (const FXDynamicsSendCase& c : kFXDynamicsSendCases) {
        SCOPED_TRACE(c.name);
        place(kInsertBus, c.effectId);
        CFXGenericEditor* insert = editorOf(kInsertBus);
        const int32_t insertFrames = insert->getFramedViewCount();
        EXPECT_EQ(fxstereovintagetest::viewsBoundTo(insert, c.mixId), 3) << "dial, knob and box";
        EXPECT_EQ(insert->getLabelLayer()->getMask(), 1);
        {
            auto canvas = paint();
            EXPECT_GT(brightestIn(*canvas, fxstereovintagetest::labelArea(c.labels, "MIX")), kFXDynamicsLabelInk);
        }

        place(kSendRack, c.effectId);
        CFXGenericEditor* editor = editorOf(kSendRack);
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(pass == 0 ? "placed" : pass == 1 ? "rebuilt" : "told twice");
            if (pass == 1)
                rebuildAndShow(kSendRack);
            const int32_t views = editor->getNbViews();
            if (pass == 2)
                editor->setSendMode(true);
            EXPECT_EQ(fxstereovintagetest::viewsBoundTo(editor, c.mixId), 0);
            EXPECT_EQ(editor->getFramedViewCount(), insertFrames - 1) << "only the mix box's frame goes";
            EXPECT_EQ(editor->getLabelLayer()->getMask(), 2);
            EXPECT_FALSE(editor->isSendMode()) << "no send marker for these editors";
            if (pass == 2) {
                EXPECT_EQ(editor->getNbViews(), views) << "a second call changes nothing more";
            }
            auto canvas = paint();
            EXPECT_LT(brightestIn(*canvas, fxstereovintagetest::labelArea(c.labels, "MIX")), kFXDynamicsLabelInk);
            EXPECT_GT(brightestIn(*canvas, fxstereovintagetest::labelArea(c.labels, c.keptLabel)), kFXDynamicsLabelInk);
        }
        fx().removeEffect(kSendRack, fxstereovintagetest::kSlot);
    }
}

TEST_F(FXDynamicsTest, TheMultibandDistortionKeepsEveryControlInTheSendRack)
{
    place(kInsertBus, 14);
    const std::string insertWalk = fxDynamicsWalk(editorOf(kInsertBus));
    place(kSendRack, 14);
    CFXGenericEditor* editor = editorOf(kSendRack);
    EXPECT_TRUE(editor->isSendMode()) << "the base keeps the flag";
    EXPECT_EQ(fxDynamicsWalk(editor), insertWalk);
    EXPECT_EQ(editor->getLabelLayer()->getMask(), Merra::CLabelLayer::kDefaultMask);
    for (int32_t i = 0; i < editor->getNbViews(); ++i)
        EXPECT_TRUE(editor->getView(i)->getEnabled()) << i;
    EXPECT_EQ(fxstereovintagetest::viewsBoundTo(editor, 8), 3) << "the mix stays, with its knob";
    fx().removeEffect(kSendRack, fxstereovintagetest::kSlot);
}

TEST_F(FXDynamicsTest, TheFuzzGainDialsCatchAtTheirCentreAndTheOthersPassIt)
{
    CInsertFX* fuzz = place(kInsertBus, 13);
    struct Case {
        int32_t id;
        bool snaps;
    } const cases[] = {{3, true}, {5, true}, {2, false}, {1, false}, {4, false}, {6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Ostra::ParameterProperty* p = fuzz->getProperty(c.id);
        const Merra::CPoint centre = fxstereovintagetest::dialCentre(editorOf(kInsertBus), c.id);
        p->setNormalizedAndNotify(0.4f);
        const std::vector<double> seen = dragThrough(p, int(centre.x), int(centre.y), int(centre.y) - 40);
        const int atCentre = int(std::count_if(seen.begin(), seen.end(), [](double v) { return v == 0.5; }));
        if (c.snaps) {
            EXPECT_GE(atCentre, 11) << "held at 0 dB while the pointer crosses it";
        } else {
            EXPECT_LE(atCentre, 1) << "passes the middle freely";
        }
        EXPECT_GT(seen.back(), 0.53);
    }
}

}  // namespace
