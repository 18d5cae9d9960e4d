#pragma once

#include <cstdint>

#include "platform/vst3/FUnknown.h"

namespace vst3 {

// The factory's description of its maker.
struct PFactoryInfo {
    enum FactoryFlags : int32_t { kUnicode = 16 };  // the classes' texts are Unicode

    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};

// One class of the factory, first generation.
struct PClassInfo {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};

// One class of the factory, second generation: the first generation's fields and the maker's.
struct PClassInfo2 {
    enum : int32_t { kManyInstances = 0x7FFFFFFF };

    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

static_assert(sizeof(PClassInfo2) == 440, "the second-generation class record is 440 bytes");

// What a module's entry point hands the host: its classes and their instances.
class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    // Sets *object to the asked interface of a new instance of the class.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** object) = 0;

    static constexpr FUID iid = FUID::fromName("vst3.IPluginFactory");

protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;

    static constexpr FUID iid = FUID::fromName("vst3.IPluginFactory2");

protected:
    ~IPluginFactory2() = default;
};

}  // namespace vst3
