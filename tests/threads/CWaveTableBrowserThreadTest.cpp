// The wavetable browser's content rebuild runs on a job of its own: the editor closing while it
// runs, and a hundred rebuilds asked for while the GUI thread draws the browser and changes the
// installed expansions, must leave nothing the job still uses freed and every list consistent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/osc/WaveTableBrowserFixtures.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"

namespace {

// A factory and a second expansion with enough files that a rebuild takes a while.
std::vector<std::string> manySamples(const char* prefix, int count)
{
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i)
        files.push_back(std::string("Samples/Folder") + std::to_string(i % 7) + "/" + prefix + std::to_string(i) + ".wav");
    return files;
}

CWaveTableBrowser* findWaveTableBrowser(Merra::CViewContainer* container)
{
    for (int32_t i = 0; container && i < container->getNbViews(); ++i) {
        if (auto* browser = dynamic_cast<CWaveTableBrowser*>(container->getView(i)))
            return browser;
        if (auto* found = findWaveTableBrowser(dynamic_cast<Merra::CViewContainer*>(container->getView(i))))
            return found;
    }
    return nullptr;
}

class CWaveTableBrowserThreads : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        library.addExpansion(CExpansionManager::kFactoryExpansionId, "Factory", {"Samples"}, manySamples("f", 120));
        library.addExpansion(7, "Alpha", {"Samples"}, manySamples("a", 60));
        wavetablebrowsertest::setOldStyleSoundBrowser("true");
    }
    void TearDown() override { gui::installWindowSystem(nullptr); }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    wavetablebrowsertest::ContentLibrary library;
    gui::FakeWindowSystem* fake = nullptr;
};

TEST_F(CWaveTableBrowserThreads, ClosingTheEditorWhileTheRebuildRunsFreesNothingTheJobUses)
{
    auto core = std::make_unique<CQuorvel>(nullptr);
    CQuorvelEditor* editor = core->getQuorvelEditor();
    int parent = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        editor->open(&parent);
        ASSERT_NE(editor->getFrame(), nullptr);
        CWaveTableBrowser* browser = findWaveTableBrowser(editor->getFrame());
        ASSERT_NE(browser, nullptr);
        // Closing at once: the oscillator display's browser has just started its job.
        EXPECT_TRUE(browser->isUpdating());
        editor->close();
        EXPECT_EQ(editor->getFrame(), nullptr);
        fake->pump();
    }
    // The jobs' posted results arrive after their browsers are gone and do nothing; the next
    // opening builds its content as usual.
    editor->open(&parent);
    CWaveTableBrowser* browser = findWaveTableBrowser(editor->getFrame());
    ASSERT_NE(browser, nullptr);
    for (int i = 0; i < 8 && browser->isUpdating(); ++i) {
        browser->waitForUpdateJob();
        fake->pump();
    }
    ASSERT_NE(browser->getContent(), nullptr);
    EXPECT_EQ(browser->getContent()->samples.size(), 180u);
    editor->close();
}

TEST_F(CWaveTableBrowserThreads, AHundredRebuildsWhileTheGuiDrawsAndTheExpansionsChange)
{
    auto core = std::make_unique<CQuorvel>(nullptr);
    Merra::CFrame frame(Merra::CRect(0, 0, 420, 40), nullptr, core->getQuorvelEditor());
    CWaveTableBrowser::CInfo info;
    info.right = 408, info.bottom = 24;
    info.frame = &frame;
    info.core = core.get();
    info.contentKinds = 15;
    auto* browser = new CWaveTableBrowser(info);
    frame.addView(browser);
    displaytest::AggCanvas canvas(420, 40);
    for (int i = 0; i < 100; ++i) {
        browser->notify(nullptr, Notify::ExpansionsChanged);
        if (i % 25 == 10) {
            // An expansion leaves and comes back while a job may be copying the lists.
            library.removeExpansions();
            library.addExpansion(CExpansionManager::kFactoryExpansionId, "Factory", {"Samples"}, manySamples("f", 120));
            library.addExpansion(7, "Alpha", {"Samples"}, manySamples("a", 60));
        }
        browser->draw(canvas.context());
        fake->pump();
    }
    for (int i = 0; i < 400 && (browser->isUpdating() || browser->getContent() == nullptr); ++i) {
        browser->waitForUpdateJob();
        fake->pump();
    }
    ASSERT_FALSE(browser->isUpdating());
    const CWaveTableBrowser::CContent* content = browser->getContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->samples.size(), 180u) << "one entry per file";
    EXPECT_EQ(content->index.size(), size_t(getNumBasicShapes()) + 180);
    for (size_t i = 0; i < content->index.size(); ++i)
        ASSERT_EQ(content->index[i]->id, int32_t(i));
    EXPECT_GT(browser->getRebuildCount(), 1);
    EXPECT_LE(browser->getRebuildCount(), 100) << "requests during a rebuild are folded into one more";
    frame.removeView(browser, true);
}

}  // namespace
