/*
 * Builds the data file in memory: it reads the font, makes each named asset in table order, puts
 * it into the store and serialises the store into a string. An empty string means failure at every
 * stage, and the first failure ends the build with its reason in error.
 */
#include "ZapfieldDataFile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "CORE/CDataStore.h"
#include "GamePictures.h"
#include "GameSounds.h"
#include "ZapfieldAssetNames.h"

namespace zfdat {

namespace {

std::string readWhole(const std::string& path)
{
    // A file that cannot be opened reads as empty, so the caller treats it like an empty one.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string makeAsset(const std::string& name, const std::string& font)
{
    if (name == fontName())
        return font;
    // A match at position 0 means the path starts with this folder.
    if (name.rfind("images/", 0) == 0)
        return drawPicture(name).png();
    return synthesiseSound(name);
}

}  // namespace

std::string buildDataFile(const std::string& fontFile, std::string& error)
{
    const std::string font = readWhole(fontFile);
    if (font.empty()) {
        error = "cannot read the font " + fontFile;
        return {};
    }
    Core::CDataStore store;
    store.set_compress(true);
    store.set_scramble(true);
    for (const std::string& name : allNames()) {
        const std::string bytes = makeAsset(name, font);
        if (bytes.empty()) {
            error = "cannot make " + name;
            return {};
        }
        store.set_data(("/" + name).c_str(), bytes.data(), uint32_t(bytes.size()));
    }
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    if (!data || size == 0) {
        error = "the data store wrote nothing";
        return {};
    }
    return std::string(static_cast<const char*>(data), size);
}

}  // namespace zfdat
