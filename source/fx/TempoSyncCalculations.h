#pragma once

#include <array>
#include <cstdint>
#include <string>

// Musical divisions as periods and rates at a tempo, for the synced LFOs of the phaser and the
// flanger. A sync code is v x 10 + n: n (0..9) picks 1/16, 1/8, 1/4, 1/2, 1/1, 2/1 .. 32/1 of a
// bar (any other n one bar), v = 1 makes it dotted (x 1.5), v = 2 a triplet (x 2/3). A bar lasts
// 60 / bpm x 4000 ms; at a tempo that is not positive and finite a division has length 0.

constexpr int32_t kNumSyncDivisions = 30;
using SyncDivisionList = std::array<std::string, kNumSyncDivisions>;

// The period of plain division n in samples, at least 1 (so 1 at tempo 0).
int32_t tempoSyncTimeByKind(float bpm, int32_t n, float sampleRate);

// The rate in Hz of a coded division; 0 when the period is not positive (tempo 0 included),
// so that callers keep their previous rate.
float tempoSyncNoteTime(int32_t code, float bpm, float sampleRate);

// Entry n the label of n ("1/16" .. "32/1"), 10 + n that with "D", 20 + n that with "T".
void buildSyncDivisionList(SyncDivisionList& list);

// The code whose rate is nearest to the target; the lower rate wins a tie.
int32_t nearestSyncCodeForRate(float targetHz, float sampleRate, float bpm);

// The plain or dotted code whose length is nearest to the target; the earlier candidate wins a tie.
int32_t nearestSyncCodeForTime(float targetMs, float bpm);
