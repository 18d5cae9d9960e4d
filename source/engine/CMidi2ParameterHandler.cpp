#include "source/engine/CMidi2ParameterHandler.h"

#include "CORE/CDataStore.h"
#include "source/presets/StoredValue.h"

void CMidi2ParameterHandler::saveToChunk(Core::CDataStore* store) const
{
    store->set_folder("%s", "");
    putStoredString(store, "xml_mca", xml_);
}

void CMidi2ParameterHandler::loadFromChunk(Core::CDataStore* store)
{
    store->set_folder("%s", "");
    xml_ = getStoredText(store, "xml_mca");
}
