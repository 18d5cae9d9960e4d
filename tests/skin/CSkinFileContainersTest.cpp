// The four skin container kinds over archives minizip writes: names, reads by entry name,
// buffers, damaged archives, reference counts, and bitmaps read through a container.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "CORE/CFastFile.h"
#include "SkinContainerTestSupport.h"
#include "framework/BuiltinArchives.h"
#include "lib/Merra_CBitmap.h"
#include "source/skin/CSkinFileContainers.h"
#include "support/BuiltinResource.h"
#include "support/PngEncoder.h"

namespace skinarchivetest {

namespace {

// Releases a container however many references the test left it.
struct ContainerRelease {
    void operator()(Merra::ISkinFileContainer* container) const { container->release(); }
};
using ContainerPtr = std::unique_ptr<Merra::ISkinFileContainer, ContainerRelease>;

// Writes the bytes as the product skin file writer would: the same archive, scrambled.
void writeScrambled(const std::filesystem::path& path, const std::string& bytes, uint32_t seed)
{
    std::string copy = bytes;
    Core::CFastFile file;
    file.set_xor_seed(seed);
    ASSERT_EQ(file.write_all_path(path.c_str(), copy.data(), copy.size(), 0), copy.size());
}

// One kind over an archive file in the folder: the kind's own file there, its container.
struct ArchiveKind {
    const char* name;
    std::function<ContainerPtr(const ScratchFolder&, const std::string& zip)> open;
};

const ArchiveKind kArchiveKinds[] = {
    {"in-memory zip",
     [](const ScratchFolder&, const std::string& zip) {
         return ContainerPtr(Merra::CSkinFileContainer_RESOURCE_ZIP::create("skins/test.zip", zip.data(), int32_t(zip.size())));
     }},
    {"disk zip",
     [](const ScratchFolder& folder, const std::string& zip) {
         writeBytes(folder / "Skin.zip", zip);
         return ContainerPtr(Merra::CSkinFileContainer_ZIPFile::create((folder / "Skin.zip").c_str()));
     }},
    {"product skin file",
     [](const ScratchFolder& folder, const std::string& zip) {
         writeScrambled(folder / "Skin.qv_skin", zip, Merra::kSkinFileXorSeed);
         return ContainerPtr(Merra::CSkinFileContainer_QuorvelSkinFile::create((folder / "Skin.qv_skin").c_str()));
     }},
};

}  // namespace

TEST(CSkinFileContainers, EveryKindNamesItselfAndSaysWhetherItIsBuiltIn)
{
    ScratchFolder folder;
    const std::string zip = zipBytes(folder.path(), skinEntries());
    writeBytes(folder / "Night Blue.zip", zip);
    writeScrambled(folder / "Night Blue.qv_skin", zip, Merra::kSkinFileXorSeed);
    const std::string missing = (folder / "Missing.zip").string();
    struct Row {
        const char* name;
        ContainerPtr container;
        const char* expectedName;
        bool internal;
        bool resourceKind;  // what a missing file gives instead
    };
    Row rows[] = {
        {"resource", ContainerPtr(new Merra::CSkinFileContainer_RESOURCE()), "@default", false, true},
        {"in-memory zip", ContainerPtr(Merra::CSkinFileContainer_RESOURCE_ZIP::create("internal@skins/x.zip", zip.data(), int32_t(zip.size()))),
         "internal@skins/x.zip", true, false},
        {"disk zip", ContainerPtr(Merra::CSkinFileContainer_ZIPFile::create((folder / "Night Blue.zip").c_str())), "Night Blue",
         false, false},
        {"product skin file", ContainerPtr(Merra::CSkinFileContainer_QuorvelSkinFile::create((folder / "Night Blue.qv_skin").c_str())),
         "Night Blue", false, false},
        {"missing disk zip", ContainerPtr(Merra::CSkinFileContainer_ZIPFile::create(missing.c_str())), "@default", false, true},
        {"missing product skin file", ContainerPtr(Merra::CSkinFileContainer_QuorvelSkinFile::create(missing.c_str())), "@default",
         false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.container, nullptr);
        EXPECT_STREQ(row.container->getName(), row.expectedName);
        EXPECT_TRUE(row.container->isValid());
        EXPECT_EQ(row.container->isInternal(), row.internal);
        EXPECT_EQ(dynamic_cast<Merra::CSkinFileContainer_RESOURCE*>(row.container.get()) != nullptr, row.resourceKind);
        EXPECT_EQ(row.container->getReferenceCount(), 1);
    }
}

TEST(CSkinFileContainers, TheZipKindsReadEntriesByTheirLiteralNameWithCaseIgnored)
{
    const std::vector<ziptest::Entry> entries = skinEntries();
    struct Row {
        const char* request;
        const char* entry;  // null: nothing found
    };
    const Row rows[] = {
        {"editor/skin.txt", "editor/skin.txt"},
        {"EDITOR/Skin.TXT", "editor/skin.txt"},
        {"editor/large.txt", "editor/large.txt"},
        {"#x(", "#x("},
        {"100%s.png", "100%s.png"},
        {"#editor/skin\\.txt", nullptr},  // no pattern matching
        {"#.*", nullptr},
        {"editor/skin", nullptr},
        {"/editor/skin.txt", nullptr},
        {"skin.txt", nullptr},
    };
    for (const ArchiveKind& kind : kArchiveKinds) {
        SCOPED_TRACE(kind.name);
        ScratchFolder folder;
        const ContainerPtr container = kind.open(folder, zipBytes(folder.path(), entries));
        for (const Row& row : rows) {
            SCOPED_TRACE(row.request);
            const ReadResult read = readThrough(*container, row.request);
            if (!row.entry) {
                EXPECT_FALSE(read.found);
                EXPECT_FALSE(read.bufferSet);
                EXPECT_EQ(read.length, 0);
                continue;
            }
            std::string expected;
            for (const ziptest::Entry& entry : entries)
                if (entry.name == row.entry)
                    expected = entry.data;
            EXPECT_TRUE(read.found);
            EXPECT_EQ(read.length, int32_t(expected.size()));
            EXPECT_EQ(read.bytes, expected);
        }
    }
}

TEST(CSkinFileContainers, AnEmptyEntryIsNotFoundAndItsBufferGoesBack)
{
    for (const ArchiveKind& kind : kArchiveKinds) {
        SCOPED_TRACE(kind.name);
        ScratchFolder folder;
        const ContainerPtr container = kind.open(folder, zipBytes(folder.path(), skinEntries()));
        // A sentinel shows the zip kinds always store the buffer and the length.
        void* buffer = &folder;
        int32_t length = 99;
        EXPECT_FALSE(container->readFile("editor/empty.txt", &buffer, &length));
        EXPECT_EQ(length, 0);
        EXPECT_NE(buffer, static_cast<void*>(&folder));
        container->freeBuffer(buffer);  // the leak checker sees a buffer that is not freed
        buffer = &folder;
        EXPECT_FALSE(container->readFile("editor/none.txt", &buffer, nullptr));
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST(CSkinFileContainers, BytesThatAreNoReadableArchiveGiveAContainerWhoseReadsFail)
{
    ScratchFolder folder;
    const std::string zip = zipBytes(folder.path(), skinEntries());
    const std::string inputs[] = {
        "this is a text file, not an archive\n",
        zip.substr(0, 30),  // the first local record cut off
        std::string(1, 'P'),
    };
    for (const std::string& input : inputs) {
        for (const ArchiveKind& kind : kArchiveKinds) {
            SCOPED_TRACE(std::string(kind.name) + " over " + std::to_string(input.size()) + " bytes");
            const ContainerPtr container = kind.open(folder, input);
            EXPECT_TRUE(container->isValid());
            EXPECT_FALSE(readThrough(*container, "editor/skin.txt").found);
        }
    }
    const ContainerPtr empty(Merra::CSkinFileContainer_RESOURCE_ZIP::create("empty", nullptr, 0));
    EXPECT_FALSE(readThrough(*empty, "editor/skin.txt").found);
    EXPECT_STREQ(empty->getName(), "empty");
}

TEST(CSkinFileContainers, TheInMemoryZipKeepsItsOwnCopyOfTheArchive)
{
    ScratchFolder folder;
    std::string zip = zipBytes(folder.path(), skinEntries());
    const ContainerPtr container(Merra::CSkinFileContainer_RESOURCE_ZIP::create("copy", zip.data(), int32_t(zip.size())));
    std::fill(zip.begin(), zip.end(), '\0');
    zip.clear();
    zip.shrink_to_fit();
    EXPECT_EQ(readThrough(*container, "editor/skin.txt").bytes, "a.pos=(1,2),(3,4)\nb=7\n");
}

TEST(CSkinFileContainers, AProductSkinFileScrambledWithAnotherSeedOrNotAtAllReadsNothing)
{
    ScratchFolder folder;
    const std::string zip = zipBytes(folder.path(), skinEntries());
    writeScrambled(folder / "Other.qv_skin", zip, Merra::kSkinFileXorSeed ^ 0x01010101u);
    writeBytes(folder / "Plain.qv_skin", zip);
    for (const char* name : {"Other.qv_skin", "Plain.qv_skin"}) {
        SCOPED_TRACE(name);
        const ContainerPtr container(Merra::CSkinFileContainer_QuorvelSkinFile::create((folder / name).c_str()));
        EXPECT_EQ(dynamic_cast<Merra::CSkinFileContainer_RESOURCE*>(container.get()), nullptr);
        EXPECT_FALSE(readThrough(*container, "editor/skin.txt").found);
    }
    // And the right seed over the same archive does read, so the failures above are the seed's.
    writeScrambled(folder / "Right.qv_skin", zip, Merra::kSkinFileXorSeed);
    const ContainerPtr right(Merra::CSkinFileContainer_QuorvelSkinFile::create((folder / "Right.qv_skin").c_str()));
    EXPECT_TRUE(readThrough(*right, "editor/skin.txt").found);
}

TEST(CSkinFileContainers, TheResourceKindReadsThePackAndStoresNothingForAMissingFile)
{
    const std::string factory = testsupport::builtinResource(Ostra::BuiltinArchive::kMain, "skins/factory.zip");
    ASSERT_FALSE(factory.empty());
    Merra::CSkinFileContainer_RESOURCE container;
    const ReadResult read = readThrough(container, "skins/factory.zip");
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.bytes, factory);

    void* buffer = nullptr;
    EXPECT_TRUE(container.readFile("skins/factory.zip", &buffer, nullptr)) << "the length may be left out";
    EXPECT_NE(buffer, nullptr);
    container.freeBuffer(buffer);

    void* untouched = &container;
    int32_t length = 5;
    EXPECT_FALSE(container.readFile("skins/none.zip", &untouched, &length));
    EXPECT_EQ(untouched, static_cast<void*>(&container));
    EXPECT_EQ(length, 5);
    container.freeBuffer(nullptr);
}

namespace {

class WatchedResourceContainer : public Merra::CSkinFileContainer_RESOURCE {
public:
    explicit WatchedResourceContainer(bool& gone_) : gone(gone_) {}
    ~WatchedResourceContainer() override { gone = true; }
    bool& gone;
};

}  // namespace

TEST(CSkinFileContainers, ACountOfTwoSurvivesOneForgetAndTheNextDeletes)
{
    bool gone = false;
    Merra::ISkinFileContainer* container = new WatchedResourceContainer(gone);
    container->remember();
    EXPECT_FALSE(container->forget());
    EXPECT_FALSE(gone);
    EXPECT_EQ(container->getReferenceCount(), 1);
    EXPECT_TRUE(container->forget());
    EXPECT_TRUE(gone);

    // The zip kinds free their image and file object on the last release (leak checker).
    ScratchFolder folder;
    for (const ArchiveKind& kind : kArchiveKinds) {
        SCOPED_TRACE(kind.name);
        ContainerPtr zip = kind.open(folder, zipBytes(folder.path(), skinEntries()));
        zip->remember();
        EXPECT_FALSE(zip->release());
        EXPECT_TRUE(zip.release()->release());
    }
}

namespace {

// A 3 x 2 image with every pixel its own opaque colour.
testsupport::PngLayout threeByTwo()
{
    testsupport::PngLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.colourType = 6;
    for (int i = 0; i < 6; ++i)
        layout.samples.insert(layout.samples.end(), {uint16_t(40 * i), uint16_t(200 - 30 * i), uint16_t(17 + i), 255});
    return layout;
}

}  // namespace

TEST(CSkinFileContainers, LoadBitmapDecodesTheFilesPixelsAndGivesNullForMissingOrEmptyFiles)
{
    const testsupport::PngLayout layout = threeByTwo();
    const std::string png = testsupport::encodePng(layout);
    ASSERT_FALSE(png.empty());
    ScratchFolder folder;
    std::vector<ziptest::Entry> entries = skinEntries();
    entries.push_back({"editor/preview.png", png});
    for (const ArchiveKind& kind : kArchiveKinds) {
        SCOPED_TRACE(kind.name);
        const ContainerPtr container = kind.open(folder, zipBytes(folder.path(), entries));
        Merra::CBitmap* bitmap = Merra::loadBitmap(container.get(), "editor/preview.png");
        ASSERT_NE(bitmap, nullptr);
        ASSERT_EQ(bitmap->getWidth(), 3.0);
        ASSERT_EQ(bitmap->getHeight(), 2.0);
        const auto* pixels = static_cast<const uint8_t*>(bitmap->getPixelBuffer());
        for (size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            // The bitmap premultiplies as x * alpha >> 8, so opaque colours come back one lower.
            for (size_t c = 0; c < 3; ++c)
                EXPECT_EQ(pixels[i * 4 + c], (layout.samples[i * 4 + c] * 255) >> 8);
            EXPECT_EQ(pixels[i * 4 + 3], 255);
        }
        bitmap->forget();
        EXPECT_EQ(Merra::loadBitmap(container.get(), "editor/missing.png"), nullptr);
        EXPECT_EQ(Merra::loadBitmap(container.get(), "editor/empty.txt"), nullptr);
    }
    EXPECT_EQ(Merra::loadBitmap(nullptr, "editor/preview.png"), nullptr);
}

}  // namespace skinarchivetest
