/*
 * Keeps a wavetable's samples and layout in step with the text that describes them. Settings reach
 * the record from two places, a tune text stream and the information text inside an audio file,
 * and both change just the fields whose keys are found, so defaults or earlier values show
 * through. Conversion loads into this same record and then writes it out, so the record holds the
 * converted table afterwards.
 */
#include "source/files/wavetable_data_t.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "CORE/CFastFile.h"
#include "source/files/QrvlWavetableFile.h"
#include "source/files/TuneText.h"
#include "source/files/WavetableAudioImport.h"

// Overwrites the data pointer without freeing it, so a record that already holds samples needs
// release first.
void wavetable_data_t::init(bool owns) {
    ownsBuffer = owns;
    hasWavetableInfo = false;
    data = nullptr;
    numSamples = 0;
    waveSize = 0;
    numWaves = 0;
    transpose = 0;
    gain = 1.0f;
    message.clear();
}

void wavetable_data_t::release() {
    message.clear();
    hasWavetableInfo = false;
    // A record that does not own its buffer just drops the pointer, and the buffer stays with its
    // owner. Either way the pointer ends null, so releasing twice is harmless.
    if (ownsBuffer) {
        delete[] data;
    }
    data = nullptr;
    numSamples = 0;
    setConversionDefaults();
}

void wavetable_data_t::setConversionDefaults() {
    waveSize = 2048;
    numWaves = 256;
    transpose = -12;
}

bool wavetable_data_t::convertAudioFile(const char* source, const char* destination) {
    if (!loadRawAudioFile(*this, source)) {
        return false;
    }
    return writeQrvlWavetable(*this, destination);
}

void readWavetableTuneText(wavetable_data_t& record, Core::IStreamInterface* stream) {
    if (stream == nullptr || stream->size() <= 0) {
        return;
    }
    std::vector<char> text(static_cast<size_t>(stream->size()));
    const int32_t got = stream->read(text.data(), static_cast<int32_t>(text.size()));
    // The stream may deliver fewer bytes than its size; cutting the text to what arrived keeps the
    // zero padding out of the parser, and a failed read leaves an empty text.
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    TuneText::forEachLowerCaseLine(text.data(), text.size(), true, [&record](const std::string& line) {
        if (const char* value = TuneText::valueAfterKey(line, "transpose")) {
            record.transpose = TuneText::parseInteger(value);
        }
        if (const char* value = TuneText::valueAfterKey(line, "wavesize")) {
            record.waveSize = static_cast<uint32_t>(TuneText::parseInteger(value));
        }
        if (const char* value = TuneText::valueAfterKey(line, "num_waves")) {
            record.numWaves = static_cast<uint32_t>(TuneText::parseInteger(value));
        }
        if (const char* value = TuneText::valueAfterKey(line, "gain")) {
            // Decibels become a linear factor, 10^(dB / 20): -20 gives 0.1 and 0 gives 1.
            record.gain = std::pow(10.0f, 0.05f * static_cast<float>(TuneText::parseDecimal(value)));
        }
    });
}

void writeWavetableTuneText(const wavetable_data_t& record, const char* path) {
    if (path == nullptr) {
        return;
    }
    Core::CFastFile file;
    if (!file.open_path((std::string(path) + ".tune").c_str(), Core::CFastFile::kWrite)) {
        return;
    }
    char text[128];
    // Three 32-bit integers take at most 11 characters each, so the text stays below 70 characters
    // and the returned length is always within the array.
    const int length = std::snprintf(text, sizeof(text), "TRANSPOSE=%i\r\nWAVESIZE=%i\r\nNUM_WAVES=%i\r\n", record.transpose,
                                      static_cast<int>(record.waveSize), static_cast<int>(record.numWaves));
    file.write(text, static_cast<uint64_t>(length));
    file.close();
}

void parseWavetableInfoText(wavetable_data_t& record, const char* text, int length) {
    if (text == nullptr || length <= 0) {
        return;
    }
    const TuneText::WavetableInfo info = TuneText::readWavetableInfo(text, static_cast<size_t>(length));
    // Once set, the flag survives a later text without keys; init and release are what reset it.
    record.hasWavetableInfo = record.hasWavetableInfo || info.named;
    if (info.hasTranspose) {
        record.transpose = info.transpose;
    }
    if (info.hasWaveSize) {
        record.waveSize = static_cast<uint32_t>(info.waveSize);
    }
    if (info.hasNumWaves) {
        record.numWaves = static_cast<uint32_t>(info.numWaves);
    }
}
