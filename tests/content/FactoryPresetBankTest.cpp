// The factory's sound presets as the built package holds them, one folder per case so that the
// shards share the renders: every preset loads into a fresh instance and saves again to the
// same bytes, plays the fixed phrases within the levels and falls silent after its last note,
// differs from the others of its folder and changes with the mod wheel. Then the browsers'
// view of the bank: tags from the tag grid, the artist, the text search and the rated filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ImportedFactoryLibrary.h"
#include "CORE/VectorOps.h"
#include "support/FXTestEffects.h"
#include "support/TestSupport.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/content/browser/CInfoViews.h"
#include "source/content/browser/CTagDatabase.h"
#include "source/content/browser/PresetSearch.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/presets/CQuorvelPreset.h"
#include "tools/quorvel-factory/FactoryPresetBank.h"
#include "tools/quorvel-factory/FactorySoundPresets.h"
#include "tools/quorvel-factory/PresetPhrase.h"
#include "tools/quorvel-factory/PresetReport.h"

namespace factorypresetbanktest {

namespace fs = std::filesystem;

// The prefix of the bank's content references. The tests append a path below the library root to
// it, such as presets/Mine.qrvl.
const std::string kFactory = "#ID#763165/";

// The loudest magnitude that passes through a bus's last slot.
class BusPeakProbe : public CInsertFX {
public:
    // Through the product's vector helpers: a loop of this unoptimized test code cost more than
    // some of the effects it listens to.
    void process(float** inputs, float** outputs, FXTransport*, int32_t frames) override
    {
        // Copies only when the host passes separate buffers; in place, the signal is already where
        // it belongs. The level is taken from the input, which equals the output.
        for (int32_t c = 0; c < 2; ++c) {
            if (outputs[c] != inputs[c])
                Core::vec_copy(inputs[c], outputs[c], frames);
            float channelPeak = 0.0f;
            Core::vec_max_abs(inputs[c], frames, &channelPeak);
            peak = std::max(peak, channelPeak);
        }
    }
    // The remaining overrides are stubs, as the probe has no editor, no parameters and no state to
    // guard with a lock.
    void createEditor() override {}
    const char* getName() override { return "Bus Peak"; }
    float* getParameter(int32_t) override { return nullptr; }
    void setLock(Core::Threads::Lock*) override {}

    // Linear amplitude, not decibels. It only grows and is never reset, so it covers everything
    // rendered since the probe was placed.
    float peak = 0.0f;
};

constexpr int32_t kProbedBuses = 6;  // the master bus and the five insert buses
// The last slot, so the probe hears the bus after the effects in the slots before it.
constexpr int32_t kProbeSlot = CFXManager::kNumSlots - 1;
constexpr int32_t kProbeId = 32;

// The vector is in bus order, so an index into it is the bus number. It holds plain pointers to
// probes that sit in the core's effects manager, to be read while that core is alive.
std::vector<BusPeakProbe*> probeBuses(CQuorvel& core)
{
    std::vector<BusPeakProbe*> probes;
    CFXManager& effects = *core.getFXManager();
    for (int32_t bus = 0; bus < kProbedBuses; ++bus) {
        // Checked before placing, since a preset effect in this slot would be displaced and the
        // render would no longer be the preset's own.
        EXPECT_EQ(effects.getEffect(bus, kProbeSlot), nullptr) << "the bank leaves the last slot free";
        auto* probe = new BusPeakProbe;
        fxtest::placeEffect(effects, bus, kProbeSlot, probe, kProbeId);
        probes.push_back(probe);
    }
    return probes;
}

// Overwrites whatever is at the path, so a caller that wants to compare two saves has to keep the
// first bytes in memory. A failed save is recorded, but the read still follows.
std::vector<uint8_t> savedBytes(CQuorvel& core, const fs::path& path)
{
    EXPECT_TRUE(core.getPresetHolder()->savePresetFile(path.string().c_str(), false));
    return testsupport::readFileBytes(path);
}

// Builds a new instance for each call, so nothing carries over from a preset loaded earlier.
std::unique_ptr<CQuorvel> loadedCore(const fs::path& preset)
{
    auto core = std::make_unique<CQuorvel>(nullptr);
    EXPECT_TRUE(core->getPresetHolder()->loadPresetFile(preset.string().c_str())) << preset;
    // The load may still be pending when loadPresetFile returns. Without the wait, callers could
    // read the holder or render before the preset is complete.
    core->getPresetHolder()->waitForPendingLoad();
    return core;
}

// Shared by the folder test and the default sound's test. The fatal check inside ends only this
// helper, so the caller goes on with its next phrase.
void expectCleanRender(const factory::PhraseRender& render, double tailLimit, const char* phrase)
{
    SCOPED_TRACE(phrase);
    const factory::PhraseFigures figures = factory::measurePhrase(render);
    EXPECT_TRUE(render.finite);
    // The peak has to lie between -18 dB, about 0.13 of full scale, and -0.5 dB, about 0.94.
    EXPECT_GT(figures.peakDb, -18.0);
    EXPECT_LT(figures.peakDb, -0.5);
    EXPECT_LT(figures.dcDb, -50.0);
    // A negative silentFrom means the render never fell silent. The check stops here, so that the
    // subtraction below can't turn it into a short tail that passes.
    ASSERT_GE(render.silentFrom, 0) << "silent within " << tailLimit << " s of the last note-off";
    // Both positions are in frames, so their difference divided by the rate is the tail in
    // seconds.
    EXPECT_LE(double(render.silentFrom - render.lastNoteOff) / factory::kPhraseRate, tailLimit);
}

// The parameter is the name of a folder under presets. Imported library and parameter come from
// separate bases, so the browsing tests can use the library alone.
class FactoryPresetFolderTest : public factorytest::ImportedFactoryLibrary,
                                public testing::WithParamInterface<std::string> {};

// Each preset goes through the checks in a fixed order: load, metadata, save cycle, probes,
// phrases. The spectra are compared pair by pair only after the loop, when all of the folder's
// chords have been rendered.
TEST_P(FactoryPresetFolderTest, EveryPresetLoadsSavesAgainPlaysCleanlyAndDiffersFromTheOthers)
{
    const std::string folder = GetParam();
    const std::vector<fs::path> presets = filesBelow(root / "presets" / folder, ".qrvl");
    ASSERT_GE(presets.size(), 12u);
    // The limit depends on the folder, and serves both as an argument to each render and as the
    // bound on the measured tail.
    const double tailLimit = factory::tailLimitOf(folder);
    const fs::path scratch = location.config().root() / "saved";
    fs::create_directories(scratch);
    std::map<std::string, std::vector<double>> chordSpectra;
    for (const fs::path& preset : presets) {
        const std::string name = preset.stem().string();
        SCOPED_TRACE(folder + "/" + name);
        std::unique_ptr<CQuorvel> core = loadedCore(preset);
        CQuorvelPreset& holder = *core->getPresetHolder();
        for (const auto& layers : holder.contentMissing)
            for (bool missing : layers)
                EXPECT_FALSE(missing) << "every layer's content loads";
        // The name stored in the preset has to match the file name without its extension.
        EXPECT_STREQ(holder.presetName, name.c_str());
        EXPECT_EQ(std::string(holder.artist), "KDR Factory");
        EXPECT_GT(std::strlen(holder.comment), 10u) << "a description";

        // Saved by the instance and loaded again, a preset saves to the same bytes. A save names
        // the preset after its file, so both saves write the same path.
        const fs::path saved = scratch / preset.filename();
        // Kept in memory because the second save goes to the same path and replaces the file.
        const std::vector<uint8_t> first = savedBytes(*core, saved);
        // A second instance, so the comparison shows what the file carries and not what the first
        // instance still remembers.
        std::unique_ptr<CQuorvel> again = loadedCore(saved);
        EXPECT_TRUE(savedBytes(*again, saved) == first) << "the second cycle gives the same bytes";

        // Placed after the save cycle, so the probes can't end up in the saved bytes, and before
        // the first render, so they hear all three phrases.
        const std::vector<BusPeakProbe*> probes = probeBuses(*core);
        const factory::PhraseRender chord = factory::renderPhrase(*core, factory::Phrase::Chord, tailLimit);
        // Rendered on the same instance as the chord. This plain run is also the reference that
        // the wheel run is compared with further down.
        const factory::PhraseRender run = factory::renderPhrase(*core, factory::Phrase::Run, tailLimit);
        const factory::PhraseRender wheel = factory::renderPhrase(*core, factory::Phrase::RunWithWheel, tailLimit);
        expectCleanRender(chord, tailLimit, "chord");
        expectCleanRender(run, tailLimit, "run");
        expectCleanRender(wheel, tailLimit, "run with the wheel up");
        // Stays below full scale on the master and on each insert bus, so an overload inside an
        // insert bus shows even when the master is turned down after it.
        for (int32_t bus = 0; bus < kProbedBuses; ++bus)
            EXPECT_LT(probes[size_t(bus)]->peak, 1.0f) << "bus " << bus;

        EXPECT_GE(factory::spectrumDistance(factory::bandSpectrum(run), factory::bandSpectrum(wheel)), 3.0)
            << "the mod wheel changes the sound";
        chordSpectra[name] = factory::bandSpectrum(chord);
    }
    // Starting b after a visits each pair once and never compares a preset with itself: 12 presets
    // make 66 comparisons. The trace of both names tells which two sound alike.
    for (auto a = chordSpectra.begin(); a != chordSpectra.end(); ++a)
        for (auto b = std::next(a); b != chordSpectra.end(); ++b)
            EXPECT_GE(factory::spectrumDistance(a->second, b->second), 3.0) << a->first << " and " << b->first;
}

// Makes one test case for each folder name, with folderTestName supplying the readable part of the
// case's name.
INSTANTIATE_TEST_SUITE_P(Folders, FactoryPresetFolderTest, testing::ValuesIn(factory::presetFolders()),
                         factorytest::folderTestName);

using FactoryPresetBrowsingTest = factorytest::ImportedFactoryLibrary;

// DEFAULT.qrvl lies directly under presets and not in a folder, so no folder case has to cover it
// and the tail limit is given here as a fixed 12 seconds.
TEST_F(FactoryPresetBrowsingTest, TheDefaultSoundIsPlayableAndNotTheInitPreset)
{
    std::unique_ptr<CQuorvel> core = loadedCore(root / "presets" / "DEFAULT.qrvl");
    EXPECT_STREQ(core->getPresetHolder()->presetName, "DEFAULT");
    const factory::PhraseRender chord = factory::renderPhrase(*core, factory::Phrase::Chord, 12.0);
    expectCleanRender(chord, 12.0, "chord");
    const factory::PhraseRender run = factory::renderPhrase(*core, factory::Phrase::Run, 12.0);
    const factory::PhraseRender wheel = factory::renderPhrase(*core, factory::Phrase::RunWithWheel, 12.0);
    // The default sound has to meet the same mod wheel threshold as the presets in the folders.
    EXPECT_GE(factory::spectrumDistance(factory::bandSpectrum(run), factory::bandSpectrum(wheel)), 3.0);
}

// The tag database's entries of the installed bank, as its update reads them.
std::vector<Merra::CTagDatabase::preset_entry_t> installedEntries()
{
    std::vector<std::string> references;
    CExpansionManager::getPresetListVector(references);
    std::vector<Merra::CTagDatabase::preset_entry_t> entries;
    for (const std::string& reference : references) {
        // The caller owns the returned file. A reference that doesn't resolve is skipped, so the
        // result can be shorter than the list; the search test catches this by comparing its size
        // with the bank's.
        std::unique_ptr<ExpansionFile> file(CExpansionManager::getInstance().resolveContentReference(reference.c_str(), false));
        if (!file)
            continue;
        Merra::CTagDatabase::preset_entry_t entry = Merra::CTagDatabase::makeEntry(reference, "", "");
        // makeEntry gets empty texts, and the metadata is then read from the preset file into the
        // same entry.
        Merra::CTagDatabase::read_preset_meta(file.get(), entry);
        entries.push_back(entry);
    }
    return entries;
}

// Collects the grid's cells into a set, so that a tag can be looked up without knowing its column
// or row.
std::set<std::string> tagGridNames()
{
    std::set<std::string> names;
    for (int32_t column = 0; column < Merra::CTagView::kColumns; ++column)
        for (int32_t row = 0; row < Merra::CTagView::kRows; ++row)
            names.insert(Merra::CTagView::tagName(column, row));
    return names;
}

std::vector<std::string> splitTags(const std::string& text)
{
    std::vector<std::string> tags;
    size_t start = 0;
    // Has no end condition; the return inside is the only way out. For "Pad|Warm" the bar is at 3,
    // giving "Pad" and start 4. The next find returns npos, and substr cuts the oversized count to
    // the rest, "Warm".
    for (size_t bar = text.find('|'); ; bar = text.find('|', start)) {
        // Empty parts are kept: an empty text gives one empty tag, and "a||b" gives three parts
        // with an empty one in the middle.
        tags.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos)
            return tags;
        start = bar + 1;
    }
}

TEST_F(FactoryPresetBrowsingTest, TheSearchFindsTheBankByEveryTagTheArtistAndText)
{
    const std::vector<Merra::CTagDatabase::preset_entry_t> entries = installedEntries();
    ASSERT_GE(entries.size(), factory::factoryPresetBank().size());
    const std::set<std::string> grid = tagGridNames();
    // The expected result for each tag, gathered from the entries themselves and so independent of
    // the search that is checked against it.
    std::map<std::string, std::set<std::string>> byTag;
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.path);
        // The entry holds the artist in capitals, where the preset's own field reads "KDR
        // Factory".
        EXPECT_STREQ(entry.artist, "KDR FACTORY");
        const std::vector<std::string> tags = splitTags(entry.tags);
        EXPECT_GE(tags.size(), 3u) << "a category and two characters at least";
        for (const std::string& tag : tags) {
            EXPECT_TRUE(grid.count(tag)) << tag << " is offered by the tag grid";
            byTag[tag].insert(entry.path);
        }
    }
    EXPECT_GE(byTag.size(), 30u) << "the bank uses most of the vocabulary";

    for (const auto& [tag, expected] : byTag) {
        SCOPED_TRACE(tag);
        Merra::PresetSearchFilters filters;
        filters.tags = {tag};
        // No rating database is passed, as this filter doesn't ask for rated presets.
        const std::vector<std::string> found = Merra::searchPresets(filters, entries, nullptr, 0);
        // A tag also matches longer tags that contain it, so the search finds at least these.
        for (const std::string& path : expected)
            EXPECT_NE(std::find(found.begin(), found.end(), path), found.end()) << path;
    }

    Merra::PresetSearchFilters byArtist;
    byArtist.artist = "KDR FACTORY";
    // All entries carry this artist, so the filter must not drop a single one.
    EXPECT_EQ(Merra::searchPresets(byArtist, entries, nullptr, 0).size(), entries.size());

    Merra::PresetSearchFilters byText;
    byText.text = "gate";
    const std::vector<std::string> gates = Merra::searchPresets(byText, entries, nullptr, 0);
    // Makes sure that the loop below has hits to check. The search text is in lower case and the
    // names have "Gate", so the match has to ignore case.
    EXPECT_GE(gates.size(), 10u);
    for (const std::string& path : gates)
        EXPECT_NE(Merra::presetNameOf(path).find("Gate"), std::string::npos) << path;
}

TEST_F(FactoryPresetBrowsingTest, AfterInstallationTheRatedFilterListsTheFactoryPicks)
{
    CExpansionManager& manager = CExpansionManager::getInstance();
    // Set before the factory ratings are added, so the check further down can tell whether adding
    // them disturbs a rating that was already there.
    manager.ratingDatabase.setRating((kFactory + "presets/Mine.qrvl").c_str(), true);  // the user's own stays
    factory::addFactoryRatings();
    std::set<std::string> picks;
    // Builds the expected references from the recipes, in the form prefix, presets, folder, name
    // and extension that the search returns for installed presets.
    for (const factory::PresetRecipe& recipe : factory::factoryPresetBank())
        if (recipe.rated)
            picks.insert(kFactory + "presets/" + recipe.folder + "/" + recipe.name + ".qrvl");
    ASSERT_GE(picks.size(), factory::presetFolders().size());

    Merra::PresetSearchFilters rated;
    rated.ratedOnly = true;
    const std::vector<Merra::CTagDatabase::preset_entry_t> entries = installedEntries();
    const std::vector<std::string> found = Merra::searchPresets(rated, entries, &manager.ratingDatabase, 0);
    // Compared as sets, so the order of the hits doesn't matter, while a missing pick or an extra
    // one fails. The rated Mine.qrvl isn't among the picks, so it must not turn up in the hits
    // either.
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), picks);
    EXPECT_EQ(manager.ratingDatabase.getRating((kFactory + "presets/Mine.qrvl").c_str()), 1);
    EXPECT_LT(found.size(), entries.size()) << "not every preset is a pick";

    // The ratings were written to the user's file and survive a new scan.
    manager.rescan();
    EXPECT_EQ(manager.ratingDatabase.getRating(picks.begin()->c_str()), 1);
}

}  // namespace factorypresetbanktest
