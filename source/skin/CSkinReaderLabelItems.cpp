// The label lists and mixer slots of the skin reader.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "CORE/CStringTokenizer.h"
#include "CORE/PathUtils.h"
#include "source/skin/CSkinItemRule.h"
#include "source/skin/CSkinReader.h"

namespace Merra {

namespace {

constexpr const char* kLabelItemWord = "labelitem";
constexpr const char* kMixerSlotWord = "mixerslot";
constexpr const char* kLabelColourKey = "kLabelColor";

// A decimal number as atoi reads it (blanks, one sign, digits up to the first other
// character), held to the 32-bit range instead of overflowing.
int32_t parseDecimal(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (std::isspace(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; std::isdigit(*p); ++p)
        value = std::min<int64_t>(value * 10 + (*p - '0'), kLimit);
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

CSkinFile::label_entry_t CSkinReader::parseLabelEntry(const char* text)
{
    CSkinFile::label_entry_t entry;
    int32_t mask = CSkinFile::label_entry_t::kDefaultMask;
    Core::CStringTokenizer tokenizer(text ? text : "");
    tokenizer.first_token("(");
    if (const char* x = tokenizer.next_token(","))
        entry.x = parseDecimal(x);
    if (const char* y = tokenizer.next_token(","))
        entry.y = parseDecimal(y);
    // The quoted text, cut at its first comma when it holds one; without a mask it runs to the
    // end of the line and leaves nothing for the mask.
    tokenizer.next_token(",");
    if (const char* given = tokenizer.next_token(")"))
        mask = parseDecimal(given);

    tokenizer.first_token("\"");
    if (const char* quoted = tokenizer.next_token("\"")) {
        entry.text = quoted;
        entry.valid = true;
        entry.mask = mask;
    }
    return entry;
}

bool CSkinReader::readLabelItem(const char* key, CSkinFile::label_item_t& labels)
{
    return readItem(key, kLabelItemWord, labels, nullptr, true,
                    [this](const CSkinItemFields& fields, CSkinFile::label_item_t& item) {
                        item.color = colorValue(kLabelColourKey);
                        for (const entry_t& entry : collectEntries(fields.itemKey().c_str())) {
                            if (item.count >= CSkinFile::label_item_t::kMaxLabels)
                                break;
                            if (Core::has_extension(entry.key.c_str(), "color")) {
                                item.color = colorValue(entry.key.c_str());
                                continue;
                            }
                            CSkinFile::label_entry_t label = parseLabelEntry(entry.value.c_str());
                            if (label.text.empty())
                                continue;
                            item.labels[static_cast<size_t>(item.count)] = std::move(label);
                            ++item.count;
                        }
                    });
}

bool CSkinReader::readMixerSlot(const char* key, CSkinFile::mixerslot_item_t& slot)
{
    return readItem(key, kMixerSlotWord, slot, &CSkinReader::readMixerSlot, false,
                    [this](const CSkinItemFields& fields, CSkinFile::mixerslot_item_t& item) {
                        fields.rect(".pos", item.pos);
                        fields.integer(".offset", item.offset);
                        fields.string(".bitmap_path", item.bitmap_path);

                        // After the references: a slot's labels are its own only.
                        item.labels.labels.fill(CSkinFile::label_entry_t());
                        item.labels.count = 0;
                        if (fields.has(".labels"))
                            readLabelItem(fields.nestedKey(".labels").c_str(), item.labels);

                        CSkinFile::dialinfo_item_t dial;
                        if (readDialInfo(fields.nestedKey(".dial1").c_str(), dial))
                            item.dial1 = dial;
                        if (readDialInfo(fields.nestedKey(".dial2").c_str(), dial))
                            item.dial2 = dial;

                        CSkinFile::textbox_item_t box;
                        box.font = CSkinFile::font_item_t{CColor(255, 255, 255, 255), 12.0f, 0};
                        if (readTextBox(fields.nestedKey(".textbox").c_str(), box))
                            item.textbox = box;
                        if (readTextBox(fields.nestedKey(".route_box").c_str(), box))
                            item.route_box = box;

                        fields.rect(".mute_solo.mute.pos", item.mute_pos);
                        fields.rect(".mute_solo.solo.pos", item.solo_pos);
                        fields.string(".vu.bitmap_path", item.vu_bitmap_path);
                        fields.rect(".vu.pos_left", item.vu_pos_left);
                        fields.rect(".vu.pos_right", item.vu_pos_right);
                        fields.rect(".slider.pos", item.slider_pos);
                        fields.string(".slider.bitmap_path", item.slider_bitmap_path);
                        fields.integer(".slider.zero_offset", item.slider_zero_offset);
                    });
}

}  // namespace Merra
