#include "framework/vst2/OstraVSTEntry.h"

#include <new>

#include "framework/vst2/OstraVST.h"

namespace {

AEffect* createInstance(audioMasterCallback audioMaster)
{
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    // Nothing may leave the module as an exception.
    try {
        Ostra::OstraVST* wrapper = new (std::nothrow) Ostra::OstraVST(audioMaster);
        return wrapper ? wrapper->getAeffect() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

AEffect* VSTPluginMain(audioMasterCallback audioMaster) { return createInstance(audioMaster); }

AEffect* MAIN(audioMasterCallback audioMaster) { return createInstance(audioMaster); }
