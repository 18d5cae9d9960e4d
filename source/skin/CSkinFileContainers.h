#pragma once

#include <cstdint>
#include <string>

#include "CORE/CFastFile.h"
#include "source/skin/ISkinFileContainer.h"

namespace Merra {

class CBitmap;

// The seed of the product skin file's XOR key stream. It only keeps the archive from being
// opened as a plain zip; anyone with the program can read it, so it protects nothing.
constexpr uint32_t kSkinFileXorSeed = 0x5153764bu;

// Files straight from the program's built-in resource pack; the skin of last resort.
class CSkinFileContainer_RESOURCE : public ISkinFileContainer {
public:
    // The length pointer may be null; buffer and length are stored only when the file is found.
    bool readFile(const char* name, void** buffer, int32_t* length) override;
    void freeBuffer(void* buffer) override;
    const char* getName() const override { return "@default"; }
    bool isValid() const override { return true; }
    bool isInternal() const override { return false; }
};

// A zip archive in the program's memory (the built-in skins); it keeps a private copy.
class CSkinFileContainer_RESOURCE_ZIP : public ISkinFileContainer {
public:
    // Bytes that are no zip archive give a container whose reads always fail.
    static CSkinFileContainer_RESOURCE_ZIP* create(const char* name, const void* data, int32_t size);
    // The same over the bytes of the main built-in archive's entry: its copy can be had again.
    static CSkinFileContainer_RESOURCE_ZIP* createFromMainPack(const char* name, const char* entry, const void* data,
                                                               int32_t size);
    ~CSkinFileContainer_RESOURCE_ZIP() override;

    // Frees the copy and its directory when the main archive holds them; the next read
    // unpacks the entry again. A container made from other bytes keeps its copy.
    void releaseCopy();

    bool readFile(const char* name, void** buffer, int32_t* length) override;
    void freeBuffer(void* buffer) override;
    const char* getName() const override { return name.c_str(); }
    bool isValid() const override { return true; }
    bool isInternal() const override { return true; }

private:
    CSkinFileContainer_RESOURCE_ZIP() = default;
    void adopt(const void* data, int32_t size);
    // The copy again after releaseCopy; false when there is none.
    bool holdCopy();

    Core::CFastFile file;
    std::string name;
    std::string packEntry;  // of the main archive; empty for other bytes
    uint8_t* image = nullptr;  // malloc'd copy the file object views
    int32_t imageSize = 0;
    bool released = false;
};

// What the two disk kinds share: a zip archive file kept open while the container lives.
class CSkinFileContainer_DiskArchive : public ISkinFileContainer {
public:
    bool readFile(const char* name, void** buffer, int32_t* length) override;
    void freeBuffer(void* buffer) override;
    const char* getName() const override { return name.c_str(); }
    bool isValid() const override { return true; }
    bool isInternal() const override { return false; }

protected:
    // Seed 0 reads the file plain. What is no zip archive gives a container whose reads fail.
    CSkinFileContainer_DiskArchive(const char* path, uint32_t xorSeed);

private:
    Core::CFastFile file;
    std::string name;  // the file title
};

// A zip archive file in the skins folder (a user's skin).
class CSkinFileContainer_ZIPFile : public CSkinFileContainer_DiskArchive {
public:
    // A resource container ("@default") when nothing exists at the path.
    static ISkinFileContainer* create(const char* path);

private:
    explicit CSkinFileContainer_ZIPFile(const char* path) : CSkinFileContainer_DiskArchive(path, 0) {}
};

// The product's own skin file: a zip archive stored XOR-scrambled, read back plain.
class CSkinFileContainer_QuorvelSkinFile : public CSkinFileContainer_DiskArchive {
public:
    // A resource container ("@default") when nothing exists at the path.
    static ISkinFileContainer* create(const char* path);

private:
    explicit CSkinFileContainer_QuorvelSkinFile(const char* path)
        : CSkinFileContainer_DiskArchive(path, kSkinFileXorSeed)
    {
    }
};

// A new bitmap from the PNG bytes of the container's file, owned by the caller (forget); null
// when the file is missing or empty.
CBitmap* loadBitmap(ISkinFileContainer* container, const char* name);

}  // namespace Merra
