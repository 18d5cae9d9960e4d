#include "source/engine/modules/CModuleListener.h"

#include "source/engine/modules/CModuleKeeper.h"

CModuleListener::CModuleListener(CModuleKeeper* keeper) : keeper_(nullptr)
{
    if (keeper)
        keeper->addListener(this);
}

CModuleListener::~CModuleListener()
{
    if (keeper_)
        keeper_->removeListener(this);
}
