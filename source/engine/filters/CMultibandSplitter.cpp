/*
 * Retunes and resets three crossover stages and keeps two compensation all-passes in step with
 * them. The setters find their stage through select and write its left and right crossover alike.
 * A change of rate, frequency or slope ends in refreshCompensation, which copies the all-pass
 * coefficients crosswise: band stage 1 feeds compensationA_, band stage 0 feeds compensationB_.
 */
#include "source/engine/filters/CMultibandSplitter.h"

CMultibandSplitter::CMultibandSplitter()
{
    refreshCompensation();
}

CSplitterStage* CMultibandSplitter::select(int stageKind, int bandIndex)
{
    if (stageKind == kFirstStage)
        return &stage_;
    if (stageKind == kBandStage && bandIndex >= 0 && bandIndex < kNumBandStages)
        return &bandStages_[bandIndex];
    // Callers test for this null and leave the stages alone, so an unknown kind or index changes
    // no tuning.
    return nullptr;
}

void CMultibandSplitter::setSampleRate(double rate)
{
    for (CSplitterStage* stage : {&stage_, &bandStages_[0], &bandStages_[1]}) {
        stage->left.setSampleRate(rate);
        stage->right.setSampleRate(rate);
    }
    // Must follow the loop, because it reads the coefficients the band stages have just been
    // given.
    refreshCompensation();
}

void CMultibandSplitter::setStageFlag(bool value, int stageKind, int bandIndex)
{
    if (CSplitterStage* stage = select(stageKind, bandIndex))
        stage->stageFlag = value;
}

void CMultibandSplitter::setFrequency(double frequency, int stageKind, int bandIndex)
{
    if (CSplitterStage* stage = select(stageKind, bandIndex)) {
        stage->left.setFrequency(frequency);
        stage->right.setFrequency(frequency);
    }
    refreshCompensation();
}

void CMultibandSplitter::setSlope(int decibelsPerOctave, int stageKind, int bandIndex)
{
    if (CSplitterStage* stage = select(stageKind, bandIndex)) {
        stage->left.setSlope(decibelsPerOctave);
        stage->right.setSlope(decibelsPerOctave);
    }
    refreshCompensation();
}

void CMultibandSplitter::reset()
{
    for (CSplitterStage* stage : {&stage_, &bandStages_[0], &bandStages_[1]}) {
        stage->left.reset();
        stage->right.reset();
    }
    compensationA_.reset();
    compensationB_.reset();
}

// Both channels of a stage share one tuning, so the left all-pass stands for both.
void CMultibandSplitter::refreshCompensation()
{
    compensationA_.copyCoefficientsFrom(bandStages_[1].left.getCascade(CCrossoverBank::kAllpass));
    compensationB_.copyCoefficientsFrom(bandStages_[0].left.getCascade(CCrossoverBank::kAllpass));
    // Works on the coefficients copied just above, so the copy has to come first.
    compensationB_.makeAllpass();
}
