/*
 * Holds a picture as 8-bit RGBA pixels with premultiplied colours, fills it from PNG or JPEG data
 * and draws it into other contexts. osBitmap owns the pixels, renderer draws into them, and ctx
 * lets callers paint on the bitmap through both. Since create replaces the pixel memory,
 * refreshImageBuffer has to follow it before anything is drawn into the bitmap. Loading resets the
 * bitmap, decodes, and sets loaded only on success. Drawing goes to NanoVG when the target context
 * offers it, and otherwise to the target's software renderer.
 */
#include "lib/Merra_CBitmap.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_JPEGImage.h"
#include "lib/Merra_CWin32Bitmap.h"
#include "platform/gui/vector/NanoVG.h"

namespace Merra {

namespace {

// Gives each bitmap a number that is not handed out again, unlike a memory address, so the
// destructor can tell the OpenGL context exactly which bitmap is gone. Atomic, so that bitmaps
// made on different threads cannot get the same one.
std::atomic<uint64_t> nextSerial{1};

void readCallback(png_structp png, png_bytep data, png_size_t count)
{
    auto* stream = static_cast<IMerraPNGStream*>(png_get_io_ptr(png));
    // A short read ends the decode: libpng would otherwise go on over stale bytes.
    if (!stream || stream->read(data, count) != count)
        png_error(png, "PNG data ends early");
}

// libpng requires that an error handler does not return. The jump lands at the setjmp in loadPNG
// with the value 1, which skips the decoding; the message itself is dropped.
void errorCallback(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void warningCallback(png_structp, png_const_charp) {}

// Borrows the pixels without copying them, so the result is good only until the next create or
// release. With no bitmap or no pixels the image keeps its default values.
CAggRenderer::Image imageOf(IOSBitmap* bitmap)
{
    CAggRenderer::Image image;
    if (bitmap && bitmap->getPixels()) {
        image.pixels = static_cast<const uint8_t*>(bitmap->getPixels());
        image.width = int32_t(bitmap->width);
        image.height = int32_t(bitmap->height);
        image.stride = bitmap->stride;
    }
    return image;
}

}  // namespace

// The context starts on an empty target because the renderer and the pixel store do not exist yet;
// construct makes them and connects them.
CBitmap::CBitmap() : ctx(CDrawContext_AGG::BitmapTarget{}), serial(nextSerial.fetch_add(1))
{
    construct();
}

CBitmap::CBitmap(const char* name, bool isFile) : CBitmap()
{
    // The delegated constructor has finished by now, so the bitmap is complete and empty. A failed
    // load is not reported here; it shows as loaded staying false.
    if (isFile)
        loadFromFile(name);
    else
        loadFromNewResource(name);
}

CBitmap::CBitmap(const void* data, size_t size) : CBitmap()
{
    PNGMemoryStream stream(data, size);
    loadPNG(&stream);
    // Makes the next NanoVG draw upload the pixels to the texture.
    pixelsChanged = true;
}

void CBitmap::construct()
{
    renderer = new CAggRenderer;
    osBitmap = new CWin32Bitmap;
    // The context only borrows both objects; the destructor of the bitmap deletes them.
    ctx.setRenderer(renderer);
    ctx.setOSBitmap(osBitmap);
    refreshImageBuffer();
    // The context's starting colours and line width go to the bitmap's renderer.
    ctx.setFrameColor(ctx.getFrameColor());
    ctx.setFillColor(ctx.getFillColor());
    ctx.setLineWidth(ctx.getLineWidth());
    ctx.setDrawMode(0);
}

CBitmap::~CBitmap()
{
    CDrawContext_GL::forgetBitmap(serial);
    width = height = 0.0;
    loaded = false;
    // Detached before the deletes: ctx is a member and is destroyed after this body, when it must
    // no longer point at either object.
    ctx.setRenderer(nullptr);
    ctx.setOSBitmap(nullptr);
    delete renderer;
    osBitmap->release();
    delete osBitmap;
}

// The renderer keeps a raw pointer, size and stride, which are stale as soon as osBitmap is
// created anew. Without pixels it is attached to nothing.
void CBitmap::refreshImageBuffer()
{
    if (osBitmap && osBitmap->getPixels())
        renderer->attach(static_cast<uint8_t*>(osBitmap->getPixels()), osBitmap->width, osBitmap->height,
                         osBitmap->stride);
    else
        renderer->attach(nullptr, 0, 0, 0);
}

void* CBitmap::getPixelBuffer()
{
    return osBitmap ? osBitmap->getPixels() : nullptr;
}

// Colours come back as stored, already multiplied by alpha. Points outside the picture, or a
// bitmap without pixels, give transparent black. After reset the width is 0, so every point counts
// as outside.
CColor CBitmap::getPixel(int32_t x, int32_t y)
{
    const auto* pixels = static_cast<const uint8_t*>(getPixelBuffer());
    if (!pixels || x < 0 || y < 0 || x >= int32_t(width) || y >= int32_t(height))
        return CColor(0, 0, 0, 0);
    // In a picture 10 wide, the pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return CColor(p[0], p[1], p[2], p[3]);
}

void CBitmap::reset()
{
    // Nothing may draw into the pixels of an empty bitmap.
    renderer->attach(nullptr, 0, 0, 0);
    width = height = 0.0;
    loaded = false;
}

void CBitmap::setSize(double newWidth, double newHeight)
{
    reset();
    // Negative sizes become 0 and large ones stop at kMaxSide before the conversion to unsigned,
    // where a negative number would have no valid result.
    const double w = std::clamp(newWidth, 0.0, double(kMaxSide));
    const double h = std::clamp(newHeight, 0.0, double(kMaxSide));
    osBitmap->create(uint32_t(w), uint32_t(h));
    refreshImageBuffer();
    width = w;
    height = h;
    loaded = true;
    // The clip follows the new size, so that drawing through ctx can reach the whole bitmap and
    // not the area of the former one.
    ctx.setClipRect(CRect(0, 0, w, h));
}

// Loading -------------------------------------------------------------------------------------

bool CBitmap::loadFromFile(const char* path)
{
    reset();
    PNGFileStream stream(path);
    if (!stream.isOpen())
        return false;
    // PNG, or a JPEG (icons of the content shop come in both), told apart by their first bytes.
    uint8_t head[3] = {};
    // These bytes are now consumed. The PNG branch therefore opens the file again from its start,
    // while the JPEG branch puts them at the front of its buffer.
    const size_t got = stream.read(head, sizeof head);
    if (!JPEGImage::isJPEG(head, got)) {
        PNGFileStream again(path);
        return loadPNG(&again);
    }
    std::vector<uint8_t> bytes(head, head + got);
    uint8_t block[16384];
    for (size_t n = stream.read(block, sizeof block); n > 0; n = stream.read(block, sizeof block))
        bytes.insert(bytes.end(), block, block + n);
    JPEGImage image;
    if (!image.decode(bytes.data(), bytes.size(), kMaxSide) || !osBitmap->create(image.width, image.height)) {
        reset();
        return false;
    }
    // Opaque pixels: the premultiplied form is the plain one.
    auto* pixels = static_cast<uint8_t*>(osBitmap->getPixels());
    // Decoded rows lie directly behind one another, 400 bytes each for a width of 100, while the
    // bitmap's rows are stride bytes apart; hence the copy row by row.
    const size_t rowBytes = size_t(image.width) * 4u;
    for (uint32_t y = 0; y < image.height; ++y)
        std::memcpy(pixels + size_t(y) * size_t(osBitmap->stride), image.rgba.data() + size_t(y) * rowBytes, rowBytes);
    width = double(image.width);
    height = double(image.height);
    loaded = true;
    refreshImageBuffer();
    return true;
}

// A resource that does not open returns before any reset, so the present picture stays. The file
// and named-resource loaders reset first and leave an empty bitmap in that case.
bool CBitmap::loadFromResource(const CResourceDescription& resource)
{
    PNGResourceStream stream(resource);
    if (!stream.isOpen())
        return false;
    return loadPNG(&stream);
}

void CBitmap::loadFromNewResource(const char* name)
{
    reset();
    PNGNewResourceStream stream(name);
    if (stream.isOpen())
        loadPNG(&stream);
}

bool CBitmap::loadPNG(IMerraPNGStream* stream)
{
    reset();
    if (!stream)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, errorCallback, warningCallback);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Kept in memory across libpng's error return.
    volatile bool decoded = false;
    if (png && info) {
        // Any png_error below returns here with a nonzero value and runs no destructors on the
        // way, so readPNGData and the callbacks must hold plain locals only, no vectors or
        // strings. png and info are not changed after this point and keep their values.
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_set_read_fn(png, stream, readCallback);
            // Has to come before the header is read, so that oversized pictures are refused there,
            // before pixel memory is requested.
            png_set_user_limits(png, kMaxSide, kMaxSide);
            decoded = readPNGData(png, info);
        }
    }
    // Reached after success and failure alike. Either structure may be missing if its creation
    // failed, and is then passed as null.
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    if (!decoded) {
        // What was read so far is no picture.
        reset();
        return false;
    }
    loaded = true;
    refreshImageBuffer();
    return true;
}

// Reads the header, allocates the pixels, sets up the conversion to four bytes per pixel, reads
// the rows and premultiplies them. It either returns true or leaves through png_error, so it must
// run under the setjmp in loadPNG.
bool CBitmap::readPNGData(void* pngStruct, void* infoStruct)
{
    auto png = static_cast<png_structp>(pngStruct);
    auto info = static_cast<png_infop>(infoStruct);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &w, &h, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    // The user limits refuse larger sides already; the byte count is summed in 64 bits.
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * 4u;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || bytes > uint64_t(kMaxSide) * kMaxSide * 4u)
        png_error(png, "image too large");
    if (!osBitmap->create(w, h))
        png_error(png, "no memory for the image");
    // Drawing must not reach the old pixels, which create replaced.
    refreshImageBuffer();
    width = double(w);
    height = double(h);

    // The conversions from here on bring every colour type to R, G, B, A. Palette entries and grey
    // values become three colour channels first.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Transparency stored apart from the pixels becomes a real alpha channel. Otherwise a fourth
    // byte of 255 is added after the colours; pictures that already carry alpha are not changed by
    // the filler.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    else
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (bitDepth == 16) {
        png_set_swap(png);
        png_set_strip_16(png);
    }
    // Gives 1 for a plain picture and 7 for an interlaced one. It must be called before
    // png_read_update_info, like the conversions above.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // png_read_rows writes this many bytes per row. The check after the update sees the converted
    // layout, so a row cannot run over into the next or past the buffer.
    if (png_get_rowbytes(png, info) != size_t(w) * 4u)
        png_error(png, "unexpected row layout");

    auto* pixels = static_cast<uint8_t*>(osBitmap->getPixels());
    const size_t stride = size_t(osBitmap->stride);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) {
            // Each pass visits all rows and fills in more of the same pixels, so the rows must
            // stay untouched between passes. That is also why premultiplying waits until the end.
            png_bytep row = pixels + size_t(y) * stride;
            png_read_rows(png, &row, nullptr, 1);
        }
    // Reads what follows the pixel data; a file cut off there fails as a whole even though its
    // rows are complete.
    png_read_end(png, nullptr);

    // Premultiplied (division by 256). Each pixel is read and written as one word: byte-wise,
    // the sanitizer builds checked every channel's access.
    static_assert(std::endian::native == std::endian::little, "R, G, B, A from the lowest byte up");
    for (png_uint_32 y = 0; y < h; ++y) {
        uint8_t* p = pixels + size_t(y) * stride;
        for (png_uint_32 x = 0; x < w; ++x, p += 4) {
            uint32_t pixel;
            std::memcpy(&pixel, p, sizeof pixel);
            const uint32_t alpha = pixel >> 24;
            // With red 200 and alpha 128, 25600 >> 8 gives 100. Full alpha lowers a nonzero
            // channel by one: 255 * 255 >> 8 is 254.
            const uint32_t red = ((pixel & 0xFFu) * alpha) >> 8;
            const uint32_t green = (((pixel >> 8) & 0xFFu) * alpha) >> 8;
            const uint32_t blue = (((pixel >> 16) & 0xFFu) * alpha) >> 8;
            pixel = red | green << 8 | blue << 16 | alpha << 24;
            std::memcpy(p, &pixel, sizeof pixel);
        }
    }
    return true;
}

// Drawing -------------------------------------------------------------------------------------

void* CBitmap::nanovgOf(CDrawContext* context)
{
    // Null for a software context and for an OpenGL one without a NanoVG context, so the draw
    // methods use it as their switch between the two paths.
    auto* gl = dynamic_cast<CDrawContext_GL*>(context);
    return gl ? gl->getNVGContext() : nullptr;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset)
{
    drawAlphaBlend(context, rect, sourceOffset, 255);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset)
{
    draw(context, rect, sourceOffset);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset, uint8_t alpha)
{
    if (!context)
        return;
    if (nanovgOf(context)) {
        const CPoint& o = context->offset;
        // The whole picture is laid out so that the source offset lands on the rectangle's corner.
        // With left 100 and offset 40 the picture starts at 60, and its column 40 appears at 100.
        drawNanovg(context, rect, o.x + rect.left - sourceOffset.x, o.y + rect.top - sourceOffset.y, width, height,
                   alpha);
        return;
    }
    blendSoftware(context, rect, sourceOffset, alpha);
}

void CBitmap::drawWithMode(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset, uint8_t alpha)
{
    // The source has the size of the destination, so both scale factors are 1 and nothing is
    // stretched.
    const CRect source(sourceOffset.x, sourceOffset.y, sourceOffset.x + rect.getWidth(),
                       sourceOffset.y + rect.getHeight());
    drawStretched(context, source, rect, alpha);
}

void CBitmap::drawStretched(CDrawContext* context, const CRect& source, const CRect& destination, uint8_t alpha)
{
    if (!context)
        return;
    if (nanovgOf(context)) {
        // For source columns 10 to 30 drawn at 100 to 140 the factor is 2 and the picture starts
        // at 100 - 10 * 2 = 80, which puts column 10 at 100. An empty source gives factor 0
        // instead of a division by zero.
        const double kx = source.getWidth() != 0.0 ? destination.getWidth() / source.getWidth() : 0.0;
        const double ky = source.getHeight() != 0.0 ? destination.getHeight() / source.getHeight() : 0.0;
        const CPoint& o = context->offset;
        drawNanovg(context, destination, o.x + destination.left - source.left * kx,
                   o.y + destination.top - source.top * ky, width * kx, height * ky, alpha);
        return;
    }
    transformSoftware(context, source, destination, alpha);
}

void CBitmap::drawStretchedTransparent(CDrawContext* context, const CRect& source, const CRect& destination,
                                       uint8_t alpha)
{
    drawStretched(context, source, destination, alpha);
}

// Callers must have checked nanovgOf, as the cast below does not test the type. The origin arrives
// with the context's offset already added, whereas the destination gets it here.
void CBitmap::drawNanovg(CDrawContext* context, const CRect& destination, double originX, double originY,
                         double extentX, double extentY, uint8_t alpha)
{
    auto* gl = static_cast<CDrawContext_GL*>(context);
    auto* nvgContext = static_cast<nvg::NVGcontext*>(gl->getNVGContext());
    const int image = CDrawContext_GL::getBitmapTexture(gl, this);
    if (pixelsChanged) {
        nvg::nvgUpdateImage(nvgContext, image, static_cast<const unsigned char*>(getPixelBuffer()));
        pixelsChanged = false;
    }
    const nvg::NVGpaint paint = nvg::nvgImagePattern(nvgContext, float(originX), float(originY), float(extentX),
                                                     float(extentY), 0.0f, image, float(alpha) / 255.0f);
    const CPoint& o = context->offset;
    nvg::nvgBeginPath(nvgContext);
    nvg::nvgRect(nvgContext, float(o.x + destination.left), float(o.y + destination.top),
                 float(destination.getWidth()), float(destination.getHeight()));
    nvg::nvgFillPaint(nvgContext, paint);
    nvg::nvgFill(nvgContext);
}

void CBitmap::blendSoftware(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset, uint8_t alpha)
{
    auto* software = dynamic_cast<CDrawContext_AGG*>(context);
    CAggRenderer* target = software ? software->getRenderer() : nullptr;
    if (target) {
        double px = sourceOffset.x, py = sourceOffset.y;
        double dx = context->offset.x + rect.left, dy = context->offset.y + rect.top;
        CAggRenderer::alignPoint(px, py);
        CAggRenderer::alignPoint(dx, dy);
        const int32_t x1 = int32_t(px), y1 = int32_t(py);
        // The last column is inclusive here and made exclusive in the call: offset 40 and width 20
        // give 59, passed on as 60. A rectangle with swapped edges counts by its absolute size.
        const int32_t x2 = int32_t(px + std::fabs(rect.getWidth()) - 1.0);
        const int32_t y2 = int32_t(py + std::fabs(rect.getHeight()) - 1.0);
        const double master = target->getMasterAlpha();
        // The picture's alpha is multiplied onto the target's own, so a master of 0.5 with alpha
        // 51 draws at 0.1. The old value is put back for whatever is drawn next.
        target->setMasterAlpha(master * double(alpha) / 255.0);
        target->blendImage(imageOf(osBitmap), x1, y1, x2 + 1, y2 + 1, dx, dy);
        target->setMasterAlpha(master);
    }
}

void CBitmap::transformSoftware(CDrawContext* context, const CRect& source, const CRect& destination, uint8_t alpha)
{
    auto* software = dynamic_cast<CDrawContext_AGG*>(context);
    CAggRenderer* target = software ? software->getRenderer() : nullptr;
    if (!target || source.getWidth() == 0.0 || source.getHeight() == 0.0)
        return;
    // Sampled as the OpenGL context samples its image pattern: bilinear between texel centres,
    // held at the image's edges, in the renderer's blend mode.
    const double kx = destination.getWidth() / source.getWidth(), ky = destination.getHeight() / source.getHeight();
    const CPoint& o = context->offset;
    CAggRenderer::PaintState paint;
    // The image fill and the missing outline would otherwise stay set in the target; restorePaint
    // brings back the caller's paint after the rectangle is drawn.
    target->savePaint(paint);
    target->fillImage(imageOf(osBitmap), o.x + destination.left - source.left * kx,
                      o.y + destination.top - source.top * ky, kx, ky, double(alpha) / 255.0);
    target->noLine();
    target->rectangle(o.x + destination.left, o.y + destination.top, o.x + destination.right, o.y + destination.bottom);
    target->restorePaint(paint);
}

// Copies the pixels instead of blending them and takes no alpha. On a context without a software
// renderer it does nothing.
void CBitmap::drawToAggContext(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset)
{
    auto* software = dynamic_cast<CDrawContext_AGG*>(context);
    CAggRenderer* target = software ? software->getRenderer() : nullptr;
    if (!target)
        return;
    // Columns end where the rows do: one past the rectangle would overwrite its right neighbour.
    const int32_t x1 = int32_t(sourceOffset.x), y1 = int32_t(sourceOffset.y);
    const int32_t x2 = int32_t(sourceOffset.x + std::fabs(rect.getWidth()));
    // A height of 20 from offset 0 gives int(19.5) + 1 = 20, an exclusive end like that of the
    // columns.
    const int32_t y2 = int32_t(sourceOffset.y + std::fabs(rect.getHeight()) - 0.5) + 1;
    target->copyImage(imageOf(osBitmap), x1, y1, x2, y2, context->offset.x + rect.left, context->offset.y + rect.top);
}

}  // namespace Merra
