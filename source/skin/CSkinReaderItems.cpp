// The item rule and the slider, browser, font, tab and shape items of the skin reader.
#include <algorithm>
#include <cstring>

#include "source/skin/CSkinItemRule.h"
#include "source/skin/CSkinReader.h"

namespace Merra {

namespace {

constexpr const char* kMiniSliderWord = "minislider";
constexpr const char* kFxSliderWord = "fxslider";
constexpr const char* kBrowserInfoWord = "browserinfo";
constexpr const char* kFontWord = "font";
constexpr const char* kTabsItemWord = "tabsitem";
constexpr const char* kShapeInfoWord = "shapeinfo";

}  // namespace

bool CSkinReader::mayFollowItemReference(const char* typeWord, const std::string& key)
{
    // A chain that comes back to an item on it would never end; its own fields are applied
    // when the read of it returns. Items that each name the next several times multiply the
    // reads with every level (mixer slots are never cached), hence the budget.
    const bool onChain = std::any_of(itemsBeingRead.begin(), itemsBeingRead.end(), [&](const item_in_read_t& item) {
        return item.key == key && std::strcmp(item.typeWord, typeWord) == 0;
    });
    if (onChain || itemReferencesLeft <= 0)
        return false;
    --itemReferencesLeft;
    return true;
}

bool CSkinReader::readMiniSlider(const char* key, CSkinFile::minislider_item_t& item)
{
    return readItem(key, kMiniSliderWord, item, &CSkinReader::readMiniSlider, true,
                    [](const CSkinItemFields& fields, CSkinFile::minislider_item_t& slider) {
                        fields.rect(".pos", slider.pos);
                        fields.colour(".color", slider.color);
                    });
}

bool CSkinReader::readFxSlider(const char* key, CSkinFile::fxslider_item_t& item)
{
    return readItem(key, kFxSliderWord, item, &CSkinReader::readFxSlider, true,
                    [](const CSkinItemFields& fields, CSkinFile::fxslider_item_t& slider) {
                        fields.rect(".pos", slider.pos);
                        fields.rect(".grid.pos", slider.grid_pos);
                        fields.colour(".bg_color", slider.bg_color);
                        fields.colour(".bar_color", slider.bar_color);
                        fields.colour(".frame_color", slider.frame_color);
                        fields.integer(".frame_width", slider.frame_width);
                        fields.colour(".handle_color", slider.handle_color);
                    });
}

bool CSkinReader::readBrowserInfo(const char* key, CSkinFile::browserinfo_item_t& item)
{
    return readItem(key, kBrowserInfoWord, item, &CSkinReader::readBrowserInfo, true,
                    [this](const CSkinItemFields& fields, CSkinFile::browserinfo_item_t& browser) {
                        fields.rect(".pos", browser.pos);
                        if (fields.has(".font"))
                            readFont(fields.nestedKey(".font").c_str(), browser.font);
                        fields.string(".context_icon_path", browser.context_icon_path);
                        fields.string(".left_icon_path", browser.left_icon_path);
                        fields.string(".right_icon_path", browser.right_icon_path);
                        fields.point(".arrow_offset", browser.arrow_offset);
                        fields.wholeNumber(".context_offset", browser.context_offset);
                        fields.wholeNumber(".right_arrow_offset", browser.right_arrow_offset);
                    });
}

bool CSkinReader::readFont(const char* key, CSkinFile::font_item_t& font)
{
    font = CSkinFile::font_item_t{CColor(255, 255, 255, 255), 10.0f, 0};
    return readItem(key, kFontWord, font, &CSkinReader::readFont, true,
                    [](const CSkinItemFields& fields, CSkinFile::font_item_t& item) {
                        fields.colour("color", item.color);
                        fields.wholeNumber("size", item.size);
                        fields.integer("face", item.face);
                    });
}

bool CSkinReader::readTabsItem(const char* key, CSkinFile::tabs_item_t& item)
{
    return readItem(key, kTabsItemWord, item, &CSkinReader::readTabsItem, true,
                    [this](const CSkinItemFields& fields, CSkinFile::tabs_item_t& tabs) {
                        fields.rect(".pos", tabs.pos);
                        fields.rect(".tabs_pos", tabs.tabs_pos);
                        fields.integer(".style", tabs.style);
                        fields.integer(".default_tab_width", tabs.default_tab_width);
                        if (fields.has(".tab_selected"))
                            readShapeInfo(fields.nestedKey(".tab_selected").c_str(), tabs.tab_selected);
                        if (fields.has(".tab_normal"))
                            readShapeInfo(fields.nestedKey(".tab_normal").c_str(), tabs.tab_normal);
                    });
}

bool CSkinReader::readShapeInfo(const char* key, CSkinFile::shapeinfo_item_t& item)
{
    return readItem(key, kShapeInfoWord, item, &CSkinReader::readShapeInfo, true,
                    [this](const CSkinItemFields& fields, CSkinFile::shapeinfo_item_t& shape) {
                        fields.rect(".pos", shape.pos);
                        fields.colour(".fill", shape.fill);
                        fields.colour(".on", shape.on);
                        fields.colour(".frame", shape.frame);
                        fields.colour(".frame_on", shape.frame_on);
                        fields.colour(".frame_off", shape.frame_off);
                        fields.colour(".off", shape.off);
                        fields.colour(".value_color", shape.value_color);
                        fields.wholeNumber(".inset", shape.inset);
                        fields.wholeNumber(".width", shape.width);
                        // Always, so a shape's font never comes from a shape it refers to.
                        readFont(fields.nestedKey(".font").c_str(), shape.font);
                    });
}

}  // namespace Merra
