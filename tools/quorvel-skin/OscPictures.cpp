/*
 * Collects the oscillator page's pictures into a map keyed by path, then paints two kinds of them.
 * The collecting step reads paths and rectangles from the skin and stores what the painting needs
 * in each Picture: section boxes in its segments, a caption in its text, a colour name in its
 * shape. The painters work from that record and the palette alone, without going back to the skin.
 */
#include "OscPictures.h"

#include <algorithm>

#include "PictureDrawing.h"
#include "lib/Merra_CDrawContext.h"
#include "source/skin/CSkinReader.h"

namespace skintool {

namespace {

using Merra::CColor;
using Merra::CRect;

struct ModeBackground {
    const char* key;
    const char* caption;
};
constexpr ModeBackground kModeBackgrounds[] = {
    {"osc.bitmap_path_osc", "TABLE"},
    {"osc.bitmap_path_sample", "SAMPLE"},
    {"osc.bitmap_path_granular", "GRANULAR"},
};
// The mode section has to stay last: drawOscPage puts the caption into the last segment, and the
// segments follow this order.
constexpr const char* kSectionKeys[] = {"osc.sections.main.pos", "osc.sections.fm.pos", "osc.sections.mode.pos"};

struct LedKey {
    const char* key;
    const char* shape;
};
constexpr LedKey kLedKeys[] = {
    {"osc.container.tab.led_on", "on"},
    {"osc.container.tab.led_off", "off"},
    {"osc.container.tab.led_solo", "solo"},
    {"osc.container.tab.led_mute", "mute"},
};
constexpr int kLedSize = 8;
constexpr int kButtonWidth = 18;
constexpr int kButtonHeight = 16;
const CColor kSoloYellow(240, 200, 60, 255);

std::string pathOf(Merra::CSkinReader& reader, const char* key)
{
    // Quotes in the skin's value would otherwise become part of the map key and the file path.
    std::string path = reader.stringValue(key);
    path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
    return path;
}

}  // namespace

void addOscPagePictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath)
{
    const CRect pos = reader.rectValue("osc.container.pos");
    const CRect tabs = reader.rectValue("osc.container.tabs_pos");
    const int width = int(pos.getWidth());
    // The tab row takes its share of the container: a container 300 high with tabs 24 high leaves
    // a background of 276.
    const int height = int(pos.getHeight() - tabs.getHeight());
    for (const ModeBackground& mode : kModeBackgrounds) {
        const std::string path = pathOf(reader, mode.key);
        if (path.empty() || width <= 0 || height <= 0)
            continue;
        Picture picture;
        picture.path = path;
        picture.kind = Picture::Kind::kOscPage;
        picture.width = width;
        picture.frameHeight = height;
        picture.text = mode.caption;
        for (const char* section : kSectionKeys)
            picture.segments.push_back(reader.rectValue(section));
        // emplace keeps an entry that is already there, so when two modes name the same path the
        // first one's caption stays.
        byPath.emplace(path, picture);
    }
    for (const char* key : {"osc.container.tab.mutesolo.bitmap_path_mute", "osc.container.tab.mutesolo.bitmap_path_solo"}) {
        const std::string path = pathOf(reader, key);
        if (path.empty())
            continue;
        // The key decides the face: the mute key gives "M" with the warm flag set, the solo key
        // "S" without it.
        const bool mute = std::string(key).find("_mute") != std::string::npos;
        byPath.emplace(path, Picture{path, Picture::Kind::kButtonStack, kButtonWidth, kButtonHeight, 2, Glyph::kText,
                                     mute ? "M" : "S", "", mute});
    }
    for (const LedKey& led : kLedKeys) {
        const std::string path = pathOf(reader, led.key);
        if (!path.empty())
            byPath.emplace(path, Picture{path, Picture::Kind::kOscLed, kLedSize, kLedSize, 1, Glyph::kNone, "", led.shape,
                                         false});
    }
}

void drawOscPage(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clear(palette.panel);
    roundPanel(ctx, CRect(0, 0, picture.width, picture.frameHeight), 4.0, palette.panel, palette.frame);
    for (const CRect& section : picture.segments)
        roundPanel(ctx, section, 4.0, palette.raised, palette.frame);
    if (!picture.segments.empty() && !picture.text.empty()) {
        // The caption box is 84 by 12, measured from the section's bottom-left corner: a bottom of
        // 200 puts it between 186 and 198.
        const CRect& last = picture.segments.back();
        drawText(ctx, picture.text, CRect(last.left + 6, last.bottom - 14, last.left + 90, last.bottom - 2), 9.0,
                 palette.textDark);
    }
}

void drawLed(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    // "off" has no branch below and keeps this frame colour, as does a shape with an unknown name.
    CColor colour = palette.frame;
    if (picture.shape == "on")
        colour = palette.accent;
    else if (picture.shape == "solo")
        colour = kSoloYellow;
    else if (picture.shape == "mute")
        colour = palette.warm;
    ctx.setFillColor(colour);
    ctx.setFrameColor(mix(colour, palette.panel, 0.5));
    ctx.setLineWidth(1.0);
    // Half a pixel of inset keeps the one-pixel outline inside the picture: at size 8 the ellipse
    // runs from 0.5 to 7.5 and its stroke reaches 0 and 8.
    ctx.drawEllipse(CRect(0.5, 0.5, picture.width - 0.5, picture.frameHeight - 0.5), Merra::kDrawFilledAndStroked);
}

}  // namespace skintool
