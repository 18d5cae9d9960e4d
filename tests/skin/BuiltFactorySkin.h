#pragma once

// The factory skin as the build made it: the zip the main built-in archive holds, the
// containers over it and its pictures' pixels.

#include <cstdint>
#include <memory>
#include <string>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/CSkinFileContainers.h"
#include "source/skin/SkinOpening.h"

namespace builtskin {

// The bytes of "skins/factory.zip" in the main built-in archive; empty when it has none.
std::string factorySkinZip();
// A container over those bytes; the caller holds the one reference.
Merra::CSkinFileContainer_RESOURCE_ZIP* openFactorySkin();
// The built skin's picture, decoded; an empty bitmap when missing.
std::unique_ptr<Merra::CBitmap> factoryPicture(const std::string& path);

// A pixel as the bitmap holds it (premultiplied).
struct Pixel {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;

    bool operator==(const Pixel&) const = default;
    int brightness() const { return (red + green + blue) / 3; }
};
Pixel pixelAt(Merra::CBitmap& bitmap, int x, int y);

// The process's skin model over the built factory skin, as a core's editor makes it.
class FactorySkinModel {
public:
    FactorySkinModel()
    {
        Merra::installSkinFile(&model);
        Merra::clearBitmapCache();
        Merra::ISkinFileContainer* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true);
        if (factory) {
            model.loadSkin(factory);
            factory->release();
        }
    }
    ~FactorySkinModel()
    {
        Merra::clearBitmapCache();
        Merra::installSkinFile(nullptr);
    }
    FactorySkinModel(const FactorySkinModel&) = delete;
    FactorySkinModel& operator=(const FactorySkinModel&) = delete;

    Merra::CSkinFile model;
};

}  // namespace builtskin
