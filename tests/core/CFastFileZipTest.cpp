/*
 * Checks the zip side of Core::CFastFile by building small archives in a temporary folder, opening
 * them from disk, memory or a module resource, and comparing what comes back. An open call hands
 * out the first node of a linked list in archive order; reading, matching and extraction then work
 * by name, pattern or node. Much of it concerns input that must be refused: damaged data, false
 * sizes, names that climb out of the target and encrypted entries. Helpers turn lists, entries and
 * folder trees into plain strings and vectors, so one comparison covers a whole result.
 */
#include "CORE/CFastFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "ZipFixtures.h"
#include "platform/os/OsResources.h"
#include "platform/trex/TRex.h"
#include "support/AllocationWatch.h"

namespace {

using Entry = Core::CFastFile::ZipEntry;

// Text that deflates well but spans several 16 KiB extraction chunks.
std::string longText(size_t bytes, uint32_t seed)
{
    std::string text;
    uint32_t state = seed;
    while (text.size() < bytes) {
        // The state wraps at 32 bits and the shift by 20 leaves numbers from 0 to 4095, so the
        // lines differ while the same seed repeats the same text on every run.
        state = state * 1664525u + 1013904223u;
        text += "line " + std::to_string(state >> 20) + " of the fixture\n";
    }
    // The loop stops at or past the wanted length, so the last line is cut to make the size exact.
    // The chunk counts checked further down rest on this.
    text.resize(bytes);
    return text;
}

// Follows the next links from the given node. A null entry gives an empty vector, so the result of
// a failed open can be passed straight in.
std::vector<std::string> namesOf(const Entry* entry)
{
    std::vector<std::string> names;
    for (; entry; entry = entry->next)
        names.emplace_back(entry->name);
    return names;
}

// Returns "<null>" for a refused entry, which keeps it apart from an empty entry that reads as "".
// The buffer from read_entry_name belongs to the caller and is released with free.
std::string readEntry(Core::CFastFile& file, const char* name)
{
    // The odd start value proves that a refused read sets the size to 0 itself instead of leaving
    // the variable alone.
    uint64_t size = 99;
    void* data = file.read_entry_name(name, &size);
    if (!data) {
        EXPECT_EQ(size, 0u) << name;
        return "<null>";
    }
    std::string text(static_cast<const char*>(data), size);
    std::free(data);
    return text;
}

// Every file and folder below root, relative to it, in sorted order.
std::vector<std::string> treeOf(const std::filesystem::path& root)
{
    std::vector<std::string> paths;
    // Folders get a trailing '/', as zip names do, so a folder left behind without files in it
    // still shows up in a comparison.
    for (const auto& item : std::filesystem::recursive_directory_iterator(root))
        paths.push_back(std::filesystem::relative(item.path(), root).string() + (item.is_directory() ? "/" : ""));
    // Directory iteration has no set order, so only the sorted list can be compared with a fixed
    // one.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder
// member and the same bigText.
class CFastFileZip : public ::testing::Test {
protected:
    coretest::TemporaryFolder folder{"quorvel-zip"};
    // 100,000 bytes make six full 16 KiB chunks (98,304 bytes) and a seventh of 1,696.
    const std::string bigText = longText(100000, 7);

    // A fixture of stored and deflated entries in nested folders, with an empty file.
    std::string writeMixedArchive()
    {
        const std::string path = folder / "mixed.zip";
        // The third field chooses deflate over plain storage. Tests depend on this order, both for
        // the listing and for which entry a pattern meets first.
        ziptest::writeZip(path, {{"readme.txt", "stored text", false},
                                 {"docs/Import.txt", "deflated text deflated text", true},
                                 {"docs/deep/big.txt", bigText, true},
                                 {"docs/empty.txt", "", false}});
        return path;
    }
};

TEST_F(CFastFileZip, ListsAndReadsFromDiskAndMemory)
{
    const std::string path = writeMixedArchive();
    // Declared outside the loop so that the bytes outlive each CFastFile opened on them.
    const std::string bytes = coretest::readWholeFile(path);
    for (bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "memory" : "disk");
        Core::CFastFile file;
        const Entry* first =
            fromMemory ? file.open_zip_memory(bytes.data(), bytes.size()) : file.open_zip_path(path.c_str());
        // ASSERT leaves the test on failure, which protects the lines below that follow first
        // without checking it.
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(namesOf(first),
                  (std::vector<std::string>{"readme.txt", "docs/Import.txt", "docs/deep/big.txt", "docs/empty.txt"}));
        EXPECT_EQ(first->stored, 1);
        EXPECT_EQ(first->next->stored, 0);
        EXPECT_EQ(first->next->next->uncompressed_size, bigText.size());
        EXPECT_LT(first->next->next->compressed_size, bigText.size());
        // 11 for "stored text", 27 for the deflated line, 0 for the empty file and 100,000 for
        // bigText give 100,038.
        EXPECT_EQ(file.total_uncompressed_size(), 11 + 27 + bigText.size());

        EXPECT_EQ(readEntry(file, "readme.txt"), "stored text");
        EXPECT_EQ(readEntry(file, "DOCS/import.TXT"), "deflated text deflated text") << "names compare without case";
        EXPECT_EQ(readEntry(file, "docs/deep/big.txt"), bigText);
        EXPECT_EQ(readEntry(file, "docs/empty.txt"), "");
        EXPECT_EQ(readEntry(file, "missing.txt"), "<null>");

        uint64_t size = 0;
        // read_entry builds the name from a format, here "docs/Import.txt", whereas
        // read_entry_name takes the finished name.
        void* formatted = file.read_entry("docs/%s.txt", &size, "Import");
        ASSERT_NE(formatted, nullptr);
        EXPECT_EQ(size, 27u);
        std::free(formatted);

        // One leading '/' is accepted although the archive's own name has none.
        EXPECT_TRUE(file.has_entry("/docs/Import.txt"));
        EXPECT_FALSE(file.has_entry("/docs/import.txt")) << "has_entry respects case";
    }
}

TEST_F(CFastFileZip, PatternsMatchWholeNames)
{
    const std::string path = writeMixedArchive();
    Core::CFastFile file;
    ASSERT_NE(file.open_zip_path(path.c_str()), nullptr);
    // A leading '#' turns the name into a pattern. All three docs entries match this one, and
    // docs/Import.txt comes first in the archive.
    EXPECT_EQ(readEntry(file, "#docs/.*\\.txt"), "deflated text deflated text") << "first match in archive order";
    EXPECT_EQ(readEntry(file, "#.*me.txt"), "stored text");
    EXPECT_EQ(readEntry(file, "#docs"), "<null>") << "a pattern must match the whole name";
    // An unclosed set or group is reported by exception, not by the null result that a missing
    // entry gives.
    EXPECT_THROW(file.read_entry_name("#docs/[", nullptr), TRexParseException);
    // extract_matching takes its pattern without the '#'. The pattern has to be parsed before any
    // output is made, or the folder check below would find more than the archive.
    EXPECT_THROW(file.extract_matching(folder.str().c_str(), "(", false), TRexParseException);
    EXPECT_EQ(treeOf(folder.path()), (std::vector<std::string>{"mixed.zip"})) << "nothing written before the throw";
}

TEST_F(CFastFileZip, ListsFilesUnderAFolder)
{
    ziptest::writeZip(folder / "tree.zip",
                      {{"sub/", "", false}, {"sub/a.txt", "a"}, {"sub/b/c.txt", "c"}, {"subway.txt", "w"}});
    Core::CFastFile file;
    ASSERT_NE(file.open_zip_path((folder / "tree.zip").c_str()), nullptr);
    std::vector<std::string> names = {"kept"};
    // Matches are appended, so "kept" survives. The '/' at the end of the filter keeps subway.txt
    // out, and the entry "sub/" is skipped because it is empty.
    file.list_entries_matching(names, "/sub/");
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "sub/a.txt", "sub/b/c.txt"}));
    names.clear();
    file.list_entries_matching(names, nullptr);
    EXPECT_EQ(names.size(), 3u) << "every non-empty entry";
}

TEST_F(CFastFileZip, DataDescriptorsOpenThroughTheCentralDirectory)
{
    folder.write("src/a.txt", bigText);
    folder.write("src/sub/deeper/b.txt", "inner");
    folder.write("src/stored.bin", "kept as it is");
    folder.write("src/sub/empty.txt", "");
    int status = -1;
    // -n .bin: the zip tool stores those files instead of deflating them.
    const std::string bytes = ziptest::runZipTool(
        folder / "src", {"-r", "-n", ".bin", "-", "a.txt", "sub", "stored.bin"}, true, status);
    ASSERT_EQ(status, 0);
    const std::string path = folder.write("streamed.zip", bytes);

    for (const bool fromDisk : {true, false}) {
        SCOPED_TRACE(fromDisk ? "from disk" : "from memory");
        Core::CFastFile file;
        const Entry* first =
            fromDisk ? file.open_zip_path(path.c_str()) : file.open_zip_memory(bytes.data(), bytes.size());
        ASSERT_NE(first, nullptr);
        std::vector<std::string> names = namesOf(first);
        // Only the set of names matters here. The copy is sorted, while the list itself keeps its
        // order for the search further down.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "stored.bin", "sub/", "sub/deeper/", "sub/deeper/b.txt",
                                                   "sub/empty.txt"}))
            << "folders and empty files are listed as the record walk lists them";
        EXPECT_TRUE(file.has_entry("sub/empty.txt"));
        EXPECT_EQ(readEntry(file, "a.txt"), bigText);
        EXPECT_EQ(readEntry(file, "sub/deeper/b.txt"), "inner");
        EXPECT_EQ(readEntry(file, "sub/empty.txt"), "");

        const Entry* stored = first;
        while (stored && std::strcmp(stored->name, "stored.bin") != 0)
            stored = stored->next;
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->stored, 1) << "stored entries are recorded as stored";
        EXPECT_EQ(readEntry(file, "stored.bin"), "kept as it is");
        const std::string target = folder / "stored-out.bin";
        // An empty callback is allowed when no progress is wanted; 0 means success.
        EXPECT_EQ(file.extract_entry_to_file(stored, target.c_str(), {}), 0);
        EXPECT_EQ(coretest::readWholeFile(target), "kept as it is");

        // Each pass gets its own folder, so files from the disk pass can't satisfy the checks of
        // the memory pass.
        const std::string out = folder.makeFolder(fromDisk ? "out-disk" : "out-memory");
        // The count covers a.txt, sub/deeper/b.txt and sub/empty.txt. Folders made on the way are
        // not counted, and stored.bin does not match.
        EXPECT_EQ(file.extract_matching(out.c_str(), ".*\\.txt", false), 3);
        EXPECT_EQ(treeOf(out), (std::vector<std::string>{"a.txt", "sub/", "sub/deeper/", "sub/deeper/b.txt",
                                                         "sub/empty.txt"}));
        EXPECT_EQ(coretest::readWholeFile(std::filesystem::path(out) / "sub/deeper/b.txt"), "inner");
    }

    // Bytes that are no archive at all still give nothing from memory.
    const std::string junk(300, 'j');
    Core::CFastFile file;
    EXPECT_EQ(file.open_zip_memory(junk.data(), junk.size()), nullptr);
    EXPECT_EQ(file.get_state(), Core::CFastFile::kStateNoArchive);
    EXPECT_FALSE(file.is_open());
}

TEST_F(CFastFileZip, FilesOfUnlistedFoldersAreExtractedIntoThem)
{
    folder.write("src/sub/deeper/c.txt", "c");
    int status = -1;
    // -D: the archive has no folder entries.
    ziptest::runZipTool(folder / "src", {"-r", "-D", "../flat.zip", "sub"}, false, status);
    ASSERT_EQ(status, 0);
    Core::CFastFile file;
    ASSERT_NE(file.open_zip_path((folder / "flat.zip").c_str()), nullptr);
    const std::string out = folder.makeFolder("out");
    // The single entry is sub/deeper/c.txt, so both parent folders have to be created from its
    // name alone.
    EXPECT_EQ(file.extract_matching(out.c_str(), ".*", false), 1);
    EXPECT_EQ(coretest::readWholeFile(folder / "out/sub/deeper/c.txt"), "c");
}

TEST_F(CFastFileZip, DeclaredSizesBeyondTheArchiveAreRefusedUnread)
{
    // Local records followed by an end record, so the record walk lists them as they are.
    auto record = [](const char* name, uint16_t method, uint32_t packed, uint32_t unpacked, const std::string& data) {
        // A local record header has 30 fixed bytes, followed by the name and the data. Fields not
        // set below, the checksum among them, stay zero.
        std::string bytes(30, '\0');
        // Writes the low bytes first, as zip requires: put(4, 20, 2) stores 0x14 and then 0x00.
        auto put = [&](size_t at, uint32_t value, int width) {
            for (int k = 0; k < width; ++k)
                bytes[at + size_t(k)] = static_cast<char>(value >> (8 * k));
        };
        put(0, 0x04034b50, 4);
        put(4, 20, 2);
        put(8, method, 2);
        put(18, packed, 4);
        put(22, unpacked, 4);
        put(26, static_cast<uint32_t>(std::strlen(name)), 2);
        return bytes + name + data;
    };
    // An end record without a comment is 22 bytes long. Its entry counts stay zero, so the two
    // entries can only be found through their local records.
    std::string endRecord(22, '\0');
    endRecord.replace(0, 4, "PK\x05\x06", 4);
    const std::string deflated = ziptest::rawDeflate(std::string(64, 'x'));
    // The packed sizes are true, but both entries claim 4,294,967,280 unpacked bytes. One is
    // deflated and one stored, so both read paths meet the false size.
    const std::string bytes = record("huge.bin", 8, static_cast<uint32_t>(deflated.size()), 0xfffffff0u, deflated) +
                              record("stored.bin", 0, 5, 0xfffffff0u, "abcde") + endRecord;
    Core::CFastFile file;
    ASSERT_NE(file.open_zip_memory(bytes.data(), bytes.size()), nullptr);
    for (const char* name : {"huge.bin", "stored.bin"}) {
        SCOPED_TRACE(name);
        // Created after the archive is open and anew for each name, so only the blocks of this one
        // read are measured.
        testsupport::AllocationWatch watch;
        EXPECT_EQ(readEntry(file, name), "<null>");
        // A null result alone doesn't show when the entry was refused. The limit of 65,536 bytes
        // shows that no buffer of the declared size was requested first.
        if (testsupport::AllocationWatch::available()) {
            EXPECT_LT(watch.largestBlock(), 64 * 1024u) << "the archive holds " << bytes.size() << " bytes";
        }
    }
}

TEST_F(CFastFileZip, StoredEntriesAreCopiedNotInflated)
{
    // Stored bytes that are not a deflate stream: inflating them would fail.
    const std::string data = longText(40000, 3);
    ziptest::writeZip(folder / "stored.zip", {{"data.txt", data, false}});
    const std::string bytes = coretest::readWholeFile(folder / "stored.zip");
    // Bytes in front of the first record defeat the record walk, so the central directory is read.
    const std::string prefixed = folder.write("prefixed.zip", "SFX stub bytes.." + bytes);
    for (const std::string& path : {folder / "stored.zip", prefixed}) {
        SCOPED_TRACE(path);
        Core::CFastFile file;
        const Entry* entry = file.open_zip_path(path.c_str());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->stored, 1);
        std::vector<float> progress;
        const std::string target = folder / "out.txt";
        EXPECT_EQ(file.extract_entry_to_file(entry, target.c_str(), [&](float done) { progress.push_back(done); }), 0);
        EXPECT_EQ(coretest::readWholeFile(target), data);
        // 40,000 bytes are written as 16,384, 16,384 and 7,232, so the reports are about 0.41,
        // 0.82 and 1.0.
        ASSERT_EQ(progress.size(), 3u) << "one report per 16 KiB chunk";
        EXPECT_FLOAT_EQ(progress.back(), 1.0f);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }
}

TEST_F(CFastFileZip, ExtractsDeflatedEntriesInChunks)
{
    ziptest::writeZip(folder / "big.zip", {{"big.txt", bigText}});
    Core::CFastFile file;
    const Entry* entry = file.open_zip_path((folder / "big.zip").c_str());
    ASSERT_NE(entry, nullptr);
    std::vector<float> progress;
    const std::string target = folder / "big.txt";
    EXPECT_EQ(file.extract_entry_to_file(entry, target.c_str(), [&](float done) { progress.push_back(done); }), 0);
    EXPECT_EQ(coretest::readWholeFile(target), bigText);
    // Seven is the fewest chunks that can hold the text. It is a lower bound because inflating may
    // also hand over a chunk that is not full.
    EXPECT_GE(progress.size(), 7u) << "100,000 bytes come out in 16 KiB chunks";
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);

    // The three failures have their own codes: -1 for a null entry, -3 for a target that can't be
    // written, here because its folder is missing, and -2 for an object with no open archive.
    EXPECT_EQ(file.extract_entry_to_file(nullptr, target.c_str(), {}), -1);
    EXPECT_EQ(file.extract_entry_to_file(entry, (folder / "missing/folder/x.txt").c_str(), {}), -3);
    Core::CFastFile closed;
    EXPECT_EQ(closed.extract_entry_to_file(entry, target.c_str(), {}), -2);
}

TEST_F(CFastFileZip, ChecksumMismatchesAreRefused)
{
    const std::string path = folder / "damaged.zip";
    // The fourth field asks for a wrong checksum. The entry data itself is left as given, so only
    // a comparison of checksums can reveal the damage.
    ziptest::writeZip(path, {{"good.txt", "good data"},
                             {"bad-stored.txt", "stored data", false, true},
                             {"bad-deflated.txt", bigText, true, true}});
    const std::string bytes = coretest::readWholeFile(path);
    const std::string prefixed = folder.write("damaged-prefixed.zip", "0123456789abcdef" + bytes);
    for (const std::string& archive : {path, prefixed}) {
        SCOPED_TRACE(archive);
        Core::CFastFile file;
        const Entry* first = file.open_zip_path(archive.c_str());
        ASSERT_NE(first, nullptr);
        // Damaged entries are still listed; they are refused only when read. The assertion also
        // protects the two next steps below.
        ASSERT_EQ(namesOf(first).size(), 3u);
        EXPECT_EQ(readEntry(file, "good.txt"), "good data");
        EXPECT_EQ(readEntry(file, "bad-stored.txt"), "<null>");
        EXPECT_EQ(readEntry(file, "bad-deflated.txt"), "<null>");

        // Written again for each archive, so both passes start from the same old content.
        const std::string old = folder.write("keep.txt", "old content");
        for (const Entry* bad : {first->next, first->next->next}) {
            EXPECT_EQ(file.extract_entry_to_file(bad, old.c_str(), {}), -3);
            EXPECT_EQ(coretest::readWholeFile(old), "old content") << "the old file stays whole";
        }
        const std::string out = folder.makeFolder("out");
        // A bad entry does not stop the run: good.txt is extracted and counted, and the other two
        // are passed over.
        EXPECT_EQ(file.extract_matching(out.c_str(), ".*", false), 1);
        EXPECT_EQ(treeOf(out), (std::vector<std::string>{"good.txt"})) << "no partial or temporary files remain";
        // The second archive must find an empty folder, otherwise its tree could hold files from
        // the first pass.
        std::filesystem::remove_all(out);
    }
}

TEST_F(CFastFileZip, FailedExtractionLeavesNoPartialFile)
{
    // A deflated entry whose stream breaks off after more than one chunk of output.
    ziptest::writeZip(folder / "whole.zip", {{"big.txt", bigText}});
    std::string bytes = coretest::readWholeFile(folder / "whole.zip");
    Core::CFastFile probe;
    const Entry* entry = probe.open_zip_memory(bytes.data(), bytes.size());
    ASSERT_NE(entry, nullptr);
    // The position is taken from the entry while probe is still open. After close, entry is not
    // used again until the next open gives it a new value.
    const size_t middle = entry->data_offset + entry->compressed_size / 2;
    probe.close();
    // Inverting 64 bytes halfway through the packed data lets the first chunks come out properly
    // before the stream fails, so there is partial output to discard.
    for (size_t k = middle; k < middle + 64; ++k)
        bytes[k] = static_cast<char>(bytes[k] ^ 0xff);
    const std::string path = folder.write("broken.zip", bytes);

    Core::CFastFile file;
    entry = file.open_zip_path(path.c_str());
    ASSERT_NE(entry, nullptr);
    const std::string target = folder.write("big.txt", "previous version");
    std::vector<float> progress;
    EXPECT_LT(file.extract_entry_to_file(entry, target.c_str(), [&](float done) { progress.push_back(done); }), 0);
    EXPECT_EQ(coretest::readWholeFile(target), "previous version");
    // The listing covers the whole folder, so a temporary file left beside the target would show
    // up here.
    EXPECT_EQ(treeOf(folder.path()), (std::vector<std::string>{"big.txt", "broken.zip", "whole.zip"}));
}

TEST_F(CFastFileZip, HostileNamesStayInsideTheTarget)
{
    const std::string path = folder / "hostile.zip";
    ziptest::writeZip(path, {{"/absolute.txt", "x"},
                             {"\\absolute-back.txt", "x"},
                             {"C:drive.txt", "x"},
                             {"c:\\drive-back.txt", "x"},
                             {"../up.txt", "x"},
                             {"..\\up-back.txt", "x"},
                             {"inner/../../up-nested.txt", "x"},
                             {"inner\\..\\..\\up-nested-back.txt", "x"},
                             {"../escape/", "", false},
                             {"inner/", "", false},
                             {"inner/ok.txt", "fine"},
                             {"top.txt", "top"},
                             {"dir/..", "x"},
                             {"dir/.", "x"}});
    Core::CFastFile file;
    ASSERT_NE(file.open_zip_path(path.c_str()), nullptr);
    // Two levels are used so that a name climbing one step out of b lands in a, where the tree
    // check below sees it.
    const std::string target = folder.makeFolder("a/b");

    // Only inner/ok.txt and top.txt count. The folder entry "inner/" is not counted, and the
    // refused "dir/.." and "dir/." don't even leave a dir folder behind.
    EXPECT_EQ(file.extract_matching(target.c_str(), ".*", false), 2);
    EXPECT_EQ(treeOf(folder / "a"), (std::vector<std::string>{"b/", "b/inner/", "b/inner/ok.txt", "b/top.txt"}));

    std::filesystem::remove_all(folder / "a");
    folder.makeFolder("a/b");
    // Flat: only the part after the last '/' counts, so "../up.txt" lands inside as "up.txt",
    // while "..", "." and the '\\' forms stay out.
    EXPECT_EQ(file.extract_matching(target.c_str(), ".*", true), 5);
    EXPECT_EQ(treeOf(folder / "a"), (std::vector<std::string>{"b/", "b/absolute.txt", "b/ok.txt", "b/top.txt",
                                                              "b/up-nested.txt", "b/up.txt"}));
    std::vector<std::string> top;
    // This iterator does not descend, so it shows just what lies directly in the temporary folder,
    // one level above a.
    for (const auto& item : std::filesystem::directory_iterator(folder.path()))
        top.push_back(item.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"a", "hostile.zip"})) << "nothing beside the archive and the target";
}

TEST_F(CFastFileZip, ExtractsFoldersFromTheZipTool)
{
    folder.write("src/a.txt", "a");
    folder.write("src/sub/b.txt", "b");
    folder.write("src/sub/deeper/c.txt", "c");
    int status = -1;
    ziptest::runZipTool(folder / "src", {"-r", "../tree.zip", "a.txt", "sub"}, false, status);
    ASSERT_EQ(status, 0);
    Core::CFastFile file;
    ASSERT_NE(file.open_zip_path((folder / "tree.zip").c_str()), nullptr);
    const std::string out = folder.makeFolder("out");
    // Without -D the archive has folder entries too. They don't match the pattern, yet the folders
    // appear because the files need them.
    EXPECT_EQ(file.extract_matching(out.c_str(), ".*\\.txt", false), 3);
    EXPECT_EQ(treeOf(out),
              (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt", "sub/deeper/", "sub/deeper/c.txt"}));
    EXPECT_EQ(coretest::readWholeFile(folder / "out/sub/deeper/c.txt"), "c");

    // A file replaced by extraction takes the new content.
    folder.write("out/a.txt", "old");
    EXPECT_EQ(file.extract_matching(out.c_str(), "a\\.txt", false), 1);
    EXPECT_EQ(coretest::readWholeFile(folder / "out/a.txt"), "a");
}

TEST_F(CFastFileZip, FlatExtractionKeepsTheLaterOfTwoNames)
{
    ziptest::writeZip(folder / "twins.zip", {{"one/same.txt", "first"}, {"two/same.txt", "second"}});
    Core::CFastFile file;
    ASSERT_NE(file.open_zip_path((folder / "twins.zip").c_str()), nullptr);
    const std::string out = folder.makeFolder("out");
    // Both entries are written in archive order and both count, though the second replaces the
    // first and one file remains.
    EXPECT_EQ(file.extract_matching(out.c_str(), ".*", true), 2);
    EXPECT_EQ(treeOf(out), (std::vector<std::string>{"same.txt"}));
    EXPECT_EQ(coretest::readWholeFile(folder / "out/same.txt"), "second");
}

TEST_F(CFastFileZip, EncryptedEntriesAreLeftOut)
{
    ziptest::writeZip(folder / "some.zip", {{"secret.txt", "hidden", true, false, "password"}, {"open.txt", "visible"}});
    ziptest::writeZip(folder / "all.zip", {{"secret.txt", "hidden", true, false, "password"}});
    Core::CFastFile file;
    // The encrypted entry comes first in the archive, so the returned node is the first readable
    // entry and not simply the first record.
    EXPECT_EQ(namesOf(file.open_zip_path((folder / "some.zip").c_str())), (std::vector<std::string>{"open.txt"}));
    EXPECT_EQ(readEntry(file, "open.txt"), "visible");
    // Null here means that nothing can be listed, not that opening failed; is_open tells the two
    // cases apart.
    EXPECT_EQ(file.open_zip_path((folder / "all.zip").c_str()), nullptr);
    EXPECT_TRUE(file.is_open()) << "the archive stays open with an empty list";
}

TEST_F(CFastFileZip, EndRecordDecidesWhetherAnArchiveOpens)
{
    const std::string bytes = coretest::readWholeFile(writeMixedArchive());
    Core::CFastFile file;
    const std::string trailing = bytes + "trailing bytes after the end record";
    // The end record need not be the last thing in the data: all four entries are found in spite
    // of the text behind it.
    EXPECT_EQ(namesOf(file.open_zip_memory(trailing.data(), trailing.size())).size(), 4u);
    // The local records are still complete in this copy, so finding entries is not enough to
    // accept an archive.
    const std::string cut = bytes.substr(0, bytes.size() - 22);  // without the end record
    EXPECT_EQ(file.open_zip_memory(cut.data(), cut.size()), nullptr);
    EXPECT_EQ(file.get_state(), Core::CFastFile::kStateNoArchive);
    EXPECT_EQ(file.open_zip_memory("", 0), nullptr);
    const std::string junk = "not an archive at all";
    EXPECT_EQ(file.open_zip_path(folder.write("junk.zip", junk).c_str()), nullptr);
    // After a failed open the total is 0, not the 100,038 of the archive opened first on the same
    // object.
    EXPECT_EQ(file.total_uncompressed_size(), 0u);
}

TEST_F(CFastFileZip, ScrambledArchivesReadWithTheirSeed)
{
    const std::string path = writeMixedArchive();
    std::string bytes = coretest::readWholeFile(path);
    const std::string scrambled = folder / "scrambled.zip";
    {
        // The inner scope ends the writer's life before the other objects open the file it wrote.
        Core::CFastFile writer;
        writer.set_xor_seed(0x1234567);
        ASSERT_EQ(writer.write_all_path(scrambled.c_str(), bytes.data(), bytes.size(), 0), bytes.size());
    }
    Core::CFastFile plain, unseeded, seeded;
    // The seed has to be set before opening, because even the first look at the archive needs it.
    // Without it the file is not recognised as a zip.
    seeded.set_xor_seed(0x1234567);
    EXPECT_EQ(unseeded.open_zip_path(scrambled.c_str()), nullptr);
    EXPECT_EQ(namesOf(seeded.open_zip_path(scrambled.c_str())), namesOf(plain.open_zip_path(path.c_str())));
    EXPECT_EQ(readEntry(seeded, "docs/deep/big.txt"), bigText);
    const std::string out = folder.makeFolder("out");
    // The second node is docs/Import.txt, so extraction by node is checked with a seed as well as
    // reading by name.
    EXPECT_EQ(seeded.extract_entry_to_file(seeded.get_entries()->next, (folder / "out/import.txt").c_str(), {}), 0);
    EXPECT_EQ(coretest::readWholeFile(folder / "out/import.txt"), "deflated text deflated text");
}

TEST_F(CFastFileZip, OpensModuleResources)
{
    // Static, so the bytes remain valid after the test for as long as the registration may refer
    // to them.
    static const std::string bytes = coretest::readWholeFile(writeMixedArchive());
    os::registerResource("ZIPTEST_MIXED", bytes.data(), bytes.size());
    Core::CFastFile file;
    // The formatted name is "ziptest_mixed" while the resource was registered in capitals, so the
    // lookup ignores case.
    EXPECT_EQ(namesOf(file.open_zip_resource(nullptr, "ziptest_%s", "mixed")).size(), 4u);
    EXPECT_EQ(readEntry(file, "readme.txt"), "stored text");
    EXPECT_EQ(file.open_zip_resource_path(nullptr, "ziptest_missing"), nullptr);
}

}  // namespace
