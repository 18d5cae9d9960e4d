/*
 * Paints the content manager's pictures from shapes and text at literal pixel positions. The table
 * of names and sizes comes first: a caller takes an entry from it, and the bitmap is sized from
 * that entry before a routine is picked by its name. The routines are not told the size, so a size
 * in the table and the coordinates in its routine have to change together. Pages start from an
 * opaque grey, buttons and icons from a transparent bitmap.
 */
#include "ContentPictures.h"

#include "PictureDrawing.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"

namespace skintool {

namespace {

using Merra::CColor;
using Merra::CDrawContext;
using Merra::CPoint;
using Merra::CRect;

// The pages' grey (the containers fill with it too), the fields' grey and the accent.
const CColor kPanel(82, 82, 82, 255);
const CColor kBand(62, 62, 64, 255);
const CColor kField(103, 103, 103, 255);
const CColor kEdge(130, 130, 134, 255);
const CColor kAccent(46, 132, 196, 255);
const CColor kInk(230, 232, 236, 255);
const CColor kDimInk(176, 180, 188, 255);

// Where the login page lays its views; the picture draws what lies under them.
const CRect kEmailField(101, 232, 499, 280);
const CRect kPasswordField(101, 392, 499, 440);
const CRect kLoginButton(101, 677, 499, 760);

// The band and its line are 600 wide, the width both pages have in the table; a wider page would
// show bare panel grey to the right of them.
void pageBackground(CDrawContext& ctx, const std::string& title)
{
    ctx.clear(kPanel);
    ctx.setFillColor(kBand);
    ctx.drawRect(CRect(0, 0, 600, 120), Merra::kDrawFilled);
    ctx.setFrameColor(kEdge);
    ctx.setLineWidth(1.0);
    // At y 119.5 a line one pixel wide covers exactly row 119, the last row of the band; at a
    // whole number it would straddle two rows.
    ctx.drawLine(0, 119.5, 600, 119.5);
    drawText(ctx, "KDR QUORVEL", CRect(0, 24, 600, 64), 30, kInk);
    drawText(ctx, title, CRect(0, 66, 600, 96), 16, kDimInk);
}

void labelledField(CDrawContext& ctx, const CRect& field, const std::string& label)
{
    // The label gets a 28-pixel strip that ends 6 pixels above the field: for the e-mail field,
    // whose top is 232, it runs from 198 to 226.
    drawText(ctx, label, CRect(field.left, field.top - 34, field.right, field.top - 6), 14, kDimInk);
    roundPanel(ctx, field, 4.0, kField, kEdge);
}

void drawLogin(CDrawContext& ctx)
{
    pageBackground(ctx, "CONTENT MANAGER");
    labelledField(ctx, kEmailField, "E-MAIL");
    labelledField(ctx, kPasswordField, "PASSWORD");
    roundPanel(ctx, kLoginButton, 6.0, kAccent, mix(kAccent, kInk, 0.4));
    drawText(ctx, "LOG IN", kLoginButton, 28, kInk);
}

void drawMain(CDrawContext& ctx)
{
    pageBackground(ctx, "MY ACCOUNT");
    // The account details' block and the expansion list's frame.
    roundPanel(ctx, CRect(10, 150, 590, 274), 4.0, kBand, kEdge);
    roundPanel(ctx, CRect(9, 285, 588, 853), 4.0, kBand, kEdge);
}

void drawClose(CDrawContext& ctx)
{
    // The panel stops one pixel short of each side, so this clearing is what keeps the rim and the
    // rounded corners see-through.
    ctx.clearTransparent();
    roundPanel(ctx, CRect(1, 1, 31, 31), 4.0, kBand, kEdge);
    ctx.setFrameColor(kInk);
    ctx.setLineWidth(2.0);
    ctx.drawLine(10, 10, 22, 22);
    ctx.drawLine(22, 10, 10, 22);
}

// Two 30-high states stacked: released, then pressed in the accent.
void drawTwoStateButton(CDrawContext& ctx, const std::string& label)
{
    ctx.clearTransparent();
    for (int state = 0; state < 2; ++state) {
        const double top = 30.0 * state;
        // The half-pixel inset keeps each face inside its own 30 rows: state 0 spans 0.5 to 29.5,
        // state 1 spans 30.5 to 59.5.
        const CRect face(0.5, top + 0.5, 119.5, top + 29.5);
        const CColor fill = state ? kAccent : kField;
        roundPanel(ctx, face, 3.0, fill, state ? mix(fill, kInk, 0.4) : kEdge);
        drawText(ctx, label, face, 13, kInk);
    }
}

// A head and shoulders.
void drawAccount(CDrawContext& ctx)
{
    ctx.clearTransparent();
    ctx.setFillColor(kInk);
    // Head and shoulders share the centre column 22, half of the 44-pixel width.
    ctx.drawEllipse(CRect(14, 5, 30, 21), Merra::kDrawFilled);
    ctx.drawRoundRect(CRect(6, 24, 38, 40), 7.0f, Merra::kDrawFilled);
}

// A cloud over a down arrow.
void drawCloudDownload(CDrawContext& ctx)
{
    ctx.clearTransparent();
    ctx.setFillColor(kInk);
    ctx.drawEllipse(CRect(3, 9, 15, 21), Merra::kDrawFilled);
    ctx.drawEllipse(CRect(9, 3, 23, 17), Merra::kDrawFilled);
    ctx.drawEllipse(CRect(17, 9, 27, 19), Merra::kDrawFilled);
    ctx.drawRect(CRect(9, 13, 22, 21), Merra::kDrawFilled);
    // Drawn after the cloud because the two overlap in rows 18 to 21; in the other order the cloud
    // would cover the arrow's upper edge.
    fillPolygon(ctx, {CPoint(10, 18), CPoint(20, 18), CPoint(15, 28)}, kAccent);
}

}  // namespace

const std::vector<ContentPicture>& contentPictures()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The order is kept by hand, and a new entry also needs a branch in drawContentPicture or it
    // comes out transparent.
    static const std::vector<ContentPicture> pictures = {
        {"account.png", 44, 44},          {"close_button.png", 32, 32}, {"cloud_dl.png", 30, 30},
        {"installer_button.png", 120, 60}, {"login.png", 600, 900},      {"main_internal.png", 600, 900},
        {"manual_button.png", 120, 60},
    };
    return pictures;
}

void drawContentPicture(const ContentPicture& picture, Merra::CBitmap& bitmap)
{
    bitmap.setSize(picture.width, picture.height);
    CDrawContext& ctx = bitmap.ctx;
    const std::string& name = picture.name;
    if (name == "login.png")
        drawLogin(ctx);
    else if (name == "main_internal.png")
        drawMain(ctx);
    else if (name == "close_button.png")
        drawClose(ctx);
    else if (name == "installer_button.png")
        drawTwoStateButton(ctx, "INSTALLER");
    else if (name == "manual_button.png")
        drawTwoStateButton(ctx, "MANUAL");
    else if (name == "account.png")
        drawAccount(ctx);
    else if (name == "cloud_dl.png")
        drawCloudDownload(ctx);
    else
        ctx.clearTransparent();
}

}  // namespace skintool
