// The drum-kit browser and the kit name display over generated folder expansions: opening
// expansions, loading kits with their linked sequences, next and previous across expansions, the
// automatic sequencer start, and the mode and link kept in the editor states.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DrumKitFixtures.h"
#include "CORE/CDataStore.h"
#include "CORE/PathUtils.h"
#include "osc/WaveTableBrowserFixtures.h"
#include "source/content/CExpansion.h"
#include "source/editor/drumkit/CDrumKitBrowser.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/routing/RouteTable.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/StoredValue.h"

namespace drumkittest {

namespace {

// A kit file as the kit saver writes it: the slots given hold a sine of their own length.
void writeDrumKitFile(const std::filesystem::path& path, const std::vector<std::pair<int32_t, int32_t>>& slotLengths)
{
    Core::CDataStore kit(0);
    kit.set_compress(true);
    kit.set_scramble(true);
    kit.set_folder("drumkit0");
    putStoredInt(&kit, "version", 100);
    putStoredInt(&kit, "num_slot", 12);
    putStoredInt(&kit, "num_param_per_slot", 10);
    for (const auto& [slotIndex, frames] : slotLengths) {
        std::vector<float> wave(static_cast<size_t>(frames));
        for (int32_t i = 0; i < frames; ++i)
            wave[size_t(i)] = 0.5f * float(std::sin(0.05 * double(i)));
        kit.set_folder("drumkit0/slot%i", slotIndex);
        putStoredInt(&kit, "has_sample_data", 1);
        putStoredInt(&kit, "sample_length", frames);
        putStoredFloat(&kit, "sample_rate", 44100.0f);
        kit.set_data("channel_left", wave.data(), frames * 4);
        kit.set_data("channel_right", wave.data(), frames * 4);
    }
    ASSERT_TRUE(kit.save_to_file(path.string().c_str()));
}

}  // namespace

class DrumKitBrowserTest : public DrumKitPageTest {
protected:
    void SetUp() override
    {
        DrumKitPageTest::SetUp();
        library = std::make_unique<wavetablebrowsertest::ContentLibrary>();
        // Two expansions, kits of distinct lengths in slot 0 so a load can be told by its sample.
        library->addExpansion(7101, "Alpha Drums", {"DrumKits", "Sequences"},
                              {"DrumKits/Jazz.qvdk", "DrumKits/Rock.qvdk", "Sequences/rock.qvsq"});
        library->addExpansion(7102, "Beta Drums", {"DrumKits", "Sequences"},
                              {"DrumKits/Funk.qvdk", "DrumKits/Metal.qvdk", "Sequences/Funk.qvsq"});
        const std::pair<const char*, int32_t> kits[] = {{"Alpha Drums/DrumKits/Jazz.qvdk", 1001},
                                                        {"Alpha Drums/DrumKits/Rock.qvdk", 1002},
                                                        {"Beta Drums/DrumKits/Funk.qvdk", 2001},
                                                        {"Beta Drums/DrumKits/Metal.qvdk", 2002}};
        for (const auto& [file, frames] : kits)
            writeDrumKitFile(library->root() / file, {{0, frames}, {5, frames + 10}});
        frame()->notify(nullptr, Notify::ExpansionsChanged);
        ASSERT_NE(panel->getBrowser(), nullptr);
        list = panel->getBrowser()->getList();
        header = panel->getBrowser()->getHeader();
        ASSERT_EQ(list->getExpansions().size(), 2u);
    }
    void TearDown() override
    {
        library.reset();
        DrumKitPageTest::TearDown();
    }
    void doubleClickRow(int32_t row)
    {
        list->onItemClicked(row, CRect(), CPoint(), Merra::kLButton | Merra::kDoubleClick);
    }
    int32_t rowTitled(const std::string& title)
    {
        const auto& entries = list->getEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (Core::get_file_title_str(entries[i].name) == title)
                return int32_t(i);
        return -1;
    }
    int32_t expansionRow(const char* name)
    {
        const auto& expansions = list->getExpansions();
        for (size_t i = 0; i < expansions.size(); ++i)
            if (std::string(expansions[i]->infoName) == name)
                return int32_t(i);
        return -1;
    }
    std::string kitTitle() { return Core::get_file_title_str(core().getPresetHolder()->getDrumKitName()); }

    std::unique_ptr<wavetablebrowsertest::ContentLibrary> library;
    Merra::CDrumKitBrowserFileView* list = nullptr;
    Merra::CDrumKitBrowserMenu* header = nullptr;
};

TEST_F(DrumKitBrowserTest, ADoubleClickLoadsTheKitAndItsLinkedSequence)
{
    ASSERT_TRUE(list->getLink());
    doubleClickRow(expansionRow("Alpha Drums"));
    ASSERT_NE(list->getCurrentExpansion(), nullptr);
    EXPECT_STREQ(list->getEntries()[0].name, "...") << "the back row first";
    const int32_t rock = rowTitled("Rock");
    ASSERT_GE(rock, 1);
    const int samples = log->count(Notify::DrumSamplesChanged);
    const int sequences = log->count(Notify::DrumSequenceChanged);
    doubleClickRow(rock);
    EXPECT_EQ(kit().getSlotLength(0), 1002) << "the kit's samples are read";
    EXPECT_EQ(kit().getSlotLength(5), 1012);
    EXPECT_EQ(kitTitle(), "Rock");
    EXPECT_EQ(Core::get_file_title_str(core().getPresetHolder()->getSequenceName()), "rock") << "linked, case ignored";
    EXPECT_GE(list->getSelectedRowOfMode(Merra::CDrumKitBrowserFileView::kSequences), 1);
    EXPECT_GT(log->count(Notify::DrumSamplesChanged), samples);
    EXPECT_GT(log->count(Notify::DrumSequenceChanged), sequences);
    panel->getNameDisplay()->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(panel->getNameDisplay()->getText(), "Rock");

    // The back row returns to the expansions and keeps the mode.
    doubleClickRow(0);
    EXPECT_EQ(list->getCurrentExpansion(), nullptr);
    EXPECT_EQ(list->getMode(), Merra::CDrumKitBrowserFileView::kDrums);
    // A row beyond the list does nothing.
    doubleClickRow(7);
    EXPECT_EQ(list->getCurrentExpansion(), nullptr);
}

TEST_F(DrumKitBrowserTest, NextAndPreviousRunOverEveryKitOfEveryExpansionAndWrapAround)
{
    const auto& expansions = list->getExpansions();
    const std::string firstName = expansions.front()->infoName;
    const bool alphaFirst = firstName == "Alpha Drums";
    const std::vector<std::string> order = alphaFirst ? std::vector<std::string>{"Jazz", "Rock", "Funk", "Metal"}
                                                      : std::vector<std::string>{"Funk", "Metal", "Jazz", "Rock"};
    // With no expansion open, next loads the first expansion's first kit.
    frame()->notify(nullptr, Notify::DrumKitNextPreset);
    EXPECT_EQ(kitTitle(), order[0]);
    for (size_t i = 1; i < order.size(); ++i) {
        frame()->notify(nullptr, Notify::DrumKitNextPreset);
        EXPECT_EQ(kitTitle(), order[i]) << i;
    }
    frame()->notify(nullptr, Notify::DrumKitNextPreset);
    EXPECT_EQ(kitTitle(), order[0]) << "past the last kit of the last expansion: the first of the first";
    frame()->notify(nullptr, Notify::DrumKitPrevPreset);
    EXPECT_EQ(kitTitle(), order[3]) << "before the first: the last kit of the last expansion";
    EXPECT_EQ(kit().getSlotLength(0), order[3] == "Metal" ? 2002 : 1002);

    // The name display's buttons step the same way, through the window.
    panel->getNameDisplay()->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(panel->getNameDisplay()->getText(), order[3]);
    const CRect prev = panel->getNameDisplay()->getPrevRect();
    const CRect display = inFrame(panel->getNameDisplay(), panel->getNameDisplay()->getViewSize());
    click(CPoint(display.left + (prev.left + prev.right) / 2, display.top + (prev.top + prev.bottom) / 2));
    EXPECT_EQ(kitTitle(), order[2]);
    EXPECT_EQ(panel->getNameDisplay()->getText(), order[2]);

    // Previous with no expansion open loads the last expansion's last kit.
    doubleClickRow(0);
    frame()->notify(nullptr, Notify::DrumKitPrevPreset);
    EXPECT_EQ(kitTitle(), order[3]);
}

TEST_F(DrumKitBrowserTest, ASequenceLoadStartsTheSequencerWhenSetAndLoadsItsKit)
{
    route_t* arp = findRouteEntry(kRouteArpeggiator, core().getRouteTable(4, 0));
    core().setDrumKitRouteFlag(false);
    CConfigStore::getValue("AutoEnableSequencer") = "true";
    // The right half of the header is "Seq.".
    CPoint right(header->getViewSize().right - 4, header->getViewSize().top + 4);
    header->onMouseDown(right, Merra::kLButton);
    ASSERT_EQ(list->getMode(), Merra::CDrumKitBrowserFileView::kSequences);
    doubleClickRow(expansionRow("Alpha Drums"));
    const int32_t rock = rowTitled("rock");
    ASSERT_GE(rock, 1);
    doubleClickRow(rock);
    EXPECT_EQ(Core::get_file_title_str(core().getPresetHolder()->getSequenceName()), "rock");
    EXPECT_EQ(kitTitle(), "Rock") << "the linked kit of the same name";
    EXPECT_EQ(kit().getSlotLength(0), 1002);
    if (arp) {
        EXPECT_EQ(arp->flag.on, 1) << "the sequencer was switched on";
    }
    // Switching back to "Drums" shows the kits of the open expansion again.
    CPoint left(header->getViewSize().left + 4, header->getViewSize().top + 4);
    header->onMouseDown(left, Merra::kLButton);
    EXPECT_EQ(list->getMode(), Merra::CDrumKitBrowserFileView::kDrums);
    EXPECT_GE(rowTitled("Jazz"), 1);
}

TEST_F(DrumKitBrowserTest, TheModeAndTheLinkComeBackWhenTheEditorOpensAgain)
{
    CPoint right(header->getViewSize().right - 4, header->getViewSize().top + 4);
    header->onMouseDown(right, Merra::kLButton);
    const CRect square = header->getLinkRect();
    CPoint middle((square.left + square.right) / 2, (square.top + square.bottom) / 2);
    header->onMouseDown(middle, Merra::kLButton);
    EXPECT_FALSE(header->getLink());
    EXPECT_FALSE(list->getLink()) << "the list takes the header's link";

    tabs = nullptr;
    world->reopen();
    tabs = world->editor()->pages.oscillatorTabs;
    ASSERT_NE(tabs, nullptr);
    findPanel();
    ASSERT_NE(panel, nullptr);
    Merra::CDrumKitBrowser* browser = panel->getBrowser();
    EXPECT_EQ(browser->getHeader()->getMode(), 1);
    EXPECT_EQ(browser->getList()->getMode(), Merra::CDrumKitBrowserFileView::kSequences);
    EXPECT_FALSE(browser->getHeader()->getLink());
    EXPECT_FALSE(browser->getList()->getLink());
}

}  // namespace drumkittest
