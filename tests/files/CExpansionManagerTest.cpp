#include "source/content/CExpansionManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FilesTestSupport.h"
#include "source/content/ExpansionFile.h"

namespace {

using filestest::TemporaryFolder;

TEST(CExpansionManager, PlainPathsResolveUnchangedAndReferencesToNothing) {
    CExpansionManager& manager = CExpansionManager::getInstance();
    EXPECT_EQ(&manager, &CExpansionManager::getInstance());
    std::vector<CExpansion*> list(3, nullptr);
    manager.getExpansionList(list);
    EXPECT_TRUE(list.empty());

    EXPECT_TRUE(CExpansionManager::isContentReference("#ID#abc/Saw.wt"));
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
    EXPECT_EQ(stream->size(), 11);
    EXPECT_EQ(manager.openContentStream(folder.path("missing.tune").c_str()), nullptr);

    std::unique_ptr<ExpansionFile> file(manager.resolveContentReference(path.c_str(), false));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getExpansion(), nullptr);
    EXPECT_EQ(file->getAbsolutePath(), path);
    uint32_t size = 0;
    void* data = file->readData(&size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "GAIN=1.00\r\n");
    ExpansionFile::freeData(data);

    ExpansionFile missing(nullptr, folder.path("missing.tune"), "");
    size = 7;
    EXPECT_EQ(missing.readData(&size), nullptr);
    EXPECT_EQ(size, 0u);
}

}  // namespace
