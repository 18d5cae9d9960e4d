/*
 * Works in two stages joined by the Picture record. First the skin text is searched for paths,
 * sizes and rectangles, and the results go into a map keyed by picture path; later the two draw
 * functions paint from such a record and a palette, without touching the reader. Whatever a
 * painter needs therefore has to be stored in the record beforehand. Section and well rectangles
 * are painted with no offset, so they count from the picture's top left corner.
 */
#include "VoicingPictures.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "PictureDrawing.h"
#include "lib/Merra_CDrawContext.h"
#include "source/skin/CSkinReader.h"

namespace skintool {

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

struct PageBackground {
    const char* key;
    const char* sizeKey;
    const char* sectionPrefix;  // "<prefix>.<name>.pos"
    const char* wellPrefix;
};

const PageBackground kPageBackgrounds[] = {
    {"osc.bsaw.bitmap_path", "osc.bsaw.pos", "osc.bsaw.sections.", "osc.bsaw.wells."},
    {"osc.chorder.bitmap_path", "osc.chorder.pos", "osc.chorder.sections.", "osc.chorder.wells."},
};

// The rectangles of every "<prefix>*.pos" key, in the text's order.
std::vector<CRect> rectsUnder(Merra::CSkinReader& reader, const std::string& prefix)
{
    std::vector<CRect> rects;
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test. The length check keeps size() - 4 from wrapping round. For "osc.bsaw.wells.", the key
    // "osc.bsaw.wells.a.pos" passes and "osc.bsaw.wells.a.color" does not.
    for (const Merra::CSkinReader::entry_t& entry : reader.getEntries())
        if (entry.key.rfind(prefix, 0) == 0 && entry.key.size() > 4 &&
            entry.key.compare(entry.key.size() - 4, 4, ".pos") == 0)
            rects.push_back(reader.rectValue(entry.key.c_str()));
    return rects;
}

// The sub oscillator's shapes in the order of its parameter.
constexpr char kSubShapeItem[] = "osc.chorder.subosc.shapeselect";
// drawShapeChoiceStrip lights entry k in frame k, so moving a name here changes which frame shows
// it as chosen.
constexpr char kSubShapes[] = "sine|triangle|square|ramp_up";

// Strips double quotes, so a quoted and a bare path lead to the same map key.
std::string pathOf(Merra::CSkinReader& reader, const std::string& key)
{
    std::string path = reader.stringValue(key.c_str());
    path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
    return path;
}

// An empty string gives no names, and a trailing separator adds no empty one, because getline
// fails once nothing is left to read.
std::vector<std::string> shapeNames(const std::string& joined)
{
    std::vector<std::string> names;
    std::stringstream stream(joined);
    for (std::string name; std::getline(stream, name, '|');)
        names.push_back(name);
    return names;
}

}  // namespace

void addVoicingPictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath)
{
    for (const PageBackground& page : kPageBackgrounds) {
        const std::string path = pathOf(reader, page.key);
        const CRect size = reader.rectValue(page.sizeKey);
        // A page without a path or with an empty area is passed over, leaving whatever the map
        // already holds.
        if (path.empty() || size.getWidth() <= 0 || size.getHeight() <= 0)
            continue;
        Picture picture;
        picture.path = path;
        picture.kind = Picture::Kind::kVoicingPage;
        picture.width = int(size.getWidth());
        picture.frameHeight = int(size.getHeight());
        picture.segments = rectsUnder(reader, page.sectionPrefix);
        picture.wells = rectsUnder(reader, page.wellPrefix);
        // Assigning, not just inserting, is what lets this record win over one already stored
        // under the path, so this function has to run after the step that adds the general ones.
        byPath.insert_or_assign(path, picture);
    }
    const std::string item = kSubShapeItem;
    const std::string path = pathOf(reader, item + ".bitmap_path");
    const CRect pos = reader.rectValue((item + ".pos").c_str());
    const int frames = reader.intValue((item + ".num_bitmaps").c_str());
    if (!path.empty() && pos.getWidth() > 0 && pos.getHeight() > 0 && frames > 0) {
        Picture picture;
        picture.path = path;
        picture.kind = Picture::Kind::kShapeChoiceStrip;
        picture.width = int(pos.getWidth());
        picture.frameHeight = int(pos.getHeight());
        picture.frames = frames;
        picture.shape = kSubShapes;
        byPath.insert_or_assign(path, picture);
    }
}

void drawVoicingPage(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    // The clear also colours the corners outside the rounded outline. Wells are painted after the
    // sections, so a well inside a section stays visible.
    ctx.clear(palette.panel);
    roundPanel(ctx, CRect(0, 0, picture.width, picture.frameHeight), 4.0, palette.panel, palette.frame);
    for (const CRect& section : picture.segments)
        roundPanel(ctx, section, 4.0, palette.raised, palette.frame);
    for (const CRect& well : picture.wells)
        roundPanel(ctx, well, 3.0, palette.panel, palette.frame);
}

void drawShapeChoiceStrip(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    const std::vector<std::string> shapes = shapeNames(picture.shape);
    if (shapes.empty())
        return;
    // The strip is shared out evenly: a width of 100 with four shapes gives cells of 25, and the
    // empty-list return above protects this division.
    const double cell = double(picture.width) / double(shapes.size());
    for (int frame = 0; frame < picture.frames; ++frame) {
        const double top = double(frame) * picture.frameHeight;
        for (size_t k = 0; k < shapes.size(); ++k) {
            const bool lit = int(k) == frame;
            // The half-pixel inset leaves one pixel between neighbours: with cells of 25, the
            // second face runs from 25.5 to 49.5 and the third starts at 50.5.
            const CRect face(k * cell + 0.5, top + 0.5, (k + 1) * cell - 0.5, top + picture.frameHeight - 0.5);
            const CColor fill = lit ? palette.accent : palette.raised;
            roundPanel(ctx, face, 3.0, fill, lit ? mix(fill, palette.text, 0.4) : palette.frame);
            const double marginX = 5.0, marginY = 4.0;
            const double w = face.getWidth() - 2 * marginX;
            const double h = face.getHeight() - 2 * marginY;
            std::vector<CPoint> points;
            // Two samples per pixel of curve width; a face 24 wide leaves w at 14, hence 28 steps
            // and 29 points. The lower bound of 2 keeps the division by steps valid in very narrow
            // cells.
            const int steps = std::max(2, int(w * 2));
            for (int s = 0; s <= steps; ++s) {
                const double t = double(s) / steps;
                double value = 0.0;
                // A name that shapeValue refuses stops at the first sample, so the face is drawn
                // without a curve.
                if (!shapeValue(shapes[k], t, value))
                    break;
                // Pictures grow downwards, so the value is flipped: 1 lands on the upper margin, 0
                // in the middle and -1 on the lower margin.
                points.emplace_back(face.left + marginX + t * w, face.top + marginY + (1.0 - value) / 2.0 * h);
            }
            ctx.setLineWidth(1.5);
            ctx.setFrameColor(lit ? palette.panel : palette.text);
            if (points.size() > 1)
                ctx.drawPolyline(points.data(), int32_t(points.size()));
        }
    }
}

}  // namespace skintool
