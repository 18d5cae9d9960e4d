// The oscillator page: the rows and lists it builds, the generator-mode switch, the FM source's
// effect on the FM mode menu, the rate dial's steps, a dial's host gestures, sample drops, the
// sync-envelope show callback's lifetime and the Blackman window the table sync reads.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OscAreaFixtures.h"
#include "files/GuitarSampleSetFixtures.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/gui/dnd/DragData.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/osc/OscMenus.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/editor/osc/COscDisplayContainer.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/wavetable/TableWaveTransforms.h"
#include "source/files/CMultiSample.h"
#include "source/files/WavWriter.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/DisplayCanvas.h"

namespace oscpaneltest {

using Merra::CPoint;
using Merra::CRect;
using oscareatest::OscAreaTest;

// Exercises one oscillator page from several sides: engine changes announced by notifications,
// window input on a dial, dropped files, and the callbacks it registers with the modulation
// sources. A change made directly in the engine or a parameter does not count as shown until the
// page is notified, so the tests change the state first, then notify, then check rows, menus or
// dials. The drop tests go the other way, from the page to the oscillator. The last test needs no
// editor and checks a window table by its formula.
Ostra::IPluginParameter* oscPanelParameter(CQuorvel& core, int32_t oscillator, const char* suffix)
{
    // The "%2i" is not filled in, because the table's ids are compared in their unformatted form.
    const std::string id = std::string("OSC_%2i_") + suffix;
    for (int32_t i = 0; i < kNumOscillatorParameters; ++i)
        if (OscillatorParameterTable[i].idFormat && id == OscillatorParameterTable[i].idFormat)
            return core.getModuleParameter(3, oscillator, i);
    return nullptr;
}

// Takes a value in the parameter's own units, such as shape 12 or rate mode 2, and stores it
// normalised.
void setPlain(Ostra::IPluginParameter* parameter, double plain)
{
    parameter->setNormalized(parameter->toNormalized(plain), 4);
}

TEST_F(OscAreaTest, ThePanelBuildsItsThirtyFiveRowsAndTheModeLists)
{
    Merra::COscContainer* page = panel(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getRows().size(), 35u);
    EXPECT_EQ(page->getModeList(0).size(), 12u) << "eleven table rows and the voicing switch";
    EXPECT_EQ(page->getModeList(1).size(), 7u);
    EXPECT_EQ(page->getModeList(2).size(), 6u);
    EXPECT_NE(page->getVoicingSwitch(), nullptr);
    // The same view stands in the lists of modes 0 and 2, so a switch between those modes must not
    // leave it hidden.
    EXPECT_EQ(page->getModeList(2).back(), page->getVoicingSwitch());
}

TEST_F(OscAreaTest, SwitchingTableToGranularHidesTheTableRowsShowsTheGrainRowsAndChangesTheBackground)
{
    Merra::COscContainer* page = panel(1);
    ASSERT_NE(page, nullptr);
    // Makes the page take over the oscillator's current mode before its starting state is checked.
    page->notify(nullptr, Notify::PresetChanged);
    ASSERT_EQ(page->getShownMode(), 0);
    const std::vector<Merra::CView*>& rows = page->getRows();
    // Row numbers count from one and the vector from zero, so row 8 is element 7.
    auto row = [&](int n) { return rows[size_t(n - 1)]; };
    for (int n = 8; n <= 17; ++n)
        EXPECT_TRUE(row(n)->isVisible()) << "table row " << n;
    for (int n = 23; n <= 27; ++n)
        EXPECT_FALSE(row(n)->isVisible()) << "granular row " << n;

    // The whole tab view is drawn below, so the page under test has to be the selected one for its
    // pixels to appear.
    tabs->selectTab(1);
    // Draws the tab view at its place in the frame, so pixels can be read by frame coordinates. It
    // also writes the picture out as two image files.
    auto drawPage = [&](const char* name) {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 940, 480);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        tabs->setDirty(true);
        tabs->drawRect(canvas->context(), tabs->getViewSize());
        canvas->finish();
        mixertest::writeCanvasPng(*canvas, name);
        mixertest::writeHalfZoomPng(tabs, 940, 480, name);
        return canvas;
    };
    auto table = drawPage("osc-panel-table");

    COscillator* osc = core().getOscillator(1);
    // This changes the engine alone; the page keeps showing mode 0 until the notification below.
    osc->setGeneratorMode(2);
    ASSERT_EQ(osc->generatorMode, 2);
    page->notify(nullptr, Notify::OscSampleChanged);
    EXPECT_EQ(page->getShownMode(), 2);
    for (int n = 8; n <= 17; ++n)
        EXPECT_FALSE(row(n)->isVisible()) << "table row " << n;
    EXPECT_FALSE(row(28)->isVisible());
    for (int n = 23; n <= 27; ++n)
        EXPECT_TRUE(row(n)->isVisible()) << "granular row " << n;
    // The voicing switch survives the change because both modes list it.
    EXPECT_TRUE(page->getVoicingSwitch()->isVisible());
    auto* voicing = dynamic_cast<CDynamicTabView*>(page->getVoicingSwitch());
    ASSERT_NE(voicing, nullptr);
    EXPECT_TRUE(voicing->getTabPage(0)->isVisible()) << "the B-Saw page stays selected";
    // Making the switch visible must not also show its unselected page, or the two would be drawn
    // over each other.
    EXPECT_FALSE(voicing->getTabPage(1)->isVisible());
    // Compares pointers: the background has to be the very bitmap the skin file returns for this
    // name.
    EXPECT_EQ(page->getBackground(), Merra::getSkinFile()->getBitmap("osc.bitmap_path_granular"));
    EXPECT_EQ(page->getLabels()->getMask(), 8);
    EXPECT_EQ(log->count(Notify::OSCModeChangedToSample), 1);
    EXPECT_EQ(page->getDisplay()->getGeneratorMode(), 2);

    // The mode caption in the section's corner is the granular background's (page coordinates
    // (446, 114) to (530, 126), under the tab row).
    CRect caption(446, 114, 530, 126);
    // inFrame expects coordinates of the page's parent, so the page's own position is added first.
    // With the page at (10, 30), the caption's corner (446, 114) becomes (456, 144).
    caption.offset(CPoint(page->getViewSize().left, page->getViewSize().top));
    caption = inFrame(page, caption);
    auto granular = drawPage("osc-panel-granular");
    // Counts the pixels that differ in at least one channel. The caption covers 84 by 12, or 1008
    // pixels, so more than 20 shows a changed text without tying the test to exact glyph shapes.
    int changed = 0;
    for (int y = int(caption.top); y < int(caption.bottom); ++y)
        for (int x = int(caption.left); x < int(caption.right); ++x) {
            const Merra::CColor a = table->at(x, y), b = granular->at(x, y);
            changed += (a.red != b.red || a.green != b.green || a.blue != b.blue) ? 1 : 0;
        }
    EXPECT_GT(changed, 20);
}

TEST_F(OscAreaTest, AnOscillatorAsFMSourceDisablesTheTableCutModesAndRateMode2Gives49Steps)
{
    Merra::COscContainer* page = panel(1);
    ASSERT_NE(page, nullptr);
    Merra::CCustomOptionMenu* modes = page->getTableFMModeMenu();
    ASSERT_NE(modes, nullptr);
    // Shape values from 12 up stand for oscillators, and 12 is the first one.
    setPlain(oscPanelParameter(core(), 1, "FMShape"), 12);
    page->notify(nullptr, Notify::OSCExternalFMChanged);
    EXPECT_FALSE(modes->getEntry(1)->isEnabled());
    EXPECT_FALSE(modes->getEntry(2)->isEnabled());
    EXPECT_TRUE(modes->getEntry(3)->isEnabled());
    // Shape 3 is a plain waveform, so the two modes have to come back.
    setPlain(oscPanelParameter(core(), 1, "FMShape"), 3);
    page->notify(nullptr, Notify::OSCExternalFMChanged);
    EXPECT_TRUE(modes->getEntry(1)->isEnabled());
    // The sample player's FM mode menu keeps the table-cut modes disabled.
    EXPECT_FALSE(page->getSampleFMModeMenu()->getEntry(1)->isEnabled());

    auto* rate = dynamic_cast<Merra::Merra_AnimKnob*>(page->getRateDial());
    ASSERT_NE(rate, nullptr);
    struct RateCase {
        double mode;
        bool stepped;
        int32_t steps;
    };
    // Mode 1.99 has to round to 2 and give 49 steps; cutting off the fraction would give mode 1
    // and 17. Mode 0 makes the dial continuous, so its step count is not checked.
    for (const RateCase& c : {RateCase{2, true, 49}, RateCase{1, true, 17}, RateCase{3, true, 5},
                              RateCase{6, true, 8}, RateCase{0, false, 0}, RateCase{1.99, true, 49}}) {
        setPlain(oscPanelParameter(core(), 1, "FMAMRateMode"), c.mode);
        // Setting the parameter does not go through the menu, so the page is told directly, with
        // the menu as the sender.
        page->valueChanged(page->getRateModeMenu());
        EXPECT_EQ(rate->isStepped(), c.stepped) << c.mode;
        if (c.stepped) {
            EXPECT_EQ(rate->getStepCount(), c.steps) << c.mode;
        }
    }
}

TEST_F(OscAreaTest, ADialDragReachesTheHostAsBeginAutomateEnd)
{
    // The drag below arrives through the window, so the dial's page must be the one on show.
    tabs->selectTab(0);
    Merra::COscContainer* page = panel(0);
    ASSERT_NE(page, nullptr);
    Merra::CView* transpose = page->getRows()[2];
    // A view's size is given in its parent's coordinates, while the drag takes frame coordinates.
    const CRect dial = inFrame(transpose, transpose->getViewSize());
    const CPoint at((dial.left + dial.right) / 2, (dial.top + dial.bottom) / 2);
    world->host.calls.clear();
    world->drag(int(at.x), int(at.y), -40);
    std::vector<std::string> kinds;
    // Runs of the same call are folded into one entry: begin, automate, automate, end becomes
    // begin, automate, end. The number of automate calls during the drag therefore does not
    // matter.
    for (const auto& call : world->host.calls)
        if (kinds.empty() || kinds.back() != call.kind)
            kinds.push_back(call.kind);
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds.front(), "beginEdit");
    EXPECT_EQ(kinds[1], "automate");
    EXPECT_EQ(kinds.back(), "endEdit");
}

TEST_F(OscAreaTest, SampleFilesLoadAFailedLoadIsShownAndOtherDropsGoToTheChildren)
{
    Merra::COscContainer* page = panel(1);
    ASSERT_NE(page, nullptr);
    auto* hack = dynamic_cast<CFrameHack*>(frame());
    ASSERT_NE(hack, nullptr);
    ASSERT_NE(hack->getReadout(), nullptr);
    struct DropCase {
        const char* path;
        // True when the page takes the file as a sample or chord pack, even if loading it then
        // fails. The mixed-case endings must be recognised as well.
        bool loads;
        const char* refusal;  // what the readout says when the loader refuses it; null: no refusal
    };
    // The log is not cleared between cases, so this running total is what it should hold: 1, 2, 2
    // and 3 after the four drops.
    int sent = 0;
    // A missing WAV, AIFF or chord pack fails to load and says why.
    for (const DropCase& c : {DropCase{"/nonexistent/X.WAV", true, "cannot read sample file X.WAV"},
                              DropCase{"/nonexistent/pad.Aif", true, "cannot read sample file pad.Aif"},
                              DropCase{"/nonexistent/notes.txt", false, nullptr},
                              DropCase{"/nonexistent/riff.gtr", true, "File not found"}}) {
        // Clears the failure mark, so a mark from an earlier case can't satisfy this one.
        core().getPresetHolder()->setOscFlag(0, 1, -1);
        gui::MemoryDragData data;
        data.addFile(c.path);
        Merra::CDragContainer drag(&data);
        const bool handled = page->onDrop(&drag, CPoint(10, 10));
        EXPECT_EQ(handled, c.loads) << c.path;
        if (c.loads)
            ++sent;
        // The message goes out for a failed load too, but not for a file the page does not take.
        EXPECT_EQ(log->count(Notify::OscSampleChanged), sent) << c.path;
        // A load goes to the layer selected in the editor, so the failure mark is looked up on
        // that layer.
        const int32_t layer = core().getEditorOscTabState(1);
        const bool fails = c.refusal != nullptr;
        EXPECT_EQ(core().getPresetHolder()->getOscFlag(1, layer), fails) << "the name shows red: " << c.path;
        const std::string hint = hack->getReadout()->getText();
        if (fails)
            EXPECT_NE(hint.find(c.refusal), std::string::npos) << c.path << ": " << hint;
        else
            EXPECT_EQ(hint.find("File not found"), std::string::npos) << c.path << ": " << hint;
    }
}

// The load kind a drop asks for shows in the generator mode it leaves: a sample (kind 2) makes
// the oscillator a sample player, on a granular oscillator (kind 3) it stays granular, a chord
// pack (kind 4) keeps whatever mode the oscillator had.
TEST_F(OscAreaTest, DroppedSamplesAndChordPacksLoadWithTheKindOfTheirFileAndMode)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("osc-drops");
    const std::string wav = (folder / "X.WAV").string();
    // The channels have opposite signs, and 2000 frames at 44100 Hz last about 45 ms.
    std::vector<float> left(2000, 0.25f), right(2000, -0.25f);
    float* channels[2] = {left.data(), right.data()};
    Core::writeWavStereo16(wav.c_str(), channels, 2000, 44100.0f, nullptr, 0);
    const std::string pack = (folder / "Strums.gtr").string();
    {
        const filestest::Bytes bytes = filestest::guitarSetBytes({filestest::countingSample("Strum C.wav", 4410, 100)});
        std::ofstream(pack, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The chord map lies beside the pack under its full name plus ".map", here
        // "Strums.gtr.map". Each stream is a temporary that closes at the end of its statement, so
        // both files are complete before the drop.
        std::ofstream(pack + ".map") << filestest::chordMapText({{"cmaj", "Strum C.wav", ""}}, "<info bpm=\"120\" />");
    }
    struct KindCase {
        const char* name;
        std::string path;
        int32_t modeBefore;
        int32_t modeAfter;
        bool chordPack;
    };
    // The table-oscillator rows tell the kinds apart: a sample turns mode 0 into 1, while a chord
    // pack leaves it at 0.
    const KindCase cases[] = {
        {"a sample on a table oscillator: kind 2", wav, 0, 1, false},
        {"a sample on a granular oscillator: kind 3", wav, 2, 2, false},
        {"a chord pack on a table oscillator: kind 4", pack, 0, 0, true},
        {"a chord pack on a sample player: kind 4", pack, 1, 1, true},
    };
    Merra::COscContainer* page = panel(1);
    ASSERT_NE(page, nullptr);
    COscillator* osc = core().getOscillator(1);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        osc->setGeneratorMode(c.modeBefore);
        // Brings the page in line with the mode just set, so the drop starts with page and
        // oscillator agreeing.
        page->notify(nullptr, Notify::OscSampleChanged);
        gui::MemoryDragData data;
        data.addFile(c.path.c_str());
        Merra::CDragContainer drag(&data);
        ASSERT_TRUE(page->onDrop(&drag, CPoint(10, 10)));
        EXPECT_EQ(osc->generatorMode, c.modeAfter);
        const int32_t layer = core().getEditorOscTabState(1);
        // The loaded file is expected in the slot of the layer selected in the editor.
        CMultiSample* loaded = osc->stackSlots[layer];
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->isChordPack(), c.chordPack);
        EXPECT_FALSE(core().getPresetHolder()->getOscFlag(1, layer)) << "a load that worked leaves the name plain";
        EXPECT_EQ(page->getShownMode(), c.modeAfter) << "the page follows the oscillator";
    }
    std::filesystem::remove_all(folder);
}

TEST_F(OscAreaTest, TheSyncEnvelopeShowCallbackSelectsThePageAndIsClearedAtClosing)
{
    CModHandler* handler = core().getModHandler();
    // The number in the name is the tab position from zero: this source leads to tab 2, and the
    // one ending in 1 holds the page at position 1.
    mod_source_t* source = handler->findSourceByName("OSC_SYNC_ENV_2");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->locateCallback, nullptr);
    // Starts on another tab, so that arriving at tab 2 can only come from the callback.
    tabs->selectTab(0);
    source->locateCallback(source, source->locateArgument);
    EXPECT_EQ(tabs->getSelected(), 2);

    frame()->notify(nullptr, Notify::EditorWillBeClosed);
    // The modulation source belongs to the core and the argument points at a page of the editor.
    // If it were kept after closing, a later call would use a destroyed page.
    EXPECT_EQ(source->locateCallback, nullptr);
    EXPECT_EQ(source->locateArgument, nullptr);

    // Closing the editor removes the pages, which clears it as well.
    Merra::COscContainer* page = panel(1);
    // Registers the page again, so that the closing below has a callback to clear.
    page->assignShowModElement(tabs);
    mod_source_t* other = handler->findSourceByName("OSC_SYNC_ENV_1");
    ASSERT_EQ(other->locateArgument, page);
    world->editor()->close();
    // The page is gone by now, so only the source is read, which the core still holds.
    EXPECT_EQ(other->locateCallback, nullptr);
    EXPECT_EQ(other->locateArgument, nullptr);
}

TEST(OscSyncWindow, IsTheBlackmanWindowOf2048Points)
{
    const float* window = TableWave::syncWindow();
    // The end points follow from the Blackman formula: 0.42 - 0.5 + 0.08 is zero.
    EXPECT_LT(std::fabs(window[0]), 1e-6);
    EXPECT_LT(std::fabs(window[2047]), 1e-6);
    // With an even number of points the peak falls between 1023 and 1024, so neither reaches
    // exactly 1.
    EXPECT_NEAR(window[1023], 0.99999903, 1e-6);
    // Shows that the window divides by 2047: a divisor of 2048 would put this point at a quarter
    // turn and give exactly 0.34, which is outside the tolerance.
    EXPECT_NEAR(window[512], 0.3403838, 1e-6);
}

}  // namespace oscpaneltest
