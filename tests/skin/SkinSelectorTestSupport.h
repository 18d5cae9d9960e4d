#pragma once

// What the skin selector's tests share: the "SkinFile" setting as the core registers it, skin
// zips with a description and a preview of the test's making, and a card's sort title.

#include <functional>
#include <string>
#include <vector>

#include "CORE/PathUtils.h"
#include "core/ZipFixtures.h"
#include "lib/Merra_CColor.h"
#include "source/presets/CConfigStore.h"
#include "source/skin/CSkinSelector.h"
#include "support/PngEncoder.h"

namespace skinselectortest {

inline void setSkinSetting(const char* value)
{
    CConfigStore::registerSetting("SkinFile", "", "", 0, nullptr);
    CConfigStore::getValue("SkinFile") = value;
}

// An RGBA picture, each pixel from the function.
inline std::string previewPng(int width, int height, const std::function<Merra::CColor(int x, int y)>& pixel)
{
    testsupport::PngLayout layout;
    layout.width = width;
    layout.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Merra::CColor c = pixel(x, y);
            layout.samples.insert(layout.samples.end(), {c.red, c.green, c.blue, c.alpha});
        }
    return testsupport::encodePng(layout);
}

// A skin text with the three description lines, and a preview when one is given.
inline std::vector<ziptest::Entry> describedSkin(const std::string& name, const std::string& preview = "")
{
    std::vector<ziptest::Entry> entries{
        {"editor/skin.txt", "description.author=\"Ann\"\ndescription.name=\"" + name +
                                "\"\ndescription.link=\"http://skins.example/" + name + "\"\n"}};
    if (!preview.empty())
        entries.push_back({"editor/preview.png", preview});
    return entries;
}

inline std::string cardTitle(const Merra::CSkinSelector::entry_t* entry)
{
    return Core::get_file_title_str(entry->container_name.c_str());
}

inline std::vector<std::string> cardTitles(const Merra::CSkinSelector& selector)
{
    std::vector<std::string> titles;
    for (const Merra::CSkinSelector::entry_t* entry : selector.getEntries())
        titles.push_back(cardTitle(entry));
    return titles;
}

}  // namespace skinselectortest
