/*
 * Checks a skin held in memory as a map from file name to bytes and returns the faults as lines of
 * text, an empty list when it finds none. The text check first follows the includes in the raw
 * text, then lets the skin reader expand them and looks through the resulting entries for repeated
 * keys, stray blanks and broken `@` references. A variant takes the same path once its own keys
 * have been gathered as permitted repeats. The picture check is separate: it takes the items from
 * the text files but decodes their pictures from a container the caller passes, so the two may
 * come from different places. Without a main skin text that has content, a check stops at that one
 * fault.
 */
#include "FactorySkinLint.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "SkinTestSupport.h"
#include "lib/Merra_CBitmap.h"
#include "source/skin/CSkinReader.h"
#include "support/BuildPaths.h"

namespace skinlint {

namespace {

constexpr char kSkinText[] = "editor/skin.txt";
constexpr char kBitmapPathKey[] = ".bitmap_path";
// The position counts: entry 0 must be on the first line of the main text, entry 1 on the second,
// entry 2 on the third.
const char* const kDescriptionKeys[] = {"description.author", "description.name", "description.link"};

// One carriage return is dropped from each line, so files with either kind of line ending compare
// alike. A newline at the very end adds no empty line.
std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The reader's rule: a line holding "#include" names "editor/" plus the text after its first
// double quote, less a closing quote.
std::vector<std::string> includedNames(const std::string& text)
{
    std::vector<std::string> names;
    for (std::string line : textLines(text)) {
        if (line.find("#include") == std::string::npos)
            continue;
        // The closing quote goes before the first one is looked for: `#include "a.txt"` becomes
        // `#include "a.txt` and then "editor/a.txt". A line without a file name yields the bare
        // "editor/", which the include check looks up like any other name.
        if (!line.empty() && line.back() == '"')
            line.pop_back();
        const size_t quote = line.find('"');
        names.push_back("editor/" + (quote == std::string::npos ? std::string() : line.substr(quote + 1)));
    }
    return names;
}

// For the chain a, b and the last name a this gives "a -> b -> a".
std::string chainText(const std::vector<std::string>& chain, const std::string& last)
{
    std::string text;
    for (const std::string& name : chain)
        text += name + " -> ";
    return text + last;
}

// Walks the includes depth first. `chain` is the path from the main text to the current file,
// `done` the files already entered by any path. The chain must not be empty and its last name must
// be in `files`, or `at` throws; the caller and the lookup below see to that.
void lintIncludes(const SkinFiles& files, std::vector<std::string>& chain, std::set<std::string>& done,
                  std::vector<std::string>& faults)
{
    const std::string current = chain.back();  // a copy: the chain grows below
    for (const std::string& name : includedNames(files.at(current))) {
        // Tested before `done`, since a file on the current path is already in there and its cycle
        // would otherwise pass as a mere repeat.
        if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
            faults.push_back("include cycle: " + chainText(chain, name));
            continue;
        }
        const auto found = files.find(name);
        if (found == files.end() || found->second.empty()) {
            faults.push_back("include not found: " + name + " (in " + current + ")");
            continue;
        }
        // A file included from two places is walked once, so its own faults are not listed twice.
        // Names not found never get here and are reported at each include.
        if (!done.insert(name).second)
            continue;
        chain.push_back(name);
        lintIncludes(files, chain, done, faults);
        // Takes the name off again so that the next include of this file is judged against its own
        // path.
        chain.pop_back();
    }
}

void lintDescription(const std::string& text, std::vector<std::string>& faults)
{
    const std::vector<std::string> lines = textLines(text);
    for (size_t i = 0; i < std::size(kDescriptionKeys); ++i) {
        const std::string want = std::string(kDescriptionKeys[i]) + "=\"";
        const std::string line = i < lines.size() ? lines[i] : std::string();
        // A skin without an address leaves its link empty rather than name a made-up one.
        if (std::string(kDescriptionKeys[i]) == "description.link" && line == "description.link=")
            continue;
        // The length test catches a line that stops right after the opening quote, because that
        // quote would also count as the closing one. An empty value in two quotes passes.
        if (line.rfind(want, 0) != 0 || line.size() <= want.size() || line.back() != '"')
            faults.push_back(std::string("description line ") + std::to_string(i + 1) + " is not " +
                             kDescriptionKeys[i] + "=\"...\": '" + line + "'");
    }
}

// Gives the key a value points to, with outer spaces removed: " @a.b " gives "a.b". A plain value
// and a lone "@" both give "", which ends the walk in lintKeys.
std::string referenceTarget(const std::string& value)
{
    const size_t start = value.find_first_not_of(' ');
    if (start == std::string::npos || value[start] != '@')
        return "";
    const size_t end = value.find_last_not_of(' ');
    return value.substr(start + 1, end - start);
}

// Keys in `overrides` may be given once more after their first definition (a variant's own
// value over the factory skin's).
void lintKeys(const Merra::CSkinReader& reader, std::vector<std::string>& faults,
              const std::set<std::string>& overrides = {})
{
    std::map<std::string, std::string> values;
    std::map<std::string, int> counts;
    for (const Merra::CSkinReader::entry_t& entry : reader.getEntries()) {
        if (!entry.key.empty() && (entry.key.back() == ' ' || entry.key.front() == ' '))
            faults.push_back("key with a blank at its end: '" + entry.key + "'");
        const int allowed = overrides.count(entry.key) ? 2 : 1;
        // `emplace` keeps the first value of a repeated key, so references are followed through
        // that one, not through the later definition.
        values.emplace(entry.key, entry.value);
        if (++counts[entry.key] > allowed)
            faults.push_back("key given twice: '" + entry.key + "'");
    }
    // The walk starts afresh from each key, so a cycle between a and b is reported twice, once
    // from either end. A key that refers to itself is caught too, as the chain begins with it.
    for (const auto& [key, value] : values) {
        std::vector<std::string> chain{key};
        for (std::string target = referenceTarget(value); !target.empty();) {
            if (std::find(chain.begin(), chain.end(), target) != chain.end()) {
                faults.push_back("reference cycle: " + chainText(chain, target));
                break;
            }
            const auto next = values.find(target);
            if (next == values.end()) {
                // An item reference names keys that begin with the target.
                if (!reader.hasKey(target.c_str(), nullptr))
                    faults.push_back("reference to a missing key: " + chainText(chain, target));
                // A target that is just the beginning of other keys has no single value to follow,
                // so the walk ends here whether or not it was a fault.
                break;
            }
            chain.push_back(target);
            target = referenceTarget(next->second);
        }
    }
}

// The picture as the skin model would get it; an empty bitmap when it is missing or broken.
bool decodePicture(Merra::ISkinFileContainer& pictures, const std::string& path, Merra::CBitmap& bitmap,
                   std::string& fault)
{
    void* data = nullptr;
    int32_t size = 0;
    if (!pictures.readFile(path.c_str(), &data, &size)) {
        // The buffer is handed back after a failed read as well, and may still be null then.
        pictures.freeBuffer(data);
        fault = "missing";
        return false;
    }
    Merra::PNGMemoryStream stream(data, size_t(size));
    const bool decoded = bitmap.loadPNG(&stream);
    // The stream reads from this buffer, so it is freed after decoding and not before.
    pictures.freeBuffer(data);
    if (!decoded)
        fault = "does not decode";
    return decoded;
}

void lintPictureOfItem(Merra::CSkinReader& reader, const std::string& item, Merra::ISkinFileContainer& pictures,
                       std::vector<std::string>& faults)
{
    Merra::CSkinFile::bitmap_item_t record;
    reader.readBitmapItem(item.c_str(), record);
    Merra::CBitmap bitmap;
    std::string fault;
    if (!decodePicture(pictures, record.bitmap_path, bitmap, fault)) {
        faults.push_back("picture " + fault + ": '" + record.bitmap_path + "' of " + item);
        return;
    }
    const int32_t want = record.height_of_one * record.num_bitmaps;
    // Four pictures of 20 pixels need a strip 80 high. An item that gives no number of pictures
    // has no height to compare, so for it decoding is enough.
    if (record.num_bitmaps > 0 && int32_t(bitmap.getHeight()) != want)
        faults.push_back("strip height of " + item + ": '" + record.bitmap_path + "' is " +
                         std::to_string(int32_t(bitmap.getHeight())) + " pixels high, its item gives " +
                         std::to_string(record.height_of_one) + " x " + std::to_string(record.num_bitmaps));
}

}  // namespace

// Names are relative to the root with forward slashes on each platform, such as "editor/skin.txt",
// because the lookups compare them as plain text. Reading in binary mode keeps pictures and line
// endings as they are on disk. A root that does not exist throws.
SkinFiles readSkinFolder(const std::filesystem::path& root)
{
    SkinFiles files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        if (!item.is_regular_file())
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[item.path().lexically_relative(root).generic_string()] = bytes.str();
    }
    return files;
}

std::filesystem::path factorySkinSources()
{
    return std::filesystem::path(buildpaths::kSourceDir) / "resources/skins/factory";
}

std::vector<std::string> lintSkinText(const SkinFiles& files)
{
    return lintSkinTextOverriding(files, {});
}

std::vector<std::string> lintVariantSkinText(const SkinFiles& files)
{
    const auto main = files.find(kSkinText);
    if (main == files.end() || main->second.empty())
        return {std::string("no ") + kSkinText};
    // The variant's own keys: its skin text without what it includes.
    const Merra::CSkinReader own(main->second.data(), static_cast<int32_t>(main->second.size()), nullptr);
    // Every key the variant sets itself may appear twice in the full text: its own definition and
    // the one from the factory skin. A third one is still a fault.
    std::set<std::string> overrides;
    for (const Merra::CSkinReader::entry_t& entry : own.getEntries())
        overrides.insert(entry.key);
    std::vector<std::string> faults = lintSkinTextOverriding(files, overrides);
    if (!files.count(kVariantBaseText))
        faults.push_back(std::string("no ") + kVariantBaseText);
    else if (main->second.find(std::string("#include \"") + (kVariantBaseText + 7) + "\"") == std::string::npos)
        faults.push_back(std::string("the skin text does not include ") + kVariantBaseText);
    return faults;
}

// Lays the variant's files over the factory skin's. The factory's main text moves to the name
// kVariantBaseText first, so the variant's own "editor/skin.txt" can include it instead of
// replacing it.
SkinFiles variantSkinSources(const std::string& variant)
{
    SkinFiles files;
    for (auto& [name, bytes] : readSkinFolder(factorySkinSources()))
        files[name == kSkinText ? kVariantBaseText : name] = std::move(bytes);
    // Comes second so that a variant's file wins over a factory file of the same name. A variant
    // without a main text leaves that name unfilled, which the lint reports.
    for (auto& [name, bytes] : readSkinFolder(factorySkinSources().parent_path() / variant))
        files[name] = std::move(bytes);
    return files;
}

std::vector<std::string> lintSkinTextOverriding(const SkinFiles& files, const std::set<std::string>& overrides)
{
    std::vector<std::string> faults;
    const auto main = files.find(kSkinText);
    if (main == files.end() || main->second.empty())
        return {std::string("no ") + kSkinText};
    lintDescription(main->second, faults);
    std::vector<std::string> chain{kSkinText};
    std::set<std::string> done;
    lintIncludes(files, chain, done, faults);

    // The container has to outlive the reader, which gets its address for loading the includes.
    skintest::MemorySkinContainer container(files);
    const Merra::CSkinReader reader(main->second.data(), static_cast<int32_t>(main->second.size()), &container);
    lintKeys(reader, faults, overrides);
    return faults;
}

std::vector<std::string> lintSkinPictures(const SkinFiles& files, Merra::ISkinFileContainer& pictures)
{
    const auto main = files.find(kSkinText);
    if (main == files.end() || main->second.empty())
        return {std::string("no ") + kSkinText};
    skintest::MemorySkinContainer container(files);
    Merra::CSkinReader reader(main->second.data(), static_cast<int32_t>(main->second.size()), &container);
    std::vector<std::string> faults;
    const std::string suffix = kBitmapPathKey;
    for (const Merra::CSkinReader::entry_t& entry : reader.getEntries()) {
        const std::string& key = entry.key;
        // The longer-than test leaves out a key that is nothing but the suffix, so the item name
        // is never empty: "a.b.bitmap_path" gives the item "a.b".
        if (key.size() > suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
            lintPictureOfItem(reader, key.substr(0, key.size() - suffix.size()), pictures, faults);
    }
    return faults;
}

}  // namespace skinlint
