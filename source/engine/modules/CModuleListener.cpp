/*
 * Registers and unregisters a listener with a keeper; keeper_ starts null because the keeper
 * itself sets it, so stopListening tests that field.
 */
#include "source/engine/modules/CModuleListener.h"

#include "source/engine/modules/CModuleKeeper.h"

CModuleListener::CModuleListener(CModuleKeeper* keeper) : keeper_(nullptr) { startListening(keeper); }

void CModuleListener::startListening(CModuleKeeper* keeper)
{
    if (keeper)
        keeper->addListener(this);
}

CModuleListener::~CModuleListener() { stopListening(); }

void CModuleListener::stopListening()
{
    if (keeper_)
        keeper_->removeListener(this);
}
