/*
 * Saves data stores as bytes, files and streams, loads them into a second store and compares the
 * entries or the bytes. A plain form is a magic, three header words and then the records; a
 * compressed form has another magic and packs what follows it into a blob with a 16-byte header of
 * its own. The damage tests patch such forms at fixed offsets, so they depend on that layout. One
 * rule runs through the loading tests: input that yields no bytes leaves the old entries alone,
 * while input with bytes replaces them even when nothing in it can be read.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CFileDataStream.h"
#include "CORE/CompressedBlob.h"
#include "CORE/CMemoryDataStream.h"
#include "DataStoreTestSupport.h"

// The compressed form and the file and stream operations of the data store.

namespace {

using Core::CDataStore;
using coretest::Bytes;
using coretest::putWord;
using coretest::wordAt;
using datastoretest::entryCount;
using datastoretest::loadExact;
using datastoretest::saved;
using datastoretest::valueOf;

// A preset-like store: repetitive values that compress well.
void fillPreset(CDataStore& store)
{
    // The folder set here applies to the calls after it, so it has to be set anew in each round.
    // Each oscillator gets its own letter, 'b' to 'i', so values that land in the wrong folder are
    // noticed. Eight folders with two keys each make 16 entries.
    for (int osc = 1; osc <= 8; ++osc) {
        store.set_folder("osc/osc%i/parameters", osc);
        store.set_string("table", std::string(600, static_cast<char>('a' + osc)));
        store.set_text("name", "Wavetable");
    }
}

void expectPreset(CDataStore& store)
{
    EXPECT_EQ(entryCount(store), 16);
    for (int osc = 1; osc <= 8; ++osc) {
        store.set_folder("osc/osc%i/parameters", osc);
        EXPECT_EQ(valueOf(store, "table"), std::string(600, static_cast<char>('a' + osc))) << osc;
        EXPECT_EQ(valueOf(store, "name"), "Wavetable") << osc;
    }
}

// ---------------------------------------------------------------------------------------------
// Compressed form

TEST(CDataStoreFile, EmptyCompressedStoreKeepsThePlainHeaderWords)
{
    CDataStore store(CDataStore::kFlagCompress);
    const Bytes form = saved(store);
    // The 12 header bytes would grow as a blob, so they stay as they are behind "corZ".
    const Bytes expected{'c', 'o', 'r', 'Z', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(form, expected);
    CDataStore reader;
    // Loading a valid form without records must still remove this entry.
    reader.set_text("old", "x");
    loadExact(reader, form, form.size());
    EXPECT_EQ(entryCount(reader), 0);
}

TEST(CDataStoreFile, CompressedAndScrambledFormsRoundTrip)
{
    struct Row {
        const char* name;
        int flags;
    };
    const Row rows[] = {
        {"compressed", CDataStore::kFlagCompress},
        {"compressed_and_scrambled", CDataStore::kFlagCompress | CDataStore::kFlagScramble},
        {"scrambled", CDataStore::kFlagScramble},
    };
    // Written without flags, this form is the yardstick for how much compression saves.
    CDataStore plainWriter;
    fillPreset(plainWriter);
    const Bytes plainForm = saved(plainWriter);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDataStore writer(row.flags);
        fillPreset(writer);
        const Bytes form = saved(writer);
        const bool compressed = (row.flags & CDataStore::kFlagCompress) != 0;
        EXPECT_EQ(std::string(form.begin(), form.begin() + 4), compressed ? "corZ" : "core");
        if (compressed) {
            EXPECT_LT(form.size(), plainForm.size() / 4);  // 16 runs of repeated bytes pack tightly
        }

        // Scrambling leaves the magic unchanged, so the reader is given that flag itself.
        CDataStore reader(row.flags & CDataStore::kFlagScramble);  // compression is seen by the magic
        loadExact(reader, form, form.size());
        expectPreset(reader);
        // The reader was created without the compress flag and loading does not stand in for it
        // here; this has to be set before saving to get the compressed form again.
        reader.set_compress(compressed);
        // Equal bytes also mean that the entries kept their order through the load.
        EXPECT_EQ(saved(reader), form);  // the loaded store saves the same bytes again
    }
}

TEST(CDataStoreFile, CompressedFormHoldsABlobBehindTheMagic)
{
    CDataStore store(CDataStore::kFlagCompress);
    fillPreset(store);
    const Bytes form = saved(store);
    CDataStore plain;
    fillPreset(plain);
    const Bytes plainForm = saved(plain);
    // The blob starts at byte 4 with its own magic, followed by three words: its header length at
    // 8, the expanded size at 12 and the packed size at 16. The packed data begins at 4 + 16 = 20,
    // hence the 20 in the last check.
    EXPECT_EQ(std::string(form.begin() + 4, form.begin() + 8), "ZROC");
    EXPECT_EQ(wordAt(form, 8), 16u);
    EXPECT_EQ(wordAt(form, 12), plainForm.size() - 4);  // everything behind the magic
    EXPECT_EQ(wordAt(form, 16), form.size() - 20);
}

TEST(CDataStoreFile, StoredBlobInsideCorZIsRead)
{
    CDataStore plain;
    plain.set_folder("f");
    plain.set_text("k", "stored");
    const Bytes plainForm = saved(plain);
    // In lower case the blob's magic marks content that is stored as it is, so both size words
    // carry the same number.
    Bytes form{'c', 'o', 'r', 'Z', 'z', 'r', 'o', 'c'};
    const uint32_t content = static_cast<uint32_t>(plainForm.size() - 4);
    // Makes room for the three words, which are written in place at offsets 8, 12 and 16.
    form.resize(20);
    putWord(form, 8, 16);
    putWord(form, 12, content);
    putWord(form, 16, content);
    // The plain form's own magic is left out, since "corZ" takes its place.
    form.insert(form.end(), plainForm.begin() + 4, plainForm.end());
    CDataStore reader;
    loadExact(reader, form, form.size());
    reader.set_folder("f");
    EXPECT_EQ(valueOf(reader, "k"), "stored");
}

// Damage of a compressed form. None may read outside the input (ASan) or leave a partial
// expansion behind; a blob that does not expand loads nothing.
struct CompressedDamage {
    const char* name;
    void (*damage)(Bytes& form);
    // True if the whole preset must still load; false means that the store must end up with no
    // entries, not with some of them.
    bool loads;
};

// The rows patch the blob header by offset: 8 is the header length and 12 the expanded size. The
// huge size is chosen near the 32-bit limit: 0xFFFFFFF0 plus the 16 header bytes wraps to 0. Bytes
// after the blob do no harm, because the packed size says where its data ends.
const CompressedDamage kCompressedDamage[] = {
    {"intact", [](Bytes&) {}, true},
    {"stream_bytes_flipped", [](Bytes& f) { f[f.size() / 2] ^= 0x5A; }, false},
    {"stream_cut", [](Bytes& f) { f.erase(f.end() - 10, f.end()); }, false},
    {"uncompressed_size_too_small", [](Bytes& f) { putWord(f, 12, wordAt(f, 12) - 100); }, false},
    {"uncompressed_size_huge", [](Bytes& f) { putWord(f, 12, 0xFFFFFFF0u); }, false},
    {"blob_header_length_wrong", [](Bytes& f) { putWord(f, 8, 20); }, false},
    {"stored_blob_longer_than_input", [](Bytes& f) { std::memcpy(f.data() + 4, "zroc", 4); }, false},
    {"trailing_bytes", [](Bytes& f) { f.insert(f.end(), 8, 0xEE); }, true},
};

TEST(CDataStoreFile, DamagedCompressedFormsOnTableOfCases)
{
    CDataStore writer(CDataStore::kFlagCompress);
    fillPreset(writer);
    const Bytes form = saved(writer);
    for (const CompressedDamage& row : kCompressedDamage) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh copy, so damage does not add up from row to row.
        Bytes damaged = form;
        row.damage(damaged);
        CDataStore reader;
        loadExact(reader, damaged, damaged.size());
        if (row.loads)
            expectPreset(reader);
        else
            EXPECT_EQ(entryCount(reader), 0);
    }
}

// A compressed form whose expanded content is itself cut or odd: the records before the first
// one that does not fit whole load, as from the same plain form, and nothing of that one.
constexpr size_t kRecordBytes = 4 + 1 + 1 + 1 + 1 + 4 + 100;  // "subc", "f", one-letter key, 100 bytes
// A record takes 112 bytes, so the form is 16 + 4 x 112 = 464 bytes long.
constexpr size_t kPlainBytes = 16 + 4 * kRecordBytes;

// Start of a record, counted from 0: record 2 begins at 16 + 224 = 240. Inside a record, byte 4 is
// a name length, the value's length word is at 8 and the value starts at 12.
size_t recordAt(int record) { return 16 + kRecordBytes * static_cast<size_t>(record); }

struct ExpandedContentCase {
    const char* name;
    void (*change)(Bytes& plain);
    // Each letter is a key whose value must load, and the number of letters is the expected entry
    // count.
    const char* keysLoaded;
};

// The changes are made to the plain form, before it is compressed. For example, a payload word of
// 3 x 112 + 20 = 356 ends 20 bytes into the fourth record, so "d" must stay out although its bytes
// are present. Loading stops at the first bad record: with record 1 spoiled only "a" remains, even
// though the records after it are intact.
const ExpandedContentCase kExpandedContent[] = {
    {"intact", [](Bytes&) {}, "abcd"},
    {"content_ends_inside_the_last_value", [](Bytes& p) { p.resize(recordAt(3) + 12 + 50); }, "abc"},
    {"content_ends_between_records", [](Bytes& p) { p.resize(recordAt(2)); }, "ab"},
    {"content_ends_inside_a_name", [](Bytes& p) { p.resize(recordAt(1) + 5); }, "a"},
    {"payload_word_ends_inside_a_record", [](Bytes& p) { putWord(p, 12, 3 * kRecordBytes + 20); }, "abc"},
    {"a_value_longer_than_the_payload", [](Bytes& p) { putWord(p, recordAt(2) + 8, 1000); }, "ab"},
    {"a_record_without_its_magic", [](Bytes& p) { p[recordAt(2)] = 'x'; }, "ab"},
    {"a_name_longer_than_the_store_keeps", [](Bytes& p) { p[recordAt(1) + 4] = 65; }, "a"},
    {"header_version_wrong", [](Bytes& p) { putWord(p, 4, 9); }, ""},
    {"content_shorter_than_the_header_words", [](Bytes& p) { p.resize(10); }, ""},
};

TEST(CDataStoreFile, CompressedContentThatEndsEarlyOrOddlyOnTableOfCases)
{
    CDataStore writer;
    writer.set_folder("f");
    // The records follow this order, and the table relies on it: record 0 holds "a" and record 3
    // holds "d".
    for (const char key : {'a', 'b', 'c', 'd'})
        writer.set_string(std::string(1, key).c_str(), std::string(100, key));
    const Bytes plain = saved(writer);
    // Ties the computed offsets to the real form; if the record layout changes, the test stops
    // here instead of patching the wrong bytes.
    ASSERT_EQ(plain.size(), kPlainBytes);
    for (const ExpandedContentCase& row : kExpandedContent) {
        SCOPED_TRACE(row.name);
        Bytes content = plain;
        row.change(content);
        // Compressed behind "corZ", the blob stating the whole plain form's size.
        uLongf packed = compressBound(static_cast<uLong>(content.size() - 4));
        Bytes form(4 + Core::kBlobHeaderBytes + packed);
        // packed goes in as the room available and comes out as the length written, so the form
        // can only be cut to size after this call. The content is taken from byte 4 on, without
        // the magic.
        ASSERT_EQ(compress2(form.data() + 20, &packed, content.data() + 4, content.size() - 4, 9), Z_OK);
        form.resize(20 + packed);
        std::memcpy(form.data(), "corZZROC", 8);
        putWord(form, 8, Core::kBlobHeaderBytes);
        // The stated size stays 460 even for rows that shorten the content. Cut inside the last
        // value, the content expands to 410 bytes, and the records that are complete must load all
        // the same. This differs from a cut zlib stream, which loads nothing.
        putWord(form, 12, static_cast<uint32_t>(kPlainBytes - 4));
        putWord(form, 16, static_cast<uint32_t>(packed));

        CDataStore reader;
        reader.set_text("old", "x");
        loadExact(reader, form);
        const std::string keys = row.keysLoaded;
        EXPECT_EQ(entryCount(reader), static_cast<int>(keys.size()));
        reader.set_folder("f");
        for (const char key : keys)
            EXPECT_EQ(valueOf(reader, std::string(1, key).c_str()), std::string(100, key)) << key;
        // The earlier entry has to go in each row, including those where no record loads.
        EXPECT_FALSE(reader.has_key("old"));
    }
}

TEST(CDataStoreFile, EveryTruncationOfACompressedFormStaysInside)
{
    CDataStore writer(CDataStore::kFlagCompress | CDataStore::kFlagScramble);
    fillPreset(writer);
    const Bytes form = saved(writer);
    // Runs through each length from 0 to one byte short of the whole form, so the cuts fall in the
    // magic, in the blob header and in the packed data.
    for (size_t cut = 0; cut < form.size(); ++cut) {
        SCOPED_TRACE(cut);
        // Has the flag the form was written with, so a missing flag cannot be the reason why
        // nothing loads.
        CDataStore reader(CDataStore::kFlagScramble);
        loadExact(reader, form, cut);
        EXPECT_EQ(entryCount(reader), 0);  // a cut zlib stream never expands
    }
}

// ---------------------------------------------------------------------------------------------
// Files

TEST(CDataStoreFile, FileRoundTrip)
{
    coretest::TemporaryFolder folder;
    CDataStore writer(CDataStore::kFlagCompress | CDataStore::kFlagScramble);
    fillPreset(writer);
    const std::string path = folder / "preset.qrvl";
    ASSERT_TRUE(writer.save_to_file(path.c_str()));
    const std::string onDisk = coretest::readWholeFile(path);
    const Bytes form = saved(writer);
    // The file holds the same bytes as the form in memory, with nothing added before or after it.
    EXPECT_EQ(Bytes(onDisk.begin(), onDisk.end()), form);

    CDataStore reader(CDataStore::kFlagScramble);
    EXPECT_TRUE(reader.load_from_file(path.c_str()));
    expectPreset(reader);
}

TEST(CDataStoreFile, PathsAreTakenLiterally)
{
    coretest::TemporaryFolder folder;
    CDataStore writer;
    writer.set_text("k", "v");
    // set_folder takes a printf-style pattern, but a path must not be treated as one: used as a
    // format, the %s, %d and %n in this name would ask for arguments that are not there.
    const std::string path = folder / "100%s %d %n.qrvl";
    ASSERT_TRUE(writer.save_to_file(path.c_str()));
    CDataStore reader;
    ASSERT_TRUE(reader.load_from_file(path.c_str()));
    EXPECT_EQ(valueOf(reader, "k"), "v");
}

TEST(CDataStoreFile, UnreadableOrEmptyFilesKeepTheEntries)
{
    coretest::TemporaryFolder folder;
    CDataStore store;
    store.set_text("kept", "yes");
    // A missing file, a file of zero bytes and a folder yield no content, so each load returns
    // false before the entries are touched.
    EXPECT_FALSE(store.load_from_file((folder / "missing.qrvl").c_str()));
    EXPECT_FALSE(store.load_from_file(folder.write("empty.qrvl", "").c_str()));
    EXPECT_FALSE(store.load_from_file(folder.str().c_str()));  // a folder
    EXPECT_EQ(valueOf(store, "kept"), "yes");

    // The folders in this path do not exist, and saving reports failure.
    EXPECT_FALSE(store.save_to_file((folder / "no/such/folder/x.qrvl").c_str()));
}

TEST(CDataStoreFile, FilesThatHoldNoFormFailWithTheStoreEmpty)
{
    coretest::TemporaryFolder folder;
    struct Row {
        const char* name;
        std::string content;
    };
    // The binary rows pass their length explicitly, because a string built from the bare literal
    // would end at the first zero byte.
    const Row rows[] = {
        {"text", "This is a text file, not a preset.\n"},
        {"short_core", "core"},
        {"wrong_header_words", std::string("core\x09\0\0\0\0\0\0\0\0\0\0\0", 16)},
        {"corZ_that_does_not_expand", std::string("corZZROC\x10\0\0\0\xFF\0\0\0\x04\0\0\0garbage!", 28)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDataStore store;
        store.set_text("old", "entry");
        // Unlike a file of zero bytes, these files deliver content, so the old entry is gone
        // although the load fails.
        EXPECT_FALSE(store.load_from_file(folder.write(row.name, row.content).c_str()));
        EXPECT_EQ(entryCount(store), 0);
    }
}

TEST(CDataStoreFile, FormOfAnEmptyStoreLoadsAsSuccess)
{
    coretest::TemporaryFolder folder;
    // An empty store saves as 16 bytes with either flag value, but the magic differs, so both ways
    // of reading the header are covered.
    for (int flags : {0, CDataStore::kFlagCompress}) {
        SCOPED_TRACE(flags);
        CDataStore empty(flags);
        const std::string path = folder / "empty-store.qrvl";
        ASSERT_TRUE(empty.save_to_file(path.c_str()));
        CDataStore reader;
        reader.set_text("old", "entry");
        // Success depends on a valid header and not on the number of entries; this is what
        // separates an empty store from the files without a form, which also leave no entries.
        EXPECT_TRUE(reader.load_from_file(path.c_str()));
        EXPECT_EQ(entryCount(reader), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Streams

TEST(CDataStoreFile, LoadsFromMemoryAndFileStreams)
{
    CDataStore writer(CDataStore::kFlagCompress);
    fillPreset(writer);
    Bytes form = saved(writer);

    // Created as kBorrowed over the buffer of form, which stays alive and unchanged while the
    // stream is read.
    Core::CMemoryDataStream memory(form.data(), static_cast<int32_t>(form.size()), Core::CMemoryDataStream::kBorrowed);
    CDataStore fromMemory;
    fromMemory.load_from_stream(&memory);
    expectPreset(fromMemory);

    coretest::TemporaryFolder folder;
    const std::string path = folder / "state.bin";
    ASSERT_TRUE(writer.save_to_file(path.c_str()));
    Core::CFileDataStream file;
    ASSERT_TRUE(file.open(path.c_str()));
    CDataStore fromFile;
    fromFile.load_from_stream(&file);
    expectPreset(fromFile);
}

TEST(CDataStoreFile, EmptyStreamKeepsTheEntries)
{
    // C++ has no arrays of length zero, so one byte provides a valid address and the stream is
    // told that its size is 0.
    uint8_t none[1] = {0};
    Core::CMemoryDataStream empty(none, 0, Core::CMemoryDataStream::kBorrowed);
    CDataStore store;
    store.set_text("kept", "yes");
    store.load_from_stream(&empty);
    // A null stream counts as one without content: the call returns and the entries stay.
    store.load_from_stream(nullptr);
    EXPECT_EQ(valueOf(store, "kept"), "yes");

    Core::CFileDataStream closed;  // size -1
    store.load_from_stream(&closed);
    EXPECT_EQ(valueOf(store, "kept"), "yes");
}

// Claims more bytes than it delivers.
class ShortStream : public Core::IStreamInterface {
public:
    explicit ShortStream(Bytes content) : content_(std::move(content)) {}
    bool supports_write() const override { return false; }
    // Hands out at most what it holds and returns that number. It keeps no position, so a second
    // call would deliver the same bytes from the start again.
    int32_t read(void* buffer, int32_t count) override
    {
        const int32_t n = std::min(count, static_cast<int32_t>(content_.size()));
        std::memcpy(buffer, content_.data(), static_cast<size_t>(n));
        return n;
    }
    int32_t write(const void*, int32_t) override { return 0; }
    // Seeking fails, so a loader cannot measure or rewind this stream and has to go by size() and
    // the result of read().
    int32_t seek(int32_t, int32_t) override { return -1; }
    bool at_end() const override { return false; }
    // States 1000 bytes more than read() can deliver; the loader must use the count that read()
    // returns as the length of the form.
    int32_t size() const override { return static_cast<int32_t>(content_.size()) + 1000; }

private:
    Bytes content_;
};

TEST(CDataStoreFile, StreamThatDeliversLessThanItsSizeLoadsWhatCame)
{
    CDataStore writer;
    fillPreset(writer);
    ShortStream stream(saved(writer));
    CDataStore reader;
    // If this entry survived the load, the count in expectPreset would be 17 instead of 16.
    reader.set_text("old", "entry");
    reader.load_from_stream(&stream);
    expectPreset(reader);
}

}  // namespace
