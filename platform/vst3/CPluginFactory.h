#pragma once

#include <cstdint>
#include <vector>

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IPluginFactory.h"

namespace vst3 {

// Makes one instance of a class; starts it with one reference. Null when it cannot.
using CreateFunction = FUnknown* (*)(void* context);

// The module's factory: the classes registered with it and their create functions. Starts with
// one reference; destroying it clears the process-wide factory pointer when that points to it.
class CPluginFactory : public IPluginFactory3 {
public:
    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // False without a record or a create function.
    bool registerClass(const PClassInfo2* info, CreateFunction create, void* context = nullptr);

    tresult queryInterface(const TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32_t countClasses() override { return static_cast<int32_t>(classes.size()); }
    tresult getClassInfo(int32_t index, PClassInfo* info) override;
    tresult getClassInfo2(int32_t index, PClassInfo2* info) override;
    // An unknown class or interface gives kNoInterface, an instance that cannot be made kInternalError.
    tresult createInstance(FIDString cid, FIDString iid, void** object) override;
    // The texts of the second-generation record in UTF-16.
    tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) override;
    // The instances find their host through initialize; the factory keeps no context.
    tresult setHostContext(FUnknown* context) override;

private:
    struct ClassEntry {
        PClassInfo2 info;
        CreateFunction create;
        void* context;
    };

    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    ReferenceCount references;
};

// The process-wide factory that the module's entry point hands out; null while there is none.
inline CPluginFactory* gPluginFactory = nullptr;

// The module handle that the module's entry copies in when the host initialises the module.
inline void* gModuleHandle = nullptr;

}  // namespace vst3
