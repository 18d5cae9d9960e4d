/*
 * Adds a two-frame arrow button, 16 pixels square per frame, under the path given by each of four
 * skin keys.
 */
#include "WaveTableBrowserPictures.h"

#include <algorithm>

#include "source/skin/CSkinReader.h"

namespace skintool {

namespace {

constexpr int kArrowSize = 16;

struct ArrowKey {
    const char* key;
    Glyph glyph;
};
constexpr ArrowKey kArrowKeys[] = {
    {"osc.display.browser.left_icon_path", Glyph::kArrowLeft},
    {"osc.display.browser.right_icon_path", Glyph::kArrowRight},
    {"osc.display.stacker.browser.left_icon_path", Glyph::kArrowLeft},
    {"osc.display.stacker.browser.right_icon_path", Glyph::kArrowRight},
};

}  // namespace

void addWaveTableBrowserPictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath)
{
    for (const ArrowKey& arrow : kArrowKeys) {
        std::string path = reader.stringValue(arrow.key);
        path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
        // An entry already in the map is kept, so when two keys share a path the earlier table row
        // decides its arrow, and a picture added before this call stays unchanged.
        if (!path.empty())
            byPath.emplace(path, Picture{path, Picture::Kind::kButtonStack, kArrowSize, kArrowSize, 2, arrow.glyph, "",
                                         "", false});
    }
}

}  // namespace skintool
