// What a choice in the wavetable browser does to the oscillator (the stack emptied before a
// sample, the special sources and their messages, the retrigger), and the browser's pixels: the
// arrows' pressed frame fading out in 500 ms and a failed load's name in red.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CORE/TickCount.h"
#include "OscAreaFixtures.h"
#include "WaveTableBrowserFixtures.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/voices/voice_t.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"
#include "support/engine/EngineTestHarness.h"

namespace wavetablebrowserchoicestest {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

// The clock of the fade test. It stands at namespace scope because the tick source is installed as
// a plain function pointer, which cannot carry a captured variable.
uint32_t steppedTicks = 100000;
uint32_t readSteppedTicks() { return steppedTicks; }

// Each test adds the browser it needs with addBrowser, after SetUp has put the skin, the window
// system, the content files, the frame and the message log in place.
class WaveTableBrowserChoicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        topbartest::loadBuiltFactorySkin(skin);
        auto system = std::make_unique<gui::FakeWindowSystem>();
        // The raw pointer is taken before the move, as ownership then passes to
        // installWindowSystem; addBrowser needs it to pump messages.
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        // The files must exist before a browser is made, because its lists are built from them.
        // They appear under their titles x, y and g, which is what idOf searches for.
        library.addExpansion(CExpansionManager::kFactoryExpansionId, "Factory", {"Samples", "Granular"},
                             {"Samples/x.wav", "Samples/y.wav", "Granular/g.grnlr"});
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 420, 60), nullptr, engine.core().getQuorvelEditor());
        log = new oscareatest::OscMessageLog();
        frame->addView(log);
        // Without the old style a browser builds no lists, and addBrowser would find no content.
        wavetablebrowsertest::setOldStyleSoundBrowser("true");
    }
    void TearDown() override
    {
        // The frame goes first, so that its views are taken down while the window system is still
        // installed. The tick source is put back as well, or later tests would read a clock that
        // stands still.
        frame.reset();
        Merra::installTickCountSource(nullptr);
        gui::installWindowSystem(nullptr);
    }

    // Builds a browser for a slot of oscillator 0, puts it in the frame and returns once its first
    // content has arrived, so callers can look up entries at once.
    CWaveTableBrowser* addBrowser(bool stackerAware, int32_t slot, bool arrows = false)
    {
        CWaveTableBrowser::CInfo info;
        info.right = 408, info.bottom = 24;
        info.frame = frame.get();
        info.core = &engine.core();
        info.slot = slot;
        info.contentKinds = 15;
        info.stackerAware = stackerAware;
        // Only the fade test asks for the arrow bitmaps; the other tests leave those fields of the
        // info as they are.
        if (arrows) {
            Merra::CSkinFile* skins = Merra::getSkinFile();
            const Merra::CSkinFile::browserinfo_item_t item = skins->getBrowserInfo("osc.display.browser");
            info.previousArrow = skins->getBitmapByPath(item.left_icon_path.c_str());
            info.nextArrow = skins->getBitmapByPath(item.right_icon_path.c_str());
            info.bitmapOffsetX = item.arrow_offset.x, info.bitmapOffsetY = item.arrow_offset.y;
        }
        auto* browser = new CWaveTableBrowser(info);
        frame->addView(browser);
        // The lists are built by a job, and its result reaches the browser through the message
        // pump, so both steps are needed. The limit of eight rounds turns a rebuild that does not
        // finish into a failure instead of an endless loop.
        for (int i = 0; i < 8 && browser->isUpdating(); ++i) {
            browser->waitForUpdateJob();
            fake->pump();
        }
        // A fatal assertion cannot stand in a function that returns a value, so this one only
        // records the failure.
        EXPECT_NE(browser->getContent(), nullptr);
        return browser;
    }
    // Ids depend on how many entries come before a file, so tests look them up by title. The first
    // match wins; a missing title fails the test and gives -1.
    int32_t idOf(CWaveTableBrowser* browser, const char* title)
    {
        for (const CWaveTableBrowser::CEntry* entry : browser->getContent()->index)
            if (std::string(entry->title) == title)
                return entry->id;
        ADD_FAILURE() << "no entry " << title;
        return -1;
    }
    // The form in which the preset stores a file of the factory expansion: its id, then the path
    // inside the expansion.
    std::string referenceOf(const char* file) { return std::string("#ID#763165/Samples/") + file; }
    COscillator& osc() { return engine.oscillator(0); }
    CQuorvelPreset& preset() { return engine.presets(); }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    wavetablebrowsertest::ContentLibrary library;
    enginetest::EngineTestHarness engine;
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<Merra::CFrame> frame;
    oscareatest::OscMessageLog* log = nullptr;
};

TEST_F(WaveTableBrowserChoicesTest, ASampleInTheDisplaysBrowserEmptiesAStackInUseFirst)
{
    CWaveTableBrowser* browser = addBrowser(true, 0);
    const std::string loose = (library.folder("Factory") / "Samples" / "y.wav").string();
    // Filling layers 0 and 1 makes a real stack. The checks that follow make sure the oscillator
    // is in mode 1 with a second layer, or the emptying below would prove nothing.
    ASSERT_EQ(engine.dispatcher().loadSample(0, loose.c_str(), 0, false, -1, -1, 2).code, 0);
    ASSERT_EQ(engine.dispatcher().loadSample(0, loose.c_str(), 1, false, -1, -1, 2).code, 0);
    ASSERT_EQ(osc().generatorMode, 1);
    ASSERT_NE(osc().stackSlots[1], nullptr);
    // All four layers get a name, also the two without a sample, so that an empty name later shows
    // it was cleared and had not simply been empty from the start.
    for (int32_t layer = 0; layer < 4; ++layer)
        preset().oscFileName[0][layer] = "stacked " + std::to_string(layer);
    browser->refreshName();
    EXPECT_EQ(browser->getName(), "SAMPLE STACKER");

    // Drops what the set-up loads posted, so that only the choice below is counted.
    log->messages.clear();
    browser->selectEntry(idOf(browser, "x"), 0);
    // Starts at layer 1, since layer 0 takes the new sample and is checked after the loop.
    for (int32_t layer = 1; layer < 4; ++layer) {
        EXPECT_EQ(osc().stackSlots[layer], nullptr) << layer;
        EXPECT_EQ(engine.dispatcher().getStackSample(0, layer), nullptr) << "the dispatcher lets go too";
        EXPECT_EQ(preset().oscFileName[0][layer], "") << layer;
    }
    EXPECT_EQ(preset().oscFileName[0][0], referenceOf("x.wav"));
    EXPECT_NE(osc().stackSlots[0], nullptr);
    EXPECT_EQ(osc().generatorMode, 2) << "a single sample plays in the grain engine";
    ASSERT_FALSE(log->messages.empty());
    EXPECT_EQ(log->messages.front(), "Notify:OscSampleChanged") << "the emptied stack is told before the load";
    // One message for the emptied stack and two for the load. The slot browser's test expects just
    // the two.
    EXPECT_EQ(log->count("Notify:OscSampleChanged"), 3);
    browser->refreshName();
    EXPECT_EQ(browser->getName(), "x");
}

TEST_F(WaveTableBrowserChoicesTest, ASlotBrowserLoadsIntoItsSlotAndLeavesTheOthers)
{
    CWaveTableBrowser* browser = addBrowser(false, 2);
    // A marker in a neighbouring layer: if the load cleared more than its own slot, this name
    // would be gone.
    preset().oscFileName[0][1] = "kept";
    osc().setGeneratorMode(2);
    browser->selectEntry(idOf(browser, "y"), 2);
    EXPECT_EQ(preset().oscFileName[0][2], referenceOf("y.wav"));
    EXPECT_EQ(preset().oscFileName[0][1], "kept");
    EXPECT_NE(osc().stackSlots[2], nullptr);
    EXPECT_EQ(osc().generatorMode, 2);
    EXPECT_EQ(log->count("Notify:OscSampleChanged"), 2) << "no stack message from a slot's browser";

    // A granular file loads the same way into the slot.
    browser->selectEntry(idOf(browser, "g"), 2);
    EXPECT_EQ(preset().oscFileName[0][2], "#ID#763165/Granular/g.grnlr");
    EXPECT_EQ(osc().generatorMode, 2);
}

TEST_F(WaveTableBrowserChoicesTest, SpecialSourcesSwitchTheOscillatorAndTellTheEditorOnlyOnAChange)
{
    CWaveTableBrowser* browser = addBrowser(true, 0);
    // Each row gives the state before, the entry chosen and the state after. The freeform message
    // is due only if the choice changes something: freeform chosen from a shape counts 1, chosen
    // again counts 0. The empty granular entry changes the generator and leaves the source at 0.
    const struct {
        const char* name;
        int32_t sourceBefore, generatorBefore, id;
        int32_t source, generator;
        int freeformMessages;
    } rows[] = {
        {"freeform while freeform", 1, 0, CWaveTableBrowser::kFreeformId, 1, 0, 0},
        {"freeform from a shape", 0, 0, CWaveTableBrowser::kFreeformId, 1, 0, 1},
        {"resample from freeform", 1, 0, CWaveTableBrowser::kResampleId, 2, 0, 1},
        {"resample while resampling", 2, 0, CWaveTableBrowser::kResampleId, 2, 0, 0},
        {"empty granular from the table", 0, 0, CWaveTableBrowser::kGranularId, 0, 2, 1},
        {"empty granular while granular", 0, 2, CWaveTableBrowser::kGranularId, 0, 2, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        osc().setGeneratorMode(row.generatorBefore);
        osc().setWaveSourceKind(row.sourceBefore);
        // The note must already sound when the entry is chosen, otherwise there would be nothing
        // to release and play again.
        voice_t* held = engine.startNote(0, 60, 32);
        ASSERT_NE(held, nullptr);
        // Cleared after the mode and source were set, so the counts hold only what selectEntry
        // causes.
        log->messages.clear();
        browser->selectEntry(row.id, 0);
        EXPECT_EQ(osc().sourceKind, row.source);
        EXPECT_EQ(osc().generatorMode, row.generator);
        EXPECT_EQ(log->count("Notify:ShowFreeformEditorOnFreeformSelect"), row.freeformMessages);
        // Unlike the freeform message, this one comes in each row, even where the choice changes
        // nothing.
        EXPECT_EQ(log->count("Notify:OscSampleChanged"), 1);
        EXPECT_EQ(held->released, 1) << "the held note is played again";
    }

    // A section title's tag names nothing: the id is kept, nothing loads or is told.
    log->messages.clear();
    // The flag is raised by hand (value first, then oscillator and slot), so the check below can
    // tell that the choice cleared it.
    preset().setOscFlag(1, 0, 0);
    browser->selectEntry(CWaveTableBrowser::kSectionTag, 0);
    EXPECT_EQ(browser->getCurrentEntryId(), CWaveTableBrowser::kSectionTag);
    EXPECT_FALSE(preset().getOscFlag(0, 0)) << "the failure flag is cleared all the same";
    EXPECT_TRUE(log->messages.empty());
}

TEST_F(WaveTableBrowserChoicesTest, APressedArrowFadesFromFullToNoneWithin500Milliseconds)
{
    // Installed before the browser exists, so that it never takes a time from the real clock and
    // compares it with the stepped one.
    Merra::installTickCountSource(&readSteppedTicks);
    CWaveTableBrowser* browser = addBrowser(false, 0, true);
    Merra::CBitmap* arrow = browser->getInfo().previousArrow;
    ASSERT_NE(arrow, nullptr);
    const CRect rect = browser->getPreviousRect();
    const int w = 420, h = 30;
    // The two frames alone, to find the pixel where they differ most.
    displaytest::AggCanvas normal(w, h), pressed(w, h);
    normal.paint(CColor(0, 0, 0, 255));
    pressed.paint(CColor(0, 0, 0, 255));
    arrow->draw(normal.context(), rect, CPoint());
    // The bitmap holds its frames one below the other; an offset of one arrow height picks the
    // pressed one.
    arrow->draw(pressed.context(), rect, CPoint(0, rect.getHeight()));
    // Starting at -1 lets the first pixel win even with a difference of 0, so the position is
    // always one inside the arrow.
    int bestX = 0, bestY = 0, best = -1;
    for (int y = int(rect.top); y < int(rect.bottom); ++y)
        for (int x = int(rect.left); x < int(rect.right); ++x) {
            const CColor a = normal.at(x, y), b = pressed.at(x, y);
            const int d = std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
            if (d > best)
                best = d, bestX = x, bestY = y;
        }
    // The margin keeps the half-way check meaningful. At half alpha the pixel lies about 30 or
    // more, summed over the channels, from either face, while the comparison below lets through at
    // most 2 per channel, 6 in all.
    ASSERT_GT(best, 60) << "the pressed face looks different";
    // Draws the whole browser on a new canvas at each call, so the pixel shows the fade at the
    // current tick and nothing of an earlier drawing.
    auto drawn = [&] {
        displaytest::AggCanvas canvas(w, h);
        canvas.paint(CColor(0, 0, 0, 255));
        browser->draw(canvas.context());
        return canvas.at(bestX, bestY);
    };
    auto near = [](const CColor& a, const CColor& b) {
        return std::abs(a.red - b.red) <= 2 && std::abs(a.green - b.green) <= 2 && std::abs(a.blue - b.blue) <= 2;
    };
    EXPECT_TRUE(near(drawn(), normal.at(bestX, bestY))) << "a finished fade draws only the normal face";

    CPoint at((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    // The clock moves only when the test steps it, so no time passes between the click and the
    // next drawing.
    browser->onMouseDown(at, Merra::kLButton);
    browser->onMouseUp(at, Merra::kLButton);
    EXPECT_TRUE(near(drawn(), pressed.at(bestX, bestY))) << "full alpha at the click";
    // Half of the 500 ms: the pixel must be a mixture, equal to neither face.
    steppedTicks += 250;
    const CColor half = drawn();
    EXPECT_FALSE(near(half, pressed.at(bestX, bestY)));
    EXPECT_FALSE(near(half, normal.at(bestX, bestY)));
    // Now exactly 500 ms have passed, so the fade has to be over at the limit itself, not just
    // after it.
    steppedTicks += 250;
    EXPECT_TRUE(near(drawn(), normal.at(bestX, bestY))) << "nothing left after 500 ms";
}

TEST_F(WaveTableBrowserChoicesTest, AFailedLoadIsKeptAndDrawsTheNameInRed)
{
    CWaveTableBrowser* browser = addBrowser(false, 0);
    // Counts only pure red. Smoothed edge pixels are mixed with the black ground and fall out, so
    // a hit is a pixel fully covered by the name.
    auto redPixels = [&] {
        displaytest::AggCanvas canvas(420, 30);
        canvas.paint(CColor(0, 0, 0, 255));
        browser->draw(canvas.context());
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 420; ++x) {
                const CColor c = canvas.at(x, y);
                n += c.red == 255 && c.green == 0 && c.blue == 0;
            }
        return n;
    };
    // A load that works comes first, to show that the same drawing has no red without a failure.
    browser->selectEntry(idOf(browser, "x"), 0);
    browser->setNameForEntry(idOf(browser, "x"));
    EXPECT_FALSE(browser->getFailureFlag());
    EXPECT_EQ(redPixels(), 0);

    // The expansion goes away while the browser still lists its file.
    const int32_t y = idOf(browser, "y");
    library.removeExpansions();
    browser->selectEntry(y, 0);
    browser->setNameForEntry(y);
    EXPECT_TRUE(browser->getFailureFlag());
    EXPECT_TRUE(preset().getOscFlag(0, 0)) << "the slot's failure flag is set";
    // The name stays that of the chosen entry, so the user sees which file failed.
    EXPECT_EQ(browser->getName(), "y");
    EXPECT_GT(redPixels(), 10) << "the name in (255, 0, 0)";
    EXPECT_EQ(osc().generatorMode, 0) << "the fall-back shape keeps sounding";
}

}  // namespace wavetablebrowserchoicestest
