// Opening skins by name from the built-in pack and the skins folder, the factory fallback, and
// the list of skins the user can choose from.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BuiltFactorySkin.h"
#include "SkinContainerTestSupport.h"
#include "SkinsFolderFixture.h"
#include "framework/BuiltinArchives.h"
#include "framework/ResourcePackAccess.h"
#include "framework/ResourceStore.h"
#include "source/engine/CQuorvel.h"
#include "source/skin/CSkinSelector.h"
#include "source/skin/SkinFileWriter.h"
#include "source/skin/SkinOpening.h"
#include "support/ScratchConfig.h"

namespace skinarchivetest {

namespace {

enum class Kind { kResource, kResourceZip, kZipFile, kSkinFile };

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::kResource: return "resource";
    case Kind::kResourceZip: return "in-memory zip";
    case Kind::kZipFile: return "disk zip";
    case Kind::kSkinFile: return "product skin file";
    }
    return "?";
}

Kind kindOf(Merra::ISkinFileContainer* container)
{
    if (dynamic_cast<Merra::CSkinFileContainer_RESOURCE_ZIP*>(container))
        return Kind::kResourceZip;
    if (dynamic_cast<Merra::CSkinFileContainer_ZIPFile*>(container))
        return Kind::kZipFile;
    if (dynamic_cast<Merra::CSkinFileContainer_QuorvelSkinFile*>(container))
        return Kind::kSkinFile;
    return Kind::kResource;
}

}  // namespace

TEST(SkinOpening, NamesOpenTheirSkinOrFallBackToTheFactorySkin)
{
    SkinsFolder folder;
    folder.addZip("Night.zip", "night zip");
    folder.addSkinFile("Night.qv_skin", "night skin file");
    folder.addSkinFile("X.QV_SKIN", "x skin file");
    folder.addZip("Upper.ZIP", "upper zip");
    folder.addSkinFile("Only.qv_skin", "only skin file");
    folder.addSkinFile("Mixed.Qv_Skin", "mixed skin file");
    folder.addZip("Mixed.Zip", "mixed zip");
    // Files outside the skins folder or below it that a crafted name would reach.
    folder.addZip("../x.zip", "outside");
    folder.addZip("a/b.zip", "below");
    folder.addZip("a/b.qv_skin", "below");
    struct Row {
        const char* name;
        Kind kind;
        const char* containerName;
        const char* text;  // of editor/skin.txt; null: none to read
    };
    const Row rows[] = {
        {"internal@skins/factory.zip", Kind::kResourceZip, "internal@skins/factory.zip", nullptr},
        {"internal@skins/Miravelde_Vintage.zip", Kind::kResourceZip, "internal@skins/Miravelde_Vintage.zip", nullptr},
        {"Night", Kind::kZipFile, "Night", "night zip"},
        {"Night.zip", Kind::kZipFile, "Night", "night zip"},
        {"Night.qv_skin", Kind::kSkinFile, "Night", "night skin file"},
        {"X.QV_SKIN", Kind::kSkinFile, "X", "x skin file"},
        {"Upper.ZIP", Kind::kZipFile, "Upper", "upper zip"},
        {"Only", Kind::kSkinFile, "Only", "only skin file"},
        // A name without extension finds the extension in any letter case.
        {"Upper", Kind::kZipFile, "Upper", "upper zip"},
        {"X", Kind::kSkinFile, "X", "x skin file"},
        {"Mixed", Kind::kZipFile, "Mixed", "mixed zip"},
        {"upper", Kind::kResourceZip, "skins/factory.zip", nullptr},
        {"internal@skins/missing.zip", Kind::kResourceZip, "skins/factory.zip", nullptr},
        {"internal@", Kind::kResourceZip, "skins/factory.zip", nullptr},
        {"Missing", Kind::kResourceZip, "skins/factory.zip", nullptr},
        {"", Kind::kResourceZip, "skins/factory.zip", nullptr},
        {"../x", Kind::kResourceZip, "skins/factory.zip", nullptr},
        {"..\\x", Kind::kResourceZip, "skins/factory.zip", nullptr},
        {"a/b", Kind::kResourceZip, "skins/factory.zip", nullptr},
        {"a\\b", Kind::kResourceZip, "skins/factory.zip", nullptr},
        {"..", Kind::kResourceZip, "skins/factory.zip", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Merra::ISkinFileContainer* container = Merra::openSkinContainer(row.name, true, true);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(kindName(kindOf(container)), std::string(kindName(row.kind)));
        EXPECT_STREQ(container->getName(), row.containerName);
        EXPECT_TRUE(container->isValid());
        EXPECT_EQ(container->getReferenceCount(), 1);
        if (row.text) {
            EXPECT_EQ(readThrough(*container, "editor/skin.txt").bytes, row.text);
        }
        EXPECT_FALSE(Ostra::ResourceStore::isArchiveOpen()) << "the pack is closed again";
        container->release();
    }
}

// A container already open on the factory archive stands in for a second copy wherever the
// factory skin is the answer; a name that opens a skin of its own, or a container that is not
// the factory archive, leaves it unused.
TEST(SkinOpening, AnOpenFactoryContainerIsHandedOutInsteadOfASecondCopy)
{
    SkinsFolder folder;
    folder.addZip("Night.zip", "night zip");
    Merra::CSkinFileContainer_RESOURCE_ZIP* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true);
    ASSERT_NE(factory, nullptr);
    const std::string factoryText = readThrough(*factory, "editor/skin.txt").bytes;
    ASSERT_FALSE(factoryText.empty());

    struct Row {
        const char* name;
        bool shared;
    };
    const Row rows[] = {
        {"", true}, {"Missing", true}, {"internal@skins/missing.zip", true}, {"../x", true},
        {"Night", false}, {"internal@skins/Miravelde_Cobalt-Blue.zip", false}, {"internal@skins/factory.zip", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Merra::ISkinFileContainer* container = Merra::openSkinContainer(row.name, true, true, factory);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container == factory, row.shared);
        EXPECT_EQ(factory->getReferenceCount(), row.shared ? 2 : 1);
        EXPECT_FALSE(Ostra::ResourceStore::isArchiveOpen()) << "the pack is closed again";
        container->release();
        EXPECT_EQ(factory->getReferenceCount(), 1);
    }
    EXPECT_EQ(readThrough(*factory, "editor/skin.txt").bytes, factoryText) << "the shared container still reads";

    // Another built-in archive, or a container that is not built in, is never passed off as the factory skin.
    Merra::CSkinFileContainer_RESOURCE_ZIP* other =
        Merra::openResourceSkin("internal@skins/Miravelde_Cobalt-Blue.zip", true, true);
    ASSERT_NE(other, nullptr);
    Merra::ISkinFileContainer* disk = Merra::openSkinFile("Night");
    ASSERT_NE(disk, nullptr);
    for (Merra::ISkinFileContainer* notFactory : {static_cast<Merra::ISkinFileContainer*>(other), disk}) {
        Merra::ISkinFileContainer* container = Merra::openSkinContainer("Missing", true, true, notFactory);
        ASSERT_NE(container, nullptr);
        EXPECT_NE(container, notFactory);
        EXPECT_STREQ(container->getName(), Merra::kFactorySkinEntry);
        EXPECT_EQ(readThrough(*container, "editor/skin.txt").bytes, factoryText);
        EXPECT_EQ(notFactory->getReferenceCount(), 1);
        container->release();
    }
    disk->release();
    other->release();
    factory->release();
}

// A factory container lets go of its unpacked copy once the skin's texts are parsed; a read after
// that unpacks the entry again and gets what it got before, whatever archive the reading thread
// has open. One whose bytes the main archive may not hold keeps its copy.
TEST(SkinOpening, AReleasedCopyReadsTheSameFilesAgain)
{
    const char* const names[] = {"editor/skin.txt", "EDITOR/Skin.TXT", "editor/common/common.small_button.png",
                                 "editor/mixer/mixer.strip.sum.png", "editor/none.png"};
    Merra::CSkinFileContainer_RESOURCE_ZIP* reference = builtskin::openFactorySkin();
    ASSERT_NE(reference, nullptr);
    std::vector<ReadResult> expected;
    for (const char* name : names)
        expected.push_back(readThrough(*reference, name));
    reference->release();
    ASSERT_TRUE(expected[0].found);
    ASSERT_TRUE(expected[2].found);
    ASSERT_FALSE(expected.back().found);

    auto readsAsBefore = [&](Merra::ISkinFileContainer& container) {
        for (size_t i = 0; i < std::size(names); ++i) {
            SCOPED_TRACE(names[i]);
            const ReadResult read = readThrough(container, names[i]);
            EXPECT_EQ(read.found, expected[i].found);
            EXPECT_EQ(read.bufferSet, expected[i].bufferSet);
            EXPECT_EQ(read.length, expected[i].length);
            EXPECT_TRUE(read.bytes == expected[i].bytes);
        }
    };
    struct Row {
        const char* name;
        std::function<Merra::CSkinFileContainer_RESOURCE_ZIP*()> open;
    };
    const Row rows[] = {
        {"the pack opened for the read", [] { return Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true); }},
        {"the pack open already",
         [] {
             Merra::beginResourcePackAccess();
             Merra::CSkinFileContainer_RESOURCE_ZIP* container = Merra::openResourceSkin(Merra::kFactorySkinEntry, false, false);
             Merra::endResourcePackAccess();
             return container;
         }},
        {"the caller's bytes", [] { return builtskin::openFactorySkin(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Merra::CSkinFileContainer_RESOURCE_ZIP* container = row.open();
        ASSERT_NE(container, nullptr);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            container->releaseCopy();
            readsAsBefore(*container);
        }
        container->releaseCopy();
        const Ostra::BuiltinArchiveData fonts = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kFonts);
        Ostra::ResourceStore::openArchive(fonts.data, fonts.size);
        readsAsBefore(*container);
        Ostra::ResourceStore::closeArchive();
        container->release();
    }

    // Bytes of no built-in entry: nothing to unpack again.
    ScratchFolder scratch;
    const std::string zip = zipBytes(scratch.path(), skinEntries());
    Merra::CSkinFileContainer_RESOURCE_ZIP* own = Merra::CSkinFileContainer_RESOURCE_ZIP::create(Merra::kFactorySkinEntry, zip.data(), int32_t(zip.size()));
    own->releaseCopy();
    EXPECT_EQ(readThrough(*own, "editor/skin.txt").bytes, skinEntries()[0].data);
    own->release();
}

TEST(SkinOpening, OpenSkinFileAnswersNullForMissingNamesAndNamesThatLeaveTheFolder)
{
    SkinsFolder folder;
    folder.addZip("../x.zip", "outside");
    folder.addZip("a/b.zip", "below");
    folder.addZip("Here.zip", "here");
    const char* const names[] = {"../x", "../x.zip", "a/b", "a\\b", "/x", "Missing", nullptr};
    for (const char* name : names) {
        SCOPED_TRACE(name ? name : "(null)");
        EXPECT_EQ(Merra::openSkinFile(name), nullptr);
    }
    Merra::ISkinFileContainer* here = Merra::openSkinFile("Here");
    ASSERT_NE(here, nullptr);
    EXPECT_STREQ(here->getName(), "Here");
    here->release();
}

TEST(SkinOpening, OpenResourceSkinKeepsTheFullNameAndHonoursThePackFlags)
{
    struct Row {
        const char* name;
        const char* containerName;  // null: no container
    };
    const Row rows[] = {
        {"internal@skins/factory.zip", "internal@skins/factory.zip"},
        {"skins/factory.zip", "skins/factory.zip"},
        {"internal@skins/Miravelde_Cobalt-Blue.zip", "internal@skins/Miravelde_Cobalt-Blue.zip"},
        {"internal@skins/Miravelde_Chrono_Jade.zip", "internal@skins/Miravelde_Chrono_Jade.zip"},
        {"internal@skins/none.zip", nullptr},
        {"internal@", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Merra::CSkinFileContainer_RESOURCE_ZIP* container = Merra::openResourceSkin(row.name, true, true);
        EXPECT_FALSE(Ostra::ResourceStore::isArchiveOpen());
        if (!row.containerName) {
            EXPECT_EQ(container, nullptr);
            continue;
        }
        ASSERT_NE(container, nullptr);
        EXPECT_STREQ(container->getName(), row.containerName);
        EXPECT_TRUE(container->isInternal());
        container->release();
    }

    // Open without closing, then read with the pack already open, then close.
    Merra::CSkinFileContainer_RESOURCE_ZIP* first = Merra::openResourceSkin("skins/factory.zip", true, false);
    EXPECT_TRUE(Ostra::ResourceStore::isArchiveOpen());
    Merra::ISkinFileContainer* second = Merra::openSkinContainer("internal@skins/none.zip", false, true);
    EXPECT_FALSE(Ostra::ResourceStore::isArchiveOpen());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->getName(), "skins/factory.zip");
    first->release();
    second->release();
}

TEST(SkinOpening, TheListHoldsTheBuiltInSkinsThenTheFolderSkinsInFolderOrder)
{
    SkinsFolder folder;
    folder.addZip("B Skin.zip", "b");
    folder.addSkinFile("A Skin.QV_SKIN", "a");
    folder.addZip("C.ZIP", "c");
    folder.addZip(".hidden.zip", "hidden");
    folder.addZip("Folder.zip/inner.zip", "a folder named like a skin");
    writeBytes(folder.path() / "notes.txt", "not a skin");
    writeBytes(folder.path() / "zip", "no extension");

    std::vector<std::string> list = {"kept in front"};
    Merra::CSkinSelector::fillSkinList(list);
    const std::vector<std::string> expected = {
        "kept in front",
        "internal@skins/factory.zip",
        "internal@skins/Miravelde_Cobalt-Blue.zip",
        "internal@skins/Miravelde_Chrono_Jade.zip",
        "internal@skins/Miravelde_Vintage.zip",
        "A Skin.QV_SKIN",
        "B Skin.zip",
        "C.ZIP",
    };
    EXPECT_EQ(list, expected);

    // Every listed name opens as itself, the built-in ones from the pack.
    for (size_t i = 1; i < list.size(); ++i) {
        SCOPED_TRACE(list[i]);
        Merra::ISkinFileContainer* container = Merra::openSkinContainer(list[i].c_str(), true, true);
        EXPECT_STRNE(container->getName(), "skins/factory.zip");
        container->release();
    }
}

TEST(SkinOpening, AMissingSkinsFolderListsOnlyTheBuiltInSkins)
{
    testsupport::ScratchConfig config;
    ASSERT_FALSE(std::filesystem::exists(CQuorvel::getContentPath(Merra::kSkinsContentKind)));
    std::vector<std::string> list;
    Merra::CSkinSelector::fillSkinList(list);
    std::vector<std::string> builtIn;
    Merra::CSkinSelector::addInternalSkins(builtIn);
    EXPECT_EQ(list, builtIn);
    EXPECT_EQ(builtIn.size(), 4u);
    EXPECT_EQ(builtIn.front(), "internal@skins/factory.zip");
}

}  // namespace skinarchivetest
