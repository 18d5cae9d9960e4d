#pragma once

#include "source/engine/filters/CCrossoverBank.h"
#include "source/engine/filters/CIIRCascade.h"

// One split point of a multiband effect: a crossover per channel, always tuned together.
struct CSplitterStage {
    static constexpr int kMaxOrder = 8;

    CCrossoverBank left{kMaxOrder};
    CCrossoverBank right{kMaxOrder};
    bool stageFlag = true;          // set through the splitter, read by the owning effect
    bool rightFromLeft = false;     // the right channel's bands are taken from the left crossover
    bool effectFlag = true;         // the owning effect's own switch
};

// The band filters of the multiband effects: a first split, two second splits and two
// compensation all-passes kept equal to the all-pass branches they balance. The effects run
// the filters per sample; this only builds, retunes and resets them.
class CMultibandSplitter {
public:
    enum StageKind { kFirstStage = 0, kBandStage = 1 };
    static constexpr int kNumBandStages = 2;
    static constexpr int kCompensationCapacity = 4;

    CMultibandSplitter();

    CMultibandSplitter(const CMultibandSplitter&) = delete;
    CMultibandSplitter& operator=(const CMultibandSplitter&) = delete;

    void setSampleRate(double rate);
    // Stage kind 0 is the first split; kind 1 with band index 0 or 1 a second split; anything
    // else selects nothing.
    void setStageFlag(bool value, int stageKind, int bandIndex);
    void setFrequency(double frequency, int stageKind, int bandIndex);
    void setSlope(int decibelsPerOctave, int stageKind, int bandIndex);
    void reset();

    CSplitterStage& getStage() { return stage_; }
    CSplitterStage& getBandStage(int index) { return bandStages_[index]; }
    // Balances band stage 1's all-pass.
    CIIRCascadeEx& getCompensationA() { return compensationA_; }
    // Balances band stage 0's all-pass.
    CIIRCascadeEx& getCompensationB() { return compensationB_; }

    // Switches of the owning effect; the splitter never changes them.
    bool switchA = false;
    bool switchB = true;

private:
    CSplitterStage* select(int stageKind, int bandIndex);
    void refreshCompensation();

    CSplitterStage stage_;
    CSplitterStage bandStages_[kNumBandStages];
    CIIRCascadeEx compensationA_{kCompensationCapacity};
    CIIRCascadeEx compensationB_{kCompensationCapacity};
};
