// The delay's, reverbs' and modulation effects' editors as the effect host builds them: the
// controls each binds in creation order, the delay's time controls and frequency scale, the
// feedback-reset flash, the send rack's side-chain controls and the B-Verb's pre-delay pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "../CenterAreaFixtures.h"
#include "CORE/TickCount.h"
#include "Controls/Merra_AnimKnob.h"
#include "FXDelayReverbModFixtures.h"
#include "framework/MidiRecord.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/fx/CFXBVerbEditor.h"
#include "source/editor/fx/CFXDelayEditor.h"
#include "source/editor/fx/CFXReverbEditor.h"
#include "source/editor/fx/CFXYVReverbEditor.h"
#include "source/editor/fx/FadeResetButton.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/effects/CFXBVerb.h"
#include "source/fx/effects/CFXDelay.h"
#include "source/fx/effects/CFXMiniChain.h"
#include "source/fx/effects/CFXYV_Reverb.h"
#include "support/FXEditorOf.h"

namespace {

using namespace fxdelayreverbmodtest;
using Merra::CRect;

// "dial:n box:n" for each id.
std::string fxDelayReverbDials(std::initializer_list<int> ids)
{
    // Pairs are joined by single spaces with none at either end, so {9, 2} gives "dial:9 box:9
    // dial:2 box:2". The walk strings below must therefore put their own spaces around each call.
    std::string out;
    for (int id : ids)
        out += (out.empty() ? "" : " ") + ("dial:" + std::to_string(id)) + " box:" + std::to_string(id);
    return out;
}

// One row per editor: the effect to place, the class its editor must report, and the exact text
// that fxDelayReverbModWalk must return for it. The name also goes into the trace and the names of
// the frame images.
struct FXDelayReverbWalkCase {
    const char* name;
    int32_t effectId;
    const char* className;
    std::string walk;
};

std::vector<FXDelayReverbWalkCase> fxDelayReverbWalkCases()
{
    // The function decays to a pointer whose parameter type is still known, which is what lets the
    // rows pass a bare braced list such as d({9, 2}).
    const auto d = fxDelayReverbDials;
    // This id is spliced in from the effect's constant, so the expected walk follows it if the
    // numbering changes, while the other ids in the table are literals.
    const std::string mrst = std::to_string(CFXDelay::kResetOnMidiId);
    return {
        {"delay", kDelayId, "CFXDelayEditor",
         "labels dial:13 " + d({9, 2}) + " dial:12 " + d({7, 8, 6}) +
             " menu:3 menu:1 button:14 menu:1 box:0 slider button:10 button:" + mrst + " browser"},
        {"b-verb", kBVerbId, "CFXBVerbEditor",
         "labels " + d({4, 5, 8}) + " button:9 box:14 box:13 " + d({6, 1, 2}) + " button:3 " + d({7, 10, 0}) +
             " button:16 slider button:15 browser"},
        {"reverb", kReverbId, "CFXReverbEditor", "labels " + d({0, 1, 2, 5, 4, 3, 6}) + " browser"},
        {"yv reverb", kYVReverbId, "CFXYVReverbEditor", "labels menu:7 " + d({4, 1, 3, 2, 0}) + " slider browser"},
        {"yv room", kYVRoomId, "CFXYVRoomEditor", "labels menu:1 " + d({2, 4}) + " menu:3 " + d({0}) + " slider browser"},
        {"multi mod", kModMasterId, "CFXModMasterEditor",
         "labels " + d({0, 1, 2, 3, 11, 6, 7}) + " menu:4 menu:5 menu:8 menu:9 " + d({10}) + " browser"},
        {"chorus", kChorusId, "CFXChorusEditor", "labels " + d({0, 1, 3, 4, 2, 5}) + " browser"},
        {"phaser", kPhaserId, "CFXPhaserEditor",
         "labels " + d({0, 11, 2, 1, 4, 3, 8, 5}) + " slider button:10 browser"},
        {"flanger", kFlangerId, "CFXFlangerEditor",
         "labels " + d({2, 10, 0, 1, 3, 4, 8, 5}) + " button:7 button:6 button:9 browser"},
    };
}

// The walk is compared as one whole string, so a missing, extra, reordered or differently tagged
// control fails the row. Adding a control to an editor means changing its row here, at the
// position where the control is created.
TEST_F(FXDelayReverbModTest, EveryEditorBindsItsControlsInTheirOrder)
{
    for (const FXDelayReverbWalkCase& c : fxDelayReverbWalkCases()) {
        SCOPED_TRACE(c.name);
        CInsertFX* effect = place(kInsertBus, c.effectId);
        ASSERT_NE(effect, nullptr);
        CFXGenericEditor* editor = testsupport::fxEditorOf(effect);
        ASSERT_NE(editor, nullptr);
        EXPECT_STREQ(editor->getClassName(), c.className);
        // The type test has to answer yes for the class itself and for its bases up to
        // CViewContainer. The clipper's name, which belongs to none of the rows, shows that it
        // does not simply answer yes to everything.
        EXPECT_TRUE(editor->isTypeOf(c.className));
        EXPECT_TRUE(editor->isTypeOf("CFXGenericEditor"));
        EXPECT_TRUE(editor->isTypeOf("CViewContainer"));
        EXPECT_FALSE(editor->isTypeOf("CFXClipperEditor"));
        EXPECT_EQ(fxDelayReverbModWalk(editor), c.walk);
        ASSERT_NE(editor->getLabelLayer(), nullptr);
        // On an insert bus the label layer's mask is 1; the send rack tests further down expect 2
        // for the same layer.
        EXPECT_EQ(editor->getLabelLayer()->getMask(), 1);
        ASSERT_NE(editor->getPresetBrowser(), nullptr);
        EXPECT_EQ(editortest::text(editor->getPresetBrowser()->getViewSize()), "(2, 2, 184, 23)");
        centerareatest::writeFramePngIfAsked(frame.get(), (std::string("fx_") + c.name).c_str(), 1.0);
        centerareatest::writeFramePngIfAsked(frame.get(), (std::string("fx_") + c.name + "_half").c_str(), 0.5);

        // A rebuild from the skin lays out the same controls again.
        fx().refreshEditors();
        // The editor pointer from before the refresh is used again, so the refresh has to refill
        // the same object. Controls surviving from the first build would show up twice in the
        // walk.
        EXPECT_EQ(fxDelayReverbModWalk(editor), c.walk);

        // The copy has to report the derived class, not the generic base. The test holds its own
        // reference to the copy and gives it up with forget().
        Merra::CView* copy = editor->newCopy();
        EXPECT_STREQ(copy->getClassName(), c.className);
        copy->forget();
    }
}

// ---- Delay ----------------------------------------------------------------------------------------

TEST_F(FXDelayReverbModTest, TheDelayShowsExactlyOneTimeControlByTypeAndSync)
{
    CInsertFX* delay = place(kInsertBus, kDelayId);
    auto* editor = dynamic_cast<Merra::CFXDelayEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    Ostra::ParameterProperty* type = delay->getProperty(CFXDelay::kType);
    Ostra::ParameterProperty* sync = delay->getProperty(CFXDelay::kSync);
    // Lists every time control that is visible, each with a trailing space, so comparing with a
    // single word also proves that the other two are hidden.
    auto shown = [editor] {
        std::string s;
        s += editor->getFreeTimeBox()->isVisibleInHierarchy() ? "free " : "";
        s += editor->getSyncedTimeMenu()->isVisibleInHierarchy() ? "synced " : "";
        s += editor->getPatternMenu()->isVisibleInHierarchy() ? "pattern " : "";
        return s;
    };
    // Runs through all types with sync off and on, because each step starts from what the previous
    // one left visible, and a control that is shown but not hidden again would pile up in the
    // string.
    for (int t = 0; t < CFXDelay::kNumTypes; ++t)
        for (float s : {0.0f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "type " << t << " sync " << s);
            type->setValue(float(t));
            sync->setValue(s);
            // Type 7 wins over the sync switch: type 7 with sync 1 expects the pattern menu, type
            // 3 with sync 1 the synced menu, and type 3 with sync 0 the free box.
            const std::string expected = t == 7 ? "pattern " : (s > 0.5f ? "synced " : "free ");
            EXPECT_EQ(shown(), expected);
            // Hiding and showing the editor brings back only that one.
            editor->setVisible(false);
            EXPECT_EQ(shown(), "");
            editor->setVisible(true);
            EXPECT_EQ(shown(), expected);
        }
    // The three share one place; the menus carry the note values and the patterns.
    EXPECT_EQ(editortest::text(editor->getFreeTimeBox()->getViewSize()),
              editortest::text(editor->getPatternMenu()->getViewSize()));
    EXPECT_EQ(editor->getSyncedTimeMenu()->getNbEntries(), 18);
    EXPECT_EQ(editor->getPatternMenu()->getNbEntries(), 12);
    EXPECT_TRUE(editor->getFreeTimeBox()->getDragEnabled());
}

// The centre of the ink of the scale text nearest to x in the text row under the scale.
double fxDelayScaleTextCentre(const displaytest::Canvas& canvas, const CRect& band, double x)
{
    // Collects, in ascending order, the x of each column that holds ink; the grouping below relies
    // on that order.
    std::vector<int> inked;
    // Each column is tested as a rectangle one pixel wide, and counts as inked when its brightest
    // pixel exceeds 30 + 33 + 38 + 90 = 191.
    for (int px = int(band.left); px < int(band.right); ++px)
        if (brightestIn(canvas, CRect(px, band.top, px + 1, band.bottom)) > 30 + 33 + 38 + 90)
            inked.push_back(px);
    // Columns less than 5 pixels apart belong to one text.
    double best = -1000.0;
    // Each pass takes one run of columns and resumes after it. Columns 10, 11, 14 and 30 make two
    // texts, 10 to 14 and 30 alone, since the gap of 3 joins and the gap of 16 splits. Without any
    // ink the result stays at -1000, which no caller's tolerance accepts.
    for (size_t i = 0; i < inked.size();) {
        size_t j = i;
        while (j + 1 < inked.size() && inked[j + 1] - inked[j] < 5)
            ++j;
        // The 1 is added because a column covers the space from px to px + 1: a run from 10 to 14
        // spans 10 to 15 and has its centre at 12.5.
        const double centre = (inked[i] + inked[j] + 1) / 2.0;
        if (std::fabs(centre - x) < std::fabs(best - x))
            best = centre;
        i = j + 1;
    }
    return best;
}

TEST_F(FXDelayReverbModTest, TheDelaysFrequencyScaleFollowsTheSquareRootSlider)
{
    place(kInsertBus, kDelayId);
    auto* editor = dynamic_cast<Merra::CFXDelayEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    Merra::CCommenFXSlider* slider = editor->getFrequencySlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->isSquareRoot());
    EXPECT_FLOAT_EQ(slider->getMaximum(), 22050.0f);
    const CRect grid = Merra::getSkinFile()->getRect("fx.insertfx.delay.slider.freq.grid.pos");
    const double fontSize = Merra::getSkinFile()->getFont("kDefault_label_font").size;
    const CRect& s = slider->getViewSize();
    auto canvas = paint();
    // The band reaches 20 pixels past both ends, since a text centred on the first or last mark
    // hangs over the grid. It starts 2 pixels below the grid so that the tick lines are not taken
    // for text.
    const CRect band(grid.left - 20, grid.bottom + 2, grid.right + 20, grid.bottom + fontSize);
    // On a square-root slider from zero to 22050, a share of the width stands for its square times
    // 22050: 0.2608 gives about 1500 and 0.9989 about 22000. On a linear scale the middle text
    // would sit near 0.068 instead.
    for (double share : {0.0, 0.2608, 0.9989}) {
        SCOPED_TRACE(share);
        // The offset starts at the grid's left edge but is scaled by the slider's width, so the
        // texts are checked against the slider's travel and not against the grid's own width.
        const double x = grid.left + share * s.getWidth();
        EXPECT_NEAR(fxDelayScaleTextCentre(*canvas, band, x), x, 1.0);
    }
    // A tick line over each of the eight texts.
    int ticks = 0;
    // Counts lit columns, not lines, and looks one column beyond each edge so that the lines at
    // the two ends are included.
    for (int px = int(grid.left) - 1; px <= int(grid.right); ++px)
        ticks += brightestIn(*canvas, CRect(px, grid.top + 1, px + 1, grid.bottom - 1)) > 200;
    // Eight lines light at least eight columns, and at most sixteen when each of them falls across
    // two neighbouring pixels.
    EXPECT_GE(ticks, 8);
    EXPECT_LE(ticks, 16);
}

// The fake clock of the flash tests, read by the editor's thread and the note's.
std::atomic<uint32_t> fxDelayFakeTick{1000};
// Time moves only when a test adds to the counter, so the fade can be checked at exact
// milliseconds however long the painting takes.
uint32_t fxDelayFakeTickSource() { return fxDelayFakeTick.load(); }

// Runs the editors on the fake clock and plays notes from a second thread, so that a test can set
// the moment of a note and read the button's brightness at any age of the flash.
class FXDelayFlashTest : public FXDelayReverbModTest {
protected:
    void SetUp() override
    {
        FXDelayReverbModTest::SetUp();
        // The counter is a global that outlives each test, so it is set back before the clock is
        // installed; otherwise a test would start at whatever time the previous one reached.
        fxDelayFakeTick = 1000;
        Merra::installTickCountSource(fxDelayFakeTickSource);
    }
    void TearDown() override
    {
        // The clock is dealt with before the base teardown, in the reverse order of SetUp.
        Merra::installTickCountSource(nullptr);
        FXDelayReverbModTest::TearDown();
    }
    // A note-on handed to the effect on a thread of its own, as the audio thread does.
    void noteOnFromAudioThread(CInsertFX* delay)
    {
        // The record lives on the new thread's stack, which is enough because it is only needed
        // during the call. Joining at once means the effect has finished with the note when this
        // helper returns, so the checks that follow do not race with it.
        std::thread audio([delay] {
            Ostra::MidiRecord record;
            record.kind = Ostra::MidiRecord::kNoteOn;
            record.note = 60;
            record.velocity = 1.0f;
            delay->onMidiEvent(&record);
        });
        audio.join();
    }
    // The red of the middle of the button after an idle pass and a paint.
    int flashRed(Merra::FadeResetButton* button)
    {
        // The idle pass has to come before the paint: it gives a note that arrived on the other
        // thread its chance to reach the button on this one. Every call therefore also advances
        // the state of the flash, and is not a mere reading.
        idle();
        auto canvas = paint();
        return canvas->at(int(fxCentreOf(button).x), int(fxCentreOf(button).y)).red;
    }
};

TEST_F(FXDelayFlashTest, ANoteFlashesTheResetButtonAndItFadesOverAHundredMilliseconds)
{
    CInsertFX* delay = place(kInsertBus, kDelayId);
    auto* editor = dynamic_cast<Merra::CFXDelayEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    Merra::FadeResetButton* button = editor->getFeedbackResetButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getMode(), Merra::Merra_ActionButton::kMomentary);
    // Both ends of the fade are taken from the button itself, so the expected values follow the
    // skin.
    const int dark = flashRed(button);  // the unlit face's red at its middle
    const int full = button->getColor().red;
    // With more than 100 between the ends, the halfway value lies over 50 from each of them, so
    // the tolerances of 3 and 6 below cannot confuse a full, a half and a finished flash.
    ASSERT_GT(full, dark + 100);
    delay->getProperty(CFXDelay::kResetOnMidiId)->setValue(1.0f);
    EXPECT_EQ(flashRed(button), dark) << "idle until a note";

    noteOnFromAudioThread(delay);
    EXPECT_NEAR(flashRed(button), full, 3);
    fxDelayFakeTick += 50;
    // 50 of the 100 milliseconds have passed, so a linear fade is halfway: with 40 as dark and 240
    // as full, the red would be about 140.
    EXPECT_NEAR(flashRed(button), (dark + full) / 2, 6);
    fxDelayFakeTick += 50;
    // At exactly 100 milliseconds nothing of the flash is left in the pixel, though the button may
    // still count as flashing until the next paint.
    EXPECT_EQ(flashRed(button), dark);
    // One paint past the end clears the flash; later idle passes ask for none.
    fxDelayFakeTick += 1;
    EXPECT_EQ(flashRed(button), dark);
    EXPECT_FALSE(button->isFlashing());
    idle();
    // An idle pass with no flash running must leave the button clean, or the editor would go on
    // repainting it for as long as it is open.
    EXPECT_FALSE(button->isDirty());

    // A second note 60 ms into a flash starts it again at full strength.
    noteOnFromAudioThread(delay);
    EXPECT_NEAR(flashRed(button), full, 3);
    fxDelayFakeTick += 60;
    noteOnFromAudioThread(delay);
    EXPECT_NEAR(flashRed(button), full, 3);
    fxDelayFakeTick += 50;
    // This is 50 milliseconds after the second note but 110 after the first. Had the fade kept its
    // first start, the button would already be dark, so the half value proves the restart.
    EXPECT_NEAR(flashRed(button), (dark + full) / 2, 6);
}

TEST_F(FXDelayFlashTest, NothingFlashesWithTheResetOffOrTheEditorHidden)
{
    CInsertFX* delay = place(kInsertBus, kDelayId);
    auto* editor = dynamic_cast<Merra::CFXDelayEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    Merra::FadeResetButton* button = editor->getFeedbackResetButton();
    const int dark = flashRed(button);
    delay->getProperty(CFXDelay::kResetOnMidiId)->setValue(0.0f);
    noteOnFromAudioThread(delay);
    // The pending flag is read before flashRed, whose idle pass could use it up and hide a flash
    // that should not have been requested.
    EXPECT_FALSE(editor->isFlashPending());
    EXPECT_EQ(flashRed(button), dark);

    delay->getProperty(CFXDelay::kResetOnMidiId)->setValue(1.0f);
    editor->setVisible(false);
    EXPECT_FALSE(editor->isShownForNotes());
    noteOnFromAudioThread(delay);
    EXPECT_FALSE(editor->isFlashPending());
    editor->setVisible(true);
    EXPECT_TRUE(editor->isShownForNotes());
    // A note played while the editor was hidden must not be kept and flashed when the editor comes
    // back.
    EXPECT_EQ(flashRed(button), dark);

    // Out of the bus's area (another slot chosen) counts as hidden too.
    delay->detachEditor();
    EXPECT_FALSE(editor->isShownForNotes());
    noteOnFromAudioThread(delay);
    EXPECT_FALSE(editor->isFlashPending());
}

// ---- Send rack ----------------------------------------------------------------------------------

struct FXSideChainCase {
    const char* name;
    int32_t effectId;
    // The start of the effect's skin keys: the delay's prefix followed by "dial_scmix" gives
    // "fx.insertfx.delay.dial_scmix".
    const char* prefix;
    int32_t mixId;
};

const FXSideChainCase kFXSideChainCases[] = {
    {"delay", kDelayId, "fx.insertfx.delay.", CFXDelay::kMix},
    {"b-verb", kBVerbId, "fx.insertfx.bverb.", CFXBVerb::kMix},
    {"yv reverb", kYVReverbId, "fx.insertfx.yvreverb.", 0},
};

// Each of the three effect classes hands out its side chain through its own accessor, so the type
// is tried in turn. Another effect that gains a side chain needs a branch here; until then it
// yields null, as the plain reverb does.
CFXMiniChain* fxSideChainOf(CInsertFX* effect)
{
    if (auto* delay = dynamic_cast<CFXDelay*>(effect))
        return delay->getSideChain();
    if (auto* bverb = dynamic_cast<CFXBVerb*>(effect))
        return bverb->getSideChain();
    if (auto* yv = dynamic_cast<CFXYV_Reverb*>(effect))
        return yv->sideChain().chain();
    return nullptr;
}

// The menu is recognised by its tag because an editor can hold other option menus, as the delay
// does. It returns null without a match and the last one if there are several; the test below
// checks that there is exactly one.
Merra::CCustomOptionMenu* fxTriggerMenuOf(CFXGenericEditor* editor)
{
    Merra::CCustomOptionMenu* found = nullptr;
    for (int32_t i = 0; i < editor->getNbViews(); ++i)
        if (auto* menu = dynamic_cast<Merra::CCustomOptionMenu*>(editor->getView(i)))
            if (menu->getTag() == Merra::FXSideChainControls::kSyncTag)
                found = menu;
    return found;
}

TEST_F(FXDelayReverbModTest, TheSendRackReplacesTheMixBySideChainControlsOnce)
{
    for (const FXSideChainCase& c : kFXSideChainCases) {
        SCOPED_TRACE(c.name);
        CInsertFX* effect = place(kSendRack, c.effectId);
        CFXMiniChain* chain = fxSideChainOf(effect);
        ASSERT_NE(chain, nullptr);
        // The side chain has a mix property of its own, distinct from the effect's mix: the rounds
        // below expect views bound to this one and none bound to the other.
        Ostra::ParameterProperty* chainMix = chain->getProperty(CFXMiniChain::kMix);
        // Twice by the host, then after a rebuild of every editor and after a reskin.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            if (round == 0)
                effect->setSendMode(true);
            if (round == 1)
                rebuildAndShow(kSendRack);
            if (round == 2) {
                effect->rebuildEditor();
                fx().selectEditorSlot(kSendRack, fxstereovintagetest::kSlot);
            }
            // Editor and mix are fetched anew in every round, since a rebuild may have replaced
            // the editor that the previous round looked at.
            CFXGenericEditor* editor = editorOf(kSendRack);
            Ostra::ParameterProperty* mix = effect->getProperty(c.mixId);
            EXPECT_TRUE(fxViewsBoundTo<Merra::CControl>(editor, mix).empty()) << "no mix dial or box";
            int overlays = 0;
            // Overlay knobs name their parameter through getKnobParameter, so they are counted
            // separately from the controls searched above.
            for (int32_t i = 0; i < editor->getNbViews(); ++i)
                if (auto* knob = dynamic_cast<Merra::CModableKnob*>(editor->getView(i)))
                    overlays += knob->getKnobParameter() == mix;
            EXPECT_EQ(overlays, 0) << "no mix overlay";
            // Every frame left frames a child: the mix box's went with it.
            int frames = 0, orphans = 0;
            for (int32_t i = 0; i < editor->getNbViews(); ++i)
                if (auto* frameView = dynamic_cast<CBGView*>(editor->getView(i))) {
                    ++frames;
                    // A frame refers to the view it wraps, so one left behind after its text box
                    // was removed would point at a view that is no longer in the editor.
                    orphans += !editor->isChild(frameView->getWrappedView());
                }
            // Guards the orphan check, which would pass trivially if the editor had no frames.
            EXPECT_GT(frames, 3);
            EXPECT_EQ(orphans, 0);
            // Exactly one dial and one box: a second pair would mean that sending the effect into
            // send mode again, or rebuilding it, had added the controls twice.
            EXPECT_EQ(fxViewsBoundTo<Merra::CCoronaDial>(editor, chainMix).size(), 1u);
            EXPECT_EQ(fxViewsBoundTo<Merra::Merra_TextEdit>(editor, chainMix).size(), 1u);
            int menus = 0;
            for (int32_t i = 0; i < editor->getNbViews(); ++i)
                if (auto* menu = dynamic_cast<Merra::CCustomOptionMenu*>(editor->getView(i)))
                    menus += menu->getTag() == Merra::FXSideChainControls::kSyncTag;
            EXPECT_EQ(menus, 1);
            EXPECT_EQ(editor->getLabelLayer()->getMask(), 2);
            // The B-Verb has a mix mode besides its mix, and the controls for that have to go as
            // well.
            if (c.effectId == kBVerbId) {
                EXPECT_TRUE(fxViewsBoundTo<Merra::CControl>(editor, effect->getProperty(CFXBVerb::kMixMode)).empty());
            }
        }
        centerareatest::writeFramePngIfAsked(frame.get(), (std::string("fx_send_") + c.name).c_str(), 1.0);

        // The send captions are drawn: the side-chain mix's caption over its dial, not the mix's.
        CFXGenericEditor* editor = editorOf(kSendRack);
        const CRect scDial = Merra::getSkinFile()->getDialInfo((std::string(c.prefix) + "dial_scmix").c_str()).pos;
        auto canvas = paint();
        // A strip from 20 to 6 pixels above the dial, 10 wider on either side. A dial with left
        // 100, top 200 and right 140 gives x from 90 to 150 and y from 180 to 194.
        const CRect caption(scDial.left - 10, scDial.top - 20, scDial.right + 10, scDial.top - 6);
        EXPECT_GT(brightestIn(*canvas, caption), 400);
        // The same strip is painted again without label text. Its turning dark shows that the
        // brightness came from the caption and not from the background; the style is then set to 2
        // again.
        editor->getLabelLayer()->setTextStyle(0);
        canvas = paint();
        EXPECT_LT(brightestIn(*canvas, caption), 200) << "only the labels drew there";
        editor->getLabelLayer()->setTextStyle(2);
        // All the cases use the same rack and slot, so it is emptied before the next effect goes
        // in.
        fx().removeEffect(kSendRack, fxstereovintagetest::kSlot);
    }
}

TEST_F(FXDelayReverbModTest, TheTriggerMenuSetsTheSideChainsModeAndShowsAPresetsMode)
{
    for (const FXSideChainCase& c : kFXSideChainCases) {
        SCOPED_TRACE(c.name);
        CInsertFX* effect = place(kSendRack, c.effectId);
        CFXMiniChain* chain = fxSideChainOf(effect);
        Merra::CCustomOptionMenu* menu = fxTriggerMenuOf(editorOf(kSendRack));
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->getNbEntries(), 4);
        EXPECT_STREQ(menu->getEntry(0)->getTitle(), "First Note");
        EXPECT_STREQ(menu->getEntry(3)->getTitle(), "Seq. Start");
        // The entry index is used directly as the mode number, so the menu's entries have to stay
        // in the order of the side chain's modes.
        EXPECT_EQ(menu->getCurrentIndex(false), chain->getSyncMode());
        for (int32_t mode : {2, 3}) {
            menu->choose(mode, menu->getListener());
            EXPECT_EQ(chain->getSyncMode(), mode);
        }
        // A preset brings mode 1; the page hears "Notify:PresetChanged".
        chain->setSyncMode(1);
        // The menu was last left on entry 3, so an index of 1 afterwards shows that it read the
        // mode from the chain again.
        frame->notify(nullptr, Notify::PresetChanged);
        EXPECT_EQ(menu->getCurrentIndex(false), 1);
        EXPECT_STREQ(menu->getEntry(menu->getCurrentIndex(false))->getTitle(), "Host Sync");
        fx().removeEffect(kSendRack, fxstereovintagetest::kSlot);
    }
}

// This reverb is not among the effects with a side chain above. Its mix dial and box stay visible
// in the rack but disabled, and only the mix box loses its frame.
TEST_F(FXDelayReverbModTest, TheReverbKeepsItsMixInTheSendRackGreyedAndUnframed)
{
    place(kSendRack, kReverbId);
    auto* editor = dynamic_cast<Merra::CFXReverbEditor*>(editorOf(kSendRack));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->getMixDial(), nullptr);
    ASSERT_NE(editor->getMixTextBox(), nullptr);
    EXPECT_TRUE(editor->getMixDial()->isVisibleInHierarchy());
    EXPECT_TRUE(editor->getMixTextBox()->isVisibleInHierarchy());
    EXPECT_FALSE(editor->getMixDial()->getEnabled());
    EXPECT_FALSE(editor->getMixTextBox()->getEnabled());
    EXPECT_FALSE(fxHasFrameOf(editor, editor->getMixTextBox()));
    EXPECT_TRUE(fxHasFrameOf(editor, fxViewsBoundTo<Merra::Merra_TextEdit>(editor, editor->getEffect()->getProperty(0))[0]))
        << "the other frames stay";
    EXPECT_EQ(editor->getLabelLayer()->getMask(), 2);
}

// ---- B-Verb -------------------------------------------------------------------------------------

TEST_F(FXDelayReverbModTest, TheBVerbShowsThePreDelayPairOfItsSyncButton)
{
    CInsertFX* reverb = place(kInsertBus, kBVerbId);
    auto* editor = dynamic_cast<Merra::CFXBVerbEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    Merra::CCommonFXButton* button = editor->getPreDelaySyncButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTag(), Merra::CFXBVerbEditor::kPreDelaySyncTag);
    // Names each visible part of both pairs, so a dial shown without its box, or parts of both
    // pairs together, gives a string that matches neither expectation.
    auto shown = [editor] {
        std::string s;
        s += editor->getPreDelayDial()->isVisibleInHierarchy() ? "ms-dial " : "";
        s += editor->getPreDelayTextBox()->isVisibleInHierarchy() ? "ms-box " : "";
        s += editor->getSyncedPreDelayDial()->isVisibleInHierarchy() ? "sync-dial " : "";
        s += editor->getSyncedPreDelayTextBox()->isVisibleInHierarchy() ? "sync-box " : "";
        return s;
    };
    Ostra::ParameterProperty* sync = reverb->getProperty(CFXBVerb::kPreDelaySync);
    sync->setValue(0.0f);
    EXPECT_EQ(shown(), "ms-dial ms-box ");
    // A click on the button switches it on.
    send(gui::RawInput::kButtonPress, int(fxCentreOf(button).x), int(fxCentreOf(button).y), 1);
    send(gui::RawInput::kButtonRelease, int(fxCentreOf(button).x), int(fxCentreOf(button).y), 1,
         testsupport::FakeWindowInput::kLeftHeld);
    EXPECT_GT(sync->getValue(), 0.5f);
    EXPECT_EQ(shown(), "sync-dial sync-box ");
    // Covers both states, because showing the editor or refreshing it could each reveal the pair
    // that the sync switch keeps hidden.
    for (float value : {0.0f, 1.0f}) {
        SCOPED_TRACE(value);
        sync->setValue(value);
        const std::string expected = value > 0.5f ? "sync-dial sync-box " : "ms-dial ms-box ";
        editor->setVisible(false);
        EXPECT_EQ(shown(), "");
        editor->setVisible(true);
        EXPECT_EQ(shown(), expected);
        editor->refreshDisplay();
        EXPECT_EQ(shown(), expected);
    }
}

TEST_F(FXDelayReverbModTest, TheBVerbsSyncedPreDelayDialLandsOnlyOnTheSyncedValues)
{
    CInsertFX* reverb = place(kInsertBus, kBVerbId);
    auto* editor = dynamic_cast<Merra::CFXBVerbEditor*>(editorOf(kInsertBus));
    ASSERT_NE(editor, nullptr);
    const int32_t modes = CFXBVerb::getModeCount();
    // With only two modes the steps would be just 0 and 1, and the demand below for more than two
    // distinct values could not be met by the stepped dial.
    ASSERT_GT(modes, 2);
    struct Case {
        float syncValue;
        int32_t id;
        bool stepped;
    } const cases[] = {{1.0f, CFXBVerb::kPreDelaySynced, true}, {0.0f, CFXBVerb::kPreDelay, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The switch is set first because only the dial of the visible pair can take the mouse.
        reverb->getProperty(CFXBVerb::kPreDelaySync)->setValue(c.syncValue);
        Ostra::ParameterProperty* p = reverb->getProperty(c.id);
        // Starting from the lowest value gives the upward drag of 120 pixels the whole range to
        // move through.
        p->setNormalizedAndNotify(0.0f);
        Merra::CControl* dial = c.stepped ? editor->getSyncedPreDelayDial() : editor->getPreDelayDial();
        const Merra::CPoint centre = fxCentreOf(dial);
        const std::vector<double> seen = dragThrough(p, int(centre.x), int(centre.y), int(centre.y) - 120);
        std::vector<double> distinct(seen);
        // unique drops only neighbouring duplicates, so the values have to be sorted before it.
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        ASSERT_GT(distinct.size(), 2u);
        int offStep = 0;
        for (double v : distinct) {
            // The synced values lie at k / (modes - 1). With 5 modes, 0.5 gives 2 steps and is on
            // a value, while 0.3 gives 1.2 and counts as off. The tolerance of 0.001 absorbs float
            // rounding.
            const double steps = v * double(modes - 1);
            offStep += std::fabs(steps - std::round(steps)) > 1e-3;
        }
        // The continuous dial may meet a synced value by chance, as it does at 0, so only more
        // than half of its values have to be off the steps.
        if (c.stepped)
            EXPECT_EQ(offStep, 0) << "every value is one of the synced values";
        else
            EXPECT_GT(offStep, int(distinct.size()) / 2) << "the millisecond dial moves continuously";
    }
}

TEST_F(FXDelayReverbModTest, AVerticalDragOnTheBVerbsLevelBoxesChangesThem)
{
    CInsertFX* reverb = place(kInsertBus, kBVerbId);
    CFXGenericEditor* editor = editorOf(kInsertBus);
    for (int32_t id : {int32_t(CFXBVerb::kStereoLevel), int32_t(CFXBVerb::kMonoLevel)}) {
        SCOPED_TRACE(id);
        Ostra::ParameterProperty* p = reverb->getProperty(id);
        const std::vector<Merra::Merra_TextEdit*> boxes = fxViewsBoundTo<Merra::Merra_TextEdit>(editor, p);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0]->getDragEnabled());
        // The middle of the range leaves room to move both ways.
        p->setNormalizedAndNotify(0.5f);
        const Merra::CPoint centre = fxCentreOf(boxes[0]);
        const std::vector<double> up = dragThrough(p, int(centre.x), int(centre.y), int(centre.y) - 30);
        EXPECT_GT(up.back(), 0.5);
        // The value is not reset between the drags, so this one starts from where the upward drag
        // ended. It is twice as long, and only has to end below that value, not below 0.5.
        const std::vector<double> down = dragThrough(p, int(centre.x), int(centre.y), int(centre.y) + 60);
        EXPECT_LT(down.back(), up.back());
    }
}

}  // namespace
