/*
 * Writes a small content library to disk, scans it and opens a browser on it that tests drive by
 * clicking. The library's constructor does the disk work; SetUp then installs the skin and the
 * fake window system, adds a freeform shape and builds the browser last, so all of it is in place
 * when the lists are filled. The helpers turn a row's text into a point and send the press through
 * the frame, so a click takes the same route as a user's. Preview jobs can outlast a click, so
 * TearDown waits for them before it takes anything down. The order of the fixture's members
 * matters, since each is built before those below it and destroyed after them.
 */
#pragma once

// A content library for the sound browser in a temporary content location: the factory library
// (763165) with every kind of content in sub-folders, the granular factory library
// (1196313682), two user expansions and a freeform folder, all with files the loaders read.
// One oscillator's sound browser sits on a frame of its own over the built factory skin.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "editor/TopBarFixtures.h"
#include "files/SampleFolderSupport.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CView.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/content/CExpansionManager.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/content/soundbrowser/CSoundBrowserListView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/files/CGranularFile.h"
#include "source/files/CSampleFileBase.h"
#include "source/files/QrvlWavetableFile.h"
#include "source/files/wavetable_data_t.h"
#include "source/presets/CConfigStore.h"
#include "support/ContentLocation.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

namespace soundbrowsertest {

namespace fs = std::filesystem;

// Alpha has the higher id and Zeta the lower, so sorting by name and sorting by id give opposite
// orders and a test can tell them apart.
constexpr int64_t kUserAlphaId = 5002;
constexpr int64_t kUserZetaId = 5001;

// Creates the parent folders first, so callers can name a file in a folder that does not exist
// yet.
inline void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    testsupport::writeFileBytes(path, bytes);
}

// A 0.2 s sine at 441 Hz, half scale.
inline std::vector<uint8_t> sineWav() { return filestest::pcm16Wav({testsupport::sine(441.0, 44100.0, 8820, 0.5f)}, 44100); }

inline void writeTable(const fs::path& path)
{
    // Four waves of 2048 samples, each a ramp from -1 up to just below 1: sample 0 gives -1, 1024
    // gives 0 and 2047 gives about 0.999.
    std::vector<float> samples(2048 * 4);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i % 2048) / 1024.0f - 1.0f;
    wavetable_data_t record(false);
    // The record only points into the vector, so samples must stay alive and keep its size until
    // the file is written.
    record.data = samples.data();
    record.numSamples = uint32_t(samples.size());
    record.waveSize = 2048;
    record.numWaves = 4;
    record.transpose = 0;
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(writeQrvlWavetable(record, path.string().c_str()));
}

inline void writeResampler(const fs::path& path)
{
    std::vector<float> samples(1024 * 8);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i % 1024) / 512.0f - 1.0f;
    // The three values are stored as 4 raw bytes each, so they have to stay int32_t. The first two
    // must agree with the buffer above, 8 waves of 1024.
    int32_t waves = 8, waveSize = 1024, transpose = -24;
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    store.set_folder("%s", "resampler");
    store.set_data("num_waves", &waves, 4);
    store.set_data("wave_size", &waveSize, 4);
    store.set_data("transpose", &transpose, 4);
    // Both entries point to the same ramp, so either channel reads the same samples.
    float* pair[2] = {samples.data(), samples.data()};
    CSampleFileBase::writeSampleChunk(store, "sample0", pair, uint32_t(samples.size()), 44100.0f, false, 0,
                                      uint32_t(samples.size()), 0);
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(store.save_to_file(path.string().c_str()));
}

inline void writeGranular(const fs::path& path)
{
    // The import takes a path, so the sine has to be a file first. For Grain.grnlr it is
    // Grain.source.wav.tmp in the same folder.
    const fs::path wav = path.parent_path() / (path.stem().string() + ".source.wav.tmp");
    writeBytes(wav, sineWav());
    CGranularFile file(1);
    file.importAudioFile(wav.string().c_str());
    file.saveToFile(path.string().c_str());
    // Removed here so that the later scan finds only the granular file in the folder.
    fs::remove(wav);
}

// The library on disk, scanned.
class SoundBrowserLibrary {
public:
    SoundBrowserLibrary()
    {
        const fs::path root = location.expansions();
        const fs::path factory = root / "Factory.qvxp";
        writeInfo(factory, "Factory", 763165,
                  "Shapes=/shapes\r\nSamples=/samples\r\nSpecialSamples=/specialsamples\r\nWaveTables=/wavetables\r\n"
                  "Resampler=/resampler\r\nGranular=/granular\r\n");
        // Two shapes sit in sub-folders and Solo.wt lies directly in the shapes folder, so both
        // layouts are present.
        for (const char* shape : {"shapes/Analog/Warm.wt", "shapes/Digital/Crush.wt", "shapes/Solo.wt"})
            writeBytes(factory / shape, {'w', 't'});
        // "pad" occurs in these names in upper and lower case, while Glass.wav and Air.wav have it
        // only in their folder's name. A Pads folder exists under both sample roots.
        for (const char* sample : {"samples/Pads/PAD 1.wav", "samples/Pads/Glass.wav", "samples/Keys/Soft pad.wav",
                                   "specialsamples/Pads/Air.wav", "specialsamples/Noise/Hiss.wav"})
            writeBytes(factory / sample, sineWav());
        writeTable(factory / "wavetables/Sweeps/Sweep.table");
        writeResampler(factory / "resampler/Voices/Vox.rsmpl");
        writeGranular(factory / "granular/Textures/Grain.grnlr");

        const fs::path granular = root / "GranularFactory.qvxp";
        writeInfo(granular, "Granular Factory", 1196313682, "Granular=/granular\r\n");
        writeGranular(granular / "granular/Granular Instrument Loops/Loop.grnlr");
        writeGranular(granular / "granular/a!b/Bent.grnlr");

        const fs::path zeta = root / "Zeta.qvxp";
        writeInfo(zeta, "Zeta Sounds", kUserZetaId, "Shapes=/shapes\r\nSamples=/samples\r\n");
        writeBytes(zeta / "shapes/Z.wt", {'w', 't'});
        writeBytes(zeta / "samples/Pads/pad zeta.wav", sineWav());

        const fs::path alpha = root / "Alpha.qvxp";
        writeInfo(alpha, "Alpha Sounds", kUserAlphaId, "Shapes=/shapes\r\nSamples=/samples\r\n");
        writeBytes(alpha / "shapes/A.wt", {'w', 't'});
        writeBytes(alpha / "samples/Alpha Pad.wav", sineWav());
        // Four bytes that are no WAV header, for cases where a chosen sample cannot be read.
        writeBytes(alpha / "samples/Broken.wav", {'j', 'u', 'n', 'k'});

        freeformFolder = CQuorvel::getContentPath(9);
        // The scan follows the last expansion file, since it can find only what is already on
        // disk.
        location.scan();
        testsupport::writeUpdateCheckFiles();
    }

    testsupport::ContentLocation location;
    std::string freeformFolder;

private:
    static void writeInfo(const fs::path& folder, const std::string& name, int64_t id, const std::string& folders)
    {
        // Every line ends in CR LF, and the folders argument must bring its own line ends. Zeta's
        // file starts with "Name=Zeta Sounds", then "UID=5001", then its folder lines.
        const std::string info = "Name=" + name + "\r\nUID=" + std::to_string(id) + "\r\n" + folders;
        writeBytes(folder / ".info", std::vector<uint8_t>(info.begin(), info.end()));
    }
};

// The browser of oscillator 0 on a frame of its own, in the fake window system, over the built
// factory skin and the library above.
class SoundBrowserTest : public testing::Test {
protected:
    void SetUp() override
    {
        topbartest::loadBuiltFactorySkin(skin);
        auto system = std::make_unique<gui::FakeWindowSystem>();
        // The plain pointer is taken before the move gives the system away. It is good until
        // TearDown installs a null system.
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        writeFreeformShape("Bright.qvf");
        frame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 1200, 800), nullptr, core().getQuorvelEditor());
        // The browser starts at the frame's origin, so its own coordinates and the frame's agree.
        // It belongs to the frame after addView and goes with it.
        browser = new Merra::CSoundBrowserContainer(Merra::CRect(0, 0, 785, 392), frame.get(), &core(), 0);
        frame->addView(browser);
        // The helpers use these lists without checking them, so a missing one has to end the setup
        // here.
        ASSERT_NE(browser->categoryList, nullptr);
        ASSERT_NE(browser->groupList, nullptr);
        ASSERT_NE(browser->fileList, nullptr);
    }
    void TearDown() override
    {
        // The order matters: the job ends first, pump then handles what is still queued while the
        // browser exists, the frame goes next, and the window system it was built under goes last.
        waitForPreviewJob();
        fake->pump();
        frame.reset();
        gui::installWindowSystem(nullptr);
    }

    CQuorvel& core() { return engine.core(); }
    COscillator& oscillator() { return engine.oscillator(0); }
    CQuorvelPreset& preset() { return engine.presets(); }

    // A freeform shape as oscillator 1 stores it, with a stored detail oscillator 0 lacks.
    void writeFreeformShape(const std::string& name)
    {
        Core::CDataStore store(0);
        store.set_compress(true);
        store.set_scramble(true);
        // Saved from oscillator 1 because the browser under test belongs to oscillator 0, whose
        // own state stays as it was.
        engine.oscillator(1).saveFreeformChunk(&store);
        fs::create_directories(library.freeformFolder);
        ASSERT_TRUE(store.save_to_file((fs::path(library.freeformFolder) / name).string().c_str()));
    }

    static std::vector<std::string> texts(Merra::Merra_ListView* list)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->getItemCount(); ++i)
            out.push_back(list->getItem(i)->text);
        return out;
    }
    static int32_t rowOf(Merra::Merra_ListView* list, const std::string& text)
    {
        // Returns the first row whose text matches exactly, case included, or -1. A second row
        // with the same text is not reached.
        for (int32_t i = 0; i < list->getItemCount(); ++i)
            if (list->getItem(i)->text == text)
                return i;
        return -1;
    }
    static std::string selectedText(Merra::Merra_ListView* list)
    {
        const int32_t row = list->getFirstSelected();
        return row >= 0 ? list->getItem(row)->text : std::string("(none)");
    }

    // The centre of a row of a list, in frame coordinates.
    Merra::CPoint rowPoint(Merra::Merra_ListView* list, int32_t row)
    {
        // Scrolling has to come first, because it changes the visible area that is read below.
        list->makeRowVisible(row);
        Merra::CRect cell = list->getCellBounds(row, 0);
        Merra::CRect visible;
        list->getVisibleArea(visible);
        Merra::CRect inList = list->getViewSize();
        Merra::convertRectToAncestor(nullptr, list, inList);
        const double x = inList.left + 20;
        // Cell bounds count from the top of the content, so the scrolled-off part is subtracted.
        // With the list at 50, a cell from 200 to 220 and the view scrolled to 150, y is 50 + 50 +
        // 10 = 110.
        const double y = inList.top + (cell.top - visible.top) + cell.getHeight() / 2;
        return Merra::CPoint(x, y);
    }
    void press(Merra::CPoint where, Merra::CButtonState buttons = Merra::kLButton)
    {
        // Both events go to the frame and not to the list, so the frame finds the view under the
        // point.
        frame->onMouseDown(where, buttons);
        frame->onMouseUp(where, buttons);
    }
    // A click on the row with that text; false when the list has none.
    bool clickRow(Merra::Merra_ListView* list, const std::string& text, Merra::CButtonState buttons = Merra::kLButton)
    {
        const int32_t row = rowOf(list, text);
        if (row < 0)
            return false;
        press(rowPoint(list, row), buttons);
        return true;
    }
    // Category, group and file chosen by click, as a user does.
    void choose(const std::string& category, const std::string& group, const std::string& file)
    {
        // Each choice decides what the next list holds, so the clicks must keep this order. A
        // failed ASSERT leaves only this function; the calling test runs on.
        ASSERT_TRUE(clickRow(browser->categoryList, category)) << category;
        ASSERT_TRUE(clickRow(browser->groupList, group)) << group;
        ASSERT_TRUE(clickRow(browser->fileList, file)) << file;
    }

    static void waitForPreviewJob()
    {
        // Polls up to 2000 times with a sleep of at least 1 ms, so a stuck job fails the test
        // after some seconds instead of hanging it.
        for (int i = 0; i < 2000 && Merra::CSoundBrowserContainer::isPreviewJobRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(Merra::CSoundBrowserContainer::isPreviewJobRunning());
    }

    skinmodeltest::InstalledModel skin{""};
    gui::FakeWindowSystem* fake = nullptr;
    // Before the core: the core reads the scratch settings of the library's content location.
    SoundBrowserLibrary library;
    enginetest::EngineTestHarness engine;
    std::unique_ptr<Merra::CFrame> frame;
    // Not owned here: the frame deletes the browser, and the pointer must not be used after
    // frame.reset().
    Merra::CSoundBrowserContainer* browser = nullptr;
};

}  // namespace soundbrowsertest
