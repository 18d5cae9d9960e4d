#pragma once

// The steps that every skin item kind shares, for the reader's item reads only.

#include <string>
#include <string_view>
#include <vector>

#include "source/skin/CSkinReader.h"

namespace Merra {

// The sub-keys of one item: a sub-key is present when some key of the reader begins with the
// item key joined to it, and is then read from the first entry of exactly that key, or from
// the empty text when only longer keys begin with it. A field whose sub-key is absent keeps its
// value. The same answers as findValue and getSubValue over the item's collected entries, by
// the reader's sorted keys instead of a copy of the entries.
class CSkinItemFields {
public:
    CSkinItemFields(CSkinReader& reader_, const std::string& key_) : reader(reader_), key(key_) {}

    const std::string& itemKey() const { return key; }
    bool has(const char* subKey) const { return reader.anyKeyBeginsWith(nestedKey(subKey)); }
    std::string text(const char* subKey) const
    {
        const std::vector<std::string_view> exact = reader.valuesWithKey(nestedKey(subKey));
        return exact.empty() ? std::string() : CSkinReader::unquotedSubValue(exact.front());
    }
    // The key of an item nested under this one, or of a sub-key.
    std::string nestedKey(const char* subKey) const { return CSkinReader::joinKey(key.c_str(), subKey); }

    void rect(const char* subKey, CRect& field) const
    {
        if (has(subKey))
            field = CSkinReader::parseRect(text(subKey).c_str());
    }
    void point(const char* subKey, CPoint& field) const
    {
        if (has(subKey))
            field = CSkinReader::parsePoint(text(subKey).c_str());
    }
    void colour(const char* subKey, CColor& field) const
    {
        if (has(subKey))
            field = reader.parseColor(text(subKey).c_str());
    }
    void integer(const char* subKey, int32_t& field) const
    {
        if (has(subKey))
            field = CSkinReader::parseInt(text(subKey).c_str());
    }
    // Given as an integer, held as float: a fraction is cut off.
    void wholeNumber(const char* subKey, float& field) const
    {
        if (has(subKey))
            field = static_cast<float>(CSkinReader::parseInt(text(subKey).c_str()));
    }
    void number(const char* subKey, float& field) const
    {
        if (has(subKey))
            field = CSkinReader::parseFloat(text(subKey).c_str());
    }
    // Given as an integer: any value but 0 is true.
    void flag(const char* subKey, bool& field) const
    {
        if (has(subKey))
            field = CSkinReader::parseInt(text(subKey).c_str()) != 0;
    }
    void string(const char* subKey, std::string& field) const
    {
        if (has(subKey))
            field = text(subKey);
    }

private:
    CSkinReader& reader;
    const std::string& key;
};

template <typename Record, typename Fields>
bool CSkinReader::readItem(const char* key, const char* typeWord, Record& record,
                           bool (CSkinReader::*readReference)(const char*, std::type_identity_t<Record>&), bool cacheResult, Fields applyFields)
{
    const std::string name = key ? key : "";
    if (cache.lookupRecord(name.c_str(), typeWord, record))
        return true;
    if (!anyKeyBeginsWith(name))
        return false;

    // Every reference and nested read below belongs to this chain: the budget is the
    // outermost read's.
    if (itemsBeingRead.empty())
        itemReferencesLeft = kMaxItemReferences;
    itemsBeingRead.push_back({typeWord, name});
    struct chain_link_t {
        std::vector<item_in_read_t>& chain;
        ~chain_link_t() { chain.pop_back(); }
    } link{itemsBeingRead};

    if (readReference) {
        for (std::string_view value : valuesWithKey(name)) {
            if (value.empty() || value[0] != '@')
                continue;
            const std::string referenced(value.substr(1));
            if (mayFollowItemReference(typeWord, referenced))
                (this->*readReference)(referenced.c_str(), record);
        }
    }
    applyFields(CSkinItemFields(*this, name), record);
    if (cacheResult)
        cache.storeRecord(name.c_str(), typeWord, record);
    return true;
}

}  // namespace Merra
