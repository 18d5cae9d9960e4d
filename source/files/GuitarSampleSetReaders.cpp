/*
 * Fills a guitar sample set from two sources. The binary one is loaded into a data store, whose
 * top-level keys give type, count and tempo and whose numbered folders give one sample each,
 * copied into buffers of the set's own. The XML one is read whole, checked for its number of
 * elements, parsed, and turned into a chord list that is applied to the set. Sizes and counts
 * taken from either source are bounded before they are used.
 */
#include "source/files/GuitarSampleSetReaders.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/XmlText.h"
#include "source/files/CMultisample_ChordPack.h"
#include "source/files/TuneText.h"

namespace {

Core::CResult wrongFormat() { return Core::CResult(1, 0, "wrong file format"); }

// Copies the value when the entry is exactly 4 bytes long; otherwise the target keeps what it
// held, so callers set their default beforehand.
template <typename T>
bool readValue(Core::CDataStore& store, const char* key, T& value) {
    static_assert(sizeof(T) == 4);
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    if (data == nullptr || size != 4) {
        return false;
    }
    std::memcpy(&value, data, 4);
    return true;
}

// A view of bytes that belong to the store, so it must not outlive the store or be freed.
struct Channel {
    const uint8_t* data = nullptr;
    uint32_t samples = 0;
};

// Halving turns bytes into 16-bit samples: 7 bytes give 3, and the odd byte is ignored. A missing
// entry gives 0 samples.
Channel channelEntry(Core::CDataStore& store, const char* key) {
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    return {static_cast<const uint8_t*>(data), data != nullptr ? size / 2 : 0};
}

// The stored name up to its terminator, never past the entry.
std::string nameEntry(Core::CDataStore& store, const char* key) {
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    if (data == nullptr) {
        return {};
    }
    const char* text = static_cast<const char*>(data);
    return std::string(text, strnlen(text, size));
}

// Copies the smaller of the two counts, so a channel shorter than the frame count is not read past
// its end.
void fillChannel(int16_t* target, const Channel& channel, uint32_t frames) {
    if (target != nullptr && channel.data != nullptr) {
        std::memcpy(target, channel.data, static_cast<size_t>(std::min(frames, channel.samples)) * 2);
    }
}

// Selects the sample's folder first, because the key reads after it depend on the store's current
// folder. The item starts zeroed, so a missing count means 0 frames.
guitar_sample_t readItem(Core::CDataStore& store, int index) {
    store.set_folder("guitar-%i", index);
    guitar_sample_t item{};
    const std::string name = nameEntry(store, "sample_name");
    readValue(store, "num_samples", item.numSamples);
    readValue(store, "sample_rate", item.sampleRate);
    copyBounded(item.sampleName, sizeof(item.sampleName), name);
    copyBounded(item.chordName, sizeof(item.chordName), chordNameFromFileName(name));
    const Channel left = channelEntry(store, "left");
    const Channel right = channelEntry(store, "right");
    // The count comes from the file: buffers are never sized beyond the samples it holds.
    item.numSamples = std::min(item.numSamples, std::max(left.samples, right.samples));
    item.left = allocPaddedInt16Buffer(item.numSamples);
    item.right = allocPaddedInt16Buffer(item.numSamples);
    fillChannel(item.left, left, item.numSamples);
    fillChannel(item.right, right, item.numSamples);
    return item;
}

std::string readText(Core::IStreamInterface* stream) {
    if (stream == nullptr || stream->size() <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(stream->size()), '\0');
    const int32_t got = stream->read(text.data(), static_cast<int32_t>(text.size()));
    // A read may deliver less than the stated size; the text is cut to what arrived, and a failed
    // read gives an empty text.
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

// The parser recurses once per nested element, so a hostile text could run it out of stack.
// The number of element starts bounds the nesting whatever the text holds; chord files have one
// per chord and a handful more.
constexpr size_t kMaxXmlElements = 4096;

// Closing tags, comments and declarations are not counted, so "<a><b/></a>" gives 2. A '<' inside
// a comment or CDATA may add to the count, which can only make the limit stricter. Testing i + 1
// also keeps an empty text from wrapping around.
size_t elementStarts(const std::string& text) {
    size_t count = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const char next = text[i + 1];
        if (text[i] == '<' && next != '/' && next != '!' && next != '?') {
            ++count;
        }
    }
    return count;
}

float decimalAttribute(const TiXmlElement& element, const char* name, float fallback) {
    const char* value = element.Attribute(name);
    return value != nullptr ? static_cast<float>(TuneText::parseDecimal(value)) : fallback;
}

// Keeps file order and skips a chord that lacks its key or file; a missing gain counts as 0 dB.
std::vector<chord_entry_t> readChords(const TiXmlDocument& document) {
    std::vector<chord_entry_t> chords;
    const TiXmlElement* list = document.FirstChildElement("chords");
    const TiXmlElement* chord = list != nullptr ? list->FirstChildElement("chord") : nullptr;
    for (; chord != nullptr; chord = chord->NextSiblingElement()) {
        const char* key = chord->Attribute("key");
        const char* file = chord->Attribute("file");
        if (key != nullptr && file != nullptr) {
            chords.push_back({key, file, decimalAttribute(*chord, "db_gain", 0.0f)});
        }
    }
    return chords;
}

// Attributes that are absent leave the set's values alone, so a tempo read earlier from the sample
// set survives.
void readInfo(guitar_sample_set_t& set, const TiXmlDocument& document) {
    const TiXmlElement* info = document.FirstChildElement("info");
    if (info == nullptr) {
        return;
    }
    set.bpm = decimalAttribute(*info, "bpm", set.bpm);
    if (const char* chords = info->Attribute("chords")) {
        set.chordsText = chords;
    }
    if (const char* type = info->Attribute("type")) {
        set.typeText = type;
    }
}

}  // namespace

void readGuitarSampleSet(guitar_sample_set_t& set, Core::CResult& result, Core::IStreamInterface* stream) {
    Core::CDataStore store;
    if (stream != nullptr) {
        store.load_from_stream(stream);
    }
    store.set_folder(nullptr);
    const int entries = store.folder_entry_count();
    store.set_folder("%s", "");
    if (!store.has_key("type")) {
        result = wrongFormat();
        return;
    }
    int32_t count = 0;
    readValue(store, "item_count", count);
    readValue(store, "bpm", set.bpm);
    if (count == 0) {
        result = wrongFormat();
        return;
    }
    // A real sample has several entries of its own; a larger count names only empty folders.
    count = std::min(count, entries);
    // readItem changes the store's current folder, so the top-level keys have to be read before
    // this loop.
    for (int i = 0; i < count; ++i) {
        set.items.push_back(readItem(store, i));
    }
    result = Core::CResult::ok_result;
}

void readChordSetFile(guitar_sample_set_t& set, Core::CResult& result, Core::IStreamInterface* stream) {
    const std::string text = readText(stream);
    std::vector<chord_entry_t> chords;
    // The count has to come before the parse, since the recursion it bounds happens inside the
    // parser.
    if (elementStarts(text) <= kMaxXmlElements) {
        TiXmlDocument document;
        if (Core::parse_xml_text(document, text)) {
            chords = readChords(document);
            readInfo(set, document);
        }
    }
    // Runs for a rejected text as well, with an empty list, and the result is still success.
    set.applyChordList(chords);
    result = Core::CResult::ok_result;
}
