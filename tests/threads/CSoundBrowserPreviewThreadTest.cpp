// The sound browser's preview jobs beside its own loads on the GUI thread: each job starts a
// preview through the core while the GUI thread loads the next item into the oscillator and
// reads the previewed hash; the thread sanitizer sees no race, and the last job's hash is one of
// a previewed item.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/soundbrowser/SoundBrowserContentFixtures.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/content/soundbrowser/CSoundBrowserListView.h"

namespace soundbrowserpreviewthreadtest {

class SoundBrowserPreviewThread : public soundbrowsertest::SoundBrowserTest {};

TEST_F(SoundBrowserPreviewThread, PreviewJobsRunBesideGuiLoads)
{
    core().setSampleRate(44100.0);
    browser->setVisible(true);
    std::set<uint32_t> previewed;
    const struct {
        const char* category;
        const char* group;
    } groups[] = {{"Samples", "Pads"}, {"VA-Shapes", "Basic Shapes"}, {"Wavetables", "Sweeps"}};
    for (int32_t round = 0; round < 6; ++round) {
        const auto& group = groups[round % 3];
        ASSERT_TRUE(clickRow(browser->categoryList, group.category));
        ASSERT_TRUE(clickRow(browser->groupList, group.group));
        for (int32_t row = 0; row < browser->fileList->getItemCount(); ++row) {
            previewed.insert(browser->itemTable.at(size_t(browser->fileList->getItem(row)->key))->hash);
            press(rowPoint(browser->fileList, row));
            fake->pump();
        }
    }
    waitForPreviewJob();
    fake->pump();
    EXPECT_EQ(previewed.count(browser->fileList->previewHash.load()), 1u);
}

}  // namespace soundbrowserpreviewthreadtest
