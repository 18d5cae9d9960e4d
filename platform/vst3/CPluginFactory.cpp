/*
 * Keeps a list of class records with their create functions, describes them to the host and makes
 * instances from them. registerClass appends to the list, and a class's index in the info calls is
 * its place there, so the host sees the classes in order of registration. The class info calls
 * present the same stored second-generation record cut down, whole or widened to UTF-16.
 * createInstance looks a class up by its id instead.
 */
#include "platform/vst3/CPluginFactory.h"

#include <cstring>

#include "platform/vst3/Vst3String.h"

namespace vst3 {

namespace {

// A UTF-8 field of 64 bytes as a UTF-16 field of 64 units: one unit per byte at most.
void copyToWideField(char16_t (&destination)[64], const char (&utf8)[64])
{
    // Works on a copy because the source may fill all 64 bytes without a terminator; at most 63
    // bytes of text then give at most 63 units, so the terminator still fits.
    char bounded[64];
    std::memcpy(bounded, utf8, sizeof bounded);
    bounded[63] = 0;
    String128 wide = {};
    copyToString128(wide, bounded);
    std::memcpy(destination, wide, sizeof destination);
    destination[63] = 0;
}

}  // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
    if (gPluginFactory == this)
        gPluginFactory = nullptr;
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction create, void* context)
{
    if (!info || !create)
        return false;
    classes.push_back({*info, create, context});
    return true;
}

tresult CPluginFactory::queryInterface(const TUID iid, void** object)
{
    if (!object)
        return kNoInterface;
    *object = nullptr;
    // The base id is answered through the IPluginFactory pointer; that interface's own id is
    // passed on because answerInterface compares against it and would refuse the FUnknown id.
    if (FUnknown::iid.matches(iid) || IPluginFactory::iid.matches(iid))
        return answerInterface<IPluginFactory>(this, IPluginFactory::iid.toTUID(), object);
    if (answerInterface<IPluginFactory2>(this, iid, object) == kResultOk)
        return kResultOk;
    return answerInterface<IPluginFactory3>(this, iid, object);
}

uint32_t CPluginFactory::addRef() { return references.add(); }

uint32_t CPluginFactory::release() { return references.release(this); }

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kResultFalse;
    *info = factoryInfo;
    return kResultOk;
}

tresult CPluginFactory::getClassInfo(int32_t index, PClassInfo* info)
{
    if (!info || index < 0 || index >= countClasses())
        return kResultFalse;
    const PClassInfo2& entry = classes[static_cast<size_t>(index)].info;
    std::memcpy(info->cid, entry.cid, sizeof(info->cid));
    info->cardinality = entry.cardinality;
    std::memcpy(info->category, entry.category, sizeof(info->category));
    std::memcpy(info->name, entry.name, sizeof(info->name));
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32_t index, PClassInfo2* info)
{
    if (!info || index < 0 || index >= countClasses())
        return kResultFalse;
    *info = classes[static_cast<size_t>(index)].info;
    return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32_t index, PClassInfoW* info)
{
    if (!info || index < 0 || index >= countClasses())
        return kResultFalse;
    const PClassInfo2& entry = classes[static_cast<size_t>(index)].info;
    // Zeroes the whole record first, so nothing of the caller's old content remains in a field
    // that isn't set below.
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->cid, entry.cid, sizeof(info->cid));
    info->cardinality = entry.cardinality;
    std::memcpy(info->category, entry.category, sizeof(info->category));
    info->classFlags = entry.classFlags;
    std::memcpy(info->subCategories, entry.subCategories, sizeof(info->subCategories));
    copyToWideField(info->name, entry.name);
    copyToWideField(info->vendor, entry.vendor);
    copyToWideField(info->version, entry.version);
    copyToWideField(info->sdkVersion, entry.sdkVersion);
    return kResultOk;
}

tresult CPluginFactory::setHostContext(FUnknown* /*context*/) { return kResultOk; }

tresult CPluginFactory::createInstance(FIDString cid, FIDString iid, void** object)
{
    if (!object)
        return kNoInterface;
    *object = nullptr;
    const FUID wanted = FUID::fromTUID(cid);
    for (const ClassEntry& entry : classes) {
        // A null id matches no class; with duplicate ids the class registered first wins.
        if (!cid || !wanted.matches(entry.info.cid))
            continue;
        FUnknown* instance = entry.create(entry.context);
        if (!instance)
            return kInternalError;
        // The caller's reference comes from the query; the creation reference goes.
        const tresult result = instance->queryInterface(iid, object);
        // After a successful query the caller's reference keeps the instance alive; after a failed
        // one this drops the creation reference, and the instance goes with it unless something
        // else holds one.
        instance->release();
        return result == kResultOk ? kResultOk : kNoInterface;
    }
    return kNoInterface;
}

}  // namespace vst3
