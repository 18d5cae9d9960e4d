/*
 * Checks the container format from both ends: files come from the writer, from hand-made bytes or
 * from the chunk fixtures, and are then opened and judged by their entry list, their reads, their
 * extraction and checkMagic. Opening builds a linked list of entries, which the lookups, listings
 * and extractions depend on. checkMagic answers separately from that list, so it can be true when
 * open gave null or after close. Writing has a fixed order: create, then addEntry, then finish.
 * Each test builds its files in its own ContentFolder, so no test depends on another's files.
 */
#include "source/content/CExpansionContainerFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ContentFixtures.h"

namespace {

using contenttest::Bytes;
using contenttest::bytesOf;
using contenttest::Chunk;
using contenttest::ContentFolder;
using contenttest::containerBytes;
using contenttest::FileSizeLimit;

// Spaces may stand between byte pairs but not inside one: "5 1" would give the byte 5 from its
// first digit alone and put the rest out of step. A character that starts no hex number makes stoi
// throw, which fails the test.
Bytes fromHex(const std::string& hex)
{
    Bytes bytes;
    // The bound keeps the two-character read inside the string, so a single digit left at the end
    // is dropped. The step sits in the body because a space moves one place and a pair moves two.
    for (size_t at = 0; at + 1 < hex.size();) {
        if (hex[at] == ' ') {
            ++at;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
        at += 2;
    }
    return bytes;
}

// Follows the next pointers from the first entry, so the names come out in list order and an empty
// list gives an empty vector. The names are copied and stay usable after the container is closed
// or opened again.
std::vector<std::string> entryNames(const CExpansionContainerFile& container)
{
    std::vector<std::string> names;
    for (const ContainerEntry* entry = container.getFirstEntry(); entry; entry = entry->next)
        names.emplace_back(entry->name);
    return names;
}

// The entry's bytes, or nullopt when the read gives null.
std::optional<Bytes> readBytes(CExpansionContainerFile& container, const char* name, uint64_t* size = nullptr)
{
    uint64_t got = 0;
    void* data = container.readEntry(name, &got);
    // The size is passed on before the null check, because callers also test what a failed read
    // reports: a cut file can give null and still name the full size of the entry.
    if (size)
        *size = got;
    if (!data)
        return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The caller owns the buffer that readEntry returns, so it is copied first and then released
    // with std::free, the counterpart of malloc rather than of new.
    Bytes copy(bytes, bytes + got);
    std::free(data);
    return copy;
}

// A complete file of 62 bytes: 24 for the file header, 24 for the chunk's fields, 6 for the name
// ".info" with its closing zero, and 8 for the data. The cut positions used in the tests below are
// counted from this layout.
const char* const kInfoContainerHex =
    "51564354 00000000 2600000000000000 18000000 18000000 5A434E4B 26000000 05000000 1E000000 08000000 08000000 "
    "2E696E666F00 4E616D653D580D0A";

TEST(CExpansionContainerFile, WritesAndReadsTheInfoContainerByteForByte)
{
    ContentFolder folder;
    const std::string path = folder.path("one.qvxp");
    CExpansionContainerFile writer;
    ASSERT_TRUE(writer.create(path.c_str(), false));
    ASSERT_TRUE(writer.addEntry(".info", "Name=X\r\n", 8));
    ASSERT_TRUE(writer.finish());
    // Comparing the whole file fixes the layout itself. A round trip alone would still pass if
    // writer and reader changed in the same wrong way.
    EXPECT_EQ(folder.read("one.qvxp"), fromHex(kInfoContainerHex));

    CExpansionContainerFile reader;
    ContainerEntry* first = reader.open(path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, ".info");
    // The position counts from the start of the file: 24 header bytes + 24 chunk field bytes + 6
    // name bytes = 54.
    EXPECT_EQ(first->dataPosition, 54u);
    EXPECT_EQ(first->dataSize, 8u);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_FALSE(reader.reversedForm);
    EXPECT_TRUE(reader.checkMagic());
    EXPECT_EQ(readBytes(reader, ".INFO"), bytesOf("Name=X\r\n"));
}

// Opening and completeness are separate answers, and the rows hold each combination of them. A
// file without its last byte still opens, since its entry can be listed, but is not complete; a
// bare header with a total of 0 is complete but has no entry to return.
TEST(CExpansionContainerFile, CutForeignAndHeaderOnlyFilesAreToldApart)
{
    const Bytes whole = fromHex(kInfoContainerHex);
    Bytes headerOnly(whole.begin(), whole.begin() + 24);
    // With the total at 0, the 24 bytes present are all that the header promises. Left at its old
    // value, the header would announce a chunk that is not there.
    headerOnly[8] = 0;  // chunk total 0
    Bytes chunkMagic = whole;
    std::memcpy(chunkMagic.data(), "ZCNK", 4);
    Bytes reversed = whole;
    std::memcpy(reversed.data(), "TCVQ", 4);
    Bytes shortHeader(whole.begin(), whole.begin() + 20);
    const struct Row {
        const char* name;
        Bytes bytes;
        bool opens;
        bool complete;
        bool infoReads;
        uint64_t infoSize;  // what the read reports, also when it gives null
        // The form is checked for the files that fail to open too, where the flag has to be false.
        bool reversedForm;
    } rows[] = {
        {"whole", whole, true, true, true, 8, false},
        {"last byte cut off", Bytes(whole.begin(), whole.end() - 1), true, false, false, 8, false},
        // The entry stays listed under the part of its name that was read.
        {"cut inside the name", Bytes(whole.begin(), whole.begin() + 50), true, false, false, 0, false},
        {"cut inside the chunk fields", Bytes(whole.begin(), whole.begin() + 40), false, false, false, 0, false},
        {"header only", headerOnly, false, true, false, 0, false},
        {"header cut short", shortHeader, false, false, false, 0, false},
        {"chunk magic as file magic", chunkMagic, false, false, false, 0, false},
        {"reversed form", reversed, true, true, true, 8, true},
        {"three bytes", Bytes{'Q', 'V', 'C'}, false, false, false, 0, false},
        {"empty", Bytes{}, false, false, false, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder and container for each row, so that no entry, flag or path from the row
        // before can influence the result.
        ContentFolder folder;
        const std::string path = folder.write("c.qvxp", row.bytes);
        CExpansionContainerFile container;
        EXPECT_EQ(container.open(path.c_str()) != nullptr, row.opens);
        EXPECT_EQ(container.checkMagic(), row.complete);
        EXPECT_EQ(container.reversedForm, row.reversedForm);
        uint64_t size = 0;
        EXPECT_EQ(readBytes(container, ".info", &size).has_value(), row.infoReads);
        // With the last byte gone the read gives null but reports 8, the size in the chunk's
        // fields. With the name cut after two bytes, no entry is called ".info" and the size is 0.
        EXPECT_EQ(size, row.infoSize);
    }
    CExpansionContainerFile missing;
    EXPECT_EQ(missing.open("/nonexistent/folder/c.qvxp"), nullptr);
    EXPECT_FALSE(missing.checkMagic());
}

// Each file holds a sound chunk, the chunk under test and another sound chunk. The walk finds the
// next chunk through the current one's length, so once a chunk is refused "c.txt" cannot be
// reached, while "a.txt" has to stay listed and readable.
TEST(CExpansionContainerFile, HostileChunksEndTheWalkWithTheEarlierEntriesKept)
{
    const Chunk good{"a.txt", bytesOf("first")};
    const Chunk after{"c.txt", bytesOf("third")};
    const struct Row {
        const char* name;
        // The numbers after the data replace, in order, the chunk length, name length, data offset
        // and data size; -1 keeps the true value. For "b.txt" with two bytes the true values are
        // 32, 5, 30 and 2. A data size of 3 therefore ends at 33, one past the chunk, and so does
        // an offset of 31.
        Chunk hostile;
        // The row with data past the file still lists "b.txt", because its fields agree with each
        // other: offset 30 plus the size equals the chunk length. The walk stops after it, since
        // the next chunk would lie beyond the end of the file. The longest name accepted is 2,047
        // bytes.
        std::vector<std::string> listed;
    } rows[] = {
        {"chunk length 0", {"b.txt", bytesOf("xx"), 0}, {"a.txt"}},
        {"chunk length below the name", {"b.txt", bytesOf("xx"), 24 + 5}, {"a.txt"}},
        {"name length 2,048", {"b.txt", bytesOf("xx"), -1, 2048}, {"a.txt"}},
        {"name length 0xFFFFFFFF", {"b.txt", bytesOf("xx"), -1, 0xFFFFFFFF}, {"a.txt"}},
        {"data size past the chunk", {"b.txt", bytesOf("xx"), -1, -1, -1, 3}, {"a.txt"}},
        {"data offset past the chunk", {"b.txt", bytesOf("xx"), -1, -1, 31, -1}, {"a.txt"}},
        {"data size past the file", {"b.txt", bytesOf("xx"), 0xFFFFFFF0, -1, -1, 0xFFFFFFF0 - 30}, {"a.txt", "b.txt"}},
        {"sound chunk", {"b.txt", bytesOf("xx")}, {"a.txt", "b.txt", "c.txt"}},
        {"name of 2,047 bytes", {std::string(2047, 'n'), bytesOf("xx")}, {"a.txt", std::string(2047, 'n'), "c.txt"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ContentFolder folder;
        const std::string path = folder.write("c.qvxp", containerBytes({good, row.hostile, after}));
        CExpansionContainerFile container;
        // The result is not asserted, as the list below shows what the walk kept.
        container.open(path.c_str());
        EXPECT_EQ(entryNames(container), row.listed);
        EXPECT_EQ(readBytes(container, "a.txt"), bytesOf("first"));
    }
}

TEST(CExpansionContainerFile, DataPastTheFilesEndReadsNullAndExtractsNothing)
{
    ContentFolder folder;
    Bytes bytes = containerBytes({{"a.txt", bytesOf("first")}, {"big.wav", Bytes(4000, 7)}});
    // The last chunk is "big.wav", so the cut takes 1,000 of its 4,000 data bytes and leaves its
    // fields and name whole. It can be listed, but not read in full.
    bytes.resize(bytes.size() - 1000);
    const std::string path = folder.write("c.qvxp", bytes);
    CExpansionContainerFile container;
    container.open(path.c_str());
    ASSERT_EQ(entryNames(container), (std::vector<std::string>{"a.txt", "big.wav"}));
    uint64_t size = 0;
    EXPECT_FALSE(readBytes(container, "big.wav", &size).has_value());
    EXPECT_EQ(size, 4000u);

    const std::string target = folder.path("big.wav");
    EXPECT_FALSE(container.extractTo("big.wav", target.c_str()));
    EXPECT_EQ(container.errorText, "Error: cannot extract file from container. Data corrupted!");
    EXPECT_FALSE(std::filesystem::exists(target)) << "no short file is left behind";
    // Extracting a sound entry to the same path shows that the failure left nothing in the way and
    // that a success clears the earlier error text.
    EXPECT_TRUE(container.extractTo("a.txt", target.c_str()));
    EXPECT_EQ(container.errorText, "");
    EXPECT_EQ(folder.read("big.wav"), bytesOf("first"));
}

// Reading needs the full name, so "Presets/Bass" finds nothing, whereas listings and containsPath
// compare the start of the name. Both ignore case and a leading slash in the prefix.
TEST(CExpansionContainerFile, NamesAndPrefixesIgnoreCaseAndListingsSkipEmptyEntries)
{
    ContentFolder folder;
    const std::string path = folder.write(
        "c.qvxp", containerBytes({{".info", bytesOf("Name=X")},
                                  {"Presets/Bass.qrvl", bytesOf("bass")},
                                  {"Presets/Empty.qrvl", {}},
                                  {"PresetsOld/Lead.qrvl", bytesOf("lead")},
                                  {"Shapes/Saw.wt", bytesOf("saw")}}));
    CExpansionContainerFile container;
    ASSERT_NE(container.open(path.c_str()), nullptr);
    EXPECT_EQ(readBytes(container, "PRESETS/bass.qrvl"), bytesOf("bass"));
    EXPECT_FALSE(readBytes(container, "Presets/Bass").has_value());

    // The prefix is plain text, not a folder: "/Presets" also takes in "PresetsOld", and the
    // closing slash in "presets/" is what shuts it out. A null prefix lists each entry that has
    // data.
    const struct Row {
        const char* prefix;
        std::vector<std::string> listed;
    } rows[] = {
        {"/Presets", {"Presets/Bass.qrvl", "PresetsOld/Lead.qrvl"}},
        {"presets/", {"Presets/Bass.qrvl"}},
        {nullptr, {".info", "Presets/Bass.qrvl", "PresetsOld/Lead.qrvl", "Shapes/Saw.wt"}},
        {"Drums", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prefix ? row.prefix : "null");
        // The element put in beforehand shows that getFileList appends to the caller's vector and
        // does not clear it.
        std::vector<std::string> listed{"kept"};
        container.getFileList(listed, row.prefix);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), row.listed.begin(), row.listed.end());
        EXPECT_EQ(listed, expected);
    }
    // "Presets/Empty.qrvl" has no data and is missing from the listings above, yet containsPath
    // finds it.
    EXPECT_TRUE(container.containsPath("/presets/empty"));
    EXPECT_TRUE(container.containsPath("SHAPES"));
    EXPECT_FALSE(container.containsPath("Samples"));
}

// In the rows with plain names, an entry goes when the name after it starts with its own name and
// a slash, in the same case. With "A", "B", "B/x" the "B" is dropped, while "A" stays because "B"
// is not below it. The first entry and nested folder entries are kept.
TEST(CExpansionContainerFile, FolderEntriesOfTheTopLevelAreDroppedUnlessFirst)
{
    const struct Row {
        const char* name;
        std::vector<std::string> stored;
        std::vector<std::string> listed;
    } rows[] = {
        {"top-level folder entry", {".info", "Presets", "Presets/a.qrvl"}, {".info", "Presets/a.qrvl"}},
        {"folder entry first", {"Presets", "Presets/a.qrvl"}, {"Presets", "Presets/a.qrvl"}},
        {"nested folder entry stays", {".info", "Sub/Presets", "Sub/Presets/a.qrvl"}, {".info", "Sub/Presets", "Sub/Presets/a.qrvl"}},
        // A name ending in '/' is stored without bytes, as a folder entry.
        {"double slash folder entry", {".info", "a//", "c.txt"}, {".info", "c.txt"}},
        {"double slash in a file's name", {".info", "a//b", "c.txt"}, {".info", "a//b", "c.txt"}},
        {"case differs", {".info", "presets", "Presets/a.qrvl"}, {".info", "presets", "Presets/a.qrvl"}},
        {"two in a row", {".info", "A", "B", "B/x"}, {".info", "A", "B/x"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Chunk> chunks;
        // Folder entries without a closing slash get one byte of data, so their removal cannot be
        // explained by empty data. back() needs a name that is not empty.
        for (const std::string& name : row.stored)
            chunks.push_back({name, bytesOf(name.back() == '/' ? "" : "d")});
        ContentFolder folder;
        const std::string path = folder.write("c.qvxp", containerBytes(chunks));
        CExpansionContainerFile container;
        container.open(path.c_str());
        EXPECT_EQ(entryNames(container), row.listed);
    }
}

TEST(CExpansionContainerFile, OpeningAgainReplacesTheEntriesAndClosingKeepsThePath)
{
    ContentFolder folder;
    const std::string first = folder.write("a.qvxp", containerBytes({{"a.txt", bytesOf("one")}}));
    // The "pad" entry moves "a.txt" to a different position than in the first file, so a position
    // left over from the first open would read the wrong bytes.
    const std::string second = folder.write("b.qvxp", containerBytes({{"pad", Bytes(100, 0)}, {"a.txt", bytesOf("two")}}));
    CExpansionContainerFile container;
    container.open(first.c_str());
    container.open(second.c_str());
    EXPECT_EQ(entryNames(container), (std::vector<std::string>{"pad", "a.txt"}));
    EXPECT_EQ(readBytes(container, "a.txt"), bytesOf("two"));

    // Closing drops the entries, and reads and extractions fail from then on. The path is kept,
    // and checkMagic still gives its answer for that file.
    container.close();
    EXPECT_EQ(container.getPath(), second);
    EXPECT_EQ(container.getFirstEntry(), nullptr);
    EXPECT_FALSE(readBytes(container, "a.txt").has_value());
    EXPECT_FALSE(container.extractTo("a.txt", folder.path("out").c_str()));
    EXPECT_TRUE(container.checkMagic());
}

TEST(CExpansionContainerFile, ExtractionCopiesThroughItsBlockAndReportsWhatFailed)
{
    ContentFolder folder;
    // The size spans several copy blocks. The i / 251 term shifts the pattern as it goes, so a
    // block written twice or in the wrong order would not match.
    Bytes large(300000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const std::string path = folder.write("c.qvxp", containerBytes({{"Samples/Long.wav", large}, {"b", bytesOf("b")}}));
    CExpansionContainerFile container;
    ASSERT_NE(container.open(path.c_str()), nullptr);
    std::vector<uint64_t> reads;
    container.setExtractReadObserver([&](uint64_t bytes) { reads.push_back(bytes); });

    // The existing file is longer than the entry, so a copy that failed to shorten it would leave
    // 100,000 old bytes at the end.
    folder.writeText("out/Long.wav", std::string(400000, 'x'));
    ASSERT_TRUE(container.extractTo("samples/long.WAV", folder.path("out/Long.wav").c_str()));
    // 300,000 bytes make two full blocks of 131,070 and a rest of 37,860. The check comes before
    // the later extractions because the observer stays set and could add to the vector.
    EXPECT_EQ(reads, (std::vector<uint64_t>{131070, 131070, 37860}));
    EXPECT_EQ(folder.read("out/Long.wav"), large) << "an existing file is replaced";

    const struct Row {
        const char* name;
        const char* entry;
        std::string destination;
        const char* error;
    } rows[] = {
        {"no such entry", "Samples/Other.wav", folder.path("out/o.wav"),
         "Error: cannot extract file from container. Data corrupted!"},
        {"destination folder missing", "b", folder.path("missing/b"),
         "Error: cannot write the file.\nPlease make sure that the destination folder is writable\nand has enough "
         "free space"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(container.extractTo(row.entry, row.destination.c_str()));
        EXPECT_EQ(container.errorText, row.error);
        EXPECT_FALSE(std::filesystem::exists(row.destination));
    }
    {
        // The limit is below one block of 131,070 bytes, so the very first write already falls
        // short. The inner braces end the limit object before the checks that follow.
        FileSizeLimit limit(100000);
        EXPECT_FALSE(container.extractTo("Samples/Long.wav", folder.path("out/cut.wav").c_str()));
    }
    EXPECT_EQ(container.errorText,
              "Error: cannot write the file.\nPlease make sure that the destination folder is writable\nand has enough free space");
    EXPECT_FALSE(std::filesystem::exists(folder.path("out/cut.wav")));
}

// A refused entry must not spoil the file: entries added before and after it have to be readable
// once finish has succeeded. Adding or finishing without a successful create is refused, and so is
// a second finish.
TEST(CExpansionContainerFile, TheWriterRefusesWhatItCannotWriteWhole)
{
    ContentFolder folder;
    CExpansionContainerFile idle;
    EXPECT_FALSE(idle.addEntry("a", "x", 1));
    EXPECT_FALSE(idle.finish());
    EXPECT_FALSE(idle.create(folder.path("missing/c.qvxp").c_str(), false));
    EXPECT_FALSE(idle.addEntry("a", "x", 1));

    const std::string path = folder.path("c.qvxp");
    const Bytes large(8000, 5);
    CExpansionContainerFile writer;
    ASSERT_TRUE(writer.create(path.c_str(), true));
    EXPECT_TRUE(writer.addEntry("small", "abc", 3));
    // The same bound as in the reader: 2,048 bytes is one too many, so the writer produces no name
    // that the walk would stop at.
    EXPECT_FALSE(writer.addEntry(std::string(2048, 'n').c_str(), "x", 1));
    {
        FileSizeLimit limit(4096);
        // The 8,000 data bytes cannot fit under the limit of 4,096. The reader below finds no
        // trace of this entry and still reads "after" correctly, so the partly written chunk does
        // not disturb what comes next.
        EXPECT_FALSE(writer.addEntry("large", large.data(), large.size()));
    }
    // An empty name and a null pointer are accepted when the size is 0, and the entry is listed
    // under its empty name.
    EXPECT_TRUE(writer.addEntry("", nullptr, 0));
    EXPECT_TRUE(writer.addEntry("after", "def", 3));
    EXPECT_TRUE(writer.finish());
    EXPECT_FALSE(writer.finish());

    CExpansionContainerFile reader;
    ASSERT_NE(reader.open(path.c_str()), nullptr);
    EXPECT_TRUE(reader.reversedForm);
    EXPECT_EQ(entryNames(reader), (std::vector<std::string>{"small", "", "after"}));
    EXPECT_EQ(readBytes(reader, "after"), bytesOf("def"));

    CExpansionContainerFile cut;
    ASSERT_TRUE(cut.create(folder.path("cut.qvxp").c_str(), false));
    ASSERT_TRUE(cut.addEntry("a", "abc", 3));
    {
        // The limit is set after the entry was added, so the failure falls to finish, whose
        // 24-byte header does not fit into 10 bytes.
        FileSizeLimit limit(10);
        EXPECT_FALSE(cut.finish()) << "the final header falls short";
    }
}

}  // namespace
