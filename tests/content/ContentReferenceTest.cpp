/*
 * Resolves content references, texts such as #ID#12/shapes/Saw.wt made of an expansion id and a
 * path inside that expansion, and reads the files they lead to. Each test writes its expansions to
 * a ContentLocation and scans them before it asks the manager, since ids are looked up among the
 * scanned expansions. target turns a result into one short text, and the two bytesOf overloads
 * read a file as data and as a stream so that both ways can be compared. Other tests cover missing
 * files, an old factory id, text lengths and renaming in the preset folder list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CORE/IStreamInterface.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentMask.h"
#include "source/content/ExpansionFile.h"
#include "support/ContentLocation.h"

namespace contentreferencetest {

using Entries = testsupport::ContentLocation::Entries;

CExpansionManager& manager() { return CExpansionManager::getInstance(); }

// The folders text is appended as it stands, so its key lines must bring their own line ends.
std::string info(const std::string& name, int64_t id, const std::string& folders = "")
{
    return "Name=" + name + "\r\nUID=" + std::to_string(id) + "\r\n" + folders;
}

const std::string kFactoryInfo =
    info("Factory", 763165, "Shapes=/shapes\r\nWaveTables=/wavetables\r\nPresets=/presets\r\n");

// The caller owns the object returned, and the unique_ptr frees it; null means that the text leads
// to no file.
std::unique_ptr<ExpansionFile> resolve(const std::string& text)
{
    return std::unique_ptr<ExpansionFile>(manager().resolveContentReference(text.c_str(), false));
}

// Where a text resolves to: "<id>:<relative path>", or "null".
std::string target(const std::string& text)
{
    const std::unique_ptr<ExpansionFile> file = resolve(text);
    if (!file)
        return "null";
    // The text from the first slash on is kept, so "#ID#763165/shapes/Basic/Saw.wt" becomes
    // "763165:/shapes/Basic/Saw.wt". A file without an expansion shows id 0. The reference must
    // hold a slash, or substr throws.
    const std::string& reference = file->getContentReference();
    return std::to_string(file->getExpansion() ? file->getExpansion()->getId() : 0) + ":" +
           reference.substr(reference.find('/'));
}

std::string bytesOf(ExpansionFile& file)
{
    uint64_t size = 0;
    // Null gets a text of its own, so that it differs from a file of no bytes. The copy goes by
    // size, which keeps zero bytes in the data, and the buffer is released through freeData.
    void* data = file.readData(&size);
    if (!data)
        return "<null>";
    std::string bytes(static_cast<const char*>(data), size);
    ExpansionFile::freeData(data);
    return bytes;
}

std::string bytesOf(Core::IStreamInterface& stream)
{
    std::string bytes(static_cast<size_t>(stream.size()), '\0');
    // A negative result counts as 0 and a short read shortens the text, so either one fails a
    // comparison instead of hiding behind the zero padding.
    const int32_t read = stream.read(bytes.data(), stream.size());
    bytes.resize(static_cast<size_t>(std::max(read, 0)));
    return bytes;
}

TEST(ContentReference, TheFactorysShapeResolvesWithAndWithoutThePrefix)
{
    testsupport::ContentLocation location;
    location.folderExpansion("Factory.qvxp", kFactoryInfo, {{"shapes/Saw.wt", "saw"}});
    location.scan();
    const std::unique_ptr<ExpansionFile> withPrefix = resolve("#ID#763165/shapes/Saw.wt");
    const std::unique_ptr<ExpansionFile> without = resolve("763165/shapes/Saw.wt");
    ASSERT_NE(withPrefix, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(withPrefix->getAbsolutePath(), (location.expansions() / "Factory.qvxp/shapes/Saw.wt").string());
    EXPECT_EQ(without->getAbsolutePath(), withPrefix->getAbsolutePath());
    EXPECT_EQ(without->getContentReference(), "#ID#763165/shapes/Saw.wt");
    EXPECT_EQ(bytesOf(*without), "saw");

    // The plain-path form of the landed callers stays: a text that begins with no id.
    const std::string plain = (location.expansions() / "Factory.qvxp/shapes/Saw.wt").string();
    const std::unique_ptr<ExpansionFile> file = resolve(plain);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getExpansion(), nullptr);
    EXPECT_EQ(bytesOf(*file), "saw");

    // These texts give null: no path after the id, id 0, an id that is not installed, a path that
    // leaves the expansion with .. although it comes back to the real file, and a number too large
    // for 64 bits.
    for (const char* nothing : {"#ID#763165", "763165", "#ID#0/shapes/Saw.wt", "0/shapes/Saw.wt",
                                "#ID#4711/shapes/Saw.wt", "#ID#763165/../Factory.qvxp/shapes/Saw.wt",
                                "#ID#99999999999999999999/shapes/Saw.wt"})
        EXPECT_EQ(target(nothing), "null") << nothing;
}

// A file missing from its expansion is looked for by title in the lists of its kind.
TEST(ContentReference, AMissingFileFallsBackToTheSameTitleInTheListsOfItsKind)
{
    struct Row {
        const char* name;
        Entries own;    // expansion 7: Samples=/samples, SpecialSamples=/special
        Entries other;  // expansion 8 (named first): the same folders
        const char* reference;
        const char* expected;
    };
    // The kind does not depend on the folder: #ID#7/x/Pad.table finds a table although x is no
    // registered folder. In the first row expansion 7 has the title among its special samples, yet
    // the samples list is searched first, through both expansions, and gives 8. In the second row
    // both have such a sample, and the one under the reference's own id wins.
    const Row kRows[] = {
        {"samples list before special samples", {{"special/Piano.qvms", "s"}}, {{"samples/Piano.qvms", "o"}},
         "#ID#7/samples/Gone/Piano.qvms", "8:/samples/Piano.qvms"},
        {"its own id first, title case ignored", {{"samples/Keys/PIANO.qvms", "s"}}, {{"samples/Piano.qvms", "o"}},
         "#ID#7/samples/Gone/Piano.qvms", "7:/samples/Keys/PIANO.qvms"},
        {"special samples when no sample has it", {{"special/Piano.qvms", "s"}}, {},
         "#ID#7/samples/Piano.qvms", "7:/special/Piano.qvms"},
        {"shapes by title", {}, {{"shapes/Saw.wt", "w"}}, "#ID#7/shapes/Saw.wt", "8:/shapes/Saw.wt"},
        {"tables by title", {}, {{"tables/Pad.table", "t"}}, "#ID#7/x/Pad.table", "8:/tables/Pad.table"},
        {"kits by title", {}, {{"kits/Kit.qvdk", "k"}}, "#ID#7/kits/Kit.qvdk", "8:/kits/Kit.qvdk"},
        {"presets have no fall-back", {}, {{"presets/Bass/Fat.qrvl", "p"}}, "#ID#7/presets/Bass/Fat.qrvl", "null"},
        {"no file of the title", {}, {{"samples/Organ.qvms", "o"}}, "#ID#7/samples/Piano.qvms", "null"},
        {"the expansion must be installed", {}, {{"samples/Piano.qvms", "o"}}, "#ID#9/samples/Piano.qvms", "null"},
    };
    const std::string folders =
        "Samples=/samples\r\nSpecialSamples=/special\r\nShapes=/shapes\r\nWaveTables=/tables\r\n"
        "DrumKits=/kits\r\nPresets=/presets\r\n";
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        testsupport::ContentLocation location;
        location.folderExpansion("Own.qvxp", info("Own", 7, folders), row.own);
        location.folderExpansion("Other.qvxp", info("Another", 8, folders), row.other);
        location.scan();
        EXPECT_EQ(target(row.reference), row.expected);
    }
}

TEST(ContentReference, TheFactorysOldIdFindsItsShapeByTitle)
{
    testsupport::ContentLocation location;
    location.folderExpansion("Factory.qvxp", kFactoryInfo,
                             {{"shapes/Basic/Saw.wt", "saw"}, {"wavetables/Pad.table", "pad"}});
    location.folderExpansion("Other.qvxp", info("Other", 5, "Shapes=/shapes\r\n"), {{"shapes/Square.wt", "sq"}});
    location.scan();
    // No installed expansion has id 100. The title Saw is looked for among the factory's shapes,
    // so the old folders in the path do not matter.
    EXPECT_EQ(target("#ID#100/old/place/Saw.wt"), "763165:/shapes/Basic/Saw.wt");
    EXPECT_EQ(target("100/Saw.wt"), "763165:/shapes/Basic/Saw.wt");
    // No shape of the title: its own path in the factory.
    EXPECT_EQ(target("#ID#100/wavetables/Pad.table"), "763165:/wavetables/Pad.table");
    // Only the factory's shapes count for the title; another's comes through the ordinary
    // fall-back.
    EXPECT_EQ(target("#ID#100/Square.wt"), "5:/shapes/Square.wt");
    EXPECT_EQ(target("#ID#100/nothing/Pad.table"), "763165:/wavetables/Pad.table") << "by title";
    // The factory has no such path, and a .qrvl file is not searched for by title, so the result
    // is null.
    EXPECT_EQ(target("#ID#100/nothing/Pad.qrvl"), "null");
}

TEST(ContentReference, TheFactorysOldIdGivesNothingWithoutTheFactory)
{
    testsupport::ContentLocation location;
    // This expansion really has id 100 and holds the very path asked for, and the result is still
    // null: the resolver takes 100 as the factory's old id and not as an ordinary one.
    location.folderExpansion("Other.qvxp", info("Other", 100, "Shapes=/shapes\r\n"), {{"shapes/Saw.wt", "saw"}});
    location.scan();
    EXPECT_EQ(target("#ID#100/shapes/Saw.wt"), "null");
}

TEST(ContentReference, IdsReadWithTheirSignAndLettersReadAsZero)
{
    testsupport::ContentLocation location;
    // The ".info" reads its id unsigned: -5 is the number that wraps to it.
    location.folderExpansion("Minus.qvxp", "Name=Minus\r\nUID=18446744073709551611\r\n", {{"x.wt", "minus"}});
    location.folderExpansion("Zero.qvxp", "Name=Zero\r\n", {{"x.wt", "zero"}});
    location.scan();

    // 18446744073709551611 is 2 to the power of 64 less 5, so the stored id and the parsed one are
    // the same signed 64-bit value.
    EXPECT_EQ(parseReferenceId("#ID#-5/x"), -5);
    EXPECT_EQ(target("#ID#-5/x.wt"), "-5:/x.wt");
    EXPECT_EQ(target("-5/x.wt"), "-5:/x.wt");
    // Letters read as id 0: the resolver refuses it, the expansion lookup looks for id 0.
    EXPECT_EQ(target("#ID#abc/x.wt"), "null");
    const CExpansion* zero = manager().findExpansionOfReference("#ID#abc/x.wt");
    ASSERT_NE(zero, nullptr);
    EXPECT_STREQ(zero->infoName, "Zero");
    // Without the prefix a text must begin with a number to count as a reference, so this one
    // finds no expansion, not even the one with id 0.
    EXPECT_EQ(manager().findExpansionOfReference("abc/x.wt"), nullptr);
}

TEST(ContentReference, ExistenceAndCheckedPathsOfReferences)
{
    testsupport::ContentLocation location;
    const std::string root = location.folderExpansion("Pack.qvxp", info("Pack", 12, "Shapes=/shapes\r\n"),
                                                      {{"shapes/Saw.wt", "saw"}});
    location.containerExpansion("Box.qvxp", info("Box", 13), {{"shapes/Boxed.wt", "boxed"}});
    location.scan();
    CExpansionManager& m = manager();
    EXPECT_TRUE(m.referenceExists("#ID#12/shapes/Saw.wt"));
    EXPECT_TRUE(m.referenceExists("#ID#13/shapes/Boxed.wt"));
    EXPECT_FALSE(m.referenceExists("#ID#12/shapes/Gone.wt"));
    EXPECT_FALSE(m.referenceExists("#ID#14/shapes/Saw.wt"));
    EXPECT_FALSE(m.referenceExists("#ID#12"));
    // The prefix is required here, although resolveContentReference accepts the same text without
    // it.
    EXPECT_FALSE(m.referenceExists("12/shapes/Saw.wt"));
    EXPECT_FALSE(m.referenceExists("#ID#12/../Pack.qvxp/shapes/Saw.wt"));

    // The result tells whether the path exists, and the path itself is left in the manager's
    // scratch path. The failed lookup of id 14 empties it, so the path of the call before cannot
    // be taken for its result.
    EXPECT_TRUE(m.resolvePathChecked("#ID#12/shapes/Saw.wt"));
    EXPECT_EQ(m.getScratchPath(), root + "/shapes/Saw.wt");
    EXPECT_FALSE(m.resolvePathChecked("#ID#14/shapes/Saw.wt"));
    EXPECT_EQ(m.getScratchPath(), "");
    EXPECT_FALSE(m.resolvePathChecked(nullptr));
    EXPECT_TRUE(m.resolvePathChecked(root.c_str())) << "a plain folder";
    EXPECT_EQ(m.getScratchPath(), root);
    EXPECT_FALSE(m.resolvePathChecked((root + "/none").c_str()));
}

TEST(ContentReference, MadeReferencesNeedAFolderExpansionAndASeparatorAfterItsRoot)
{
    testsupport::ContentLocation location;
    const std::string root = location.folderExpansion("Foo.qvxp", info("Foo", 21, "Shapes=/shapes\r\n"),
                                                      {{"shapes/Saw.wt", "saw"}});
    const std::string box = location.containerExpansion("Box.qvxp", info("Box", 22), {{"shapes/In.wt", "in"}});
    location.scan();
    std::string windows = root + "/shapes/Saw.wt";
    std::replace(windows.begin(), windows.end(), '/', '\\');
    EXPECT_EQ(manager().makeContentReference(windows.c_str()), "#ID#21/shapes/Saw.wt");
    // Foo.qvxp.old begins with the same characters as the root. Without the check for a separator
    // after the root, this would become a reference into the wrong folder.
    EXPECT_EQ(manager().makeContentReference((root + ".old/x").c_str()), "");
    // A container is one file on disk, so a path below it names no real file and gets no
    // reference.
    EXPECT_EQ(manager().makeContentReference((box + "/shapes/In.wt").c_str()), "");
    EXPECT_EQ(manager().makeContentReference("/shapes/In.wt"), "");

    const CExpansion* foo = manager().findExpansionById(21);
    ASSERT_NE(foo, nullptr);
    char buffer[CExpansion::kReferenceCapacity];
    // An empty path gives the bare id with no slash after it.
    EXPECT_STREQ(foo->makeContentReference("", buffer), "#ID#21");
    EXPECT_STREQ(foo->makeContentReference("/a b/c.wt"), "#ID#21/a b/c.wt");
}

// Both ways of reading a container's file give its bytes as they were before packing.
TEST(ContentReference, AMaskedContainersFileReadsTheSameAsAStreamAndAsData)
{
    const std::string original = "wavetable bytes \x01\x02\x03 and more";
    uint8_t table[kContentMaskLength];
    fillContentMask(table);
    std::string masked = original;
    // Applying the same mask from the same offset twice restores the bytes, which is how reading
    // gets back to the original. The check that the bytes changed makes sure that the comparisons
    // below would fail if nothing were unmasked.
    xorWithContentMask(table, reinterpret_cast<uint8_t*>(masked.data()), masked.size(), 0);
    ASSERT_NE(masked, original);

    testsupport::ContentLocation location;
    location.containerExpansion("Box.qvxp", info("Box", 31), {{"shapes/Saw.wt", masked}}, true);
    location.scan();
    const std::unique_ptr<ExpansionFile> file = resolve("#ID#31/shapes/Saw.wt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getKind(), ExpansionFile::kInContainer);
    EXPECT_EQ(bytesOf(*file), original);
    std::unique_ptr<Core::IStreamInterface> stream(manager().openContentStream("#ID#31/shapes/Saw.wt"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(bytesOf(*stream), original);

    // A folder of entries is contained but has no bytes: an empty stream.
    std::unique_ptr<Core::IStreamInterface> folder(manager().openContentStream("#ID#31/shapes"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->size(), 0);
    // A missing entry gives null, unlike the folder above, so a caller can tell "not there" from
    // "there but empty".
    EXPECT_EQ(manager().openContentStream("#ID#31/shapes/Gone.wt"), nullptr);
}

TEST(ContentReference, AFolderExpansionsFileReadsAsAStreamAndAsData)
{
    testsupport::ContentLocation location;
    const std::string root = location.folderExpansion("Pack.qvxp", info("Pack", 41), {{"shapes/Saw.wt", "saw!"}});
    location.scan();
    std::unique_ptr<Core::IStreamInterface> stream(manager().openContentStream("#ID#41/shapes/Saw.wt"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(bytesOf(*stream), "saw!");
    // The same call also takes a plain path. A missing file gives null in both forms.
    std::unique_ptr<Core::IStreamInterface> plain(manager().openContentStream((root + "/shapes/Saw.wt").c_str()));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(bytesOf(*plain), "saw!");
    EXPECT_EQ(manager().openContentStream((root + "/shapes/None.wt").c_str()), nullptr);
    EXPECT_EQ(manager().openContentStream("#ID#41/shapes/None.wt"), nullptr);
}

// Texts live in 2048 characters: a longer one is refused, never cut to another file's name.
TEST(ContentReference, ReferencesAndPathsBeyondTheTextLengthAreRefused)
{
    testsupport::ContentLocation location;
    const std::string root = location.folderExpansion("Pack.qvxp", info("Pack", 51), {{"shapes/Saw.wt", "saw"}});
    location.scan();
    const std::string padding = "/" + std::string(2990, 'a');
    // The reference proper has 20 characters and the padding 2991, together 3011.
    const std::string reference = "#ID#51/shapes/Saw.wt" + padding;
    ASSERT_EQ(reference.size(), 3011u);
    EXPECT_EQ(target(reference), "null");
    EXPECT_FALSE(manager().referenceExists(reference.c_str()));
    EXPECT_EQ(manager().resolvePath(reference.c_str()), "");
    EXPECT_FALSE(manager().resolvePathChecked(reference.c_str()));
    EXPECT_EQ(manager().openContentStream(reference.c_str()), nullptr);
    EXPECT_EQ(manager().makeContentReference((root + padding).c_str()), "");
    const CExpansion* pack = manager().findExpansionById(51);
    ASSERT_NE(pack, nullptr);
    EXPECT_STREQ(pack->makeContentReference(padding.c_str()), "");
    // 2047 characters still fit.
    const std::string longest(2047 - std::strlen("#ID#51"), 'b');
    // The id takes 6 characters and leaves 2041 for the path; the closing zero then fills the last
    // of the 2048.
    EXPECT_EQ(std::strlen(pack->makeContentReference(longest.c_str())), 2047u);
}

TEST(ContentReference, ARenamedPresetKeepsItsEntryInThePresetFolderList)
{
    testsupport::ContentLocation location;
    location.folderExpansion("Pack.qvxp", info("Pack", 61, "Presets=/presets\r\n"),
                             {{"presets/Bass/Fat.qrvl", "p"}, {"presets/Bass/Thin.qrvl", "q"}});
    location.scan();
    // The list starts out empty, so the two entries found below show that it has been filled again
    // by the time the rename is done.
    manager().presetFolderList.clear();
    std::unique_ptr<ExpansionFile> file = resolve("#ID#61/presets/Bass/Fat.qrvl");
    ASSERT_NE(file, nullptr);
    // Just the last part of this path is used: the entry stays in presets/Bass under its id, and
    // the capitals of the new extension are kept.
    file->renameInPresetFolderList("/anywhere/Bass/Huge.QRVL");
    std::vector<std::string> references;
    for (const ContentListEntry& entry : manager().presetFolderList.entries)
        references.emplace_back(entry.reference);
    EXPECT_EQ(references, (std::vector<std::string>{"#ID#61/presets/Bass/Huge.QRVL", "#ID#61/presets/Bass/Thin.qrvl"}));

    // A file without an entry changes nothing.
    std::unique_ptr<ExpansionFile> other = resolve("#ID#61/presets/Bass/Thin.qrvl");
    ASSERT_NE(other, nullptr);
    // An ExpansionFile can be made for a path that has no file. The list has no entry with its
    // reference, so the rename finds nothing to change.
    ExpansionFile stranger(other->getExpansion(), "/presets/Lead/None.qrvl");
    stranger.renameInPresetFolderList("/x/Other.qrvl");
    EXPECT_EQ(manager().presetFolderList.entries.size(), 2u);
    EXPECT_STREQ(manager().presetFolderList.entries[1].reference, "#ID#61/presets/Bass/Thin.qrvl");
}

}  // namespace contentreferencetest
