#pragma once

#include <cstdint>

#include "CORE/CBaseObject.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_PNGStreams.h"

namespace Merra {

class CAggRenderer;
class CDrawContext;
class IOSBitmap;

// The framework's image: 32-bit premultiplied R, G, B, A pixels, top row first, held by an OS
// bitmap, decoded from PNG or drawn into through its own software context `ctx`. On an OpenGL
// context it draws as a nanovg image pattern; on a software context its renderer blends the
// pixels. GUI thread only.
class CBitmap : public CBaseObject {
public:
    // Sides above this are refused when decoding.
    static constexpr uint32_t kMaxSide = 16384;

    CBitmap();
    // A file path (isFile) or an entry of the resource archive; what does not load leaves an
    // empty bitmap.
    CBitmap(const char* name, bool isFile);
    // PNG bytes in memory; the pixels count as changed.
    CBitmap(const void* data, size_t size);
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    virtual void setTextureFlags(int32_t flags) { textureFlags = flags; }
    // Unscaled, reading from the source offset in the image.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset = CPoint());
    virtual void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset = CPoint());
    virtual void drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset, uint8_t alpha);
    // 1:1 through the filtered path, which places the image at fractional positions.
    virtual void drawWithMode(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset, uint8_t alpha);
    // The source rectangle of the image scaled onto the destination.
    virtual void drawStretched(CDrawContext* context, const CRect& source, const CRect& destination, uint8_t alpha);
    virtual void drawStretchedTransparent(CDrawContext* context, const CRect& source, const CRect& destination,
                                          uint8_t alpha);
    virtual bool loadFromFile(const char* path);
    // Empty again; the OS bitmap keeps its memory.
    virtual void reset();
    // Decodes with the libpng read and info structures (png_structp, png_infop); false on a
    // libpng error, which leaves the bitmap empty.
    virtual bool readPNGData(void* png, void* info);
    // A missing resource leaves the bitmap as it was.
    virtual bool loadFromResource(const CResourceDescription& resource);
    virtual void loadFromNewResource(const char* name);
    // False for no stream, an image above kMaxSide per side, or any decoding error; the bitmap
    // is then empty.
    virtual bool loadPNG(IMerraPNGStream* stream);

    // Zero-filled pixels of the size (at least 1 x 1 in memory); the context's clip becomes the
    // bitmap. Does not mark the pixels changed.
    void setSize(double newWidth, double newHeight);
    void* getPixelBuffer();
    // One pixel as stored (premultiplied); transparent black outside the image.
    CColor getPixel(int32_t x, int32_t y);
    // Overwrites a software context's pixels with the bitmap's (no blending), clipped.
    void drawToAggContext(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset);

    double getWidth() const { return width; }
    double getHeight() const { return height; }
    bool isLoaded() const { return loaded; }
    int32_t getTextureFlags() const { return textureFlags; }
    CAggRenderer* getRenderer() const { return renderer; }
    IOSBitmap* getOSBitmap() const { return osBitmap; }
    // Unique in the process for the bitmap's life: texture caches key by it, never by address.
    uint64_t getSerial() const { return serial; }

    // Drawing through it writes into the pixels; whoever does sets pixelsChanged.
    CDrawContext_AGG ctx;
    // The next OpenGL draw uploads the pixels again and clears it.
    bool pixelsChanged = false;

protected:
    void refreshImageBuffer();

    bool loaded = false;
    double width = 0.0;
    double height = 0.0;
    IOSBitmap* osBitmap = nullptr;
    CAggRenderer* renderer = nullptr;
    int32_t textureFlags = 0;

private:
    void construct();
    // The unscaled and scaled software draws.
    void blendSoftware(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset, uint8_t alpha);
    void transformSoftware(CDrawContext* context, const CRect& source, const CRect& destination, uint8_t alpha);
    // The bound OpenGL context's nanovg context, or null: the software path.
    static void* nanovgOf(CDrawContext* context);
    void drawNanovg(CDrawContext* context, const CRect& destination, double originX, double originY, double extentX,
                    double extentY, uint8_t alpha);

    uint64_t serial;
};

}  // namespace Merra
