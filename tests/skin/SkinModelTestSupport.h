#pragma once

// A skin model of its own for a test: installed as the process's model, with a fallback skin
// from memory, and the bitmap cache emptied around it.

#include <map>
#include <string>

#include "SkinTestSupport.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CSkinFile.h"
#include "source/skin/CBitmapCache.h"
#include "support/FilmStripPng.h"

namespace skinmodeltest {

// A w x h PNG of one flat colour.
inline std::string flatPng(const Merra::CColor& colour, int w = 4, int h = 4) { return testsupport::filmStripPng(w, h, {colour}); }

// A memory container on the heap, for the model to hold by reference.
inline skintest::MemorySkinContainer* heapSkin(std::map<std::string, std::string> files)
{
    return new skintest::MemorySkinContainer(std::move(files));
}

class InstalledModel {
public:
    explicit InstalledModel(const std::string& fallbackText)
    {
        model.replaceFallback(heapSkin({{"editor/skin.txt", fallbackText}}));
        Merra::installSkinFile(&model);
        Merra::clearBitmapCache();
    }
    ~InstalledModel()
    {
        Merra::clearBitmapCache();
        Merra::installSkinFile(nullptr);
    }
    InstalledModel(const InstalledModel&) = delete;
    InstalledModel& operator=(const InstalledModel&) = delete;

    // Loads the files as the active skin; the model keeps the one reference.
    skintest::MemorySkinContainer* load(std::map<std::string, std::string> files)
    {
        skintest::MemorySkinContainer* skin = heapSkin(std::move(files));
        model.loadSkin(skin);
        skin->release();
        return skin;
    }

    Merra::CSkinFile model;
};

}  // namespace skinmodeltest
