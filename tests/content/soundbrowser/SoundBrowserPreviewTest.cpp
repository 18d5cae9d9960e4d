// Previews from the sound browser, heard on the core's main pair: a loaded item sounds when no
// note is held, one job at a time however fast the requests come, held notes retriggered
// instead, nothing with the preview switch off or the browser hidden, and a browser that goes
// while its job runs waits for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "SoundBrowserContentFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/content/soundbrowser/CSoundBrowserListView.h"
#include "source/content/soundbrowser/SoundBrowserContent.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/presets/CConfigStore.h"
#include "support/TestSupport.h"
#include "support/engine/MidiRecords.h"

namespace soundbrowserpreviewtest {

// Plays the host by rendering the core in blocks and checks what a load in the browser makes
// audible. When no note is held, a load starts one background job; previewPath shows at once which
// sound was asked for, while previewHash is read after waitForPreviewJob(). Notes and sound
// advance only through render(). To keep a job unfinished, a test takes the core's processing
// lock, for which the job waits, and must release it before waiting for the job, or both would
// wait for ever.
class SoundBrowserPreview : public soundbrowsertest::SoundBrowserTest {
protected:
    void SetUp() override
    {
        SoundBrowserTest::SetUp();
        core().setSampleRate(44100.0);
        core().setMasterGain("0dB");
        // Needed for any preview: a hidden browser loads but stays silent.
        browser->setVisible(true);
    }
    // The main pair's left channel.
    std::vector<float> render(int32_t frames)
    {
        std::vector<float> out;
        // The last block is cut to what is left: 4410 frames are eight blocks of 512 and one of
        // 314.
        for (int32_t done = 0; done < frames; done += 512) {
            const int32_t n = std::min(512, frames - done);
            blocks.process(core(), n);
            out.insert(out.end(), blocks.channel(0).begin(), blocks.channel(0).begin() + n);
        }
        return out;
    }
    uint32_t hashOf(const std::string& file)
    {
        // Searches by shown name and takes the first hit; 0 stands for no such item.
        for (const auto& item : browser->items)
            if (file == item.name)
                return item.hash;
        return 0;
    }

    // The buffers hold 512 frames, which is why render() never asks for more in one call.
    enginetest::HostBlocks blocks{512};
};

TEST_F(SoundBrowserPreview, ALoadedItemSoundsOnTheMainPairWhenNoNoteIsHeld)
{
    const struct {
        const char* category;
        const char* group;
        const char* file;
        const char* reference;
    } items[] = {
        {"Samples", "Pads", "PAD 1", "#ID#763165/samples/Pads/PAD 1.wav"},
        {"VA-Shapes", "Basic Shapes", "Square", "#WT_PRESET:IDSQUARE"},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.file);
        // Without this the first item would still be playing in the second round. The 2048 frames
        // let it die away before silence is measured.
        core().stopPreview();
        render(2048);
        EXPECT_TRUE(testsupport::isSilent(render(1024), 1e-6f));
        choose(item.category, item.group, item.file);
        waitForPreviewJob();
        EXPECT_EQ(browser->previewPath, item.reference);
        EXPECT_EQ(browser->fileList->previewHash.load(), hashOf(item.file)) << "the row the bar is drawn on";
        EXPECT_TRUE(core().isPlaying());
        // 4410 frames are a tenth of a second at the 44100 Hz set in SetUp.
        const std::vector<float> heard = render(4410);
        EXPECT_GT(testsupport::rms(heard), 0.02) << "heard at a clear level";
    }
}

TEST_F(SoundBrowserPreview, AFreeformShapeIsPreviewedFromItsPlaceInTheFreeformFolder)
{
    choose("Freeform", "Factory Freeform", "Bright");
    waitForPreviewJob();
    EXPECT_EQ(browser->previewPath, library.freeformFolder + "/Bright.qvf")
        << "the item's own path is relative to the folder, which the preview cannot resolve";
    EXPECT_EQ(browser->fileList->previewHash.load(), hashOf("Bright"));
}

TEST_F(SoundBrowserPreview, RequestsWhileAJobRunsStartNoSecondJob)
{
    ASSERT_TRUE(clickRow(browser->categoryList, "Samples"));
    ASSERT_TRUE(clickRow(browser->groupList, "Pads"));
    // Both items are fetched while the Pads rows are shown: row 0 is Glass and row 1 is PAD 1.
    auto* glass = browser->itemTable.at(size_t(browser->fileList->getItem(0)->key));
    auto* pad = browser->itemTable.at(size_t(browser->fileList->getItem(1)->key));
    Core::Threads::Lock* processing = core().getProcessingLock();
    // While the test holds the lock the job cannot finish, so the checks below do not depend on
    // thread timing.
    Core::Threads::lock(*processing);
    // Two requests in one pass, before the first job's thread has even run: one job.
    browser->preview_item(pad);
    browser->preview_item(glass);
    EXPECT_TRUE(Merra::CSoundBrowserContainer::isPreviewJobRunning());
    EXPECT_EQ(browser->previewPath, "#ID#763165/samples/Pads/PAD 1.wav");
    // A load while the job waits inside the preview for the lock: loaded, not previewed.
    ASSERT_TRUE(clickRow(browser->fileList, "Glass"));
    EXPECT_EQ(preset().oscFileName[0][0], "#ID#763165/samples/Pads/Glass.wav");
    EXPECT_EQ(browser->previewPath, "#ID#763165/samples/Pads/PAD 1.wav");
    // Has to come before the wait, because the job needs this lock to finish.
    Core::Threads::unlock(*processing);
    waitForPreviewJob();
    // The hash is that of the first request: the later ones were dropped, not queued.
    EXPECT_EQ(browser->fileList->previewHash.load(), pad->hash);

    // Once the job is done the next request starts one.
    ASSERT_TRUE(clickRow(browser->fileList, "Glass"));
    waitForPreviewJob();
    EXPECT_EQ(browser->previewPath, "#ID#763165/samples/Pads/Glass.wav");
    EXPECT_EQ(browser->fileList->previewHash.load(), glass->hash);
}

TEST_F(SoundBrowserPreview, HeldNotesAreRetriggeredInsteadOfAPreview)
{
    // 0x90 is a note-on on the first MIDI channel, here key 60 with velocity 100.
    Ostra::MidiList notes({enginetest::midi(0, 0x90, 60, 100)});
    core().processMidi(notes);
    // The note becomes an active voice only when a block is processed.
    render(512);
    CVoicePool& pool = engine.pool();
    ASSERT_GE(pool.getActiveCount(), 1);
    const voice_t* held = pool.getActiveVoice(0);
    ASSERT_FALSE(held->released);

    choose("Samples", "Pads", "Glass");
    EXPECT_FALSE(Merra::CSoundBrowserContainer::isPreviewJobRunning());
    EXPECT_TRUE(browser->previewPath.empty());
    EXPECT_FALSE(core().isPlaying());
    // Beside a rendering host the restart comes with the next block.
    render(512);
    EXPECT_TRUE(held->released) << "the held note makes way for its retrigger";
    // A released voice can still be in the active list while it fades, so counting active voices
    // could give two. Only voices not yet released are counted.
    int32_t sounding = 0;
    for (int32_t i = 0; i < pool.getActiveCount(); ++i)
        sounding += pool.getActiveVoice(i)->released ? 0 : 1;
    EXPECT_EQ(sounding, 1) << "and sounds again with the new sample";
}

TEST_F(SoundBrowserPreview, NothingIsPreviewedWithTheSwitchOffOrTheBrowserHidden)
{
    // Each case fails just one of the two conditions, so either alone must be enough to keep the
    // browser silent.
    const struct {
        const char* name;
        const char* autoplay;
        bool visible;
    } cases[] = {
        {"preview switch off", "false", true},
        {"browser hidden", "true", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The key must match this spelling letter for letter, as another spelling would set
        // another entry.
        CConfigStore::getValue("SoundBorwser.Autoplay") = c.autoplay;
        browser->setVisible(c.visible);
        // Cleared each round so that a path left by an earlier request cannot be taken for a new
        // one.
        browser->previewPath.clear();
        ASSERT_TRUE(clickRow(browser->categoryList, "Samples"));
        ASSERT_TRUE(clickRow(browser->groupList, "Pads"));
        // Called directly, so the load does not depend on a click reaching the file list of a
        // hidden browser.
        browser->loadItem(int32_t(browser->fileList->getItem(0)->key), 0);
        EXPECT_FALSE(Merra::CSoundBrowserContainer::isPreviewJobRunning());
        EXPECT_TRUE(browser->previewPath.empty());
        EXPECT_FALSE(core().isPlaying());
        EXPECT_EQ(preset().oscFileName[0][0], "#ID#763165/samples/Pads/Glass.wav") << "the load itself happens";
    }
}

TEST_F(SoundBrowserPreview, ABrowserThatGoesWhileItsJobRunsWaitsForIt)
{
    Core::Threads::Lock* processing = core().getProcessingLock();
    Core::Threads::lock(*processing);
    choose("Samples", "Pads", "PAD 1");
    ASSERT_TRUE(Merra::CSoundBrowserContainer::isPreviewJobRunning());
    // Released before the browser is removed: removal waits for the job, and the job waits for
    // this lock.
    Core::Threads::unlock(*processing);
    frame->removeView(browser, true);
    // The browser is gone after the removal, so the fixture's pointer must not be used again.
    browser = nullptr;
    EXPECT_FALSE(Merra::CSoundBrowserContainer::isPreviewJobRunning()) << "joined on the way out";
    // The job's posted redraw finds the browser gone and does nothing.
    fake->pump();
    EXPECT_TRUE(core().isPlaying()) << "the preview the job started plays on";
}

}  // namespace soundbrowserpreviewtest
