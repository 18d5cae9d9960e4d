/*
 * Fills a wavetable record from a WAV file or from memory, and keeps its transpose, gain and sub
 * shift in a text stored under the record's path plus ".tune". That text comes from the factory
 * package, a content reference or a plain file, and readTuneSource hides the difference. Loading
 * it also multiplies the gain into the samples, which gainApplied limits to one time. The record
 * owns data as a new[] array; init starts a record and release ends it.
 */
#include "source/files/sample_tune_t.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "CORE/CFastFile.h"
#include "CORE/CFileDataStream.h"
#include "CORE/PathUtils.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/files/IContentFile.h"
#include "source/files/FactoryWavetablePackage.h"
#include "source/files/CWavSample.h"
#include "source/files/TuneText.h"

namespace {

// The ".wt" tune lines end in LF CR, the order existing files have.
constexpr const char* kLineEnd = "\n\r";

// The text of a tune file; found is false only when a content reference does not resolve.
struct TuneSource {
    std::string text;
    // Stays true for a plain file or package entry that is missing: its empty text still resets
    // gain and sub shift, whereas false leaves the record alone.
    bool found = true;
};

TuneSource readTuneSource(const std::string& tunePath, bool fromPackage) {
    TuneSource source;
    if (fromPackage) {
        const std::string fileName = Core::get_file_title_str(tunePath.c_str()) + Core::get_file_extension_str(tunePath.c_str());
        if (const factory_wavetable_entry_t* entry = findFactoryWavetable(fileName.c_str())) {
            source.text.assign(reinterpret_cast<const char*>(entry->bytes()), static_cast<size_t>(entry->size));
        }
        return source;
    }
    if (ContentResolver::get().isContentReference(tunePath.c_str())) {
        IContentFile* file = ContentResolver::get().resolveContentReference(tunePath.c_str());
        if (file == nullptr) {
            source.found = false;
            return source;
        }
        uint32_t size = 0;
        void* data = file->readData(&size);
        if (data != nullptr) {
            source.text.assign(static_cast<const char*>(data), size);
        }
        IContentFile::freeData(data);
        // The text is a copy by now, so both the read buffer and the resolved file object, which
        // belongs to this function, can go.
        delete file;
        return source;
    }
    Core::CFastFile file;
    uint64_t size = 0;
    void* data = file.read_all_path(tunePath.c_str(), &size);
    if (data != nullptr) {
        source.text.assign(static_cast<const char*>(data), size);
    }
    std::free(data);
    return source;
}

// The text after the first occurrence of the key, exactly as written; null when missing.
const char* afterKey(const std::string& text, std::string_view key) {
    const size_t at = text.find(key);
    // The match is case-sensitive, unlike the wavetable information text. The pointer reaches into
    // text, which must outlive it, and its closing 0 byte ends the last number.
    return at == std::string::npos ? nullptr : text.c_str() + at + key.size();
}

}  // namespace

void sample_tune_t::init() {
    std::memset(magic, 0, sizeof(magic));
    version = 0;
    transpose = 0.0;
    reserved = 0;
    start = 0;
    numSamples = 0;
    length = 0;
    subShift = 0;
    gainDb = 0.0f;
    gainApplied = false;
    // Nothing is freed here, so a record that holds samples needs release first.
    data = nullptr;
    path.clear();
    name.clear();
}

void sample_tune_t::release() {
    delete[] data;
    // The counts keep their old values after this; a null data is what says that no samples are
    // there.
    data = nullptr;
    path.clear();
    name.clear();
}

void sample_tune_t::loadWavFile(const char* filePath) {
    Core::CFileDataStream stream;
    if (filePath == nullptr || !stream.open(filePath)) {
        return;
    }
    CWavSample wav;
    wav.loadFromStream(&stream);
    if (wav.getLeft() == nullptr) {
        return;
    }
    const uint32_t frames = wav.getFrameCount();
    // Overwrites the pointer without freeing it, so the record must hold no samples yet. The
    // returns above leave the record unchanged.
    data = new float[frames];
    std::copy_n(wav.getLeft(), frames, data);
    numSamples = length = frames;
    start = reserved = 0;
    const std::string title = Core::get_file_title_str(filePath);
    const size_t underscore = title.find('_');
    // The number after the first underscore is the transpose: a title of "Pad_-7" gives -7, while
    // "My_Pad_5" gives 0, because "Pad_5" does not start with a digit.
    transpose = underscore == std::string::npos ? 0.0 : TuneText::parseInteger(title.c_str() + underscore + 1);
}

void sample_tune_t::assign(const float* samples, int n) {
    // A null pointer or a count below 1 gives an empty array; data is then not null, but
    // numSamples and length are 0.
    const uint32_t count = samples != nullptr && n > 0 ? static_cast<uint32_t>(n) : 0;
    data = new float[count];
    std::copy_n(samples, count, data);
    numSamples = length = count;
    start = reserved = 0;
    transpose = -12.0;
}

void sample_tune_t::writeTuneFile() {
    // The path may be a content reference, so it is resolved to a real one first; if that gives
    // nothing, no text is written.
    std::string target = ContentResolver::get().resolvePath(path.c_str());
    if (target.empty()) {
        return;
    }
    target += ".tune";
    std::string text = "Transpose=" + TuneText::formatFixed(transpose, 6) + kLineEnd;
    // Just two decimals are kept, so a gain of 1.256 reads back as 1.26.
    text += "Gain=" + TuneText::formatFixed(gainDb, 2) + kLineEnd;
    text += "SubShift=" + std::to_string(subShift) + kLineEnd;
    Core::CFastFile file;
    file.write_all_path(target.c_str(), text.data(), text.size(), 0);
}

void sample_tune_t::loadTuneFile(bool fromPackage) {
    const TuneSource source = readTuneSource(path + ".tune", fromPackage);
    if (!source.found) {
        return;
    }
    // A text without these keys means 0 for both. The transpose is not reset, so without its key
    // the value already in the record stays.
    gainDb = 0.0f;
    subShift = 0;
    // The text may hold 0 bytes; searching within its bytes ends the numbers at them.
    if (const char* value = afterKey(source.text, "Transpose=")) {
        transpose = TuneText::parseDecimal(value);
    }
    if (const char* value = afterKey(source.text, "Gain=")) {
        gainDb = static_cast<float>(TuneText::parseDecimal(value));
    }
    if (const char* value = afterKey(source.text, "SubShift=")) {
        subShift = TuneText::parseInteger(value);
    }
    // A second load still updates the numbers but must not scale again, or a gain of 6 dB would
    // end up as 12.
    if (gainApplied) {
        return;
    }
    // Set even when there are no samples; readWavetableFile clears it when it reads a file of the
    // known version.
    gainApplied = true;
    if (data == nullptr) {
        return;
    }
    // Decibels to an amplitude factor, with 0.05 for the division by 20: 20 dB gives 10, 0 dB
    // gives 1 and -20 dB gives 0.1.
    const float factor = std::pow(10.0f, 0.05f * gainDb);
    for (uint32_t i = 0; i < length; ++i) {
        data[i] *= factor;
    }
}
