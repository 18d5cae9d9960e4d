/*
 * Checks how CExpansionManager turns a path or a "#ID#" reference into a file, a stream or a path
 * on disk. Plain paths pass straight through, while references are looked up by id among the
 * expansions found by the last scan. What cannot be resolved gives a null pointer or an empty
 * string. The manager is one shared instance, so a scan in one test changes what later calls see.
 * Returned streams and files belong to the caller and are held in unique_ptr.
 */
#include "source/content/CExpansionManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "source/content/ExpansionFile.h"
#include "support/ContentLocation.h"

namespace {

using filestest::TemporaryFolder;

TEST(CExpansionManager, PlainPathsResolveUnchangedAndReferencesToNothing) {
    CExpansionManager& manager = CExpansionManager::getInstance();
    EXPECT_EQ(&manager, &CExpansionManager::getInstance());
    // The three entries put in first show that getExpansionList replaces the contents and does not
    // append. The empty result needs a manager with no expansions in it.
    std::vector<CExpansion*> list(3, nullptr);
    manager.getExpansionList(list);
    EXPECT_TRUE(list.empty());

    EXPECT_TRUE(CExpansionManager::isContentReference("#ID#abc/Saw.wt"));
    // The prefix counts only at the very start of the text.
    EXPECT_FALSE(CExpansionManager::isContentReference("/tmp/#ID#/Saw.wt"));
    EXPECT_FALSE(CExpansionManager::isContentReference(nullptr));
    EXPECT_EQ(manager.resolvePath("/tmp/a b/Saw.wt"), "/tmp/a b/Saw.wt");
    EXPECT_EQ(manager.resolvePath("#ID#abc/Saw.wt"), "");
    EXPECT_EQ(manager.openContentStream("#ID#abc/Saw.wt"), nullptr);
    EXPECT_EQ(manager.resolveContentReference("#ID#abc/Saw.wt", false), nullptr);
}

TEST(CExpansionManager, OpensPlainFilesAsStreamsAndExpansionFiles) {
    TemporaryFolder folder;
    const std::string path = folder.writeText("piano.tune", "GAIN=1.00\r\n");
    CExpansionManager& manager = CExpansionManager::getInstance();

    std::unique_ptr<Core::IStreamInterface> stream(manager.openContentStream(path.c_str()));
    ASSERT_NE(stream, nullptr);
    // Nine characters plus CR and LF: the line ending is kept as two bytes.
    EXPECT_EQ(stream->size(), 11);
    EXPECT_EQ(manager.openContentStream(folder.path("missing.tune").c_str()), nullptr);

    std::unique_ptr<ExpansionFile> file(manager.resolveContentReference(path.c_str(), false));
    ASSERT_NE(file, nullptr);
    // A plain path still gives an ExpansionFile, but one that belongs to no expansion.
    EXPECT_EQ(file->getExpansion(), nullptr);
    EXPECT_EQ(file->getAbsolutePath(), path);
    uint32_t size = 0;
    void* data = file->readData(&size);
    ASSERT_NE(data, nullptr);
    // The text is built from pointer and size, so it does not depend on a terminating zero. The
    // buffer goes back through freeData.
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "GAIN=1.00\r\n");
    ExpansionFile::freeData(data);

    ExpansionFile missing(nullptr, folder.path("missing.tune"), "");
    // The 7 is there to be overwritten: a failed read must set the size to 0, not leave it as it
    // was.
    size = 7;
    EXPECT_EQ(missing.readData(&size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(CExpansionManager, ReferenceIdsReadAnOptionalMinusAndTheDigitsAfterThePrefix) {
    const struct {
        const char* text;
        int64_t id;
    } kRows[] = {
        {"#ID#763165/Shapes/Saw.wt", 763165}, {"#ID#-12/a.wt", -12}, {"#ID#abc/a.wt", 0}, {"#ID#", 0},
        {"#ID", 0},  {"763165/Shapes/Saw.wt", 0}, {"#ID#18446744073709551615/a", -1}, {"#ID#42", 42},
    };
    for (const auto& row : kRows) {
        EXPECT_EQ(parseReferenceId(row.text), row.id) << row.text;
    }
    EXPECT_EQ(parseReferenceId(nullptr), 0);
}

// References resolve into the scanned folder and container expansions, and a container's entry
// reads the same bytes as a stream and as a whole.
TEST(CExpansionManager, ReferencesResolveIntoScannedFolderAndContainerExpansions) {
    testsupport::ContentLocation location;
    using testsupport::ContentLocation;
    const std::string alpha = location.folderExpansion("Alpha.qvxp", ContentLocation::expansionInfo(5, "Alpha"),
                                                       {{"Shapes/Saw.wt", "saw"}});
    // This file really exists next to the expansion folder. The references with ".." below
    // therefore fail because they leave the expansion, not because nothing is there.
    location.writeFile("outside.wt", "no");
    ASSERT_FALSE(location.containerExpansion("Box.qvxp", ContentLocation::expansionInfo(6, "Box"),
                                             {{"Shapes/Boxed.wt", "boxed bytes"}})
                     .empty());
    // The scan comes after the files are written, since it decides which expansions the manager
    // knows.
    location.scan();
    CExpansionManager& manager = CExpansionManager::getInstance();

    std::unique_ptr<ExpansionFile> onDisk(manager.resolveContentReference("#ID#5/Shapes/Saw.wt", false));
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(onDisk->getKind(), ExpansionFile::kOnDisk);
    EXPECT_EQ(onDisk->getAbsolutePath(), alpha + "/Shapes/Saw.wt");
    EXPECT_EQ(manager.resolvePath("#ID#5/Shapes/Saw.wt"), alpha + "/Shapes/Saw.wt");

    std::unique_ptr<ExpansionFile> boxed(manager.resolveContentReference("#ID#6/Shapes/Boxed.wt", false));
    ASSERT_NE(boxed, nullptr);
    // This entry lives inside the container, so its bytes are read through readData or a stream.
    EXPECT_EQ(boxed->getKind(), ExpansionFile::kInContainer);
    uint32_t size = 0;
    void* data = boxed->readData(&size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "boxed bytes");
    ExpansionFile::freeData(data);
    std::unique_ptr<Core::IStreamInterface> stream(manager.openContentStream("#ID#6/Shapes/Boxed.wt"));
    ASSERT_NE(stream, nullptr);
    // The string is sized from the stream, and the read must deliver all 11 bytes of "boxed bytes"
    // in one call.
    std::string streamed(static_cast<size_t>(stream->size()), '\0');
    EXPECT_EQ(stream->read(streamed.data(), stream->size()), 11);
    EXPECT_EQ(streamed, "boxed bytes");

    // Covers missing entries in both kinds of expansion, ".." directly and from a subfolder, an
    // unknown id 7, a reference with no path after the id, and id 0, which is also what
    // parseReferenceId gives for an unreadable id. All three ways of asking must agree.
    for (const char* unresolved : {"#ID#5/Shapes/Missing.wt", "#ID#5/../outside.wt", "#ID#5/Shapes/../../outside.wt",
                                   "#ID#6/Shapes/Missing.wt", "#ID#7/Shapes/Saw.wt", "#ID#5", "#ID#0/Shapes/Saw.wt"}) {
        SCOPED_TRACE(unresolved);
        EXPECT_EQ(manager.resolveContentReference(unresolved, false), nullptr);
        EXPECT_EQ(manager.resolvePath(unresolved), "");
        EXPECT_EQ(manager.openContentStream(unresolved), nullptr);
    }
    std::filesystem::remove_all(alpha);
    // Once the folder is gone, a new scan must drop expansion 5, so a reference that resolved
    // before now gives an empty path.
    location.scan();
    EXPECT_EQ(manager.resolvePath("#ID#5/Shapes/Saw.wt"), "");
}

}  // namespace
