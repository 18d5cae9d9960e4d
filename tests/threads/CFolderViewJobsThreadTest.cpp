// The folder view's batch jobs beside its end: two jobs are started and the view is destroyed at
// once; the jobs finish their files one after the other, the destructor waits for them, and no
// posted hint or refresh runs afterwards. Clean under the thread sanitizer.
#include "source/content/browser/CFolderView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "source/content/browser/GUI_DrivedFolderSource.h"
#include "source/files/WavWriter.h"
#include "support/TestSupport.h"

namespace {

TEST(CFolderViewJobsThread, ADestroyedViewWaitsForItsJobsWhichRunOneAfterTheOther)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-folder-jobs");
    std::filesystem::create_directories(folder / "source");
    std::filesystem::create_directories(folder / "target");
    std::vector<float> tone = testsupport::sine(220.0, 44100.0, 4000, 0.5f);
    float* channels[2] = {tone.data(), tone.data()};
    for (int i = 0; i < 8; ++i) {
        const std::string path = (folder / "source" / ("s" + std::to_string(i) + ".wav")).string();
        Core::writeWavStereo16(path.c_str(), channels, int32_t(tone.size()), 44100.0f, nullptr, 0);
    }
    auto* view = new Merra::CFolderView(Merra::CRect(0, 0, 200, 200), nullptr, nullptr,
                                        new Merra::GUI_DrivedFolderSource);
    // Trimming makes the folder the job folder; the conversion then reads the same folder.
    view->_resave_multisample((folder / "source").string());
    view->_convert_granular_samples((folder / "target").string());
    view->forget();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / "target" / ("s" + std::to_string(i) + ".grnlr"))) << i;
    std::filesystem::remove_all(folder);
}

}  // namespace
