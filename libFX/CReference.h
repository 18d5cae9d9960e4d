#pragma once

#include <atomic>
#include <cstdint>

namespace libFX {

// Reference-counted base of the library's shareable objects (recordings, streams). A new object
// holds one reference; the release that drops the last one deletes it.
class CReference {
public:
    CReference() = default;
    virtual ~CReference();
    CReference(const CReference&) = delete;
    CReference& operator=(const CReference&) = delete;

    virtual void addRef();
    // 1 when this release deleted the object, else 0.
    virtual int32_t release();

    int32_t getReferenceCount() const { return referenceCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> referenceCount{1};
};

}  // namespace libFX
