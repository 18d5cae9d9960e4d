/*
 * Registers a picture for each selected-row path the skin names, and later paints it. The two
 * steps are linked by the Picture alone: the first stores the accent colour in its first segment,
 * the second reads it back from there, so painting needs no skin reader.
 */
#include "FXListPictures.h"

#include <algorithm>

#include "PictureDrawing.h"
#include "lib/Merra_CDrawContext.h"
#include "source/skin/CSkinReader.h"

namespace skintool {

namespace {

constexpr const char* kSelectedRowKeys[] = {"fx.list.row.selected_bitmap_path",
                                            "fx.list.row.send.selected_bitmap_path"};
constexpr char kRowSizeKey[] = "fx.list.row.size";
// The row's frame in the colour the effect page's tabs take when selected.
constexpr char kAccentKey[] = "fx.container.tab_selected.frame";

}  // namespace

void addFXListPictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath)
{
    const Merra::CRect size = reader.rectValue(kRowSizeKey);
    if (size.getWidth() <= 0 || size.getHeight() <= 0)
        return;
    for (const char* key : kSelectedRowKeys) {
        std::string path = reader.stringValue(key);
        // Values may carry quotation marks; they are removed so that the map key is the bare path.
        path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
        if (path.empty())
            continue;
        Picture picture;
        picture.path = path;
        picture.kind = Picture::Kind::kFXSelectedRow;
        picture.width = int(size.getWidth());
        picture.frameHeight = int(size.getHeight());
        const Merra::CColor accent = reader.colorValue(kAccentKey);
        // A colour packed into a rectangle: red, green, blue and alpha become left, top, right and
        // bottom, and drawFXSelectedRow unpacks them in the same order.
        picture.segments.push_back(Merra::CRect(accent.red, accent.green, accent.blue, accent.alpha));
        // Replaces an entry already stored under this path, so two keys naming one path give one
        // picture.
        byPath[path] = picture;
    }
}

void drawFXSelectedRow(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    Merra::CColor accent = palette.accent;
    if (!picture.segments.empty()) {
        const Merra::CRect& c = picture.segments.front();
        accent = Merra::CColor(uint8_t(c.left), uint8_t(c.top), uint8_t(c.right), uint8_t(c.bottom));
    }
    ctx.clear(palette.panel);
    roundPanel(ctx, Merra::CRect(0, 0, picture.width, picture.frameHeight), 4.0, palette.frame, accent);
}

}  // namespace skintool
