#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CTaskThread.h"
#include "CORE/IStreamInterface.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentList.h"
#include "source/content/ExpansionFile.h"
#include "support/ContentLocation.h"

// Preset loads resolve content references on their background jobs while the editor rescans
// the content location and refreshes its lists: every read that resolves gets the file's own
// bytes, and neither sanitizer sees a race or a freed expansion.
namespace {

const std::string kFolderPreset = "folder preset bytes";
const std::string kContainerPreset = "container preset bytes";

void installRescanFixture(testsupport::ContentLocation& location)
{
    location.folderExpansion("Folder.qvxp", "Name=Folder\r\nUID=21\r\nPresets=/presets\r\nShapes=/shapes\r\n",
                             {{"presets/Lead/Saw.qrvl", kFolderPreset}, {"shapes/Saw.wt", "shape"}});
    location.containerExpansion("Box.qvxp", "Name=Box\r\nUID=22\r\nPresets=/presets\r\nShapes=/shapes\r\n",
                                {{"presets/Pad/Warm.qrvl", kContainerPreset}, {"shapes/Warm.wt", "shape"}});
}

// What one load does with a reference: open its stream and read it whole.
bool streamHolds(const char* reference, const std::string& expected)
{
    std::unique_ptr<Core::IStreamInterface> stream(CExpansionManager::getInstance().openContentStream(reference));
    if (!stream)
        return true;  // not listed at this moment: the load fails cleanly
    std::string bytes(static_cast<size_t>(stream->size()), '\0');
    return stream->read(bytes.data(), stream->size()) == static_cast<int32_t>(expected.size()) && bytes == expected;
}

bool fileHolds(const char* reference, const std::string& expected)
{
    std::unique_ptr<ExpansionFile> file(CExpansionManager::getInstance().resolveContentReference(reference, false));
    if (!file)
        return true;
    uint32_t size = 0;
    void* data = file->readData(&size);
    const bool same = data && std::string(static_cast<const char*>(data), size) == expected;
    ExpansionFile::freeData(data);
    return same;
}

TEST(ContentRescanThread, LoadsOnAJobResolveWhileTheEditorRescans)
{
    testsupport::ContentLocation location;
    installRescanFixture(location);
    location.scan();
    CExpansionManager& manager = CExpansionManager::getInstance();

    std::atomic<bool> stop{false};
    std::atomic<int32_t> wrong{0};
    std::atomic<int32_t> loads{0};
    Core::Threads::CTaskThread job;
    Core::Threads::run_async(&job, [&] {
        while (!stop.load()) {
            if (!streamHolds("#ID#21/presets/Lead/Saw.qrvl", kFolderPreset) ||
                !streamHolds("#ID#22/presets/Pad/Warm.qrvl", kContainerPreset) ||
                !fileHolds("#ID#22/presets/Pad/Warm.qrvl", kContainerPreset))
                ++wrong;
            std::vector<ContentListEntry> shapes;
            manager.shapesList.copyEntries(shapes);
            std::unique_ptr<ExpansionFile> found(manager.findFileByTitle("warm", manager.shapesList, false, "22/x"));
            if (found && found->getContentReference() != "#ID#22/shapes/Warm.wt")
                ++wrong;
            ++loads;
        }
    });
    for (int round = 0; round < 20; ++round) {
        manager.rescan();
        manager.refreshContentLists();
        manager.rebuildPresetFolderList();
    }
    // The job has run beside the rescans at least once more.
    const int32_t seen = loads.load();
    while (loads.load() < seen + 2)
        std::this_thread::yield();
    stop = true;
    Core::Threads::join_async(&job);
    Core::Threads::release_async(&job);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(loads.load(), 0);
}

TEST(ContentRescanThread, AFileBeingReadKeepsItsExpansionThroughARescan)
{
    testsupport::ContentLocation location;
    installRescanFixture(location);
    location.scan();
    CExpansionManager& manager = CExpansionManager::getInstance();
    std::unique_ptr<ExpansionFile> file(manager.resolveContentReference("#ID#22/presets/Pad/Warm.qrvl", false));
    ASSERT_NE(file, nullptr);
    const CExpansion* before = file->getExpansion();

    manager.rescan();
    EXPECT_NE(manager.findExpansionById(22), before) << "the rescan read a new expansion";
    uint32_t size = 0;
    void* data = file->readData(&size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), kContainerPreset);
    ExpansionFile::freeData(data);
}

}  // namespace
