#pragma once

#include <cstdint>

#include "CORE/CReferencedObject.h"

namespace Merra {

// A skin's files by relative path ("editor/skin.txt", "editor/preview.png"), whatever holds
// them: the resource pack, a zip image in memory, a zip or product skin file on disk. The name
// is passed on unchanged. One thread uses a container at a time; its count may change anywhere.
class ISkinFileContainer : public Core::CReferencedObject {
public:
    // Drops one reference through the counted base, so a kind that replaces `forget` replaces
    // this too; true when that was the last one and the container is gone.
    bool release() { return forget(); }

    // Callers set *buffer to null and *length to 0 first. The buffer comes from the C allocator,
    // belongs to the caller and goes back through freeBuffer; it carries no terminating zero.
    // True when the file was found and is not empty.
    virtual bool readFile(const char* name, void** buffer, int32_t* length) = 0;
    // Null is allowed.
    virtual void freeBuffer(void* buffer) = 0;
    // Valid while the container lives.
    virtual const char* getName() const = 0;
    virtual bool isValid() const = 0;
    // True for a skin built into the program's resources.
    virtual bool isInternal() const = 0;
};

}  // namespace Merra
