// The bitmap, dial and text-box items of the skin reader.
#include "CORE/StringUtils.h"
#include "source/skin/CSkinItemRule.h"
#include "source/skin/CSkinReader.h"

namespace Merra {

namespace {

constexpr const char* kBitmapItemWord = "bitmapitem";
constexpr const char* kDialInfoWord = "dialinfo";
constexpr const char* kTextBoxWord = "textbox";

// The settings every dial read starts from; the others are the caller's until the skin gives them.
void resetDialSettings(CSkinFile::dialinfo_item_t& dial)
{
    static_cast<CSkinFile::bitmap_item_t&>(dial) = CSkinFile::bitmap_item_t();
    dial.gauge_inset = 0.0f;
    dial.use_macro_dial = 0;
    dial.line_width = 0;
    dial.composite_radius = 0.0f;
    dial.corona_color = CColor();
    dial.composite_color = CColor();
    dial.composite_zero_color = CColor();
    dial.composite_zero_width = 0.0f;
    dial.corona_bg = CColor();
    dial.style = 0;
}

}  // namespace

bool CSkinReader::readBitmapItem(const char* key, CSkinFile::bitmap_item_t& item)
{
    item = CSkinFile::bitmap_item_t();
    return readItem(key, kBitmapItemWord, item, &CSkinReader::readBitmapItem, true,
                    [](const CSkinItemFields& fields, CSkinFile::bitmap_item_t& bitmap) {
                        if (fields.has("bitmap_path")) {
                            bitmap.bitmap_path = fields.text("bitmap_path");
                            Core::remove_chars(bitmap.bitmap_path, "\";");
                        }
                        fields.rect("pos", bitmap.pos);
                        fields.integer("height_of_one", bitmap.height_of_one);
                        fields.integer("num_bitmaps", bitmap.num_bitmaps);
                        fields.point("mouse_inset", bitmap.mouse_inset);
                    });
}

bool CSkinReader::readDialInfo(const char* key, CSkinFile::dialinfo_item_t& dial)
{
    resetDialSettings(dial);
    return readItem(key, kDialInfoWord, dial, &CSkinReader::readDialInfo, true,
                    [this](const CSkinItemFields& fields, CSkinFile::dialinfo_item_t& item) {
                        // After the references: a dial that refers to another gets that one's
                        // bitmap fields back through the bitmap item's own reference.
                        readBitmapItem(fields.itemKey().c_str(), item);
                        fields.point("controller_offset", item.controller_offset);
                        fields.wholeNumber("gauge_inset", item.gauge_inset);
                        fields.flag("gauge_transparent", item.gauge_transparent);
                        fields.integer("use_macro_dial", item.use_macro_dial);
                        fields.wholeNumber("macrodial_inset", item.macrodial_inset);
                        fields.integer("line_width", item.line_width);
                        fields.wholeNumber("composite_radius", item.composite_radius);
                        fields.colour("corona_color", item.corona_color);
                        fields.colour("composite_color", item.composite_color);
                        fields.colour("composite_zero_color", item.composite_zero_color);
                        fields.number("composite_zero_width", item.composite_zero_width);
                        fields.colour("corona_bg", item.corona_bg);
                        fields.integer("style", item.style);
                        fields.flag("disable_shadow", item.disable_shadow);
                        fields.colour("inner.color", item.inner_color);
                        fields.number("inner.size", item.inner_size);
                    });
}

bool CSkinReader::readTextBox(const char* key, CSkinFile::textbox_item_t& box)
{
    return readItem(key, kTextBoxWord, box, &CSkinReader::readTextBox, true,
                    [this](const CSkinItemFields& fields, CSkinFile::textbox_item_t& item) {
                        fields.rect("pos", item.pos);
                        if (fields.has(".font"))
                            readFont(fields.nestedKey(".font").c_str(), item.font);
                    });
}

}  // namespace Merra
