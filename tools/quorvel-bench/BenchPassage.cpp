#include "tools/quorvel-bench/BenchPassage.h"

#include <algorithm>
#include <cmath>

namespace quorvelbench {

int32_t BenchPassage::chordNote(int32_t chord, int32_t voice) { return 36 + ((chord % 5) * 3 + voice * 7) % 60; }

BenchPassage::BenchPassage(int32_t voices, double sampleRate)
    : lengthFrames_(static_cast<int64_t>(std::llround(kSeconds * sampleRate)))
{
    voices = std::clamp(voices, 0, kMaxVoices);
    const auto frameAt = [&](double seconds) { return static_cast<int64_t>(std::llround(seconds * sampleRate)); };
    const int32_t chords = static_cast<int32_t>(kSeconds / kChordSpacing);
    for (int32_t c = 0; c < chords; ++c) {
        const int64_t on = frameAt(c * kChordSpacing);
        const int64_t off = frameAt(c * kChordSpacing + kChordLength);
        for (int32_t v = 0; v < voices; ++v) {
            const auto note = static_cast<uint8_t>(chordNote(c, v));
            events_.push_back({on, {0x90, note, static_cast<uint8_t>(kVelocity)}});
            events_.push_back({off, {0x80, note, 0}});
        }
    }
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
}

void BenchPassage::eventsInBlock(int64_t start, int32_t frames, std::vector<quorvelhost::BlockMidiEvent>& out) const
{
    out.clear();
    auto it = std::lower_bound(events_.begin(), events_.end(), start,
                               [](const Event& e, int64_t frame) { return e.frame < frame; });
    for (; it != events_.end() && it->frame < start + frames; ++it) {
        quorvelhost::BlockMidiEvent event;
        event.deltaFrames = static_cast<int32_t>(it->frame - start);
        std::copy(std::begin(it->bytes), std::end(it->bytes), event.bytes);
        out.push_back(event);
    }
}

}  // namespace quorvelbench
