/*
 * Renders a fixed list of presets into one stereo WAV file, in segments of equal length, and
 * prints the peak of each. The phrase is built once with times in seconds; for each preset the
 * chunk is loaded and the phrase replayed block by block, a cursor handing each event to the block
 * its frame falls in. The host must already be started, and the first preset or write that fails
 * ends the tour.
 */
#include "tools/quorvel-host/PresetTour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "tools/quorvel-host/WavWriter.h"

namespace quorvelhost {

namespace {

namespace fs = std::filesystem;

// The phrase's last release comes at 2.18 + 0.2 * 7 = 3.58 s, which leaves 0.42 s for the sound to
// fade.
constexpr double kSegmentSeconds = 4.0;

// One preset of each folder, in the order of the folders.
constexpr const char* kTour[] = {
    "Arp/Up Sixteenths",          "Bass/Saw Growler",       "Bells/Struck Bar",        "Chords/Fifth Stab",
    "Organ/Drawbar Organ",        "Drums/Analog Boom Groove", "Effects/Noise Riser",   "Instruments/Tine Piano",
    "Sequences/Rolling Bassline", "Leads/Classic Saw Lead", "Pads/Warm Strings Pad",   "Plucked/Saw Pluck",
    "Synth/Poly Brass",           "Voice/Vowel Choir",      "Trancegate/Classic Gate", "Piano & Keys/Tine Piano",
};

struct TimedEvent {
    double seconds;
    uint8_t status, key, velocity;
};

// The phrase the factory's presets are levelled by: a chord C3-E3-G3, here for 1.8 s, then a run
// of eight single notes, all released before the segment ends.
std::vector<TimedEvent> segmentPhrase()
{
    std::vector<TimedEvent> events;
    for (uint8_t key : {48, 52, 55}) {
        events.push_back({0.0, 0x90, key, 100});
        events.push_back({1.8, 0x80, key, 0});
    }
    const uint8_t run[] = {48, 50, 52, 55, 57, 60, 57, 55};
    for (size_t n = 0; n < std::size(run); ++n) {
        // Notes start every 0.2 s and last 0.18 s, so the fourth (n = 3) sounds from 2.6 to 2.78
        // s. Velocities alternate between 110 and 90.
        events.push_back({2.0 + 0.2 * double(n), 0x90, run[n], uint8_t(n % 2 ? 90 : 110)});
        events.push_back({2.18 + 0.2 * double(n), 0x80, run[n], 0});
    }
    // The chord loop adds each key's release right after its start, out of time order, and the
    // cursor in renderPresetTour() stops at the first event that is too late for its block.
    std::sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) { return a.seconds < b.seconds; });
    return events;
}

bool readPreset(const fs::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream stream(path, std::ios::binary);
    // A file that cannot be opened yields no bytes, so it fails just like an empty one.
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

}  // namespace

bool renderPresetTour(VstHost& host, const HostOptions& options, std::ostream& out, std::string& error)
{
    WavWriter wav;
    if (!wav.open(options.outputPath, 2, static_cast<int32_t>(std::lround(options.sampleRate)))) {
        error = wav.getError();
        return false;
    }
    const std::vector<TimedEvent> phrase = segmentPhrase();
    const int64_t segmentFrames = int64_t(kSegmentSeconds * options.sampleRate);
    std::vector<BlockMidiEvent> events;
    for (const char* name : kTour) {
        std::vector<uint8_t> preset;
        if (!readPreset(fs::path(options.tourFolder) / (std::string(name) + ".qrvl"), preset)) {
            error = std::string("cannot read the preset '") + name + "' below '" + options.tourFolder + "'";
            return false;
        }
        if (!host.loadChunk(preset)) {
            error = host.getError();
            return false;
        }
        float peak = 0.0f;
        size_t next = 0;
        for (int64_t start = 0; start < segmentFrames; start += options.blockSize) {
            const int32_t frames = int32_t(std::min<int64_t>(options.blockSize, segmentFrames - start));
            events.clear();
            // Test and offset cut the time to whole frames in the same way: 1.8 s at 48 kHz is
            // frame 86400, which has offset 384 in the 512-frame block from 86016.
            for (; next < phrase.size() && int64_t(phrase[next].seconds * options.sampleRate) < start + frames; ++next)
                events.push_back({int32_t(int64_t(phrase[next].seconds * options.sampleRate) - start),
                                  {phrase[next].status, phrase[next].key, phrase[next].velocity}});
            TransportState transport;
            transport.samplePosition = double(start);
            // Two quarter notes a second, that is 120 BPM, counted from 0 again for each preset.
            transport.ppqPosition = double(start) / options.sampleRate * 2.0;
            host.setTransport(transport);
            host.processBlock(events, frames);
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < frames; ++i)
                    peak = std::max(peak, std::fabs(host.outputs()[c][i]));
            if (!wav.write(host.outputs(), frames)) {
                error = wav.getError();
                return false;
            }
        }
        char line[256];
        // The lower limit keeps log10 away from 0; a silent segment prints as -240.0.
        std::snprintf(line, sizeof line, "%-32s peak %6.1f dBFS\n", name, 20.0 * std::log10(std::max(peak, 1e-12f)));
        out << line;
    }
    if (!wav.close()) {
        error = wav.getError();
        return false;
    }
    out << "Wrote the tour of " << std::size(kTour) << " presets to " << options.outputPath << "\n";
    return true;
}

}  // namespace quorvelhost
