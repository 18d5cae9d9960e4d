/*
 * Checks the conversions between tempo, note division and time with tables of worked values. A
 * code's last digit picks the length from a sixteenth to 32 bars, and its tens pick plain, dotted
 * (1.5 times as long) or triplet (two thirds as long). The first tests go from a division to
 * samples, Hz or a label, the later ones from a rate or a time back to the closest code.
 */
#include "source/fx/TempoSyncCalculations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(TempoSyncCalculations, PeriodOfAPlainDivision)
{
    // A bar at 90 BPM lasts 4 * 60 / 90 = 2.667 s, or 128000 samples at 48 kHz. A sixteenth at 120
    // BPM is 5512.5 samples and loses its half. Unusable tempos give 1 rather than 0, and a period
    // too long for the type stops at its maximum.
    struct Row {
        const char* name;
        float bpm;
        int32_t n;
        float rate;
        int32_t samples;
    } rows[] = {
        {"quarter at 120", 120.0f, 2, 44100.0f, 22050},
        {"sixteenth at 120", 120.0f, 0, 44100.0f, 5512},
        {"32 bars at 120", 120.0f, 9, 44100.0f, 2822400},
        {"bar at 90, 48 kHz", 90.0f, 4, 48000.0f, 128000},
        {"unknown division counts as a bar", 120.0f, 12, 44100.0f, 88200},
        {"tempo 0", 0.0f, 2, 44100.0f, 1},
        {"negative tempo", -120.0f, 2, 44100.0f, 1},
        {"undefined tempo", std::nanf(""), 2, 44100.0f, 1},
        {"infinite tempo", std::numeric_limits<float>::infinity(), 2, 44100.0f, 1},
        {"a tempo too slow to count", 1e-30f, 9, 44100.0f, std::numeric_limits<int32_t>::max()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tempoSyncTimeByKind(row.bpm, row.n, row.rate), row.samples);
    }
}

TEST(TempoSyncCalculations, RateOfACodedDivision)
{
    // A dotted quarter at 120 BPM lasts 0.75 s, hence 1.333 Hz; dotted 32 bars last 64 * 1.5 = 96
    // s. A rate of 0 stands for no usable result.
    struct Row {
        const char* name;
        int32_t code;
        float bpm;
        float rate;
        float hz;
    } rows[] = {
        {"quarter", 2, 120.0f, 44100.0f, 2.0f},
        {"dotted quarter", 12, 120.0f, 44100.0f, 1.3333333f},
        {"quarter triplet", 22, 120.0f, 44100.0f, 3.0f},
        {"bar at 48 kHz", 4, 120.0f, 48000.0f, 0.5f},
        {"dotted 32 bars", 19, 120.0f, 44100.0f, 1.0f / 96.0f},
        {"tempo 0 keeps the caller's rate", 2, 0.0f, 44100.0f, 0.0f},
        {"undefined tempo", 12, std::nanf(""), 44100.0f, 0.0f},
        {"sample rate 0", 2, 120.0f, 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Float rounding of the period in samples.
        EXPECT_NEAR(tempoSyncNoteTime(row.code, row.bpm, row.rate), row.hz, 1e-5f);
    }
}

TEST(TempoSyncCalculations, DivisionLabels)
{
    SyncDivisionList list;
    // Old text in every entry makes one that the builder fails to overwrite show up.
    list.fill("stale");
    buildSyncDivisionList(list);
    const char* plain[] = {"1/16", "1/8", "1/4", "1/2", "1/1", "2/1", "4/1", "8/1", "16/1", "32/1"};
    for (int32_t n = 0; n < 10; ++n) {
        EXPECT_EQ(list[size_t(n)], plain[n]);
        EXPECT_EQ(list[size_t(10 + n)], std::string(plain[n]) + "D");
        EXPECT_EQ(list[size_t(20 + n)], std::string(plain[n]) + "T");
    }
    EXPECT_EQ(list[10], "1/16D");
    EXPECT_EQ(list[29], "32/1T");
}

TEST(TempoSyncCalculations, NearestCodeForARate)
{
    // At 120 BPM and 44.1 kHz: quarter 2 Hz (2), dotted eighth 2.667 Hz (11), quarter triplet
    // 3 Hz (22), eighth 4 Hz (1); the lowest is dotted 32 bars (19), the highest the sixteenth
    // triplet at about 12 Hz (20).
    struct Row {
        const char* name;
        float target;
        int32_t code;
    } rows[] = {
        {"at the quarter", 2.0f, 2},
        {"at the eighth", 4.0f, 1},
        {"at the bar", 0.5f, 4},
        {"nearer the quarter", 2.2f, 2},
        {"nearer the dotted eighth", 2.5f, 11},
        {"nearer the quarter triplet", 2.9f, 22},
        {"below the lowest", 0.001f, 19},
        {"above the highest", 100.0f, 20},
    };
    // Closeness is a plain difference in Hz: 2.5 is 0.167 from the dotted eighth but 0.5 from the
    // quarter.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(nearestSyncCodeForRate(row.target, 44100.0f, 120.0f), row.code);
    }
    // At tempo 0 every period is one sample: the candidates sit at 29,400 Hz (dotted), 44,100 Hz
    // (plain) and about 66,150 Hz (triplet). Half-way between the lower two the lower rate wins.
    const int32_t tie = nearestSyncCodeForRate(36750.0f, 44100.0f, 0.0f);
    // All ten dotted codes share one rate here, so any of them is a correct answer.
    EXPECT_GE(tie, 10);
    EXPECT_LE(tie, 19);
    const int32_t above = nearestSyncCodeForRate(36751.0f, 44100.0f, 0.0f);
    EXPECT_GE(above, 0);
    EXPECT_LE(above, 9);
}

TEST(TempoSyncCalculations, NearestCodeForATime)
{
    // At 120 BPM: plain 125, 250, 500, 1000 ms ..., dotted 187.5, 375, 750, 1500 ms ...
    struct Row {
        const char* name;
        float targetMs;
        float bpm;
        int32_t code;
    } rows[] = {
        {"at the quarter", 500.0f, 120.0f, 2},
        {"near the dotted quarter", 740.0f, 120.0f, 12},
        {"nearer the quarter", 600.0f, 120.0f, 2},
        {"a tie keeps the earlier candidate", 437.5f, 120.0f, 11},
        {"below the shortest", 0.0f, 120.0f, 0},
        {"beyond the longest", 1e9f, 120.0f, 19},
        {"tempo 0", 500.0f, 0.0f, 0},
    };
    // Triplets do not compete: a half triplet lasts 666.7 ms and would be nearer to 600 than the
    // quarter's 500. The tie at 437.5 is 62.5 ms from both the dotted eighth (375) and the quarter
    // (500).
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(nearestSyncCodeForTime(row.targetMs, row.bpm), row.code);
    }
}
