#include "source/editor/IconGlyph.h"

#include "framework/BuiltinArchives.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"

namespace Merra {

namespace {

constexpr double kIconFontSize = 12.0;
constexpr const char* kIconFontFile = "editor/font/entypo.ttf";

Ostra::BuiltinArchiveData mainArchiveForIcons()
{
    return Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kMain);
}

// Made at load time from the embedded bytes, before any editor; freed at exit.
CFontDesc iconFont(mainArchiveForIcons().data, mainArchiveForIcons().size, kIconFontFile, nullptr, &kIconFontSize, 0);

// Dot centres of the grip as fractions of its width and of the size.
constexpr float kGripColumns[] = {0.33f, 0.66f};
constexpr float kGripRows[] = {0.25f, 0.5f, 0.75f};

int32_t drawGrip(CDrawContext* context, const CRect& rect, float size)
{
    const float width = 0.8f * size;
    const float diameter = 0.1f * size;
    const double left = rect.left;
    const double top = rect.top - (double(size) - rect.getHeight()) / 2.0;
    context->setFillColor(context->getFontColor());
    for (const float row : kGripRows) {
        for (const float column : kGripColumns) {
            const double x = left + double(column * width);
            const double y = top + double(row * size);
            const double r = double(diameter) / 2.0;
            context->drawEllipse(CRect(x - r, y - r, x + r, y + r), kDrawFilled);
        }
    }
    return int32_t(left + double(width));
}

}  // namespace

CFontDesc& getIconFont() { return iconFont; }

int32_t encodeGlyphUtf8(uint32_t codePoint, char* text)
{
    int32_t count = 0;
    auto put = [&](uint32_t byte) { text[count++] = char(uint8_t(byte)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else {
        // Bytes after the first carry six bits each; the first holds what is left under a prefix
        // of as many ones as there are bytes (values above 31 bits lose their top bit).
        int32_t trailing = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : codePoint < 0x200000 ? 3 : codePoint < 0x4000000 ? 4 : 5;
        const uint32_t prefix = (0xFF00u >> (trailing + 1)) & 0xFFu;
        put(prefix | ((codePoint >> (6 * trailing)) & (0x3Fu >> trailing)));
        while (trailing-- > 0)
            put(0x80u | ((codePoint >> (6 * trailing)) & 0x3Fu));
    }
    text[count] = '\0';
    return count;
}

int32_t drawIconGlyph(CDrawContext* context, const CRect& rect, float size, uint32_t codePoint, bool antialias)
{
    if (!context)
        return int32_t(rect.left);
    if (codePoint == kGripGlyph)
        return drawGrip(context, rect, size);

    char text[kMaxGlyphBytes + 1];
    encodeGlyphUtf8(codePoint, text);
    CFontDesc* previousFont = context->getFont();
    const double previousSize = context->getFontSize();
    context->setFont(&iconFont, double(size), 0);
    context->drawString(text, rect, antialias, kCenterText);
    context->setFont(previousFont, previousSize, 0);
    return int32_t(rect.left + double(context->getStringWidth(text)));
}

}  // namespace Merra
