#pragma once

// The fixed phrases every factory preset is judged by, rendered through a running instance at
// 44.1 kHz, and the figures taken of each render: a held chord C3-E3-G3 for 2 s, a short run of
// single notes, and the same run with the mod wheel up. Each render goes on after the last
// note-off until the output has been silent (below -80 dBFS) for a while, or a limit.

#include <cstdint>
#include <vector>

class CQuorvel;

namespace factory {

enum class Phrase { Chord, Run, RunWithWheel };

struct PhraseRender {
    std::vector<float> left, right;
    int64_t firstNoteOn = 0;
    int64_t lastNoteOff = 0;  // frames
    int64_t silentFrom = -1;  // the first frame of the closing silence; -1 when the limit came first
    bool finite = true;       // no NaN or infinity anywhere
};

// 44,100 Hz; the tail ends after 0.3 s of silence or tailLimitSeconds after the last note-off.
constexpr double kPhraseRate = 44100.0;
constexpr double kSilenceDb = -80.0;

// The instance's current sound plays the phrase; the mod wheel goes back to 0 at the end.
PhraseRender renderPhrase(CQuorvel& core, Phrase phrase, double tailLimitSeconds);

struct PhraseFigures {
    double peakDb;
    double rmsDb;       // over the notes, up to the last note-off
    double dcDb;        // the larger channel's mean
    double centroidHz;  // of the notes
    double attackMs;    // from the first note-on until the level is within 1 dB of its loudest
    double releaseMs;   // from the last note-off until the closing silence; -1 without one
};

PhraseFigures measurePhrase(const PhraseRender& render);

// The mean log spectrum of the notes (up to 0.5 s after the last note-off), in dB, in 40 bands
// spaced evenly in log frequency from 40 Hz to 16 kHz.
constexpr int32_t kSpectrumBands = 40;
std::vector<double> bandSpectrum(const PhraseRender& render);
// The RMS of the band differences, in dB.
double spectrumDistance(const std::vector<double>& a, const std::vector<double>& b);

double toDbfs(double level);

}  // namespace factory
