/*
 * Draws the performance area's film strips and lock captions. For the keys, keyStripOfItem turns a
 * skin item into a Picture holding the sizes and the state, greyKeyStrips derives the disabled
 * variant from it, and drawKeyStrip paints either one. Wheels need just the frame size and count.
 * Lock captions go through three steps: test the label, turn it into a caption, then draw that
 * beside a padlock. The key and wheel strips stack their frames downwards, frame n starting at n
 * times the frame height.
 */
#include "KeyboardPictures.h"

#include <algorithm>
#include <cmath>

#include "PictureDrawing.h"
#include "lib/Merra_CDrawContext.h"
#include "source/skin/CSkinReader.h"

namespace skintool {

namespace {

using Merra::CColor;
using Merra::CDrawContext;
using Merra::CPoint;
using Merra::CRect;

constexpr int kKeyRows = 13;
// Rows 0 to 11 are the positions of one octave; this extra row is a white key without notches.
constexpr int kPlainWhiteRow = 12;
constexpr const char* kKeyItems[] = {"keys.normal", "keys.pressed", "keys.pressed2"};
// Indexed by the key state, so the order has to match kKeyItems.
constexpr const char* kGreyPaths[] = {"editor/keyboard/Keys1_grey.png", "editor/keyboard/Keys2_grey.png",
                                      "editor/keyboard/Keys3_grey.png"};
constexpr const char kLockPrefix[] = "LOCK_";

// Positions count from 0 within an octave; the same five appear in keyStripOfItem's offset table.
bool isBlackPosition(int p) { return p == 1 || p == 3 || p == 6 || p == 8 || p == 10; }

CColor grey(const CColor& c)
{
    // The plain average of the channels: 234, 236, 242 gives 712 / 3 = 237. The mix that follows
    // adds a cool tint, and alpha is carried over.
    const auto level = uint8_t((c.red + c.green + c.blue) / 3);
    return mix(CColor(level, level, level, c.alpha), CColor(70, 72, 80, c.alpha), 0.35);
}

void fillRect(CDrawContext& ctx, const CRect& r, const CColor& colour)
{
    ctx.setFillColor(colour);
    ctx.drawRect(r, Merra::kDrawFilled);
}

// Row by row from the top colour to the bottom one, the last rows rounded in.
void fillShaded(CDrawContext& ctx, const CRect& rect, const CColor& top, const CColor& bottom)
{
    const double rows = rect.getHeight();
    for (int k = 0; k < int(rows); ++k) {
        const double share = rows > 1 ? double(k) / (rows - 1) : 0.0;
        // Narrows the last three rows by 0.8, 1.4 and 2 pixels on each side. With 11 rows these
        // are k = 8, 9 and 10.
        const double inset = k > rows - 4 ? 2.0 - (rows - 1 - k) * 0.6 : 0.0;
        fillRect(ctx, CRect(rect.left + inset, rect.top + k, rect.right - inset, rect.top + k + 1), mix(top, bottom, share));
    }
}

// The white key's face leaves the corners a black neighbour covers transparent, so that drawing
// the white keys after the black ones does not hide them.
void drawWhiteKey(CDrawContext& ctx, const KeyStripShape& keys, int row, double top, double height,
                  const CColor& face, const CColor& shade)
{
    const double w = keys.whiteWidth - 1.0;  // one transparent column between two keys
    double left = 0.0;
    double right = w;
    if (row != kPlainWhiteRow) {
        // A black key's offset counts from the left edge of the white key before it, so its
        // overhang into this key is offset + black width - white width. With 13, 12 and 20 that is
        // 5, and the face starts at 6, leaving one clear column. The max covers a black key that
        // does not reach this one.
        if (row > 0 && isBlackPosition(row - 1))
            left = std::max(0.0, keys.blackOffsets[row - 1] + keys.blackWidth - keys.whiteWidth + 1.0);
        // Here the offset counts from this key's own left edge; an offset of 13 ends the face at
        // 12, again one column clear.
        if (row < 11 && isBlackPosition(row + 1))
            right = std::min(w, double(keys.blackOffsets[row + 1]) - 1.0);
    }
    const double notchBottom = top + keys.blackHeight + 1.0;
    fillRect(ctx, CRect(left, top, right, notchBottom), face);
    // Stops 6 rows short of the key's end. The shading overlaps it from 12 rows before the end,
    // and its narrowed rows lie below this rectangle, so the rounded corners stay transparent.
    fillRect(ctx, CRect(0, notchBottom, w, top + height - 6.0), face);
    // A rounded front edge, darker towards the player.
    fillShaded(ctx, CRect(0, top + height - 12.0, w, top + height - 1.0), face, shade);
}

void drawBlackKey(CDrawContext& ctx, const KeyStripShape& keys, double top, const CColor& face, const CColor& edge)
{
    // Black keys sit in the strip's second column, right of the white key's width; the first
    // column stays transparent in their rows.
    const double x = keys.whiteWidth;
    const CRect body(x, top, x + keys.blackWidth, top + keys.blackHeight);
    roundPanel(ctx, body, 2.0, face, edge);
    // The key's lit front edge.
    fillRect(ctx, CRect(x + 2, top + keys.blackHeight - 6, x + keys.blackWidth - 2, top + keys.blackHeight - 2),
             mix(face, CColor(255, 255, 255, 255), 0.12));
}

}  // namespace

bool keyStripOfItem(Merra::CSkinReader& reader, const std::string& item, Picture& picture)
{
    int state = -1;
    for (int k = 0; k < 3; ++k)
        if (item == kKeyItems[k])
            state = k;
    // For any other item the picture is left untouched.
    if (state < 0)
        return false;
    const CRect white = reader.rectValue("keys.white_size");
    const CRect black = reader.rectValue("keys.black_size");
    picture.path = reader.stringValue((item + ".bitmap_path").c_str());
    picture.path.erase(std::remove(picture.path.begin(), picture.path.end(), '"'), picture.path.end());
    picture.kind = Picture::Kind::kKeyStrip;
    picture.width = int(white.getWidth() + black.getWidth());
    // At least one pixel, so a missing or zero height cannot give a frame without rows.
    picture.frameHeight = std::max(1, int(reader.intValue("keys.height_of_one")));
    picture.frames = kKeyRows;
    picture.keys.state = state;
    picture.keys.whiteWidth = white.getWidth();
    picture.keys.blackWidth = black.getWidth();
    picture.keys.blackHeight = black.getHeight();
    const struct {
        int position;
        const char* key;
    } offsets[] = {{1, "keys.black_offset_c"}, {3, "keys.black_offset_d"}, {6, "keys.black_offset_f"},
                   {8, "keys.black_offset_g"}, {10, "keys.black_offset_a"}};
    for (const auto& entry : offsets)
        picture.keys.blackOffsets[entry.position] = int(reader.intValue(entry.key));
    return picture.width > 0;
}

std::vector<Picture> greyKeyStrips(const Picture& strip)
{
    Picture grey = strip;
    // Relies on the state being 0 to 2, as keyStripOfItem sets it. Size and shape are copied, so
    // the grey strip has the same layout as its source.
    grey.path = kGreyPaths[strip.keys.state];
    grey.keys.grey = true;
    return {grey};
}

void drawKeyStrip(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    const KeyStripShape& keys = picture.keys;
    const CColor ivory(234, 236, 242, 255);
    const CColor ebony(24, 25, 31, 255);
    CColor whiteFace = ivory;
    CColor blackFace = ebony;
    if (keys.state == 1) {
        whiteFace = mix(ivory, palette.accent, 0.55);
        blackFace = mix(ebony, palette.accent, 0.75);
    } else if (keys.state == 2) {
        // Beside a held key below it: a shade apart, so that the two read as two keys.
        whiteFace = mix(ivory, palette.accent, 0.7);
        blackFace = mix(ebony, palette.accent, 0.88);
    }
    // Greying comes after the state's tint, so it works on the pressed colours as well as the
    // normal ones.
    if (keys.grey) {
        whiteFace = grey(whiteFace);
        blackFace = grey(blackFace);
    }
    const double h = picture.frameHeight;
    for (int row = 0; row < kKeyRows; ++row) {
        const double top = row * h;
        if (isBlackPosition(row))
            drawBlackKey(ctx, keys, top, blackFace, mix(blackFace, CColor(0, 0, 0, 255), 0.5));
        else
            drawWhiteKey(ctx, keys, row, top, h, whiteFace, mix(whiteFace, CColor(0, 0, 0, 255), 0.25));
    }
}

void drawWheelStrip(CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    const double w = picture.width;
    const double h = picture.frameHeight;
    constexpr double kRibStep = 7.0;
    for (int frame = 0; frame < picture.frames; ++frame) {
        // Dividing by frames - 1 makes the first frame 0 and the last exactly 1; a single frame
        // shows 0.
        const double value = picture.frames > 1 ? double(frame) / (picture.frames - 1) : 0.0;
        const double top = frame * h;
        roundPanel(ctx, CRect(0.5, top + 0.5, w - 0.5, top + h - 0.5), 4.0, palette.panel, palette.frame);
        const CRect wheel(4, top + 5, w - 4, top + h - 5);
        const double span = wheel.getHeight();
        // The cylinder: lit in the middle, dark towards both ends.
        for (int k = 0; k < int(span); ++k) {
            const double t = (k + 0.5) / span;
            const double light = std::sin(t * kPi);
            fillRect(ctx, CRect(wheel.left, wheel.top + k, wheel.right, wheel.top + k + 1),
                     mix(palette.panel, palette.raised, 0.25 + 0.75 * light));
        }
        // Ribs rolling with the value, packed tighter near the ends as on a real wheel.
        const double phase = std::fmod(value * span * 0.8, kRibStep);
        for (double y = phase; y < span; y += kRibStep) {
            const double t = y / span;
            // Projects an even position on the cylinder onto its flat view: a quarter of the way
            // round lands at 0.146 of the height, halfway stays at 0.5.
            const double yy = wheel.top + span * (0.5 - 0.5 * std::cos(t * kPi));
            ctx.setFrameColor(mix(palette.panel, palette.frame, std::sin(t * kPi)));
            ctx.setLineWidth(1.0);
            // Snapped to the middle of a pixel row, so each rib is one sharp row rather than a
            // blur over two.
            ctx.drawLine(wheel.left + 1, std::floor(yy) + 0.5, wheel.right - 1, std::floor(yy) + 0.5);
        }
        // The mark: at the top for 1, in the middle for 0.5.
        const double markY = wheel.bottom - 6 - value * (span - 12);
        // The mark's centre stays 6 pixels inside the wheel at both ends. For a frame 60 high the
        // wheel spans 5 to 55, and the values 0, 0.5 and 1 put the mark at 49, 30 and 11.
        fillRect(ctx, CRect(wheel.left, markY - 2, wheel.right, markY + 2), palette.accent);
    }
}

// The length test rejects the bare prefix, which would give an empty caption.
bool isLockLabel(const std::string& label) { return label.rfind(kLockPrefix, 0) == 0 && label.size() > 5; }

std::string lockCaption(const std::string& label)
{
    // The prefix is cut off by length, without a check, so call isLockLabel first; substr throws
    // on a label shorter than the prefix. The - 1 leaves out the terminating zero.
    std::string caption = label.substr(sizeof(kLockPrefix) - 1);
    std::replace(caption.begin(), caption.end(), '_', ' ');
    return caption;
}

void drawLockLabel(CDrawContext& ctx, const std::string& caption, const CRect& face, const CColor& ink)
{
    const double h = face.getHeight();
    // Text is half the face's height, held between 7 and 12; the padlock scales without such
    // limits. A face 20 high gets size 10 and a lock body 8.4 wide.
    const double size = std::clamp(h * 0.5, 7.0, 12.0);
    const double bodyW = h * 0.42;
    const double left = face.left + h * 0.35;
    const double cy = (face.top + face.bottom) / 2;
    // Shackle, then body.
    ctx.setFrameColor(ink);
    ctx.setLineWidth(std::max(1.0, h * 0.08));
    strokeArc(ctx, left + bodyW / 2, cy - h * 0.06, bodyW * 0.32, -90.0, 180.0);
    // The legs stand at 0.18 and 0.82 of the body's width, 0.32 either side of its middle, to meet
    // the ends of the arc.
    ctx.drawLine(left + bodyW * 0.18, cy - h * 0.06, left + bodyW * 0.18, cy + h * 0.02);
    ctx.drawLine(left + bodyW * 0.82, cy - h * 0.06, left + bodyW * 0.82, cy + h * 0.02);
    fillRect(ctx, CRect(left, cy, left + bodyW, cy + h * 0.3), ink);
    drawText(ctx, caption, CRect(left + bodyW + 2, face.top, face.right - 2, face.bottom), size, ink);
}

}  // namespace skintool
