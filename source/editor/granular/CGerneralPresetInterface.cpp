/*
 * Routes the preset actions to optional callbacks; without one, the index comes from
 * CPresetInterface, the defaults stay untouched, and saving or loading returns false.
 */
#include "source/editor/granular/CGerneralPresetInterface.h"

#include "source/editor/presets/ModulePresetKind.h"

int32_t CGerneralPresetInterface::getCurrentIndex()
{
    return indexCallback ? indexCallback() : CPresetInterface::getCurrentIndex();
}

void CGerneralPresetInterface::loadDefaultSettings()
{
    if (defaultCallback)
        defaultCallback();
}

const Merra::CFileSelector::file_type_t* CGerneralPresetInterface::getFileType()
{
    return modulepresetkind::fileType("Granular Envelope", "granularEnv");
}

bool CGerneralPresetInterface::savePresetFile(const char* path)
{
    return saveCallback && path ? saveCallback(path) : false;
}

bool CGerneralPresetInterface::loadPresetFile(const char* path)
{
    if (!loadCallback || !path)
        return false;
    // True means only that the callback ran; saving, in contrast, passes its callback's result on.
    loadCallback(path);
    return true;
}
