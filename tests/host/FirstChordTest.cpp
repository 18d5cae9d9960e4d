// The instrument end to end: the test host loads the module as a VST2 or a VST3 plug-in, plays
// a C major triad from a MIDI file through the default sound and writes the main pair to a WAV
// file, which is measured.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "HostTestSupport.h"
#include "platform/midifile/MidiFile.h"
#include "support/TestSupport.h"
#include "tools/quorvel-host/HostRunner.h"

namespace {

namespace fs = std::filesystem;
using hosttest::decibels;

constexpr double kNoteSeconds = 0.5;
constexpr double kTailSeconds = 0.5;
constexpr int32_t kVelocity = 100;
// The gain chain of a held note: a unit saw's fundamental, the amplifier at the velocity with
// the envelope at full sustain, the oscillator strip (-16 dB) and the main pair's -3 dB.
constexpr double kSawFundamental = 2.0 / M_PI;
constexpr double kStripGain = 0.15848932;
const double kMainGain = std::pow(10.0, -3.0 / 20.0);
// The release of the initial amplifier envelope.
constexpr double kReleaseSeconds = 0.220;

struct Wav {
    int32_t rate = 0;
    std::vector<float> left;
};

Wav readMainPair(const fs::path& path)
{
    const std::vector<uint8_t> bytes = hosttest::readFile(path);
    Wav wav;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        const std::string id(reinterpret_cast<const char*>(&bytes[at]), 4);
        if (id == "fmt ")
            std::memcpy(&wav.rate, &bytes[at + 12], 4);
        if (id == "data") {
            const size_t frames = std::min<size_t>(size, bytes.size() - at - 8) / 8;
            wav.left.resize(frames);
            for (size_t i = 0; i < frames; ++i)
                std::memcpy(&wav.left[i], &bytes[at + 8 + 8 * i], 4);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

// Amplitude of the line at hz over [from, to), Hann-windowed.
double lineAmplitude(const Wav& wav, double hz, size_t from, size_t to)
{
    std::complex<double> sum = 0.0;
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * hz / wav.rate);
    std::complex<double> phasor = std::polar(1.0, -2.0 * M_PI * hz * double(from) / wav.rate);
    const double n = double(to - from);
    for (size_t i = from; i < to; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i - from) / n);
        sum += w * double(wav.left[i]) * phasor;
        phasor *= step;
    }
    return 4.0 * std::abs(sum) / n;
}

// The frequency of the strongest line within 1 % of the guess: a coarse scan, then a golden
// section search on the windowed spectrum.
double peakFrequency(const Wav& wav, double guess, size_t from, size_t to)
{
    double best = guess;
    for (double f = guess * 0.99; f <= guess * 1.01; f += 0.1)
        if (lineAmplitude(wav, f, from, to) > lineAmplitude(wav, best, from, to))
            best = f;
    double a = best - 0.1, b = best + 0.1;
    const double r = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int32_t i = 0; i < 40; ++i) {
        const double c = b - r * (b - a), d = a + r * (b - a);
        if (lineAmplitude(wav, c, from, to) > lineAmplitude(wav, d, from, to))
            b = d;
        else
            a = c;
    }
    return 0.5 * (a + b);
}

double cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }

struct FirstChord : testing::TestWithParam<std::tuple<int32_t, const char*>> {
    fs::path folder = testsupport::makeTemporaryFolder("first-chord");
    void TearDown() override { fs::remove_all(folder); }
};

TEST_P(FirstChord, SoundsInTuneAtItsPredictedLevelAndFallsSilentAfterTheRelease)
{
    const auto [rate, format] = GetParam();
    midifile::MidiFile file;
    file.setTicksPerQuarterNote(96);
    file.addEvent(0, midifile::MidiEvent::tempoBpm(0, 60.0));
    for (int32_t key : {60, 64, 67}) {
        file.addEvent(1, midifile::MidiEvent::noteOn(0, 0, key, kVelocity));
        file.addEvent(1, midifile::MidiEvent::noteOff(int64_t(96 * kNoteSeconds), 0, key));
    }
    const fs::path midi = folder / "chord.mid";
    const fs::path wavPath = folder / "chord.wav";
    ASSERT_TRUE(file.write(midi.string()));
    std::ostringstream out, err;
    const bool vst3 = std::string(format) == "vst3";
    const int code = quorvelhost::runHost({"--format", format, "--module", vst3 ? hosttest::bundlePath() : hosttest::modulePath(),
                                           "--midi", midi.string(), "--out",
                                           wavPath.string(), "--rate", std::to_string(rate), "--tail",
                                           std::to_string(kTailSeconds)},
                                          out, err);
    ASSERT_EQ(code, 0) << err.str();

    // Pairs 2 to 17 of the report: nothing reaches them.
    const std::string report = out.str();
    for (const char* pair : {" 2  Qrvl AUX1", " 6  Qrvl BD", "17  Qrvl CRSH"}) {
        const size_t at = report.find(pair);
        ASSERT_NE(at, std::string::npos) << report;
        const std::string line = report.substr(at, report.find('\n', at) - at);
        EXPECT_EQ(line.substr(line.size() - 13), "-inf     -inf") << line;
    }

    const Wav wav = readMainPair(wavPath);
    ASSERT_EQ(wav.rate, rate);
    ASSERT_EQ(wav.left.size(), size_t(rate * (kNoteSeconds + kTailSeconds)));
    for (float x : wav.left)
        ASSERT_TRUE(std::isfinite(x));

    // The held part, after the attack and decay, before the note-off.
    const size_t from = size_t(0.15 * rate), to = size_t(0.45 * rate);
    // The sample-rate converter's passband at 48 kHz.
    const double converter = rate == 48000 ? 0.95 : 1.0;
    const double predicted = kSawFundamental * (kVelocity / 127.0) * kStripGain * kMainGain * converter;
    // The init preset, loaded at construction, sets the sub-oscillator volume to 0: where a unit
    // sine an octave below each note would sound, there is none.
    const double unitSub = (kVelocity / 127.0) * kStripGain * kMainGain * converter;
    for (int32_t key : {60, 64, 67}) {
        SCOPED_TRACE(key);
        // The basic shapes sound an octave below their key.
        const double expected = 0.5 * 440.0 * std::exp2((key - 69) / 12.0);
        const double heard = peakFrequency(wav, expected, from, to);
        EXPECT_NEAR(cents(heard, expected), 0.0, 2.0) << heard << " Hz";
        EXPECT_NEAR(decibels(lineAmplitude(wav, heard, from, to) / predicted), 0.0, 0.5);
        EXPECT_LT(decibels(lineAmplitude(wav, 0.5 * heard, from, to) / unitSub), -60.0) << "sub oscillator";
    }

    // Below -96 dBFS from 50 ms after the release's end to the end of the file.
    const size_t quiet = size_t((kNoteSeconds + kReleaseSeconds + 0.050) * rate);
    double loudest = 0.0;
    for (size_t i = quiet; i < wav.left.size(); ++i)
        loudest = std::max(loudest, double(std::fabs(wav.left[i])));
    EXPECT_LT(loudest, std::pow(10.0, -96.0 / 20.0)) << decibels(loudest) << " dBFS";
}

INSTANTIATE_TEST_SUITE_P(HostRatesAndFormats, FirstChord,
                         testing::Combine(testing::Values(44100, 48000), testing::Values("vst2", "vst3")),
                         [](const auto& info) {
                             return std::get<1>(info.param) + std::string("_") + std::to_string(std::get<0>(info.param));
                         });

}  // namespace
