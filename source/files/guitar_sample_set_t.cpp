/*
 * Manages the sample items of a guitar set and the padded buffers behind them. The items first
 * hold one sample each; applyChordList then turns them into one item per chord, where several
 * items may point to the same buffers. useCount records which item owns them, and release goes by
 * it so that no buffer is freed twice. Item pointers handed out by getItem end with the next
 * change to the list.
 */
#include "source/files/guitar_sample_set_t.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "CORE/StringUtils.h"
#include "CORE/VectorOps.h"
#include "source/files/CMultiSample.h"

namespace {

constexpr uint32_t kPad = 32;

void freeItemBuffers(guitar_sample_t& item) {
    freePaddedBuffer(item.left, sizeof(int16_t));
    freePaddedBuffer(item.right, sizeof(int16_t));
    item.left = item.right = nullptr;
}

}  // namespace

int16_t* allocPaddedInt16Buffer(uint32_t n) {
    // Keeps the padded total inside int: the largest n is 2147483583, which gives exactly
    // 2147483647.
    if (n > static_cast<uint32_t>(INT_MAX) - 2 * kPad) {
        return nullptr;
    }
    const int total = static_cast<int>(n + 2 * kPad);
    int16_t* buffer = Core::vec_alloc_int16(total);
    if (buffer == nullptr) {
        return nullptr;
    }
    Core::vec_zero_int16(buffer, total);
    // The caller's pointer lies 32 samples inside the allocation, so it must not go to a plain
    // free.
    return buffer + kPad;
}

void copyBounded(char* field, size_t size, const std::string& text) {
    // The size must be at least 1, or size - 1 wraps around. A 32-byte field keeps 31 characters,
    // and the rest is zeroed so that no old text remains.
    const size_t count = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), count);
    std::memset(field + count, 0, size - count);
}

void guitar_sample_set_t::init(int ownsData) {
    // Drops the items without freeing their buffers; a set that owns samples needs release first.
    items.clear();
    ownsSampleData = ownsData;
    bpm = -1.0f;
    chordsText.clear();
    typeText.clear();
}

void guitar_sample_set_t::release() {
    for (guitar_sample_t& item : items) {
        // A negative count marks an item that borrows its buffers from another item, which frees
        // them.
        if (ownsSampleData != 0 && item.useCount >= 0) {
            freeItemBuffers(item);
        }
    }
    items.clear();
    chordsText.clear();
    typeText.clear();
}

void guitar_sample_set_t::applyChordList(const std::vector<chord_entry_t>& chords) {
    for (guitar_sample_t& item : items) {
        // The count serves as a tally of uses during this call, so it must start at 0.
        item.useCount = 0;
    }
    std::vector<guitar_sample_t> result;
    for (const chord_entry_t& chord : chords) {
        auto sample = std::find_if(items.begin(), items.end(), [&chord](const guitar_sample_t& item) {
            return Core::equals_nocase(item.sampleName, chord.file.c_str());
        });
        if (sample == items.end()) {
            continue;
        }
        ++sample->useCount;
        guitar_sample_t copy = *sample;
        copy.dbGain = chord.dbGain;
        copyBounded(copy.chordName, sizeof(copy.chordName), chord.key);
        // The first chord to use a sample becomes the owner and later ones borrow: three chords
        // naming one file get 1, -1 and -1.
        copy.useCount = sample->useCount == 1 ? 1 : -1;
        result.push_back(copy);
    }
    for (guitar_sample_t& item : items) {
        // Samples still at 0 were not copied into the result, so the move below would lose the
        // last pointers to their buffers.
        if (item.useCount == 0) {
            freeItemBuffers(item);
        }
    }
    items = std::move(result);
}

guitar_sample_t* guitar_sample_set_t::getItem(int index) {
    if (index < 0 || index >= getItemCount()) {
        return nullptr;
    }
    return &items[static_cast<size_t>(index)];
}

int guitar_sample_set_t::getBeatCount() const {
    if (items.empty()) {
        return 0;
    }
    const guitar_sample_t& first = items.front();
    // A tempo of 0, a missing one (-1) or a broken rate never divides.
    if (!(bpm > 0.0f) || !std::isfinite(bpm) || !(first.sampleRate > 0.0f) || !std::isfinite(first.sampleRate)) {
        return 0;
    }
    // At 120 beats per minute and 44100 Hz a beat has 22050 samples, so 100000 samples make 4
    // whole beats. The check that follows keeps the divisor from being 0 and the conversion in
    // range.
    const double samplesPerBeat = std::trunc(60.0 / static_cast<double>(bpm) * static_cast<double>(first.sampleRate));
    if (samplesPerBeat < 1.0 || samplesPerBeat > static_cast<double>(INT_MAX)) {
        return 0;
    }
    return static_cast<int>(first.numSamples / static_cast<uint32_t>(samplesPerBeat));
}
