// The dynamics and distortion editors beyond their controls' order and the mix pair's send
// layout: the band meters' styles, the band displays' parameters, the plain menus and their
// entries, the multiband distortion in the send rack, and the fuzz box's centre-snapping gains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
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
#include "source/editor/fx/CMBDisplay.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/fx/effects/CFXMBLimiter.h"

namespace {

using fxdynamicstest::FXDynamicsTest;
using fxstereovintagetest::kInsertBus;
using fxstereovintagetest::kSendRack;
using Merra::CRect;

// The skin's own style is read next to the meter's, so the test shows an override and not merely a
// skin that happens to agree. Effect 25 is the one whose editor casts to the multiband limiter's.
TEST_F(FXDynamicsTest, TheBandMetersAreRoundedWhateverTheSkinSaysAndTheDisplaysSitWhereTheSkinPutsThem)
{
    place(kInsertBus, 25);
    auto* limiter = dynamic_cast<Merra::CFXMBLimiterEditor*>(editorOf(kInsertBus));
    ASSERT_NE(limiter, nullptr);
    Merra::CSkinFile* skin = Merra::getSkinFile();
    // Asserted before the meters are looked at: if the skin asked for type 2 itself, the checks
    // below would pass without showing that the editor overrides it.
    ASSERT_EQ(skin->getFrameStyle("fx.insertfx.mblimiter.minigr1", ".bg").type, 1) << "the factory skin asks for type 1";
    for (int32_t band = 0; band < 3; ++band) {
        SCOPED_TRACE(band);
        Merra::CMiniGR* meter = limiter->getMeter(band);
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->getBackgroundStyle().type, 2);
        EXPECT_EQ(meter->getBarStyle().type, 2);
        // Bands count from 0 and the skin's keys from 1, so band 0 is compared with "minigr1" and
        // band 2 with "minigr3".
        const std::string key = "fx.insertfx.mblimiter.minigr" + std::to_string(band + 1);
        EXPECT_EQ(editortest::text(meter->getViewSize()), editortest::text(skin->getRect(key.c_str(), ".pos")));
        // Two pixels in from the corner, so the point lies within the meter's rectangle and the
        // refusal comes from the meter, not from a miss.
        Merra::CPoint inside(meter->getViewSize().left + 2, meter->getViewSize().top + 2);
        EXPECT_EQ(meter->onMouseDown(inside, Merra::kLButton), Merra::kMouseEventNotHandled);
    }
    // On the pixels: the corner drawn as the rounded box, not as the square one type 1 is.
    Merra::CMiniGR* meter = limiter->getMeter(0);
    const CRect r = meter->getViewSize();
    // Painted before setStyles below, since this is the look the editor chose. The square style is
    // a copy with nothing but its type changed, so the corner's shape is what can make the two
    // pixels differ.
    const Merra::CColor rounded = paint()->at(int(r.left), int(r.top));
    Merra::CSkinFile::frame_style_t square = meter->getBackgroundStyle();
    square.type = 1;
    meter->setStyles(square, meter->getBarStyle());
    const Merra::CColor squared = paint()->at(int(r.left), int(r.top));
    // The three channel differences are added up, so the change may sit in one channel or be
    // spread: differences of 10, 6 and 0 sum to 16 and pass, 5, 5 and 5 do not.
    EXPECT_GT(std::abs(int(rounded.red) - int(squared.red)) + std::abs(int(rounded.green) - int(squared.green)) +
                  std::abs(int(rounded.blue) - int(squared.blue)),
              15)
        << "the corner pixel differs from a square box's";

    EXPECT_EQ(editortest::text(limiter->getBandDisplay()->getViewSize()),
              editortest::text(skin->getRect("fx.insertfx.mblimiter.display", ".pos")));
}

// Properties 0 and 1 are the distortion's crossovers and property 5 feeds column 1. Each display
// is read straight after the parameter is set, without a paint or idle between, so it has to
// follow the change itself.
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
    // Compared with what the parameter reads back, not with 6, so the check also holds if the
    // parameter adjusts the value it is given.
    EXPECT_FLOAT_EQ(display->getBandValue(1), effect->getProperty(5)->getValue());
    // Column 0 is remembered here and compared exactly after property 2 jumps to its maximum. A
    // display that listened to the wrong parameter would move.
    const float drive = display->getBandValue(0);
    effect->getProperty(2)->setValue(effect->getProperty(2)->getMax());
    EXPECT_EQ(display->getBandValue(0), drive) << "a drive dial's parameter is not the column's";

    // From here the bus shows another effect, so effect, editor and display are all fetched anew
    // instead of using the pointers above.
    place(kInsertBus, 25);
    CInsertFX* limiter = fx().getEffect(kInsertBus, fxstereovintagetest::kSlot);
    auto* limiterDisplay = dynamic_cast<Merra::CFXMBLimiterEditor*>(editorOf(kInsertBus))->getBandDisplay();
    limiter->getProperty(3)->setValue(4.0f);
    EXPECT_FLOAT_EQ(limiterDisplay->getBandValue(1), limiter->getProperty(3)->getValue());
    const float gain = limiterDisplay->getBandValue(0);
    limiter->getProperty(18)->setValue(1.0f);
    EXPECT_EQ(limiterDisplay->getBandValue(0), gain) << "the solos are not listened to";
    // The solo is switched off again so that the effect is not left with a band soloed.
    limiter->getProperty(18)->setValue(0.0f);
}

// The menu's titles in order. A null menu gives an empty list, so a missing menu shows up as a
// failed comparison with the expected titles instead of a crash in this loop.
std::vector<std::string> fxMenuEntries(Merra::CCustomOptionMenu* menu)
{
    std::vector<std::string> entries;
    for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
        entries.emplace_back(menu->getEntry(i)->getTitle());
    return entries;
}

TEST_F(FXDynamicsTest, TheDistortionMenusArePlainAndListTheirChoices)
{
    // A menu's parameter holds the index into this list, not the factor in the title: value 2
    // picks "4" and value 3 picks "8".
    const std::vector<std::string> oversampling{"OFF", "2", "4", "8"};
    CInsertFX* fuzz = place(kInsertBus, 13);
    auto* fuzzEditor = dynamic_cast<Merra::CFXFuzzboxEditor*>(editorOf(kInsertBus));
    ASSERT_NE(fuzzEditor, nullptr);
    EXPECT_EQ(fxMenuEntries(fuzzEditor->getOversampleMenu()), oversampling);
    // A null result means the menu is not of the modable kind. A missing menu would give null too,
    // but the entry check above has already reported that.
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
    // Index 1 is "Clip Dist.", the second title of the algorithm list.
    EXPECT_EQ(editor->getAlgorithmMenu()->getCurrentIndex(), 1);
    // Choosing an entry sets the parameter.
    editor->getOversampleMenu()->choose(3, nullptr);
    // Entry 3 is titled "8", yet the parameter has to read 3. This is the way back from menu to
    // parameter, where the checks above went from parameter to menu.
    EXPECT_EQ(distortion->getProperty(7)->getValue(), 3.0f);
}

TEST_F(FXDynamicsTest, TheMultibandDistortionKeepsEveryControlInTheSendRack)
{
    place(kInsertBus, 14);
    // Counted before the send rack is filled and used as the yardstick below, so the test needs no
    // fixed number of views when a control is added to the editor.
    const int32_t insertViews = editorOf(kInsertBus)->getNbViews();
    place(kSendRack, 14);
    CFXGenericEditor* editor = editorOf(kSendRack);
    EXPECT_TRUE(editor->isSendMode()) << "the base keeps the flag";
    EXPECT_EQ(editor->getNbViews(), insertViews);
    // An equal total could hide one view lost and another gained, so three views are expected for
    // each of these parameters as well.
    for (int32_t id : {2, 4, 6})
        EXPECT_EQ(fxstereovintagetest::viewsBoundTo(editor, id), 3) << id;
    EXPECT_EQ(editor->getLabelLayer()->getMask(), Merra::CLabelLayer::kDefaultMask);
    for (int32_t i = 0; i < editor->getNbViews(); ++i)
        EXPECT_TRUE(editor->getView(i)->getEnabled()) << i;
    EXPECT_EQ(fxstereovintagetest::viewsBoundTo(editor, 8), 3) << "the mix stays, with its knob";
    // The checks above are EXPECTs, which do not leave the test when they fail, so this removal is
    // still reached. An ASSERT placed before it could skip it.
    fx().removeEffect(kSendRack, fxstereovintagetest::kSlot);
}

// Each dial is dragged across its middle and the normalised values on the way are recorded. A
// catching dial repeats exactly 0.5 over many steps, a free one runs through it.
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
        // Starts below the middle, so that the upward drag of 40 pixels has to cross 0.5.
        p->setNormalizedAndNotify(0.4f);
        const std::vector<double> seen = dragThrough(p, int(centre.x), int(centre.y), int(centre.y) - 40);
        // The comparison is exact on purpose: a held dial gives 0.5 itself, not something near it.
        // A free dial may land on 0.5 by chance, hence the limit of one below.
        const int atCentre = int(std::count_if(seen.begin(), seen.end(), [](double v) { return v == 0.5; }));
        if (c.snaps) {
            EXPECT_GE(atCentre, 11) << "held at 0 dB while the pointer crosses it";
        } else {
            EXPECT_LE(atCentre, 1) << "passes the middle freely";
        }
        // Holds for both kinds: the catch has to let go again, so a dial stuck at 0.5 fails here.
        EXPECT_GT(seen.back(), 0.53);
    }
}

}  // namespace
