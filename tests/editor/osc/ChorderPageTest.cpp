// The Voicing page: the voice limit's entries, the dispatcher values they set and the status
// text with notes sounding; a chord voice's switch restarting the held notes; a chorder preset
// loaded through the strip refreshing the voice controls; the sub shape's quarters and its
// modulated shape on pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "VoicingPageFixtures.h"
#include "CORE/CString.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_TextEdit.h"
#include "engine/CoreProcessTestSupport.h"
#include "framework/MidiRecord.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/osc/COscVoiceLimitControl.h"
#include "source/editor/osc/CSubOscShapeSelector.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/engine/voices/voice_t.h"
#include "support/DisplayCanvas.h"
#include "support/engine/MidiRecords.h"

namespace chorderpagetest {

using Merra::CColor;
using Merra::CRect;
using voicingpagetest::VoicingPageTest;

// Plays notes into the core, renders audio blocks and compares what the voice pool holds with what
// the page's controls show. The fixture's helpers cover both ends: hold and render move the engine
// forward, sounding and heldVoice read its voices, and choose and text work the voice limit. A
// change made on the page may reach the voices only with a later block, so tests render between an
// action and a check on the voices. The preset test runs the other way, from parameters to a file
// and back into the controls, using displayText for the text a field should show. The last test
// needs no audio and compares pixels.
std::string displayText(Ostra::IPluginParameter& parameter)
{
    // The string object writes into this buffer, so both are given the same size of 64. Zeroing it
    // first makes the result an empty string if nothing is written.
    char buffer[64] = {};
    Core::CString text(buffer, 64);
    parameter.getDisplayText(parameter.getNormalized(), &text);
    return buffer;
}

class ChorderPage : public VoicingPageTest {
protected:
    // Sends one note-on (0x90) per key, all in a single list, and renders two blocks so the voices
    // start. No note-off follows, so the keys stay held until a test sends one.
    void hold(std::initializer_list<uint8_t> keys)
    {
        std::vector<Ostra::MidiRecord> records;
        for (uint8_t key : keys)
            records.push_back(enginetest::midi(0, 0x90, key, 100));
        Ostra::MidiList notes(records);
        core().processMidi(notes);
        render(2);
    }
    // Each block has 512 samples, the size the host helper is built with, and the two must stay
    // equal. Forty blocks are 20480 samples.
    void render(int32_t blocks)
    {
        for (int32_t i = 0; i < blocks; ++i)
            host.process(core(), 512);
    }
    // Voices that are fading out still count here, unlike in heldVoice. That is why tests render
    // more blocks before they expect the number to drop.
    int32_t sounding(int32_t oscillator) { return core().getOscillator(oscillator)->getNumActiveVoices(); }
    // The oscillator's one voice that neither was released nor fades out, and its chord
    // voices; null unless there is exactly one.
    const voice_t* heldVoice(int32_t oscillator, int32_t& chordVoices)
    {
        const VoiceList& list = core().getDispatcher()->getVoicePool()->getGeneratorList(oscillator);
        const voice_t* held = nullptr;
        int32_t count = 0;
        for (uint64_t i = 0; i < list.count; ++i) {
            const voice_t* voice = list.items[i];
            // A fadeCountdown of zero or more means the voice is fading out; a negative one means
            // it is not.
            if (voice->released || voice->fadeCountdown >= 0)
                continue;
            ++count;
            held = voice;
            // Counts the layers up to the first empty one, four at most: set, set, null gives 2.
            // If no voice qualifies, the caller's variable keeps its old value, and with several
            // it holds the last one's count, so check the returned pointer first.
            chordVoices = 0;
            while (chordVoices < 4 && voice->chorderLayers[chordVoices])
                ++chordVoices;
        }
        return count == 1 ? held : nullptr;
    }
    // The entry with the tag, chosen as the pop-up chooses it.
    void choose(Merra::COscVoiceLimitControl* limit, int32_t tag)
    {
        // Looks for the tag and not the position, because the entries are not in numeric order:
        // 1000 and 2000 come before 2. An unknown tag is reported as a failure, but the test goes
        // on with the limit unchanged.
        for (int32_t i = 0; i < limit->getNbEntries(); ++i)
            if (limit->getEntry(i)->getTag() == tag) {
                limit->choose(i, limit->getListener());
                return;
            }
        ADD_FAILURE() << "no entry tagged " << tag;
    }
    static std::string text(Merra::COscVoiceLimitControl* limit)
    {
        char shown[Merra::COscVoiceLimitControl::kTextSize];
        limit->getStatusText(shown);
        return shown;
    }

    enginetest::HostBlocks host{512};
};

TEST_F(ChorderPage, TheVoiceLimitOffersItsSeventeenLimitsInOrder)
{
    Merra::CChorderModule* page = chorder(0);
    ASSERT_NE(page, nullptr);
    Merra::COscVoiceLimitControl* limit = page->getVoiceLimit();
    ASSERT_NE(limit, nullptr);
    // Tags 1000 and 2000 are both limits of one voice, for the lowest and the highest key, so
    // their titles are spelled out. For the rest the tag is the limit itself, so 24 reads "max
    // 24".
    const int32_t tags[] = {1, 1000, 2000, 2, 3, 4, 6, 8, 12, 16, 18, 24, 32, 36, 40, 48, 64};
    ASSERT_EQ(limit->getNbEntries(), 17);
    for (int32_t i = 0; i < 17; ++i) {
        const std::string expected = i == 1 ? "max 1 - lowest" : i == 2 ? "max 1 - highest" : "max " + std::to_string(tags[i]);
        EXPECT_EQ(limit->getEntry(i)->getTitle(), expected);
        EXPECT_EQ(limit->getEntry(i)->getTag(), tags[i]);
    }
    EXPECT_EQ(text(limit), "0/32") << "the dispatcher's own limit before any choice";
}

TEST_F(ChorderPage, TheLimitSetsTheFlagThenTheMaximumAndTheTextFollowsTheVoices)
{
    Merra::COscVoiceLimitControl* limit = chorder(0)->getVoiceLimit();
    ASSERT_NE(limit, nullptr);
    CModuleDispatcher* dispatcher = core().getDispatcher();
    choose(limit, 1000);
    EXPECT_EQ(dispatcher->getMonoFlag(0), 1);
    EXPECT_EQ(dispatcher->getMaxVoices(0), 1);
    EXPECT_EQ(text(limit), "0/1L");
    // The maximum is 1 before and after this choice, so just the flag and the missing letter in
    // the text tell the two entries apart.
    choose(limit, 1);
    EXPECT_EQ(dispatcher->getMonoFlag(0), 0);
    EXPECT_EQ(dispatcher->getMaxVoices(0), 1);
    EXPECT_EQ(text(limit), "0/1");
    choose(limit, 2000);
    EXPECT_EQ(text(limit), "0/1H");

    // A limit of 16 leaves room for all three keys, so the text can show three sounding voices.
    choose(limit, 16);
    hold({60, 64, 67});
    ASSERT_EQ(sounding(0), 3);
    // The tick (the timer thread's, or this one) follows the voices.
    limit->onTimer(Merra::COscVoiceLimitControl::kIntervalMs);
    EXPECT_EQ(text(limit), "3/16");
}

TEST_F(ChorderPage, AFlagChangeAtOneVoiceStopsTheVoicesAndAtEightItDoesNot)
{
    Merra::COscVoiceLimitControl* limit = chorder(0)->getVoiceLimit();
    ASSERT_NE(limit, nullptr);
    choose(limit, 1000);
    hold({60, 64, 67});
    ASSERT_EQ(sounding(0), 1) << "one voice, on the lowest key";
    choose(limit, 2000);
    // Eight blocks give the stopped voice time to fade, since it counts as sounding until then.
    render(8);
    EXPECT_EQ(sounding(0), 0) << "lowest to highest stopped the sounding voice";

    // Releases the keys and renders until the first chord is gone. Leftover voices would spoil the
    // count of three expected below.
    Ostra::MidiList off({enginetest::midi(0, 0x80, 60, 0), enginetest::midi(0, 0x80, 64, 0),
                         enginetest::midi(0, 0x80, 67, 0)});
    core().processMidi(off);
    render(40);
    choose(limit, 8);
    hold({60, 64, 67});
    ASSERT_EQ(sounding(0), 3);
    // This choice sets the flag while the maximum is still 8 and lowers the maximum to 1
    // afterwards. In the opposite order the flag would change at one voice and stop the notes, as
    // in the first half of the test.
    choose(limit, 1000);
    render(1);
    EXPECT_GT(sounding(0), 0) << "the flag changed while the maximum was 8";
}

TEST_F(ChorderPage, SwitchingAChordVoiceRestartsTheHeldNotesWithIt)
{
    tabs->selectTab(0);
    voicingSwitch(0)->selectTab(1);
    Merra::CChorderModule* page = chorder(0);
    ASSERT_NE(page, nullptr);
    auto* button = dynamic_cast<Merra::CControl*>(page->getVoiceControls()[0]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTag(), Merra::CChorderModule::kPowerTag);
    Ostra::IPluginParameter* enabled = oscParameter(0, 49);
    ASSERT_EQ(button->getParameter(), enabled);
    // The chord voice is switched off before the key goes down, so the first voice starts without
    // any chord layer.
    setPlainValue(enabled, 0.0);
    hold({60});
    ASSERT_EQ(sounding(0), 1);
    // Starting at -1 makes the later check for 0 meaningful: it passes only if heldVoice really
    // wrote a count.
    int32_t chordVoices = -1;
    const voice_t* before = heldVoice(0, chordVoices);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(chordVoices, 0);
    Merra::CPoint centre;
    inFrame(button, button->getViewSize()).getCenter(centre);
    // A restart fades the sounding voice out while its key starts again in a voice of its own.
    // Beside a rendering host the switch reaches the engine with the next block, and the key
    // starts again there, with the chord voice.
    click(centre);
    render(1);
    EXPECT_GT(enabled->getNormalized(), 0.5);
    const voice_t* on = heldVoice(0, chordVoices);
    ASSERT_NE(on, nullptr) << "one held voice";
    // After one block the old voice is still fading and occupies its own object, so a different
    // pointer shows that the key was started again.
    EXPECT_NE(on, before) << "the held key starts again";
    EXPECT_EQ(chordVoices, 1) << "with the chord voice switched on";
    render(40);
    EXPECT_EQ(sounding(0), 1) << "once the old voice has faded";
    click(centre);
    render(1);
    EXPECT_LT(enabled->getNormalized(), 0.5);
    const voice_t* off = heldVoice(0, chordVoices);
    ASSERT_NE(off, nullptr);
    EXPECT_NE(off, on) << "switching off restarts it too";
    EXPECT_EQ(chordVoices, 0);
    render(40);
    EXPECT_EQ(sounding(0), 1);
}

TEST_F(ChorderPage, AChorderPresetLoadedThroughTheStripRefreshesAllTwentyControls)
{
    Merra::CChorderModule* page = chorder(1);
    ASSERT_NE(page, nullptr);
    const std::vector<Merra::CView*>& controls = page->getVoiceControls();
    ASSERT_EQ(controls.size(), 20u);
    // The stored voices: all on, spread intervals, detuned, panned and levelled apart.
    auto stored = [](int32_t i) { return i % 5 == 0 ? 1.0 : 0.15 + 0.04 * i; };
    // The controls run voice by voice, five to a voice, while the parameters run kind by kind,
    // four to a kind. Control 7 belongs to voice 1 and kind 2, so it maps to 49 + 2 * 4 + 1 = 58
    // and stores 0.15 + 0.04 * 7 = 0.43.
    for (int32_t i = 0; i < 20; ++i)
        oscParameter(1, 49 + (i % 5) * 4 + i / 5)->setNormalized(stored(i), 4);
    CChorderPresetInterface& kind = page->getPresetInterface();
    const std::string path = std::string(kind.getPresetFolder()) + "/ZZ Spread." +
                             kind.getFileType()->getExtension(0);
    ASSERT_TRUE(kind.savePresetFile(path.c_str()));
    // Overwrites what was just saved, so that the load has something to bring back: the switches
    // go from 1 to 0, and control 1 from 0.19 to 0.9. The notification lets the page pick up these
    // values first.
    for (int32_t i = 0; i < 20; ++i)
        oscParameter(1, 49 + (i % 5) * 4 + i / 5)->setNormalized(i % 5 == 0 ? 0.0 : 0.9, 4);
    frame()->notify(nullptr, Notify::CHORDChanged);

    CPresetBrowser* strip = page->getPresetBrowser();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getViewSize().left, 6);
    EXPECT_EQ(strip->getViewSize().top, 26);
    EXPECT_EQ(strip->getStyle(), 1) << "menu button at the left";
    ASSERT_NE(strip->getNextButton(), nullptr);
    EXPECT_EQ(strip->getNextButton()->getViewSize().right, strip->getViewSize().getWidth())
        << "both arrows inside the strip, the next one at its right end";
    // Steps until the name matches, because the folder may hold other presets before this one. The
    // bound of 64 ends the loop if it never turns up, and the assertion below then fails.
    for (int32_t step = 0; step < 64 && std::string(kind.getCurrentPresetName()) != "ZZ Spread"; ++step)
        strip->stepPreset(true);
    ASSERT_STREQ(kind.getCurrentPresetName(), "ZZ Spread");
    for (int32_t i = 0; i < 20; ++i) {
        auto* control = dynamic_cast<Merra::CControl*>(controls[size_t(i)]);
        ASSERT_NE(control, nullptr) << i;
        Ostra::IPluginParameter* parameter = control->getParameter();
        ASSERT_EQ(parameter, oscParameter(1, 49 + (i % 5) * 4 + i / 5)) << "control " << i << " edits its voice's value";
        // Stored values of neighbouring fields lie 0.04 apart, so a tolerance of 0.02 forgives
        // rounding but still catches a value that landed in the field next to its own.
        EXPECT_NEAR(parameter->getNormalized(), stored(i), 0.02) << i;
        if (auto* field = dynamic_cast<Merra::Merra_TextEdit*>(control))
            EXPECT_EQ(std::string(field->getText()), displayText(*parameter)) << "field " << i << " shows the loaded value";
        else
            EXPECT_NEAR(control->getValue(), stored(i), 0.02) << "control " << i << " shows the loaded value";
    }
}

TEST_F(ChorderPage, TheSubShapeAreaIsCutInQuartersAndAModulatedShapeShowsHalfTransparent)
{
    Merra::CChorderModule* page = chorder(0);
    ASSERT_NE(page, nullptr);
    Ostra::IPluginParameter* shapeParameter = oscParameter(0, 72);
    auto* selector = new Merra::CSubOscShapeSelector(CRect(10, 10, 110, 30), frame(), nullptr, 0);
    selector->setParameter(shapeParameter);
    struct Click {
        double width;
        double x;
        int32_t shape;
    };
    // At width 100 a quarter is 25, so 30 falls into shape 1 and 99 into shape 3. The last case
    // guards the right edge: a quarter of 102 is 25.5 and 101 / 25.5 gives 3, while a quarter cut
    // to 25 would give 4, past the last shape.
    for (const Click& c : {Click{100, 30, 1}, Click{100, 99, 3}, Click{100, 0, 0}, Click{102, 101, 3}}) {
        SCOPED_TRACE(c.x);
        selector->setMouseArea(CRect(10, 10, 10 + c.width, 30));
        Merra::CPoint where(10 + c.x, 20);
        EXPECT_EQ(selector->onMouseDown(where, Merra::CButtonState(Merra::kLButton)), Merra::kMouseEventHandled);
        EXPECT_EQ(selector->getShape(), c.shape);
        EXPECT_NEAR(shapeParameter->fromNormalized(shapeParameter->getNormalized()), c.shape, 1e-6);
    }
    // This selector was never added to a parent view, so the test drops its own reference to free
    // it.
    selector->forget();

    Merra::CSubOscShapeSelector* shown = page->getSubShapeSelector();
    ASSERT_NE(shown, nullptr);
    setPlainValue(shapeParameter, 0.0);
    shown->updateFromParameter(shapeParameter);
    Merra::CBitmap* strip = shown->getBackground();
    ASSERT_NE(strip, nullptr);
    // The bitmap holds the four shapes one above the other, so shape n starts at n times this
    // height. A strip 82 high gives 20.
    const double state = std::trunc(strip->getHeight() * 0.25);
    // Builds the reference picture: shape 0 drawn opaque, then the given shape over it at alpha
    // 128 of 255. Passing -1 leaves the second layer out.
    auto paint = [&](int32_t modulatedShape) {
        auto canvas = std::make_unique<displaytest::AggCanvas>(300, 200);
        canvas->paint(CColor(0, 0, 0, 255));
        strip->draw(canvas->context(), shown->getViewSize(), Merra::CPoint(0, 0));
        if (modulatedShape >= 0)
            strip->drawAlphaBlend(canvas->context(), shown->getViewSize(), Merra::CPoint(0, state * modulatedShape), 128);
        return canvas;
    };
    // Every voice's offset lifts the shape to the last one.
    std::vector<float> offsets(Merra::IModControl::kVoices, 1.0f);
    shown->setVoiceValueSource(offsets.data(), true);
    auto drawn = std::make_unique<displaytest::AggCanvas>(300, 200);
    drawn->paint(CColor(0, 0, 0, 255));
    shown->draw(drawn->context());
    // The control was given a pointer to the local offsets, so it is detached before they go out
    // of scope.
    shown->setVoiceValueSource(nullptr, false);
    auto expected = paint(3);
    auto plain = paint(-1);
    const CRect& r = shown->getViewSize();
    int differing = 0, fromPlain = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const CColor a = drawn->at(x, y), b = expected->at(x, y), c = plain->at(x, y);
            differing += a.red == b.red && a.green == b.green && a.blue == b.blue ? 0 : 1;
            fromPlain += a.red == c.red && a.green == c.green && a.blue == c.blue ? 0 : 1;
        }
    EXPECT_EQ(differing, 0) << "the set shape with the modulated one at half opacity over it";
    // Guards the exact comparison above, which would also pass if the modulated shape left no
    // visible trace in either picture.
    EXPECT_GT(fromPlain, 20) << "the modulated shape shows";
}

}  // namespace chorderpagetest
