#include "source/skin/CSkinReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "CORE/CStringOps.h"
#include "CORE/CStringTokenizer.h"
#include "source/skin/ISkinFileContainer.h"

namespace Merra {

static_assert(sizeof(CColor) == 4 && sizeof(CPoint) == 16 && sizeof(CRect) == 32, "cached sizes of the scalar kinds");

namespace {

const CColor kWhite(255, 255, 255, 255);
const char* const kMissingString = "err";

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool isReference(std::string_view value) { return !value.empty() && value[0] == '@'; }

// A line starting with "//" counts as empty. Otherwise the first "//" starts a comment unless a
// quoted value stands around it ("=" and the first quote before it, the last quote after it), so
// a web link in quotes keeps its slashes. The cut takes the blanks before the "//" along.
void stripComment(std::string& line)
{
    const size_t slash = line.find("//");
    if (slash == std::string::npos)
        return;
    if (slash == 0) {
        line.clear();
        return;
    }
    const size_t equals = line.find('=');
    const size_t firstQuote = line.find('"');
    const size_t lastQuote = line.rfind('"');
    // npos, the absent position, is larger than every present one.
    if (equals < slash && firstQuote < slash && lastQuote != std::string::npos && lastQuote > slash)
        return;
    size_t cut = slash;
    while (cut > 1 && (line[cut - 1] == ' ' || line[cut - 1] == '\t'))
        --cut;
    line.resize(cut);
}


}  // namespace

CSkinReader::CSkinReader(const char* text, int32_t length, ISkinFileContainer* container_) : container(container_)
{
    if (!text || length <= 0)
        return;
    // A copy of our own with a terminator: the caller's text need not have one.
    std::unique_ptr<char[]> copy(new char[static_cast<size_t>(length) + 1]);
    std::memcpy(copy.get(), text, static_cast<size_t>(length));
    copy[static_cast<size_t>(length)] = 0;
    parse(copy.get(), length, 0);
    // Kept for the reader's life: no room beyond the texts.
    texts.shrink_to_fit();
    lines.shrink_to_fit();
    indexKeys();
}

// ---------------------------------------------------------------------------------------------
// Parsing

void CSkinReader::parse(const char* text, int64_t length, int depth)
{
    const char* cursor = text;
    int64_t left = length;
    std::string line;
    // A NUL ends this text only; an including text goes on after the include line.
    while (left > 0 && *cursor != 0) {
        line.clear();
        while (left > 0) {
            const char c = *cursor;
            if (c == 0)
                break;
            if (isLineEnd(c)) {
                while (left > 0 && isLineEnd(*cursor)) {
                    ++cursor;
                    --left;
                }
                break;
            }
            ++cursor;
            --left;
            if (c != '\t')
                line.push_back(c);
        }
        handleLine(line, depth);
    }
}

void CSkinReader::handleLine(std::string& line, int depth)
{
    // Tested before comments go, so a commented-out include is still followed.
    if (Core::CStringOps(line).contains("#include")) {
        include(line, depth);
        return;
    }
    if (line.empty())
        return;
    stripComment(line);
    if (line.size() < 2)
        return;
    const std::string_view text(line);
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        addEntry(text, std::string_view());
    else
        addEntry(text.substr(0, equals), text.substr(equals + 1));
}

void CSkinReader::addEntry(std::string_view key, std::string_view value)
{
    constexpr size_t kLimit = std::numeric_limits<uint32_t>::max();
    const size_t needed = key.size() + value.size() + 2;
    if (texts.size() > kLimit - needed || lines.size() >= kLimit)
        return;
    line_t line;
    line.at = static_cast<uint32_t>(texts.size());
    line.keyLength = static_cast<uint32_t>(key.size());
    line.valueLength = static_cast<uint32_t>(value.size());
    texts.append(key);
    texts.push_back('\0');
    texts.append(value);
    texts.push_back('\0');
    lines.push_back(line);
}

void CSkinReader::include(std::string& line, int depth)
{
    Core::CStringOps ops(line);
    if (ops.ends_with_char('"'))
        line.pop_back();
    if (!container)
        return;
    const std::string name = "editor/" + ops.substring_after_char('"');
    // Skin files come from outside: a file that includes itself, directly or through others,
    // an endless chain of distinct files or a tree of repeated includes must not read without end.
    if (depth + 1 > kMaxIncludeDepth || includeReads >= kMaxIncludeReads ||
        std::find(includesBeingRead.begin(), includesBeingRead.end(), name) != includesBeingRead.end())
        return;
    ++includeReads;
    void* buffer = nullptr;
    int32_t size = 0;
    container->readFile(name.c_str(), &buffer, &size);
    if (buffer && size > 0) {
        includesBeingRead.push_back(name);
        parse(static_cast<const char*>(buffer), size, depth + 1);
        includesBeingRead.pop_back();
    }
    container->freeBuffer(buffer);
}

// ---------------------------------------------------------------------------------------------
// Keys and entry lists

std::string CSkinReader::joinKey(const char* key, const char* subKey)
{
    std::string joined = key ? key : "";
    if (!subKey)
        return joined;
    if (subKey[0] != '.')
        joined.push_back('.');
    joined.append(subKey);
    return joined;
}

int32_t CSkinReader::indexOfKey(const entry_list_t& list, const char* name)
{
    const std::string_view wanted = name ? name : "";
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].key == wanted)
            return static_cast<int32_t>(i);
    return -1;
}

bool CSkinReader::findValue(const char* key, const char* subKey, const entry_list_t& list)
{
    const std::string joined = joinKey(key, subKey);
    return std::any_of(list.begin(), list.end(), [&](const entry_t& entry) { return startsWith(entry.key, joined); });
}

std::string CSkinReader::getSubValue(const char* key, const char* subKey, const entry_list_t& list)
{
    const int32_t index = indexOfKey(list, joinKey(key, subKey).c_str());
    if (index < 0)
        return std::string();
    return unquotedSubValue(list[static_cast<size_t>(index)].value);
}

std::string CSkinReader::unquotedSubValue(std::string_view value)
{
    std::string text(value);
    const size_t quote = text.find('"');
    if (quote == std::string::npos || quote + 1 >= text.size())
        return text;
    Core::CStringTokenizer tokenizer(text.c_str());
    tokenizer.first_token("\"");
    const char* quoted = tokenizer.next_token("\"");
    return quoted ? std::string(quoted) : text;
}

bool CSkinReader::hasKey(const char* key, const char* subKey) const { return anyKeyBeginsWith(joinKey(key, subKey)); }

std::string CSkinReader::stringValue(const char* key) const
{
    const line_t* line = findEntry(key ? key : "");
    return line ? std::string(valueOf(*line)) : kMissingString;
}

CSkinReader::entry_list_t CSkinReader::getEntries() const
{
    entry_list_t list;
    list.reserve(lines.size());
    for (const line_t& line : lines)
        list.push_back({std::string(keyOf(line)), std::string(valueOf(line))});
    return list;
}

// Item reads test prefixes many times per read (sub-keys, references, nested items, mixer
// slots that are never cached), so the keys are kept in sorted order as well: the entries that
// begin with a prefix are then one run of it, equal keys in list order.
void CSkinReader::indexKeys()
{
    keyOrder.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        keyOrder[i] = static_cast<uint32_t>(i);
    std::stable_sort(keyOrder.begin(), keyOrder.end(), [this](uint32_t a, uint32_t b) { return keyAt(a) < keyAt(b); });
}

std::vector<uint32_t>::const_iterator CSkinReader::firstKeyFrom(std::string_view key) const
{
    return std::lower_bound(keyOrder.begin(), keyOrder.end(), key,
                            [this](uint32_t index, std::string_view wanted) { return keyAt(index) < wanted; });
}

bool CSkinReader::anyKeyBeginsWith(const std::string& prefix) const
{
    const auto first = firstKeyFrom(prefix);
    return first != keyOrder.end() && startsWith(keyAt(*first), prefix);
}

std::vector<std::string_view> CSkinReader::valuesWithKey(const std::string& key) const
{
    std::vector<std::string_view> found;
    for (auto run = firstKeyFrom(key); run != keyOrder.end() && keyAt(*run) == key; ++run)
        found.push_back(valueOf(lines[*run]));
    return found;
}

CSkinReader::entry_list_t CSkinReader::collectEntries(const char* prefix) const
{
    const std::string wanted = prefix ? prefix : "";
    std::vector<uint32_t> matched;
    for (auto run = firstKeyFrom(wanted); run != keyOrder.end() && startsWith(keyAt(*run), wanted); ++run)
        matched.push_back(*run);
    std::sort(matched.begin(), matched.end());  // back to list order
    entry_list_t collected;
    collected.reserve(matched.size());
    for (uint32_t index : matched)
        collected.push_back({std::string(keyAt(index)), std::string(valueOf(lines[index]))});
    return collected;
}

const CSkinReader::line_t* CSkinReader::findEntry(const std::string& key) const
{
    ++entryWalks;
    // The key as far as a C text reaches; the first of equal keys in the sorted order is the
    // first in the list.
    const std::string_view wanted(key.c_str());
    const auto first = firstKeyFrom(wanted);
    return first != keyOrder.end() && keyAt(*first) == wanted ? &lines[*first] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Value grammars

CColor CSkinReader::parseColor(const char* text)
{
    std::vector<std::string> chain;
    return resolveColor(text ? text : "", chain);
}

// Follows "@" references without recursion (a chain may be as long as the text), then caches
// the colour under every key it passed.
CColor CSkinReader::resolveColor(std::string_view text, std::vector<std::string>& chain)
{
    const size_t keysBefore = chain.size();
    std::string_view current = text;
    CColor colour = kWhite;
    bool resolved = false;
    while (isReference(current)) {
        const std::string name(current.substr(1));
        if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
            resolved = true;  // back on the chain: white
            break;
        }
        if (cache.lookup(name.c_str(), nullptr, colour)) {
            resolved = true;
            break;
        }
        const line_t* line = findEntry(name);
        if (!line) {
            resolved = true;  // a missing key gives white and is not cached
            break;
        }
        chain.push_back(name);
        current = valueOf(*line);
    }
    if (!resolved) {
        int components[4] = {255, 255, 255, 255};
        std::sscanf(std::string(current).c_str(), "(%i,%i,%i,%i)", &components[0], &components[1], &components[2], &components[3]);
        colour = CColor(static_cast<uint8_t>(components[0]), static_cast<uint8_t>(components[1]),
                        static_cast<uint8_t>(components[2]), static_cast<uint8_t>(components[3]));
    }
    for (size_t k = keysBefore; k < chain.size(); ++k)
        cache.store(chain[k].c_str(), nullptr, colour);
    chain.resize(keysBefore);
    return colour;
}

CRect CSkinReader::parseRect(const char* text)
{
    std::string compact = text ? text : "";
    std::erase_if(compact, [](char c) { return c == ' ' || c == '\t'; });
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    std::sscanf(compact.c_str(), "(%f,%f),(%f,%f)", &x, &y, &width, &height);
    return CRect(x, y, double(x) + double(width), double(y) + double(height));
}

CPoint CSkinReader::parsePoint(const char* text)
{
    int x = 0, y = 0;
    std::sscanf(text ? text : "", "(%i,%i)", &x, &y);
    return CPoint(x, y);
}

int32_t CSkinReader::parseInt(const char* text)
{
    int value = 0;
    std::sscanf(text ? text : "", "%i", &value);
    return value;
}

float CSkinReader::parseFloat(const char* text) { return static_cast<float>(std::atof(text ? text : "")); }

// ---------------------------------------------------------------------------------------------
// Typed reads: the cache first, then the first entry with the key, parsed once and cached. A
// miss leaves the value untouched.

template <typename T, typename Parse>
bool CSkinReader::cachedRead(const char* key, T& value, Parse parse)
{
    const std::string name = key ? key : "";
    if (cache.lookup(name.c_str(), nullptr, value))
        return true;
    const line_t* line = findEntry(name);
    if (!line)
        return false;
    value = parse(name, std::string(valueOf(*line)));
    cache.store(name.c_str(), nullptr, value);
    return true;
}

bool CSkinReader::findColor(const char* key, CColor& colour)
{
    const bool found = cachedRead(key, colour, [this](const std::string& name, const std::string& text) {
        // The key itself is on the chain: a reference back to it ends the chain.
        std::vector<std::string> chain{name};
        return resolveColor(text, chain);
    });
    if (!found)
        colour = kWhite;
    return found;
}

CColor CSkinReader::colorValue(const char* key)
{
    CColor colour = kWhite;
    findColor(key, colour);
    return colour;
}

bool CSkinReader::findRect(const char* key, CRect& rect)
{
    const bool found = cachedRead(key, rect, [](const std::string&, const std::string& text) { return parseRect(text.c_str()); });
    if (!found)
        rect = CRect();
    return found;
}

CRect CSkinReader::rectValue(const char* key)
{
    CRect rect;
    findRect(key, rect);
    return rect;
}

CPoint CSkinReader::pointValue(const char* key)
{
    CPoint point;
    findPoint(key, point);
    return point;
}

bool CSkinReader::findPoint(const char* key, CPoint& point)
{
    return cachedRead(key, point, [](const std::string&, const std::string& text) { return parsePoint(text.c_str()); });
}

bool CSkinReader::findInt(const char* key, int32_t& value)
{
    return cachedRead(key, value, [](const std::string&, const std::string& text) { return parseInt(text.c_str()); });
}

int32_t CSkinReader::intValue(const char* key)
{
    int32_t value = 0;
    findInt(key, value);
    return value;
}

bool CSkinReader::findFloat(const char* key, float& value)
{
    return cachedRead(key, value, [](const std::string&, const std::string& text) { return parseFloat(text.c_str()); });
}

// ---------------------------------------------------------------------------------------------
// Frame styles

bool CSkinReader::readFrameStyle(const char* key, CSkinFile::frame_style_t& style)
{
    // The styles that "@" entries name apply first, depth first, then each style's own fields.
    // An explicit stack, since a chain may be as long as the text; a reference to a style
    // already on the stack would never end and adds nothing. Styles that each name the next
    // twice double the work with every level, so the references applied are bounded as well.
    struct pending_t {
        std::string key;
        entry_list_t collected;
        size_t next = 0;
    };
    std::vector<pending_t> stack;
    stack.push_back({key ? key : "", collectEntries(key), 0});
    if (stack.back().collected.empty())
        return false;
    int referencesLeft = kMaxStyleReferences;
    while (!stack.empty()) {
        std::string referenced;
        entry_list_t referencedEntries;
        {
            pending_t& top = stack.back();
            while (referencedEntries.empty() && referencesLeft > 0 && top.next < top.collected.size()) {
                const entry_t& entry = top.collected[top.next++];
                if (entry.key != top.key || !isReference(entry.value))
                    continue;
                referenced = entry.value.substr(1);
                const bool onStack = std::any_of(stack.begin(), stack.end(),
                                                 [&](const pending_t& p) { return p.key == referenced; });
                if (!onStack)
                    referencedEntries = collectEntries(referenced.c_str());
            }
        }
        if (!referencedEntries.empty()) {
            --referencesLeft;
            stack.push_back({std::move(referenced), std::move(referencedEntries), 0});
            continue;
        }
        applyFrameStyleFields(stack.back().key, stack.back().collected, style);
        stack.pop_back();
    }
    return true;
}

// Fields are tested by prefix and fetched by exact key: a sub-key present only as the start of
// a longer key sets its field from the empty text.
void CSkinReader::applyFrameStyleFields(const std::string& key, const entry_list_t& collected,
                                        CSkinFile::frame_style_t& style)
{
    const char* k = key.c_str();
    if (findValue(k, "type", collected))
        style.type = parseInt(getSubValue(k, "type", collected).c_str());
    if (findValue(k, "frame_width", collected))
        style.lineWidth = parseFloat(getSubValue(k, "frame_width", collected).c_str());
    if (findValue(k, "border_radius", collected))
        style.cornerRadius = parseFloat(getSubValue(k, "border_radius", collected).c_str());
    if (findValue(k, "frame_color", collected))
        style.frameColour = parseColor(getSubValue(k, "frame_color", collected).c_str());
    if (findValue(k, "fill_color", collected))
        style.fillColour = parseColor(getSubValue(k, "fill_color", collected).c_str());
}

}  // namespace Merra
