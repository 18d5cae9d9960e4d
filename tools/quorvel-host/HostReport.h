#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/quorvel-host/VstHost.h"

namespace quorvelhost {

// Peak and RMS of every output pair over a whole render, and a count of non-finite samples.
class PairLevels {
public:
    void reset(int32_t channels);
    void add(const float* const* channels, int32_t frames);

    int32_t pairCount() const { return static_cast<int32_t>(pairs_.size()); }
    float peak(int32_t pair) const { return pairs_[size_t(pair)].peak; }
    double rms(int32_t pair) const;
    // Every peak below kSilenceFloor (-200 dBFS).
    static constexpr float kSilenceFloor = 1e-10f;
    bool isSilent() const;
    int64_t nonFiniteSamples() const { return nonFinite_; }

private:
    struct Pair {
        float peak = 0.0f;
        double sumOfSquares = 0.0;
        int64_t samples = 0;
    };
    int32_t channels_ = 0;
    std::vector<Pair> pairs_;
    int64_t nonFinite_ = 0;
};

// The plug-in as the host sees it: names, ids, channels, category, flags, capabilities and
// parameters; the output pairs by name when asked (the levels table names them after a render).
void printDescription(VstHost& host, const std::string& modulePath, bool listOutputs, std::ostream& out);

// The levels table and a plain statement when nothing was heard.
void printLevels(VstHost& host, const PairLevels& levels, std::ostream& out);
// The same table with the pairs' names given, one per pair.
void printLevels(const std::vector<std::string>& pairNames, const PairLevels& levels, std::ostream& out);

// Level in dB relative to full scale, "-inf" for 0.
std::string decibels(double linear);

}  // namespace quorvelhost
