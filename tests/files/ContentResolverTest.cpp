// The file readers' content resolver: the content layer's when it is loaded, else plain paths
// on disk, which a headless tool reads without the content library.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "CORE/IStreamInterface.h"
#include "source/content/ExpansionContentResolver.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentFile.h"
#include "source/files/PlainPathResolver.h"
#include "support/TestSupport.h"

namespace {

// The plain-path resolver in place for the life of the object; the content layer's after.
struct WithoutContentLayer {
    WithoutContentLayer() { ContentResolver::install(nullptr); }
    ~WithoutContentLayer() { installContentResolver(); }
};

TEST(ContentResolver, TheContentLayerResolvesContentReferences)
{
    EXPECT_NE(dynamic_cast<const ExpansionContentResolver*>(&ContentResolver::get()), nullptr);
    EXPECT_TRUE(ContentResolver::get().isContentReference("#ID#100/Shapes/Saw.wt"));
    EXPECT_FALSE(ContentResolver::get().isContentReference("/tmp/Saw.wt"));
}

TEST(ContentResolver, WithoutContentLayerEveryTextIsAPlainPath)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("plain-paths");
    const std::filesystem::path file = folder / "tone.bin";
    testsupport::writeFileBytes(file, {1, 2, 3, 4, 5});
    const std::string path = file.string();

    WithoutContentLayer headless;
    const IContentResolver& resolver = ContentResolver::get();
    EXPECT_NE(dynamic_cast<const PlainPathResolver*>(&resolver), nullptr);
    EXPECT_FALSE(resolver.isContentReference("#ID#100/Shapes/Saw.wt"));
    EXPECT_EQ(resolver.resolvePath(path.c_str()), path);
    EXPECT_EQ(resolver.makeContentReference(path.c_str()), "");
    EXPECT_FALSE(resolver.findExpansionOfReference("#ID#100/Shapes/Saw.wt", nullptr));
    EXPECT_EQ(resolver.getExpansionName(100), "unknown expansion");

    std::unique_ptr<IContentFile> found(resolver.resolveContentReference(path.c_str()));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getAbsolutePath(), path);
    EXPECT_EQ(found->getContentReference(), path);
    uint32_t size = 0;
    void* data = found->readData(&size);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(data, "\1\2\3\4\5", 5), 0);
    EXPECT_EQ(static_cast<const char*>(data)[5], 0);  // readers may treat the bytes as text
    IContentFile::freeData(data);

    std::unique_ptr<Core::IStreamInterface> stream(resolver.openContentStream(path.c_str()));
    EXPECT_NE(stream, nullptr);

    // Missing files: no stream, and a file object whose read gives nothing.
    const std::string missing = (folder / "missing.bin").string();
    EXPECT_EQ(std::unique_ptr<Core::IStreamInterface>(resolver.openContentStream(missing.c_str())), nullptr);
    std::unique_ptr<IContentFile> absent(resolver.resolveContentReference(missing.c_str()));
    ASSERT_NE(absent, nullptr);
    size = 7;
    EXPECT_EQ(absent->readData(&size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(resolver.resolveContentReference(""), nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
