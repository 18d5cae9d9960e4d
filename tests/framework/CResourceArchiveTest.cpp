/*
 * Packs files into resource archives, reads them back from memory and checks that damaged archives
 * are refused without large allocations. Well-formed archives come from resourcetest::packFiles or
 * from addFile followed by WriteResourceArchive; forms that the packer would not write come from
 * handBuiltArchive, which takes raw directory entries. Reading goes through the constructor, which
 * accepts or refuses the directory as a whole, and then through extract, which judges one entry at
 * a time. Buffers that extract hands out belong to the archive until they are released or the
 * archive is destroyed.
 */
#include "framework/CResourceArchive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "CORE/CFastFile.h"
#include "ResourceTestSupport.h"
#include "framework/ResourceFormat.h"
#include "support/AllocationWatch.h"

namespace {

using resourcetest::Files;

// Extracts one entry as a string and turns a null result into "<null>", so a missing entry differs
// from an empty file. Use it only on an archive that opened: otherwise extract leaves the size at
// -7 and the check for 0 fails.
std::string extracted(Ostra::CResourceArchive& archive, const char* name)
{
    // The odd start value shows whether extract really wrote a size of 0 on failure.
    int32_t size = -7;
    void* data = archive.extract(name, &size);
    if (!data) {
        EXPECT_EQ(size, 0) << name;
        return "<null>";
    }
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

// A stored archive built by hand around raw directory entries, for damaged and edge forms.
std::string handBuiltArchive(const std::vector<Ostra::ResourceEntry>& entries, const std::string& data,
                             int32_t extraTableBytes = 0)
{
    // The entries go in as they lie in memory, so sizeof(ResourceEntry) is the size of an entry in
    // the archive too.
    std::string table(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(Ostra::ResourceEntry));
    // The extra zeros are compressed with the table but not counted in its declared size at 28, so
    // the directory inflates longer than it claims.
    table.append(static_cast<size_t>(extraTableBytes), '\0');
    uLongf packedLength = compressBound(table.size());
    std::string packed(packedLength, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength, reinterpret_cast<const Bytef*>(table.data()),
              table.size(), 9);
    // compress2 has replaced the upper bound in packedLength with the real length; without the
    // cut, leftover zeros would stand between the directory and the data.
    packed.resize(packedLength);
    std::string archive(40, '\0');
    archive.replace(0, 9, "RESOURCE2");
    resourcetest::putInt32(archive, 12, 20);
    resourcetest::putInt32(archive, 16, 8192);
    // The packed table starts at 40 and the data at 40 + packed size, which is this value counted
    // from offset 20.
    resourcetest::putInt32(archive, 24, static_cast<int32_t>(20 + packed.size()));
    resourcetest::putInt32(archive, 28, static_cast<int32_t>(entries.size() * sizeof(Ostra::ResourceEntry)));
    resourcetest::putInt32(archive, 32, static_cast<int32_t>(packed.size()));
    resourcetest::putInt32(archive, 36, static_cast<int32_t>(entries.size()));
    return archive + packed + data;
}

// Describes a block kept without compression, which a compressed size of -1 marks. The offset
// counts from the start of the data, not of the archive. The name must be at most 255 bytes, as
// strcpy does not check the field.
Ostra::ResourceEntry storedEntry(const char* name, int32_t size, int32_t offset)
{
    Ostra::ResourceEntry entry{};
    std::strcpy(entry.name, name);
    entry.unpackedSize = size;
    entry.compressedSize = -1;
    entry.offset = offset;
    return entry;
}

// XORs a whole block, starting with mask A at its first byte and alternating with mask B. Applying
// it again restores the bytes. Blocks that lie side by side must be scrambled one by one, because
// the alternation restarts with each.
std::string scrambled(std::string bytes)
{
    Ostra::xorMaskBytes(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    return bytes;
}

class CResourceArchiveTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so each one works in a folder object of its
    // own.
    coretest::TemporaryFolder folder{"quorvel-resources"};
};

TEST_F(CResourceArchiveTest, PackedFilesReadBackByName)
{
    const std::string text(5000, 't');
    const std::string noise = resourcetest::randomBytes(3000, 11);
    const std::string bytes = resourcetest::packFiles(
        folder, {{"skins/factory.zip", text}, {"Sounds/Hum 50hz.wav", noise}, {"language/de/tooltip.txt", ""}});
    // The length 10 is spelled out because a string made from the bare literal would stop before
    // the NUL that belongs to the tag.
    ASSERT_EQ(bytes.compare(0, 10, std::string("RESOURCE2\0", 10)), 0);
    EXPECT_EQ(resourcetest::getInt32(bytes, 12), 20);
    EXPECT_EQ(resourcetest::getInt32(bytes, 16), 8192);

    Ostra::CResourceArchive archive(bytes.data(), static_cast<int64_t>(bytes.size()));
    ASSERT_EQ(archive.getEntryCount(), 3);
    EXPECT_STREQ(archive.getEntry(0)->name, "skins/factory.zip");
    EXPECT_GT(archive.getEntry(0)->compressedSize, 0) << "text compresses";
    EXPECT_EQ(archive.getEntry(1)->compressedSize, -1) << "noise gains nothing and is stored";
    EXPECT_EQ(archive.getEntry(2)->compressedSize, -1) << "an empty file is stored";
    // The first block starts at offset 0, so its compressed size is also the offset of the second.
    EXPECT_EQ(archive.getEntry(1)->offset, archive.getEntry(0)->compressedSize) << "blocks follow without gaps";
    EXPECT_EQ(archive.getEntry(3), nullptr);
    EXPECT_EQ(archive.getEntry(-1), nullptr);

    EXPECT_EQ(extracted(archive, "SKINS/FACTORY.ZIP"), text) << "names compare without case";
    EXPECT_EQ(extracted(archive, "sounds/hum 50HZ.wav"), noise);
    int32_t size = -1;
    // An empty file gives a non-null buffer and size 0, while an unknown name gives null and size
    // 0; only the pointer tells them apart.
    void* empty = archive.extract("language/de/tooltip.txt", &size);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(extracted(archive, "missing"), "<null>");
    // The stored block really is scrambled in the archive.
    EXPECT_EQ(bytes.find(noise.substr(0, 64)), std::string::npos);
}

TEST_F(CResourceArchiveTest, AddFileNamesAndRefusals)
{
    Ostra::CResourceArchive packer;
    const std::string path = folder.write("nested/Roboto-Bold.ttf", "font bytes");
    // Without a name the entry takes the last part of the path, so "nested/" does not appear in
    // the archive.
    EXPECT_TRUE(packer.addFile(path.c_str(), nullptr));
    EXPECT_FALSE(packer.addFile((folder / "missing.ttf").c_str(), "missing.ttf"));
    EXPECT_FALSE(packer.addFile(folder.makeFolder("a-folder").c_str(), "folder")) << "a folder is no file";
    EXPECT_FALSE(packer.addFile(path.c_str(), std::string(256, 'n').c_str())) << "names hold at most 255 bytes";
    // The name field has 256 bytes, so 255 characters and the NUL just fit.
    EXPECT_TRUE(packer.addFile(path.c_str(), std::string(255, 'n').c_str()));
    const std::string archivePath = folder / "out.res";
    ASSERT_EQ(packer.WriteResourceArchive(archivePath.c_str(), false).code, 0);
    EXPECT_EQ(packer.getEntryCount(), 0) << "writing empties the packer";

    const std::string bytes = coretest::readWholeFile(archivePath);
    Ostra::CResourceArchive archive(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Of the five calls above two succeeded; the refused ones left no entry behind.
    ASSERT_EQ(archive.getEntryCount(), 2);
    EXPECT_STREQ(archive.getEntry(0)->name, "Roboto-Bold.ttf");
    EXPECT_EQ(extracted(archive, "roboto-bold.ttf"), "font bytes");
}

TEST_F(CResourceArchiveTest, WriterReportsFailures)
{
    Ostra::CResourceArchive packer;
    packer.addFile(folder.write("a.txt", "a").c_str(), "a.txt");
    const std::string unwritable = folder / "no/such/folder/out.res";
    const Core::CResult result = packer.WriteResourceArchive(unwritable.c_str(), false);
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.message.find(unwritable), std::string::npos) << result.message;
    // A folder cannot be opened as the output file. Unlike the case above, this asks only for some
    // nonzero code.
    EXPECT_NE(packer.WriteResourceArchive(folder.makeFolder("is-a-folder").c_str(), true).code, 0);
}

TEST_F(CResourceArchiveTest, HeaderFormHoldsTheSameBytes)
{
    const Files files = {{"a.txt", std::string(700, 'a')}, {"b.bin", resourcetest::randomBytes(50, 3)}};
    const std::string binary = resourcetest::packFiles(folder, files, false, "binary.res");
    const std::string header = resourcetest::packFiles(folder, files, true, "header.h");

    const std::string opening = "unsigned char kResource[] = {\n";
    ASSERT_EQ(header.compare(0, opening.size(), opening), 0);
    const std::string closing = "};\nunsigned int kResource_size = " + std::to_string(binary.size()) + ";\n";
    ASSERT_GE(header.size(), closing.size());
    EXPECT_EQ(header.substr(header.size() - closing.size()), closing);
    // Parsing the items back and comparing them with the binary form covers each byte, so the text
    // checks here only need to look at the layout.
    EXPECT_EQ(resourcetest::parseHeaderItems(header), binary);

    // 15 items to a line, the count running on over header, directory and data blocks.
    size_t fullLines = 0;
    // Each item ends in a comma, the last one too, and the closing brace follows directly. A
    // partly filled last line therefore contains '}' and ends the loop before it is counted: 100
    // bytes would give 6 full lines and 10 items in front of the brace.
    for (size_t start = opening.size(), end; (end = header.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = header.substr(start, end - start);
        if (line.find('}') != std::string::npos)
            break;
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 15) << line;
        ++fullLines;
    }
    EXPECT_EQ(fullLines, binary.size() / 15);
}

TEST_F(CResourceArchiveTest, HexItemsUseTheCFormat)
{
    Ostra::CResourceArchive packer;
    Core::CFastFile file;
    const std::string path = folder / "items.h";
    ASSERT_TRUE(file.open_path(path.c_str(), Core::CFastFile::kWrite));
    // Zero is the special case: C's "%#x" prints it as plain 0, without the 0x prefix.
    const uint8_t three[] = {0x00, 0x1f, 0xff};
    ASSERT_TRUE(packer.writeHexBytes(three, 3, file));
    // Three items are already on the line, so 12 of these 15 fill it and 3 go to the next. The
    // writer has to remember its position between calls for the break to fall there.
    const std::string fifteen(15, '\x01');
    ASSERT_TRUE(packer.writeHexBytes(reinterpret_cast<const uint8_t*>(fifteen.data()), 15, file));
    file.close();
    EXPECT_EQ(coretest::readWholeFile(path), "unsigned char kResource[] = {\n0,0x1f,0xff,"
                                             "0x1,0x1,0x1,0x1,0x1,0x1,0x1,0x1,0x1,0x1,0x1,0x1,\n0x1,0x1,0x1,");
}

TEST_F(CResourceArchiveTest, CompressionMustGainAByte)
{
    // Noise followed by zeros: the compressed length falls one step at a time as zeros are
    // added, so some length compresses to exactly its own size.
    const std::string noise = resourcetest::randomBytes(300, 5);
    bool found = false;
    // The search ends at the first length that ties. The entry must then be stored, since a
    // compressed block of equal size saves nothing.
    for (size_t zeros = 0; zeros < 400 && !found; ++zeros) {
        const std::string data = noise + std::string(zeros, '\0');
        uLongf length = compressBound(data.size());
        std::string packed(length, '\0');
        compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
                  data.size(), 9);
        if (length != data.size())
            continue;
        found = true;
        const std::string bytes = resourcetest::packFiles(folder, {{"even.bin", data}});
        Ostra::CResourceArchive archive(bytes.data(), static_cast<int64_t>(bytes.size()));
        ASSERT_EQ(archive.getEntryCount(), 1);
        EXPECT_EQ(archive.getEntry(0)->compressedSize, -1);
        EXPECT_EQ(extracted(archive, "even.bin"), data);
    }
    // Without this check the test would pass without testing anything if no length ever tied.
    EXPECT_TRUE(found) << "no length compressed to its own size";
}

TEST_F(CResourceArchiveTest, StoredBlocksAlternateTheMasks)
{
    // Odd length: the last byte sits at an even offset and takes mask A.
    const std::string data = "abcde";
    // The block is the last thing in the archive, so its final byte, 'e' at offset 4, is also the
    // last byte of the whole.
    const std::string bytes = handBuiltArchive({storedEntry("odd.txt", 5, 0)}, scrambled(data));
    EXPECT_EQ(static_cast<uint8_t>(bytes.back()), static_cast<uint8_t>('e' ^ Ostra::kResourceMaskA));
    EXPECT_EQ(static_cast<uint8_t>(bytes[bytes.size() - 2]), static_cast<uint8_t>('d' ^ Ostra::kResourceMaskB));
    Ostra::CResourceArchive archive(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(extracted(archive, "odd.txt"), data);
}

TEST_F(CResourceArchiveTest, DirectoryMayInflateALittleLonger)
{
    const std::vector<Ostra::ResourceEntry> entries = {storedEntry("one", 1, 0), storedEntry("two", 1, 1)};
    // "2" is at offset 0 of its own block and takes mask A; scrambling "12" in one go would give
    // it mask B.
    const std::string data = scrambled("1") + scrambled("2");  // each block scrambled from its own start
    for (const auto& [extra, opens] :
         {std::pair{0, true}, std::pair{20, true}, std::pair{100, true}, std::pair{101, false}}) {
        SCOPED_TRACE(extra);
        const std::string bytes = handBuiltArchive(entries, data, extra);
        Ostra::CResourceArchive archive(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Up to 100 bytes beyond the declared table size are tolerated; at 101 the whole archive
        // is refused, not just its last entry.
        EXPECT_EQ(archive.getEntryCount(), opens ? 2 : 0);
        if (opens) {
            EXPECT_EQ(extracted(archive, "two"), "2");
        }
    }
}

TEST_F(CResourceArchiveTest, NamesEndAtTheirFirstZero)
{
    Ostra::ResourceEntry entry = storedEntry("abc", 3, 0);
    // Writing starts at 4, so the NUL at 3 stays and ends the name in front of the stray text.
    std::memcpy(entry.name + 4, "garbage", 7);
    // Bytes 200 to 255 run to the very end of the field, so code that expected a zero in its last
    // byte would find none.
    std::memset(entry.name + 200, 'x', 56);  // no zero at all near the end of the field
    const std::string bytes = handBuiltArchive({entry}, scrambled("xyz"));
    Ostra::CResourceArchive archive(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_STREQ(archive.getEntry(0)->name, "abc");
    EXPECT_EQ(extracted(archive, "ABC"), "xyz");
}

TEST_F(CResourceArchiveTest, DamagedArchivesGiveNothing)
{
    const std::string good = resourcetest::packFiles(folder, {{"a.txt", std::string(400, 'a')}, {"b.txt", "bb"}});
    // Wrong tag, cut short, and a directory that does not inflate.
    std::string wrongTag = good;
    wrongTag[0] = 'X';
    std::string badDirectory = good;
    // The packed directory starts at 40 with the two-byte zlib header, so byte 44 lies in the
    // compressed data and the tag and sizes still look right.
    badDirectory[44] = static_cast<char>(badDirectory[44] ^ 0xff);
    // The cut at 30 ends inside the 40-byte header, and "RESOURCE" is shorter than the tag itself.
    for (const std::string& bytes : {wrongTag, good.substr(0, 30), badDirectory, std::string("RESOURCE")}) {
        Ostra::CResourceArchive archive(bytes.data(), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(archive.getEntryCount(), 0);
        int32_t size = 5;
        EXPECT_EQ(archive.extract("a.txt", &size), nullptr);
        EXPECT_EQ(size, 5) << "no archive open: the size is left as it was";
    }
    // Blocks that lie outside the archive, and a compressed block that does not inflate.
    const std::string outside = handBuiltArchive(
        {storedEntry("far", 10, 1000), storedEntry("long", 100, 0), storedEntry("ok", 2, 0)}, scrambled("ok"));
    // The directory is sound here, so the archive opens. Each entry is checked only when it is
    // extracted, and "ok" still works beside two entries that point outside the data.
    Ostra::CResourceArchive archive(outside.data(), static_cast<int64_t>(outside.size()));
    EXPECT_EQ(extracted(archive, "far"), "<null>");
    EXPECT_EQ(extracted(archive, "long"), "<null>");
    EXPECT_EQ(extracted(archive, "ok"), "ok");
    Ostra::ResourceEntry broken = storedEntry("broken", 50, 0);
    // A compressed size other than -1 sends the four bytes to the inflater, which cannot read
    // "junk" as zlib data.
    broken.compressedSize = 4;
    const std::string notDeflate = handBuiltArchive({broken}, "junk");
    Ostra::CResourceArchive brokenArchive(notDeflate.data(), static_cast<int64_t>(notDeflate.size()));
    EXPECT_EQ(extracted(brokenArchive, "broken"), "<null>");
}

TEST_F(CResourceArchiveTest, HandedOutBuffersAreReleasedOnce)
{
    const std::string bytes = resourcetest::packFiles(folder, {{"a.txt", "aaaa"}});
    Ostra::CResourceArchive archive(bytes.data(), static_cast<int64_t>(bytes.size()));
    int32_t size = 0;
    void* first = archive.extract("a.txt", &size);
    void* second = archive.extract("a.txt", &size);
    // This compares two buffers that are both still handed out; after the release below, the first
    // address could be used again.
    EXPECT_NE(first, second) << "every call makes a new buffer";
    archive.release(first);
    archive.release(first);  // no longer handed out: ignored
    int local = 0;
    // A pointer that extract never returned must be ignored as well; freeing a stack address would
    // be undefined behaviour.
    archive.release(&local);
    archive.release(nullptr);
    // second is freed with the archive; the leak checker would report it otherwise.
}

TEST_F(CResourceArchiveTest, EmptyArchiveLoadsAsEmpty)
{
    const std::string bytes = resourcetest::packFiles(folder, {});
    Ostra::CResourceArchive archive(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(archive.getEntryCount(), 0);
    // The helper also expects size 0 here, so an archive with no entries counts as open, unlike
    // the damaged ones, which leave the size alone.
    EXPECT_EQ(extracted(archive, "anything"), "<null>");
}

TEST_F(CResourceArchiveTest, HostileSizesAllocateLittle)
{
    const std::string good = handBuiltArchive({storedEntry("ok", 2, 0)}, scrambled("ok"));
    // Directory header fields: block size at 24, table size at 28, packed size at 32, count at 36.
    struct Row {
        const char* name;
        size_t offset;
        int32_t value;
    };
    // Each row changes one field of a working archive. The size 1033 * 40 = 41320 is just more
    // than a packed table of 40 bytes could inflate to at deflate's limit of about 1032 to 1, so
    // it has to be refused from the sizes alone, before a buffer is made for it.
    const Row rows[] = {
        {"table size far beyond what its bytes inflate to", 28, 0x7ffffff0},
        {"table size just past deflate's limit", 28, 1033 * 40},
        {"negative table size", 28, -1},
        {"count beyond the table", 36, 0x7fffffff},
        {"negative count", 36, -5},
        {"packed size beyond the archive", 32, 0x7fffff00},
        {"block size beyond the archive", 24, 0x7fffff00},
        {"block size inside the header", 24, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string bytes = good;
        resourcetest::putInt32(bytes, row.offset, row.value);
        // The watch starts after the input has been copied, and the inner block destroys the
        // archive before the total is read, so the total covers the archive's whole life and not
        // the test's own string.
        testsupport::AllocationWatch watch;
        {
            Ostra::CResourceArchive archive(bytes.data(), static_cast<int64_t>(bytes.size()));
            EXPECT_EQ(archive.getEntryCount(), 0);
            int32_t size = 0;
            EXPECT_EQ(archive.extract("ok", &size), nullptr);
        }
        // The refusals above are checked in any case; only the memory limit depends on the watch
        // being available.
        if (testsupport::AllocationWatch::available()) {
            EXPECT_LT(watch.totalBytes(), 64 * 1024u) << "the input is " << bytes.size() << " bytes";
        }
    }

    // A compressed entry declaring more than its block can inflate to is refused unread.
    Ostra::ResourceEntry huge = storedEntry("huge", 0x7ffffff0, 0);
    // Ten bytes of deflate data can give roughly 10 * 1032 = 10320 bytes, far below the declared
    // 0x7ffffff0.
    huge.compressedSize = 10;
    std::string block(10, '\0');
    const std::string bytes = handBuiltArchive({huge}, block);
    Ostra::CResourceArchive archive(bytes.data(), static_cast<int64_t>(bytes.size()));
    // The directory is valid and the entry is listed; the refusal comes only with the extraction.
    ASSERT_EQ(archive.getEntryCount(), 1);
    // Starting the watch after the archive has opened limits it to what the extraction allocates.
    testsupport::AllocationWatch watch;
    EXPECT_EQ(extracted(archive, "huge"), "<null>");
    if (testsupport::AllocationWatch::available()) {
        EXPECT_LT(watch.largestBlock(), 64 * 1024u);
    }
}

}  // namespace
