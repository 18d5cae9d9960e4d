/*
 * Loads zip archives into the wavetable package and checks which entries are listed, how they are
 * found by name and what is left after a bad archive. The list is shared by the whole process and
 * each load replaces it, so tests often load a known archive first and then check that the next
 * load removed its entries.
 */
#include "source/files/FactoryWavetablePackage.h"

#include <gtest/gtest.h>

#include <string>

#include "ZipTestSupport.h"
#include "framework/BuiltinArchives.h"
#include "framework/ResourceStore.h"

namespace {

using namespace filestest;

// Takes the length from the entry, so the bytes need no terminating zero.
std::string content(const factory_wavetable_entry_t* entry) {
    return std::string(reinterpret_cast<const char*>(entry->bytes()), size_t(entry->size));
}

// Restores the built-in package after each test.
class FactoryWavetablePackage : public ::testing::Test {
protected:
    // The list outlives the fixture object; without this reload, a later test would start with the
    // entries of the previous one.
    void TearDown() override { loadFactoryWavetablePackage(); }
    TemporaryFolder folder;
};

TEST_F(FactoryWavetablePackage, FindsRootEntriesByNameWithoutCase) {
    const Bytes zip = makeZip(folder, {{"Saw.wt", "qvwt-saw"},
                                       {"Wavetables/Square.wt", "qvwt-square"},
                                       {"Empty.wt", ""},
                                       {"Twin.wt", "first"},
                                       {"TWIN.wt", "second"},
                                       {std::string(200, 'n') + ".wt", "long"}});
    loadFactoryWavetablePackageFromZip(zip.data(), zip.size());
    const auto& list = factoryWavetablePackage();
    ASSERT_EQ(list.size(), 5u);  // the empty entry is left out
    EXPECT_STREQ(list[0]->name, "Saw.wt");
    EXPECT_STREQ(list[1]->name, "Wavetables/Square.wt");
    // The name has 200 + 3 = 203 characters and is cut to 127. It sits at index 4 because the
    // empty entry takes no place, while both spellings of the twin name are kept.
    EXPECT_EQ(std::string(list[4]->name).size(), 127u);

    ASSERT_NE(findFactoryWavetable("SAW.WT"), nullptr);
    EXPECT_EQ(content(findFactoryWavetable("SAW.WT")), "qvwt-saw");
    // The entry is listed as Wavetables/Square.wt, but lookup by name does not search folders.
    EXPECT_EQ(findFactoryWavetable("Square.wt"), nullptr);
    EXPECT_EQ(findFactoryWavetable("Empty.wt"), nullptr);
    // When names differ only in case, the earlier entry wins.
    EXPECT_EQ(content(findFactoryWavetable("twin.WT")), "first");
    EXPECT_EQ(findFactoryWavetable(nullptr), nullptr);
}

TEST_F(FactoryWavetablePackage, UnreadableArchivesLeaveTheListEmpty) {
    const Bytes zip = makeZip(folder, {{"Saw.wt", "qvwt-saw"}});
    loadFactoryWavetablePackageFromZip(zip.data(), zip.size());
    // One entry must be present first, or the empty list after the garbage load would prove
    // nothing.
    ASSERT_EQ(factoryWavetablePackage().size(), 1u);
    // Starts with the signature of a zip local file header, then ends before a full header.
    const Bytes garbage = {'P', 'K', 3, 4, 0xFF, 0xFF, 0xFF};
    loadFactoryWavetablePackageFromZip(garbage.data(), garbage.size());
    EXPECT_TRUE(factoryWavetablePackage().empty());

    // Every truncation of a real archive loads without harm.
    for (size_t length = 0; length < zip.size(); length += 3) {
        const Bytes cut(zip.begin(), zip.begin() + long(length));
        loadFactoryWavetablePackageFromZip(cut.data(), cut.size());
        // An empty list passes too; what matters is that a listed entry carries its whole content,
        // never a shortened one.
        for (const factory_wavetable_entry_t* entry : factoryWavetablePackage())
            EXPECT_EQ(content(entry), "qvwt-saw");
    }
}

TEST_F(FactoryWavetablePackage, BuiltInPlaceholderHoldsNoWavetable) {
    // The module's own package is a placeholder of empty entries until real content exists.
    const Ostra::BuiltinArchiveData archive = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kMain);
    Ostra::ResourceStore::openArchive(archive.data, archive.size);
    int32_t size = 0;
    void* zip = Ostra::ResourceStore::getResource("#wavetables/wt.package", &size);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(zip), 2), "PK");
    // The resource is handed back while the archive it came from is still open.
    Ostra::ResourceStore::releaseResource(zip);
    Ostra::ResourceStore::closeArchive();

    // Puts a findable entry in the list, so the checks below show that the built-in load replaces
    // the list and does not add to it.
    const Bytes other = makeZip(folder, {{"Saw.wt", "qvwt-saw"}});
    loadFactoryWavetablePackageFromZip(other.data(), other.size());
    loadFactoryWavetablePackage();  // replaces what was there
    EXPECT_TRUE(factoryWavetablePackage().empty());
    EXPECT_EQ(findFactoryWavetable("Saw.wt"), nullptr);
}

}  // namespace
