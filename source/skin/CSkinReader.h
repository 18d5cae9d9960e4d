#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CSkinFile.h"
#include "source/skin/CSkinValueCache.h"

namespace Merra {

class ISkinFileContainer;
class CSkinItemFields;

// One parsed skin text: its key=value entries in reading order, includes pulled in place, and
// the typed reads that parse a value on first use and keep it in the value cache. Used from one
// thread at a time, since every typed read may fill the cache. The factory skin's reader lives
// as long as the process, so its keys and values are kept in one buffer of their texts rather
// than as a string each.
class CSkinReader {
public:
    // Key and value exactly as cut from the line: nothing trimmed, unquoted or folded.
    struct entry_t {
        std::string key;
        std::string value;
    };
    using entry_list_t = std::vector<entry_t>;

    // The text is copied and parsed; a null text or a length of 0 or less gives no entries. The
    // container (borrowed, may be null) serves the include files as "editor/" plus their name.
    CSkinReader(const char* text, int32_t length, ISkinFileContainer* container);
    CSkinReader(const CSkinReader&) = delete;
    CSkinReader& operator=(const CSkinReader&) = delete;
    virtual ~CSkinReader() = default;

    // ---- keys and entry lists
    // The key, a "." and the sub-key; no "." before a sub-key that has one; null: the key alone.
    static std::string joinKey(const char* key, const char* subKey);
    // First entry whose key equals the name exactly; -1 when none.
    static int32_t indexOfKey(const entry_list_t& list, const char* name);
    // A prefix test: true when some key begins with the joined name.
    static bool findValue(const char* key, const char* subKey, const entry_list_t& list);
    // The exact entry's value; a value that holds a double quote followed by more text gives the
    // text between its first and its next quote (or the end). Empty when there is no entry.
    static std::string getSubValue(const char* key, const char* subKey, const entry_list_t& list);
    // findValue over this reader's entries: also answers whether any key of a group exists.
    bool hasKey(const char* key, const char* subKey) const;
    // The raw value, quotes and all; "err" when missing. Not cached.
    std::string stringValue(const char* key) const;

    // ---- typed reads; a missing key caches nothing
    // White when missing.
    CColor colorValue(const char* key);
    // Writes white when missing.
    bool findColor(const char* key, CColor& colour);
    // The zero rectangle when missing.
    CRect rectValue(const char* key);
    // Writes the zero rectangle when missing.
    bool findRect(const char* key, CRect& rect);
    // (0, 0) when missing.
    CPoint pointValue(const char* key);
    // Leaves the point untouched when the key is missing.
    bool findPoint(const char* key, CPoint& point);
    // 0 when missing.
    int32_t intValue(const char* key);
    // The find forms below leave the value untouched when the key is missing.
    bool findInt(const char* key, int32_t& value);
    bool findFloat(const char* key, float& value);
    // Sets only the fields whose sub-keys it finds, after the styles that "@" entries of the key
    // name; false with the record untouched when no key begins with the key. Not cached.
    bool readFrameStyle(const char* key, CSkinFile::frame_style_t& style);

    // ---- skin items
    // Each read fills the caller's record in place and answers true when some key of this
    // reader begins with the item key (a plain prefix: a longer item key counts too) or when the
    // item came from the value cache; a missing item leaves the record as the caller made it,
    // apart from the resets that a kind makes first. An entry of exactly the item key whose
    // value is "@" and another key reads that item of the same kind, from this reader, into
    // the record first; the item's own sub-keys then override it. A reference to an item
    // already being read in the same chain is skipped. The first successful read is cached
    // under the item key and the kind's type word, and every later read gets that record
    // whole, whatever record it passes.
    bool readMiniSlider(const char* key, CSkinFile::minislider_item_t& item);
    bool readFxSlider(const char* key, CSkinFile::fxslider_item_t& item);
    // The font only when some key begins with the item key and ".font".
    bool readBrowserInfo(const char* key, CSkinFile::browserinfo_item_t& item);
    // Resets the record to white, size 10, face 0 before anything else.
    bool readFont(const char* key, CSkinFile::font_item_t& font);
    // Each shape only when some key begins with the item key and the shape's sub-key.
    bool readTabsItem(const char* key, CSkinFile::tabs_item_t& item);
    // Always reads its font, after the other fields.
    bool readShapeInfo(const char* key, CSkinFile::shapeinfo_item_t& item);
    // Resets every field first; the path loses its double quotes and semicolons.
    bool readBitmapItem(const char* key, CSkinFile::bitmap_item_t& item);
    // Resets the bitmap fields and the settings a dial always gives first; the controller
    // offset, the gauge transparency, the macro inset, the shadow switch and the inner circle
    // keep the caller's values unless the skin gives them. The bitmap fields are the bitmap
    // item of the same key, read after the references.
    bool readDialInfo(const char* key, CSkinFile::dialinfo_item_t& dial);
    // Resets nothing; the font only when some key begins with the item key and ".font".
    bool readTextBox(const char* key, CSkinFile::textbox_item_t& box);
    // Every entry of the item is a colour line (a key whose last dotted part is "color" in any
    // case) or a label line; no references. Takes at most kMaxLabels labels, writing from the
    // first entry on and counting up from the caller's count, which should be 0.
    bool readLabelItem(const char* key, CSkinFile::label_item_t& labels);
    // Never cached: each read parses afresh. Fields the slot does not give keep the caller's
    // values; the label list comes only from the slot's own ".labels" item. The nested dials
    // and text boxes each go through one scratch record, so the second of each pair starts
    // from what the first left.
    bool readMixerSlot(const char* key, CSkinFile::mixerslot_item_t& slot);
    // A label line "(x,y,"text",mask)": the mask 31 when the line gives none, no label (not
    // valid) without a quoted text. Fields are cut at commas across the quotes, so a comma in
    // the text moves the mask into it.
    static CSkinFile::label_entry_t parseLabelEntry(const char* text);

    // ---- value grammars, for the typed reads and the item readers
    // "(r,g,b,a)" with integer numbers (low 8 bits, missing ones 255), or "@" and another colour
    // key, resolved within this reader and cached along the chain. A chain that comes back to a
    // key already on it gives white.
    CColor parseColor(const char* text);
    // "(x,y),(w,h)" once every space and tab is gone; missing numbers 0.
    static CRect parseRect(const char* text);
    // "(x,y)" with integer numbers; missing ones 0.
    static CPoint parsePoint(const char* text);
    // One integer number as scanf's %i reads it; 0 when there is none.
    static int32_t parseInt(const char* text);
    // The leading decimal number as atof reads it; 0 when there is none.
    static float parseFloat(const char* text);

    // ---- for the item readers
    // A copy of the entries, in list order.
    entry_list_t getEntries() const;
    // Every entry whose key begins with the prefix (no dot boundary), in list order.
    entry_list_t collectEntries(const char* prefix) const;
    CSkinValueCache& getCache() { return cache; }
    ISkinFileContainer* getContainer() const { return container; }

    // Walks of the entries by key since construction: how tests see that a read was cached.
    uint64_t getEntryWalkCount() const { return entryWalks; }

    // Include files nest this deep at most; deeper ones are skipped.
    static constexpr int kMaxIncludeDepth = 16;
    // Include lines asked of the container per text at most: files that include others several
    // times each would otherwise multiply the reads with every level.
    static constexpr int kMaxIncludeReads = 256;
    // Referenced frame styles applied per read at most, for the same reason.
    static constexpr int kMaxStyleReferences = 256;
    // Referenced item reads per outermost item read at most, nested and referenced reads
    // included, for the same reason; it also bounds how deep the reads recurse.
    static constexpr int kMaxItemReferences = 256;

private:
    friend class CSkinItemFields;

    // One entry: its key at the offset in the text buffer, a NUL, its value, a NUL.
    struct line_t {
        uint32_t at = 0;
        uint32_t keyLength = 0;
        uint32_t valueLength = 0;
    };

    void parse(const char* text, int64_t length, int depth);
    void indexKeys();
    std::string_view keyOf(const line_t& line) const { return {texts.data() + line.at, line.keyLength}; }
    std::string_view valueOf(const line_t& line) const
    {
        return {texts.data() + line.at + line.keyLength + 1, line.valueLength};
    }
    std::string_view keyAt(uint32_t index) const { return keyOf(lines[index]); }
    // Over the keys in sorted order: the first at or after the key.
    std::vector<uint32_t>::const_iterator firstKeyFrom(std::string_view key) const;
    // findValue and the exact lookups of getSubValue over the whole reader, without a walk.
    bool anyKeyBeginsWith(const std::string& prefix) const;
    // The double-quote rule of getSubValue.
    static std::string unquotedSubValue(std::string_view value);
    // The values of the entries with exactly the key, in list order.
    std::vector<std::string_view> valuesWithKey(const std::string& key) const;
    void handleLine(std::string& line, int depth);
    void include(std::string& line, int depth);
    // Appends an entry's texts; a text too long for the buffer's offsets is left out.
    void addEntry(std::string_view key, std::string_view value);
    // The first entry with the key, or null; counted.
    const line_t* findEntry(const std::string& key) const;
    template <typename T, typename Parse>
    bool cachedRead(const char* key, T& value, Parse parse);
    CColor resolveColor(std::string_view text, std::vector<std::string>& chain);
    // The steps every item kind shares around its own fields: cache, collection, references,
    // the kind's fields, cache again. A null readReference follows no references.
    template <typename Record, typename Fields>
    bool readItem(const char* key, const char* typeWord, Record& record,
                  bool (CSkinReader::*readReference)(const char*, std::type_identity_t<Record>&), bool cacheResult, Fields applyFields);
    // False for an item already on the chain of reads or once the chain's budget is spent.
    bool mayFollowItemReference(const char* typeWord, const std::string& key);
    void applyFrameStyleFields(const std::string& key, const entry_list_t& collected,
                               CSkinFile::frame_style_t& style);

    ISkinFileContainer* container;
    // Every key and value, each followed by a NUL, in list order.
    std::string texts;
    std::vector<line_t> lines;
    // Indices of the entries sorted by key, equal keys in list order.
    std::vector<uint32_t> keyOrder;
    CSkinValueCache cache;
    std::vector<std::string> includesBeingRead;
    struct item_in_read_t {
        const char* typeWord;
        std::string key;
    };
    std::vector<item_in_read_t> itemsBeingRead;
    int itemReferencesLeft = 0;
    int includeReads = 0;
    mutable uint64_t entryWalks = 0;
};

}  // namespace Merra
