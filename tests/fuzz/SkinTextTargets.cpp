// Fuzz target of the skin text reader: a text and its include files cut from one input, then
// every typed read of every key (again in the other order of kinds for the keys where one found
// a value) and every item read of the keys items are found under.
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "skin/SkinTestSupport.h"
#include "source/skin/CSkinReader.h"

namespace {

// Every typed read of the key; true when one of them found a value.
bool readEveryKind(Merra::CSkinReader& reader, const char* key, bool coloursFirst)
{
    Merra::CColor colour;
    Merra::CRect rect;
    int32_t integer = 0;
    float number = 0.0f;
    bool found = false;
    if (coloursFirst) {
        found |= reader.findColor(key, colour);
        (void)reader.colorValue(key);
    }
    found |= reader.findRect(key, rect);
    (void)reader.rectValue(key);
    (void)reader.pointValue(key);
    found |= reader.findInt(key, integer);
    (void)reader.intValue(key);
    found |= reader.findFloat(key, number);
    if (!coloursFirst)
        found |= reader.findColor(key, colour);
    Merra::CSkinFile::frame_style_t style;
    found |= reader.readFrameStyle(key, style);
    (void)reader.stringValue(key);
    (void)reader.hasKey(key, "type");
    return found;
}

void readEveryItem(Merra::CSkinReader& reader, const char* key)
{
    using Skin = Merra::CSkinFile;
    Skin::minislider_item_t miniSlider;
    reader.readMiniSlider(key, miniSlider);
    Skin::fxslider_item_t fxSlider;
    reader.readFxSlider(key, fxSlider);
    Skin::browserinfo_item_t browser;
    reader.readBrowserInfo(key, browser);
    Skin::font_item_t font;
    reader.readFont(key, font);
    Skin::tabs_item_t tabs;
    reader.readTabsItem(key, tabs);
    Skin::shapeinfo_item_t shape;
    reader.readShapeInfo(key, shape);
    Skin::bitmap_item_t bitmap;
    reader.readBitmapItem(key, bitmap);
    Skin::dialinfo_item_t dial;
    reader.readDialInfo(key, dial);
    Skin::textbox_item_t box;
    reader.readTextBox(key, box);
    Skin::label_item_t labels;
    reader.readLabelItem(key, labels);
    Skin::mixerslot_item_t slot;
    reader.readMixerSlot(key, slot);
}

// The keys an item read finds something under: those with sub-keys, whose fields it reads, and
// those naming another item ("@name"). Every other key gives the same read of absent fields,
// which the first such key stands for: reading each of them would spend the fuzzer's time on
// one path.
class ItemKeys {
public:
    explicit ItemKeys(const Merra::CSkinReader::entry_list_t& entries)
    {
        for (const Merra::CSkinReader::entry_t& entry : entries) {
            keys_.insert(entry.key);
            if (entry.value.rfind('@', 0) == 0)
                references_.insert(entry.key);
        }
    }
    bool worthReading(const std::string& key)
    {
        if (!read_.insert(key).second)
            return false;
        const std::string nested = key + ".";
        const auto next = keys_.lower_bound(nested);
        if ((next != keys_.end() && next->rfind(nested, 0) == 0) || references_.count(key))
            return true;
        const bool first = !plainKeyRead_;
        plainKeyRead_ = true;
        return first;
    }

private:
    std::set<std::string> keys_;
    std::set<std::string> references_;
    std::set<std::string> read_;
    bool plainKeyRead_ = false;
};

// The first pass reads every key as every kind, every item where one is found and the texts
// on their own; it gives the keys where a typed read found a value. The second pass reads only
// those again, on a reader of its own in the other order of kinds, so that each kind meets the
// others' cache entries: a key that parses as nothing leaves no entry to meet, and the item
// reads meet the same entries in either order.
std::vector<std::string> readSkinTextFirst(const skintest::FuzzParts& parts)
{
    skintest::MemorySkinContainer container(parts.files);
    Merra::CSkinReader reader(parts.text.data(), static_cast<int32_t>(parts.text.size()), &container);
    const Merra::CSkinReader::entry_list_t entries = reader.getEntries();
    ItemKeys items(entries);
    std::vector<std::string> foundKeys;
    for (const Merra::CSkinReader::entry_t& entry : entries) {
        if (readEveryKind(reader, entry.key.c_str(), true))
            foundKeys.push_back(entry.key);
        if (items.worthReading(entry.key))
            readEveryItem(reader, entry.key.c_str());
        (void)Merra::CSkinReader::parseLabelEntry(entry.key.c_str());
        (void)Merra::CSkinReader::parseLabelEntry(entry.value.c_str());
        (void)reader.parseColor(entry.value.c_str());
        (void)Merra::CSkinReader::getSubValue(entry.key.c_str(), nullptr, entries);
    }
    return foundKeys;
}

void readSkinTextSecond(const skintest::FuzzParts& parts, const std::vector<std::string>& keys)
{
    skintest::MemorySkinContainer container(parts.files);
    Merra::CSkinReader reader(parts.text.data(), static_cast<int32_t>(parts.text.size()), &container);
    for (const std::string& key : keys)
        (void)readEveryKind(reader, key.c_str(), false);
}

}  // namespace

QV_FUZZ_TARGET(skinText, "skin-text")
{
    const skintest::FuzzParts parts = skintest::splitFuzzInput(data, size);
    const std::vector<std::string> foundKeys = readSkinTextFirst(parts);
    if (!foundKeys.empty())
        readSkinTextSecond(parts, foundKeys);
}

namespace fuzz {

// The reader tests' skin texts with their include files.
std::vector<std::vector<uint8_t>> skinTextSeeds()
{
    const std::string inputs[] = {
        skintest::fuzzInput(skintest::fiveLineSkin(), {{"editor/inc.txt", skintest::fiveLineInclude()}}),
        skintest::fuzzInput(skintest::frameStyleSkin() + "a=@b\nb=@c\nc=@a\nr=(1,2),(3,4)\np=(4 ,-2)\ni=0x1F\n", {}),
        skintest::fuzzInput(skintest::itemSkin(), {{"editor/items.txt", skintest::itemInclude()}}),
        skintest::fuzzInput("#include \"f1.txt\"\nmain=1\n//#include \"self.txt\"\n", [] {
            auto files = skintest::includeChainFiles(20);
            files["editor/self.txt"] = "s=1\n#include \"self.txt\"\n";
            return files;
        }()),
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& input : inputs)
        seeds.emplace_back(input.begin(), input.end());
    return seeds;
}

}  // namespace fuzz
