// The spectral editor page: kind buttons, random and reset, the display switches by source
// kind, the title, and the ".qvsp" preset file (its form, what a load takes, what damaged files
// leave), then a held note's spectrum following an edit, measured on the output.
#include "source/editor/spectral/CSpectralEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SpectralEditorFixtures.h"
#include "editor/CenterAreaFixtures.h"
#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "framework/IPluginParameter.h"
#include "source/editor/CInvisibleButton.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"

namespace spectraltest {

namespace {

// The eight entries pair by position with kPresetKeys and with the value and default arrays in the
// tests below, so a change here must be made in all of them. The order is that of the records in
// the file and not numeric: place 1 is index 28, saved as "OscSpectralLPFHPFSweep".
constexpr int32_t kPresetIndices[8] = {26, 28, 27, 23, 24, 25, 30, 29};
const char* const kPresetKeys[8] = {"OscSpectralSweep", "OscSpectralLPFHPFSweep", "OscSpectralFlip", "OscLPF",
                                    "OscHPF", "OscSpectralSlope", "OscSpectralVariationStrength",
                                    "OscSpectralVariationSpeed"};

// A file that can't be opened gives an empty vector and no error, so callers check for emptiness
// before they use the bytes.
std::vector<uint8_t> spectralFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a hand-built store in the form the page's own files have. Both flags are set before the
// save because they decide what save_to_memory produces. The stream closes on return, so a load
// right after the call finds the whole file on disk.
void writeSpectralStore(Core::CDataStore& store, const std::filesystem::path& path)
{
    store.set_compress(true);
    store.set_scramble(true);
    void* bytes = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&bytes, &size);
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(bytes), size);
}

}  // namespace

// Adds to the page fixture a preset folder inside the scratch config and short access to an
// oscillator's parameters.
class SpectralPage : public SpectralPageTest {
protected:
    void SetUp() override
    {
        SpectralPageTest::SetUp();
        folder = config.root() / "qvsp";
        std::filesystem::create_directories(folder);
    }
    Ostra::IPluginParameter* parameter(int32_t osc, int32_t index)
    {
        return core().getModuleParameter(3, osc, index);
    }
    // Converts back from the normalized value, so tests compare in the parameter's own units. The
    // pointer is used unchecked: osc and index must name an existing parameter.
    double plain(int32_t osc, int32_t index)
    {
        Ostra::IPluginParameter* p = parameter(osc, index);
        return p->fromNormalized(p->getNormalized());
    }
    std::filesystem::path folder;
};

TEST_F(SpectralPage, KindButtonsChangeTheViewButNoGainAndResetIsFlatWithoutAStep)
{
    // The ramp repeats 0 to 1.5 in steps of 0.25, and index 2047 holds 0.75 (2047 % 7 = 3). No
    // stretch is flat, so a view that wrote its own coarser form back when shown would alter some
    // gain.
    std::vector<float> ramp(2048);
    for (int32_t i = 0; i < 2048; ++i)
        ramp[size_t(i)] = float(i % 7) * 0.25f;
    oscillator(kShown).manipulator.writeSpectrum(ramp.data());
    const std::vector<float> before = gains(kShown);
    // The order enters each kind from a different one and ends on 2, the bins view. The check on
    // Random further down depends on that last kind.
    for (int32_t kind : {2, 1, 0, 2}) {
        setKind(kind);
        EXPECT_EQ(oscillator(kShown).manipulatorMode, kind);
        EXPECT_EQ(page->getFreeView()->isVisible(), kind == 0);
        EXPECT_EQ(page->getHarmonicView()->isVisible(), kind == 1);
        EXPECT_EQ(page->getBinView()->isVisible(), kind == 2);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(page->getKindButton(k)->getValue(), k == kind ? 1.0f : 0.0f);
    }
    EXPECT_EQ(gains(kShown), before);

    // setValue puts the button down and the direct valueChanged call stands for the click's
    // report, the same two steps setKind uses.
    page->getResetButton()->setValue(1.0f);
    page->valueChanged(page->getResetButton());
    EXPECT_EQ(gains(kShown), std::vector<float>(2048, 1.0f)) << "index 0 and above 1023 too";
    // SetUp cleared the undo list after its own kind change, so zero covers the four kind changes
    // above as well as the reset.
    EXPECT_EQ(steps(), 0);

    // Random acts through the view shown only, again without a step.
    page->getRandomButton()->setValue(1.0f);
    page->valueChanged(page->getRandomButton());
    // The gains were all 1.0 after the reset, so any difference from a flat 1.0 is Random's work.
    const std::vector<float> random = gains(kShown);
    EXPECT_NE(random, std::vector<float>(2048, 1.0f));
    EXPECT_EQ(random[300], random[2047]) << "the bins view: 258 on follow bin 257";
    EXPECT_EQ(steps(), 0);
}

TEST_F(SpectralPage, TheDisplaySwitchesFollowTheSourceKind)
{
    struct SwitchRow {
        int32_t source;
        bool additional;
        bool wavetable;
        bool freeform;
    };
    // The wavetable switch goes with source 2 whether the additional tab is on or off. The
    // freeform switch needs source 1 and the tab on. Row {1, true} shows it and the next row, {2,
    // true}, must hide it again, so hiding is tested as well as showing.
    const SwitchRow rows[] = {{0, false, false, false}, {1, false, false, false}, {2, false, true, false},
                              {3, false, false, false}, {1, true, false, true},   {2, true, true, false},
                              {3, true, true, false}};
    for (const SwitchRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.source) + (row.additional ? " enabled" : " disabled"));
        // The source kind is written straight into the engine. The notification after it is the
        // one call that reaches the page before the visibility is read, so the order of these two
        // lines matters.
        oscillator(kShown).sourceKind = row.source;
        page->notify(nullptr, row.additional ? Notify::EnableEditorsAdditionalTAB : Notify::DisableEditorsAdditionalTAB);
        EXPECT_EQ(page->getWavetableSwitch()->isVisible(), row.wavetable);
        EXPECT_EQ(page->getFreeformSwitch()->isVisible(), row.freeform);
        EXPECT_STREQ(page->getWavetableSwitch()->textB, "WAVETABLE");
        EXPECT_STREQ(page->getFreeformSwitch()->textB, "FREEFORM");
    }
}

TEST_F(SpectralPage, TheTitleNamesTheShownOscillator)
{
    // The name is set before the switch, so the title can be read right after it. The fixture puts
    // at least six oscillators in use, which makes 5 a valid index.
    core().getPresetHolder()->setOscName(5, "Glass");
    page->switchParameters(5);
    EXPECT_STREQ(page->getHeader()->getText(), "Spectral Editor: Glass");
    EXPECT_EQ(page->getSweepModeMenu()->getParameter(), parameter(5, 28)) << "the controls follow";
}

// The preset browser's name lies between its menu button and its arrows, wide enough for a name,
// and the name's light ink shows inside that box at zoom 1 and 0.5.
TEST_F(SpectralPage, ThePresetNameHasItsRoomBetweenTheMenuButtonAndTheArrows)
{
    CPresetBrowser* browser = page->getPresetBrowser();
    ASSERT_NE(browser, nullptr);
    Merra::Merra_TextEdit* name = browser->getNameField();
    ASSERT_TRUE(name && browser->getMenuButton() && browser->getPrevButton() && browser->getNextButton());
    const Merra::CRect field = name->getViewSize();
    EXPECT_GE(field.getWidth(), 120.0) << "room for a name of a dozen letters";
    EXPECT_GE(field.left, browser->getMenuButton()->getViewSize().right);
    EXPECT_LE(field.right, browser->getPrevButton()->getViewSize().left);
    // The browser's children are placed in its own coordinates, so the last arrow is held against
    // the browser's width and not against its right edge.
    EXPECT_LE(browser->getNextButton()->getViewSize().right, browser->getViewSize().getWidth());

    name->setText("Glass Harmonics");
    // The whole frame is drawn below, so the name's box is needed in frame coordinates. It is
    // still unscaled here; the pixel loops multiply it by the zoom.
    const Merra::CRect box = centerareatest::rectInFrame(name);
    for (const double zoom : {1.0, 0.5}) {
        SCOPED_TRACE(zoom);
        const testsupport::RgbaImage picture = centerareatest::drawFrameOnCanvas(frame(), zoom);
        int light = 0;
        for (int y = int(box.top * zoom); y < int(box.bottom * zoom); ++y)
            for (int x = int(box.left * zoom); x < int(box.right * zoom); ++x) {
                const uint8_t* pixel = picture.at(x, y);
                // The comparison adds 1 for a pixel whose red, green and blue all exceed 110, and
                // 0 otherwise.
                light += pixel[0] > 110 && pixel[1] > 110 && pixel[2] > 110;
            }
        // The limit shrinks with the drawn area: more than 20 light pixels at zoom 1, more than 5
        // at zoom 0.5.
        EXPECT_GT(light, int(20 * zoom * zoom)) << "no name drawn in its box";
    }
}

TEST_F(SpectralPage, APresetSavedFromOneOscillatorLoadsIntoAnother)
{
    // Since 37 and 200 share no factor, 200 neighbouring bins all get different gains between 0
    // and 1.99: 0, 0.37, 0.74 and so on, with bin 6 at 0.22. A load that shifted or swapped bins
    // would therefore show.
    std::vector<float> shape(2048);
    for (int32_t i = 0; i < 2048; ++i)
        shape[size_t(i)] = float((i * 37) % 200) / 100.0f;
    oscillator(kShown).manipulator.writeSpectrum(shape.data());
    setKind(Merra::CSpectralEditor::kHarmonic);
    // Plain values in the order of kPresetIndices. All eight differ from the defaults listed in
    // the damaged-file test, so a key that was not loaded can't pass by chance. The second, 1.0
    // for index 28, is read back from the file below as the integer 1.
    const double values[8] = {0.4, 1.0, 0.3, 0.7, 0.2, 0.9, 0.6, 0.1};
    for (int32_t i = 0; i < 8; ++i) {
        Ostra::IPluginParameter* p = parameter(kShown, kPresetIndices[i]);
        p->setNormalized(p->toNormalized(values[i]), 4);
    }
    const std::filesystem::path path = folder / "Glass.qvsp";
    ASSERT_TRUE(page->savePresetFile(path.c_str()));

    // The file: compressed, scrambled, the keys in their order with their sizes.
    const std::vector<uint8_t> bytes = spectralFileBytes(path);
    ASSERT_FALSE(bytes.empty());
    const std::string raw(bytes.begin(), bytes.end());
    EXPECT_EQ(raw.find("filter_size"), std::string::npos) << "no key in the clear";
    Core::CDataStore unscrambled(0);
    unscrambled.set_compress(true);
    unscrambled.load_from_memory(bytes.data(), uint32_t(bytes.size()));
    EXPECT_EQ(unscrambled.entry_count(), 0) << "read without the scrambler it is no store";
    // Both flags must be set before load_from_memory, as the store above, with compression alone,
    // reads no entry from the same bytes.
    Core::CDataStore store(0);
    store.set_compress(true);
    store.set_scramble(true);
    store.load_from_memory(bytes.data(), uint32_t(bytes.size()));
    // get_data takes a key without a folder, so the folder is chosen first. find_entry_in names
    // its folder itself.
    store.set_folder("%s", "spectralfilter");
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("filter_type", &data, &size);
    // Eight letters and the closing zero make 9 bytes. The assertion comes first so that memcmp
    // can't read past a shorter record.
    ASSERT_EQ(size, 9u);
    EXPECT_EQ(std::memcmp(data, "HARMONIC\0", 9), 0);
    ASSERT_NE(store.find_entry_in("spectralfilter", "filter_size", 4), nullptr);
    int32_t stated = 0;
    std::memcpy(&stated, store.find_entry_in("spectralfilter", "filter_size", 4)->data(), 4);
    EXPECT_EQ(stated, 2048);
    store.get_data("data", &data, &size);
    // 2048 gains of 4 bytes each.
    EXPECT_EQ(size, 8192u);
    int32_t sweepMode = -1;
    std::memcpy(&sweepMode, store.find_entry_in("spectralfilter", "OscSpectralLPFHPFSweep", 4)->data(), 4);
    EXPECT_EQ(sweepMode, 1);
    // The order: the plain form lists the records as written, each with its folder and its
    // key after their lengths.
    Core::CDataStore plainCopy(0);
    // The flags are turned off on a copy, which leaves the loaded store as it was read.
    plainCopy.copy_from(store);
    plainCopy.set_compress(false);
    plainCopy.set_scramble(false);
    void* plainBytes = nullptr;
    uint32_t plainSize = 0;
    plainCopy.save_to_memory(&plainBytes, &plainSize);
    // Built with an explicit length because the form may hold zero bytes, at which a plain C
    // string would end.
    const std::string form(static_cast<const char*>(plainBytes), plainSize);
    size_t last = 0;
    for (const char* key : {"filter_type", "filter_size", "data", "OscSpectralSweep", "OscSpectralLPFHPFSweep",
                            "OscSpectralFlip", "OscLPF", "OscHPF", "OscSpectralSlope", "OscSpectralVariationStrength",
                            "OscSpectralVariationSpeed"}) {
        // For "data" the searched text is "spectralfilter", a byte of value 4, then "data". The
        // length byte keeps a key from matching the start of a longer one.
        const std::string record = "spectralfilter" + std::string(1, char(std::strlen(key))) + key;
        // The search starts at the previous record, so a key written too early is not found and
        // fails the assertion below.
        const size_t at = form.find(record, last);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GE(at, last) << key;
        last = at;
    }

    // A load goes to the oscillator the page shows, so the switch has to come before it.
    page->switchParameters(5);
    page->loadPresetFile(path.c_str());
    EXPECT_EQ(gains(5), gains(kShown));
    EXPECT_EQ(oscillator(5).manipulatorMode, Merra::CSpectralEditor::kHarmonic);
    EXPECT_TRUE(page->getHarmonicView()->isVisible());
    // Both sides are read back from parameters and not compared with values[], so any rounding a
    // parameter does is the same on both.
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_NEAR(plain(5, kPresetIndices[i]), plain(kShown, kPresetIndices[i]), 1e-6) << kPresetKeys[i];
    EXPECT_EQ(steps(), 0) << "a load is no undo step";
}

TEST_F(SpectralPage, DamagedOrShortFilesLeaveTheGainsAndMissingKeysGiveTheDefaults)
{
    // A flat 0.3 is neither silence nor unity, so a load that cleared or reset the filter would be
    // noticed.
    writeGains(5, 0.3f);
    page->switchParameters(5);
    setKind(Merra::CSpectralEditor::kBins);
    // Plain values, again in the order of kPresetIndices.
    const double defaults[8] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.5, 0.0, 0.0};

    // Only a type this file does not know: kind kept, gains kept, the parameters' defaults.
    {
        Core::CDataStore store(0);
        store.set_folder("%s", "spectralfilter");
        store.set_data("filter_type", "SPIRAL", 7);
        writeSpectralStore(store, folder / "bare.qvsp");
    }
    page->loadPresetFile((folder / "bare.qvsp").c_str());
    EXPECT_EQ(oscillator(5).manipulatorMode, Merra::CSpectralEditor::kBins);
    EXPECT_EQ(gains(5), std::vector<float>(2048, 0.3f));
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_NEAR(plain(5, kPresetIndices[i]), defaults[i], 1e-6) << kPresetKeys[i];

    // The stated size and the number of floats written are set apart from each other, so a row can
    // make them disagree.
    struct SizeRow {
        const char* name;
        int32_t stated;
        int32_t floats;
        bool loads;
    };
    const SizeRow rows[] = {{"every second of 4096", 4096, 4096, true},
                            {"a stated 3000 over 100 floats", 3000, 100, false},
                            {"a negative size", -5, 2048, false},
                            {"below a whole filter", 1024, 2048, false}};
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Written anew for each row, because the first row's load replaces the gains.
        writeGains(5, 0.3f);
        std::vector<float> values(size_t(row.floats));
        // Odd places hold 1.5 and even ones stay below 1. Taking every second value gives gain 3
        // the value at place 6, 0.06, while a load of the first 2048 or an average of pairs would
        // let the 1.5 through.
        for (int32_t i = 0; i < row.floats; ++i)
            values[size_t(i)] = (i % 2) ? 1.5f : float(i % 100) / 100.0f;
        Core::CDataStore store(0);
        store.set_folder("%s", "spectralfilter");
        store.set_data("filter_type", "FREE", 5);
        store.set_data("filter_size", &row.stated, 4);
        store.set_data("data", values.data(), uint32_t(values.size() * 4));
        writeSpectralStore(store, folder / "sized.qvsp");
        page->loadPresetFile((folder / "sized.qvsp").c_str());
        EXPECT_EQ(oscillator(5).manipulatorMode, Merra::CSpectralEditor::kFree) << "the kind is set in any case";
        const std::vector<float> after = gains(5);
        if (row.loads) {
            for (int32_t j = 0; j < 2048; ++j)
                ASSERT_EQ(after[size_t(j)], values[size_t(2 * j)]) << j;
        } else {
            EXPECT_EQ(after, std::vector<float>(2048, 0.3f));
        }
    }

    // Bytes that are no store, a missing file: nothing changes, the page still answers.
    writeGains(5, 0.3f);
    // The unnamed stream is destroyed at the end of this statement, so the file is closed before
    // the page opens it.
    std::ofstream(folder / "noise.qvsp", std::ios::binary) << "not a spectral filter at all";
    page->loadPresetFile((folder / "noise.qvsp").c_str());
    page->loadPresetFile((folder / "missing.qvsp").c_str());
    EXPECT_EQ(gains(5), std::vector<float>(2048, 0.3f));
}

TEST_F(SpectralPage, AWriteThatFailsIsReportedAsAFailure)
{
    // Opening a file for writing does not create its parent folder, so the write can't succeed
    // here.
    const std::filesystem::path blocked = folder / "no-such-folder" / "x.qvsp";
    EXPECT_FALSE(page->savePresetFile(blocked.c_str()));
    EXPECT_FALSE(std::filesystem::exists(blocked));
    EXPECT_FALSE(page->savePresetFile(folder.c_str())) << "a folder is no file";
}

TEST_F(SpectralPage, FilesLiveInTheSpectralContentFolder)
{
    const std::string expected = CQuorvel::getContentPath(8);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    // rfind with position 0 looks at the start alone, so this is a prefix test: the preset folder
    // may be the content folder or lie beneath it.
    EXPECT_EQ(std::string(page->getPresetFolder()).rfind(expected, 0), 0u);
    EXPECT_STREQ(page->getFileType()->getExtension(0), "qvsp");
    EXPECT_STREQ(page->getFileType()->getDescription(), "Quorvel Spectral Filter");
}

}  // namespace spectraltest
