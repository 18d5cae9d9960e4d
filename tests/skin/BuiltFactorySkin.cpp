#include "BuiltFactorySkin.h"

#include <cstdlib>

#include "SkinContainerTestSupport.h"
#include "source/skin/SkinOpening.h"
#include "support/BuiltinResource.h"

namespace builtskin {

std::string factorySkinZip() { return testsupport::builtinResource(Ostra::BuiltinArchive::kMain, Merra::kFactorySkinEntry); }

Merra::CSkinFileContainer_RESOURCE_ZIP* openFactorySkin()
{
    const std::string zip = factorySkinZip();
    return Merra::CSkinFileContainer_RESOURCE_ZIP::create("built factory skin", zip.data(), int32_t(zip.size()));
}

std::unique_ptr<Merra::CBitmap> factoryPicture(const std::string& path)
{
    Merra::CSkinFileContainer_RESOURCE_ZIP* skin = openFactorySkin();
    const std::string png = skinarchivetest::readThrough(*skin, path.c_str()).bytes;
    skin->release();
    auto bitmap = std::make_unique<Merra::CBitmap>();
    if (!png.empty())
        bitmap = std::make_unique<Merra::CBitmap>(static_cast<const void*>(png.data()), png.size());
    return bitmap;
}

Pixel pixelAt(Merra::CBitmap& bitmap, int x, int y)
{
    if (x < 0 || y < 0 || x >= int(bitmap.getWidth()) || y >= int(bitmap.getHeight()) || !bitmap.getPixelBuffer())
        return {};
    const auto* bytes = static_cast<const uint8_t*>(bitmap.getPixelBuffer()) +
                        (size_t(y) * size_t(bitmap.getWidth()) + size_t(x)) * 4;
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

}  // namespace builtskin
