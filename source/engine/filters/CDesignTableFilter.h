#pragma once

#include <cstdint>

#include "libFX/IIRSectionRun.h"
#include "source/engine/filters/CIIRCascade.h"

// A Butterworth low- or high-pass of 12 or 24 dB per octave whose sections are looked up by
// cutoff, so that a cutoff change costs a table lookup and a coefficient copy rather than a
// filter design. The section runs twice (cascades A and B); cascade C holds its all-pass, from
// which its owner forms the complementary response (C minus A and B). Its owner runs the
// cascades itself; an optional global feedback loop around A and B gives a resonance.
//
// The four design tables (12 and 24 dB low- and high-pass, 2,800 cutoffs each) are process-wide;
// each entry is designed once, by the first filter on any thread that asks for its cutoff (one
// section's design, without allocation or lock), so only the entries in use become resident.
// Everything runs on the audio thread without allocation.
// Both designs are one section (first or second order), so an entry holds that one section.
class CDesignTableFilter {
public:
    enum Response : int32_t { kLowpass = 0, kHighpass = 1 };
    enum Table : int32_t { kLowpassOrder1 = 0, kLowpassOrder2, kHighpassOrder1, kHighpassOrder2, kNumTables };

    static constexpr int32_t kNumEntries = 2800;
    // The fields of an entry: the design frequency, then the section's coefficients.
    enum EntryField : int32_t { kEntryFrequency = 0, kEntryB0, kEntryB1, kEntryB2, kEntryA1, kEntryA2, kEntrySize };
    static constexpr double kMaxCutoffHz = 22050.0;

    // limit: the largest section count setSlope accepts.
    explicit CDesignTableFilter(int32_t limit);

    // Truncated to whole Hz, within 0..22,050.
    void setCutoff(double hz);
    // n = slope / 12 when that is 1..limit, else n stays. The tables hold 12 and 24 dB designs;
    // steeper slopes run as 24 dB.
    void setSlope(int32_t decibelsPerOctave);
    // x 0..1; k = cube root of x.
    void setFeedbackAmount(float x);
    void setResponse(int32_t response);
    void reset();
    // Takes the entry for the current settings; call after the setters.
    void update();

    // B(A(x)), the section run twice, in double precision.
    double processPair(double x) { return libFX::runDirectForm1(b_, libFX::runDirectForm1(a_, x)); }
    // The all-pass with the section's poles.
    double processAllpass(double x) { return libFX::runDirectForm1(c_, x); }
    // B(A(x - 0.88 k G y[n-1])): the resonant form with global feedback.
    float processWithFeedback(float x);

    CIIRCascade& getCascade(int32_t index) { return *cascades_[index]; }
    int32_t getSectionCount() const { return sections_; }
    int32_t getResponse() const { return response_; }
    double getCutoff() const { return cutoff_; }
    int32_t getTableIndex() const { return tableIndex_; }
    int32_t getTable() const { return table_; }
    float getFeedbackGain() const { return feedbackGain_; }
    float getFeedbackAmount() const { return feedbackAmount_; }

    // The entry a cutoff selects: trunc(2799 x 21c / (20c + 1)), c = cutoff / 22,050.
    static int32_t tableIndexOfCutoff(double hz);
    // The design frequency of entry i: 22,050 (i/2800) / (1 + 20 (1 - i/2800)).
    static double entryFrequency(int32_t index);
    // The entry, designed first if no thread has yet; waits while another thread designs it,
    // so not for the audio thread.
    static const double* getTableEntry(int32_t table, int32_t index);
    // How many entries have been designed into the tables in this process.
    static int32_t getEntryDesignCount();

private:
    CIIRCascade a_;
    CIIRCascade b_;
    CIIRCascade c_;
    CIIRCascade* const cascades_[3] = {&a_, &b_, &c_};
    double sampleRate_ = 44100.0;
    double cutoff_ = 1000.0;
    int32_t sections_ = 2;
    int32_t limit_;
    int32_t response_ = kLowpass;
    float feedbackGain_ = 1.0f;
    float feedbackAmount_ = 0.0f;
    float lastOutput_ = -1.0f;
    int32_t table_ = kLowpassOrder2;
    int32_t tableIndex_ = 0;
};
