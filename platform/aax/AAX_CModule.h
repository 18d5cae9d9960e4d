#pragma once

#include <cstdint>

#include "platform/aax/AAX_CCollection.h"
#include "platform/aax/AAX_Types.h"

// The module functions behind the ACF exports: start-up and shut-down, the registration that
// runs the program's description function once, the registered effects with their create
// functions, and whether instance objects are still alive.
class AAX_CModule {
public:
    using DescriptionFunction = AAX_Result (*)(AAX_ICollection* collection);

    struct ClassFactory {
        AAX_CreateEffectParametersProc createEffectParameters = nullptr;
        AAX_CreateEffectGUIProc createGUI = nullptr;
    };

    // Start-ups nest; the last shut-down forgets the registration.
    static AAX_Result Startup();
    static AAX_Result Shutdown();
    // The first call describes the module; later calls give the same definition, which stays
    // valid until the last shut-down. The description's own result is returned each time.
    static AAX_Result RegisterPlugin(DescriptionFunction describe, const AAX_CCollection** definition);
    // The registered effect at index.
    static AAX_Result RegisterComponent(uint32_t index, const AAX_SEffectRecord** effect);
    static AAX_Result GetClassFactory(uint32_t index, ClassFactory* factory);
    // kAAX_Success when no effect-parameters or GUI object is alive, otherwise kAAX_ErrorInUse.
    static AAX_Result CanUnloadNow();
    static AAX_Result GetSDKVersion(uint64_t* version);

    // Kept by the constructors and destructors of the instance objects.
    static void ObjectCreated();
    static void ObjectDestroyed();
    static int32_t LiveObjects();
};
