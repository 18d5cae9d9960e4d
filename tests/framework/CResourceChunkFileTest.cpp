/*
 * Checks a container of named chunks from both sides: one CResourceChunkFile packs a payload and
 * another loads it, so only the bytes pass between them. Other tests edit integer fields of a
 * packed header at fixed offsets to see what load refuses, or hand raw payloads to parseChunks to
 * see where the walk over the chunks ends. The last one sends a container through a keyed store,
 * written by storePacked and read back by ReadResourceChunk.
 */
#include "framework/CResourceChunkFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "support/AllocationWatch.h"

namespace {

using resourcetest::chunk;

// A keyed store in memory for the container's source and sink.
class MemoryStore : public Ostra::IResourceDataStore {
public:
    // The pointer handed out aims into the map's own string, so it holds only until that key is
    // written again or the store goes. An unknown key leaves both outputs untouched.
    bool getData(const char* key, const uint8_t** data, int32_t* length) override
    {
        const auto found = values.find(key);
        if (found == values.end())
            return false;
        *data = reinterpret_cast<const uint8_t*>(found->second.data());
        *length = static_cast<int32_t>(found->second.size());
        return true;
    }
    void putData(const char* key, const uint8_t* data, int32_t length) override
    {
        // Assigning by length keeps the zero bytes a container header contains, and replaces what
        // the key held before.
        values[key].assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    }
    std::map<std::string, std::string> values;
};

// Packs the payload with a fresh container object and returns the container's bytes.
std::string packed(const std::string& payload)
{
    Ostra::CResourceChunkFile packer;
    const uint8_t* bytes = nullptr;
    const int32_t length = packer.packBytes(reinterpret_cast<const uint8_t*>(payload.data()),
                                            static_cast<int32_t>(payload.size()), &bytes);
    // Copied while packer is still alive, so the result does not depend on how long the packer's
    // pointer stays good.
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

// Takes the bytes by value because load wants a mutable pointer. The copy is gone on return, so
// lookups made afterwards cannot lean on this buffer.
int load(Ostra::CResourceChunkFile& file, std::string bytes)
{
    return file.load(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

std::string found(const Ostra::CResourceChunkFile& file, const char* name)
{
    // A non-null start value, so a null afterwards can only have been written by find. That keeps
    // a missing name apart from an item that is there but empty.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
    const int32_t length = file.find(name, &data);
    if (!data) {
        EXPECT_EQ(length, 0);
        return "<null>";
    }
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
}

}  // namespace

TEST(CResourceChunkFile, PackedPayloadsLoadBack)
{
    // Stored deflate blocks cost 5 bytes per 64 KiB, more than the chunk headers save.
    const std::string noise = resourcetest::randomBytes(4 << 20, 9);
    struct Case {
        const char* name;
        std::string payload;
        int32_t compressedFlag;
    };
    const Case cases[] = {
        {"compressible", chunk("skins/factory.zip", std::string(3000, 'z')) + chunk("second", "2nd"), 1},
        // Noise does not fit the 12 spare bytes for compression, so the payload is stored.
        {"stored", chunk("noise.bin", noise) + chunk("tail", "t"), 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string container = packed(row.payload);
        // The explicit length keeps the two zero bytes that end the tag; a plain C string would
        // stop after eight letters.
        ASSERT_EQ(container.compare(0, 10, std::string("resource\0\0", 10)), 0);
        EXPECT_EQ(resourcetest::getInt32(container, 12), 32);
        EXPECT_EQ(resourcetest::getInt32(container, 16), 4096);
        EXPECT_EQ(resourcetest::getInt32(container, 20), row.compressedFlag);
        EXPECT_EQ(resourcetest::getInt32(container, 28), static_cast<int32_t>(row.payload.size()));
        // This matters most in the stored row, where uncompressed bytes would otherwise show up in
        // the container as they are.
        EXPECT_EQ(container.find(row.payload.substr(0, 16)), std::string::npos) << "the payload is scrambled";

        Ostra::CResourceChunkFile file;
        ASSERT_EQ(load(file, container), 0);
        ASSERT_EQ(file.getItemCount(), 2);
        // Indices start at 0, so with two items index 1 is the last one, and 2 and -1 both lie
        // outside.
        EXPECT_STREQ(file.getItem(1)->name, row.compressedFlag ? "second" : "tail");
        EXPECT_EQ(file.getItem(2), nullptr);
        EXPECT_EQ(file.getItem(-1), nullptr);
    }
    Ostra::CResourceChunkFile file;
    ASSERT_EQ(load(file, packed(cases[0].payload)), 0);
    EXPECT_EQ(found(file, "skins/factory.zip"), std::string(3000, 'z'));
    EXPECT_EQ(found(file, "SKINS/FACTORY.ZIP"), "<null>") << "the container's names respect case";
    EXPECT_EQ(found(file, "second"), "2nd");
}

TEST(CResourceChunkFile, RefusesForeignHeaders)
{
    const std::string good = packed(chunk("a", "data"));
    std::string wrongTag = good;
    wrongTag[7] = 'S';  // "resourcS"
    std::string newer = good;
    resourcetest::putInt32(newer, 16, 4097);
    std::string overlong = good;
    // A container of n bytes has n - 32 after its header, so claiming n runs 32 bytes past the
    // end.
    resourcetest::putInt32(overlong, 24, static_cast<int32_t>(good.size()));  // stored bytes beyond the end
    // 31 bytes are one short of a header. The container is rebuilt from good for each damage, so
    // every row has a single reason to be refused.
    for (const std::string& bytes : {good.substr(0, 31), wrongTag, newer, overlong}) {
        Ostra::CResourceChunkFile file;
        EXPECT_EQ(load(file, bytes), Ostra::CResourceChunkFile::kRefused);
        EXPECT_EQ(file.getItemCount(), 0);
    }
    // A compressed payload that does not inflate loads, but holds nothing.
    std::string damaged = packed(chunk("a", std::string(500, 'a')));
    // Byte 40 lies 8 bytes into the payload, so the header checks still pass and the damage shows
    // only on inflating. The return value is 0 as for a good load; only the item count tells them
    // apart.
    damaged[40] = static_cast<char>(damaged[40] ^ 0x55);
    Ostra::CResourceChunkFile file;
    EXPECT_EQ(load(file, damaged), 0);
    EXPECT_EQ(file.getItemCount(), 0);
}

TEST(CResourceChunkFile, HostileSizesAreRefusedBeforeAllocating)
{
    // Header fields: compressed flag at 20, stored bytes at 24, unpacked bytes at 28.
    std::string claimsTooMuch = packed(chunk("a", std::string(500, 'a')));
    // Guards the setup: the limit tested below is about inflating, so the payload must really have
    // been compressed.
    ASSERT_EQ(resourcetest::getInt32(claimsTooMuch, 20), 1);
    // This claims about 1.86 billion bytes for a payload of 280 + 500 = 780. Deflate expands at
    // most about 1032 to 1, so so few stored bytes cannot hold it.
    resourcetest::putInt32(claimsTooMuch, 28, 0x6e9d4100);
    testsupport::AllocationWatch watch;
    Ostra::CResourceChunkFile file;
    EXPECT_EQ(load(file, claimsTooMuch), Ostra::CResourceChunkFile::kRefused) << "more than deflate's limit";
    if (testsupport::AllocationWatch::available()) {
        // Leaves room for the helper's copy of the container, yet a buffer of the claimed size
        // would show.
        EXPECT_LT(watch.largestBlock(), 64 * 1024u);
    }

    // An empty stored payload is an empty container.
    std::string empty = packed(chunk("a", "data")).substr(0, Ostra::CResourceChunkFile::kHeaderBytes);
    resourcetest::putInt32(empty, 12, Ostra::CResourceChunkFile::kHeaderBytes);
    resourcetest::putInt32(empty, 20, 0);
    resourcetest::putInt32(empty, 24, 0);
    resourcetest::putInt32(empty, 28, 0);
    EXPECT_EQ(load(file, empty), 0);
    EXPECT_EQ(file.getItemCount(), 0);
}

TEST(CResourceChunkFile, ChunkWalkStopsAtBadChunks)
{
    struct Case {
        const char* name;
        std::string payload;
        int items;
    };
    // A chunk header takes 280 bytes, so 279 cannot hold one, and chunk "b" with "22" needs 282
    // where 281 are left. Items before the bad chunk stay listed; those after it are dropped even
    // when they are good, as "c" is.
    const Case cases[] = {
        {"version above 4096 ends the list", chunk("a", "1") + chunk("b", "2", 4097) + chunk("c", "3"), 1},
        {"shorter than a chunk header", std::string(279, 'x'), 0},
        {"a chunk running past the end", chunk("a", "1") + chunk("b", "22").substr(0, 281), 1},
        {"zero header length would never advance", chunk("a", "", 4096, 0), 0},
        {"not a chunk", chunk("a", "1") + std::string(300, 'q'), 1},
        {"a long header still takes data at 280", chunk("a", "data", 4096, 284) + chunk("b", "2"), 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Ostra::CResourceChunkFile file;
        // Called directly, without container header, scrambling or compression, so the walk sees
        // exactly the bytes of the row.
        file.parseChunks(reinterpret_cast<const uint8_t*>(row.payload.data()), static_cast<int32_t>(row.payload.size()));
        EXPECT_EQ(file.getItemCount(), row.items);
    }
    // The long header: the chunk spans 284 + 4 bytes, so the next chunk's tag is out of step.
    const std::string longHeader = chunk("a", "data", 4096, 284);
    Ostra::CResourceChunkFile file;
    file.parseChunks(reinterpret_cast<const uint8_t*>(longHeader.data()), static_cast<int32_t>(longHeader.size() + 0));
    EXPECT_EQ(file.getItemCount(), 0) << "288 bytes are needed, 284 are there";
}

TEST(CResourceChunkFile, StoresAndReadsThroughAKeyedStore)
{
    MemoryStore store;
    Ostra::CResourceChunkFile original;
    ASSERT_EQ(load(original, packed(chunk("first", "one") + chunk("second", "two"))), 0);
    original.storePacked("key", store);
    ASSERT_EQ(store.values.count("key"), 1u);

    Ostra::CResourceChunkFile copy;
    EXPECT_EQ(copy.ReadResourceChunk("key", store), 0);
    EXPECT_EQ(found(copy, "second"), "two");
    // A failed read also drops the two items the object held from the read before.
    EXPECT_EQ(copy.ReadResourceChunk("missing", store), Ostra::CResourceChunkFile::kRefused);
    EXPECT_EQ(copy.getItemCount(), 0);

    Ostra::CResourceChunkFile empty;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(1);
    EXPECT_EQ(empty.packPayload(&bytes), 0);
    EXPECT_EQ(bytes, nullptr);
}
