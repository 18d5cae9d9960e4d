#pragma once

// The object model of the VST3 binary interface as Linux hosts speak it: 16-byte interface ids,
// query, add reference and release, and the protocol's result codes. On Linux an id's four
// words are laid out most significant byte first (not the mixed order of COM on Windows), and
// the result codes are the small non-COM numbers.

#include <atomic>
#include <cstdint>
#include <cstring>

namespace vst3 {

using tresult = int32_t;
using TChar = char16_t;
using String128 = TChar[128];
using FIDString = const char*;
using TUID = char[16];

constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;

// A 16-byte class or interface id; four 32-bit words, most significant byte first.
class FUID {
public:
    constexpr FUID() = default;
    constexpr FUID(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t word3)
    {
        const uint32_t words[4] = {word0, word1, word2, word3};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                bytes[w * 4 + b] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xFF);
    }

    static FUID fromTUID(const char* id)
    {
        FUID result;
        if (id)
            std::memcpy(result.bytes, id, sizeof(result.bytes));
        return result;
    }

    const char* toTUID() const { return bytes; }
    bool matches(const char* id) const { return id && std::memcmp(bytes, id, sizeof(bytes)) == 0; }
    constexpr bool operator==(const FUID& other) const
    {
        for (int i = 0; i < 16; ++i)
            if (bytes[i] != other.bytes[i])
                return false;
        return true;
    }

    char bytes[16] = {};
};

// Every interface derives from it. Objects are released, never deleted through an interface:
// no interface has a virtual destructor, so the table of each holds exactly its methods, in
// the published order.
class FUnknown {
public:
    // Sets *object to the asked interface with one added reference, or to null with kNoInterface.
    virtual tresult queryInterface(const TUID iid, void** object) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;

    static constexpr FUID iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};

protected:
    ~FUnknown() = default;
};

// Answers one interface of an object: sets *object and adds the reference the caller owns.
template <class Interface, class Object>
tresult answerInterface(Object* self, const TUID iid, void** object)
{
    if (!Interface::iid.matches(iid))
        return kNoInterface;
    Interface* answer = static_cast<Interface*>(self);
    answer->addRef();
    *object = answer;
    return kResultOk;
}

// Asks an object for an interface; null when it has none. The caller owns one reference.
template <class Interface>
Interface* queryInterfaceOf(FUnknown* unknown)
{
    void* object = nullptr;
    if (!unknown || unknown->queryInterface(Interface::iid.toTUID(), &object) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(object);
}

// Holds one reference and releases it when it goes.
template <class Interface>
class IPtr {
public:
    IPtr() = default;
    explicit IPtr(Interface* adopted) : pointer(adopted) {}
    ~IPtr() { reset(); }
    IPtr(const IPtr&) = delete;
    IPtr& operator=(const IPtr&) = delete;

    void reset(Interface* adopted = nullptr)
    {
        if (pointer)
            pointer->release();
        pointer = adopted;
    }
    Interface* get() const { return pointer; }
    Interface* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }

private:
    Interface* pointer = nullptr;
};

// The reference count behind an object's addRef and release; starts at one, the reference of
// whoever made the object.
class ReferenceCount {
public:
    uint32_t add() { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Deletes the owner with its last reference; answers the references left.
    template <class Owner>
    uint32_t release(Owner* owner)
    {
        const uint32_t left = count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete owner;
        return left;
    }

private:
    std::atomic<uint32_t> count{1};
};

// Reference-counted base of the layer's own helper objects.
class FObject : public FUnknown {
public:
    FObject() = default;
    virtual ~FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;

    tresult queryInterface(const TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

private:
    ReferenceCount references;
};

// The first interface of a component: the host initialises it with its context and terminates it.
class IPluginBase : public FUnknown {
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

    static constexpr FUID iid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};

protected:
    ~IPluginBase() = default;
};

}  // namespace vst3
