/*
 * Replaces the reverb engine held in a slot, publishing the new one once it is valid and
 * configured.
 */
#include <new>

#include "source/fx/CReverbBase.h"
#include "source/fx/CReverb_32.h"

bool createReverbEngine(CReverbBase** slot, float hostRate, int32_t blockSize, int32_t quality, bool destroyOnly)
{
    if (!slot)
        return false;
    // The old engine goes first, so a failure below leaves the slot null.
    delete *slot;
    *slot = nullptr;
    if (destroyOnly)
        return false;
    CReverb_32* engine = new (std::nothrow) CReverb_32;
    if (!engine)
        return false;
    if (!engine->isValid()) {
        delete engine;
        return false;
    }
    engine->setSampleRate(hostRate);
    engine->setQuality(quality);
    engine->setBlockSize(blockSize);
    *slot = engine;
    return true;
}
