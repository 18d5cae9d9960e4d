#pragma once

#include <atomic>
#include <cstdint>

namespace Core {

// Base of objects shared by reference count: a new object holds one reference, the last
// `forget` deletes it. The count changes only atomically, so any thread may remember or forget.
class CReferencedObject {
public:
    CReferencedObject() = default;
    CReferencedObject(const CReferencedObject&) = delete;
    CReferencedObject& operator=(const CReferencedObject&) = delete;

    virtual void remember();
    // True when this was the last reference and the object is gone.
    virtual bool forget();
    virtual ~CReferencedObject() = default;

    int32_t getReferenceCount() const { return referenceCount_.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> referenceCount_{1};
};

}  // namespace Core
