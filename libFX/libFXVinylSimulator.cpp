/*
 * Gives a stereo signal the sound of a worn record. process keeps two internal copies: a dry pair,
 * which takes the pitch wobble first, and a wet pair made from it, which runs through the horn,
 * tone, age, vintage and distortion stages. Noises join the wet pair before or after those stages,
 * and runFade and writeOutput then blend it with the dry one. setParameter stores values or hands
 * them to a stage, and corner frequencies, wobble depth and mix glide to their targets while
 * blocks run. detectSilence drives the counters that let the noises and the wet sound die away
 * over silent input. setMaxBlockSize sizes the work buffers, so it has to come before any larger
 * block.
 */
#include "libFX/libFXVinylSimulator.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "CORE/VectorOps.h"
#include "libFX/NoiseMultiplierTable.h"
#include "libFX/PortableRandom.h"

namespace libFX {

namespace {

// Amounts below this count as off. The test is "less than", so zero and negative amounts skip
// their stage as well.
constexpr float kOff = 1e-19f;
constexpr double kTwoPi = 6.283185307179586;
// Sub-blocks are asked to run without a song position.
constexpr double kNoPosition = -1.0;

// One fixed filter of a four-band equaliser. It carries no gain: setupSections starts each band at
// 0 dB, and the matching gain table, read at the same index, supplies the gain later.
struct EqualiserRow {
    int32_t type;
    float frequency;
    float width;
};

constexpr EqualiserRow kToneRows[4] = {{CBiquadSection::kPeaking, 327.0f, 1.46f},
                                       {CBiquadSection::kPeaking, 5500.0f, 0.74f},
                                       {CBiquadSection::kPeaking, 10000.0f, 0.7f},
                                       {CBiquadSection::kPeaking, 16000.0f, 0.2f}};
constexpr EqualiserRow kHornRows[4] = {{CBiquadSection::kLowShelf, 470.0f, 0.9f},
                                       {CBiquadSection::kPeaking, 1829.0f, 0.64f},
                                       {CBiquadSection::kPeaking, 1872.0f, 0.5f},
                                       {CBiquadSection::kHighShelf, 6338.0f, 0.18f}};
constexpr EqualiserRow kDistortionRows[4] = {{CBiquadSection::kPeaking, 65.0f, 1.8f},
                                             {CBiquadSection::kPeaking, 1035.0f, 2.2f},
                                             {CBiquadSection::kPeaking, 400.0f, 1.6f},
                                             {CBiquadSection::kPeaking, 16000.0f, 0.58f}};
// Gain in dB per unit of the controlling parameter.
constexpr float kToneGains[4] = {1.9f, -6.0f, 7.5f, 9.5f};
// The signs set the direction of each band: horn at 0.5 gives -3.55, 7.5, 4.5 and -7.5 dB, so the
// two shelves cut the ends while the two peaks lift the middle.
constexpr float kHornGains[4] = {-7.1f, 15.0f, 9.0f, -15.0f};
constexpr float kDistortionGains[4] = {6.0f, -1.0f, -2.0f, 4.0f};

// Pole and gain of the pink filter's one-pole sections; the seventh record is a plain delay.
constexpr float kPinkPoles[6] = {0.99886f, 0.99332f, 0.969f, 0.8665f, 0.55f, 0.7616f};
constexpr float kPinkGains[6] = {0.0555179f, 0.0750759f, 0.153852f, 0.3104856f, 0.5329522f, 0.016898f};
constexpr float kPinkDelayGain = 0.115926f;

constexpr int32_t kBandLimitOrder = 4;
constexpr int32_t kNoiseHighPassOrder = 4;
constexpr double kNoiseHighPassHz = 80.0;
constexpr int32_t kLowCutOrder = 2;
constexpr double kInitialLowCutHz = 10.0;
constexpr double kBrownSmootherHz = 50.0;

// Exactly 0.5 still reads as off.
bool isOn(float value) { return value > 0.5f; }

// One-pole glide in double precision, stored as float.
float glide(float current, float target, double k) { return float(double(current) + (double(target) - current) * k); }

// sections and rows must each hold four entries. The rate is cut to a whole number of hertz, as
// setSampleRate does for the same sections.
void setupSections(CBiquadSection* sections, const EqualiserRow* rows, float sampleRate)
{
    for (int i = 0; i < 4; ++i) {
        sections[i].init();
        sections[i].setSampleRate(int32_t(sampleRate));
        sections[i].setup(rows[i].type, rows[i].frequency, rows[i].width, 0.0f, true);
    }
}

std::unique_ptr<CCachedCrossoverFilter> makeHighPass(int32_t order, double hz, float sampleRate)
{
    auto filter = std::make_unique<CCachedCrossoverFilter>(order);
    filter->setSampleRate(sampleRate);
    filter->setOrder(order);
    filter->setType(CCachedCrossoverFilter::kHighpass);
    filter->setFrequency(hz);
    return filter;
}

}  // namespace

// Turns one random draw into the start value and the multiplier of the noise generator. The draw
// is made unsigned first, so a negative one still gives a valid table index, and the product wraps
// modulo 2^32. The multiplier is then picked by the finished seed, not by the draw.
void libFXVinylSimulator::seedFromDraw(int32_t r, uint32_t& seed, uint32_t& multiplier)
{
    seed = uint32_t(r) * kNoiseMultiplierTable[uint32_t(r) % kNumNoiseMultipliers];
    multiplier = kNoiseMultiplierTable[seed % kNumNoiseMultipliers];
}

libFXVinylSimulator::libFXVinylSimulator()
{
    setTempo(120.0f);
    // The base class versions are named because this class's own setSampleRate and setMaxBlockSize
    // also reach into the stages, and the band-limit filters it dereferences do not exist yet.
    // Rate and block size must be set before the build functions below, which read both.
    CFXBase::setSampleRate(44100.0f);
    CFXBase::setMaxBlockSize(512);
    setTailLength(0);
    setMode(0);

    inputEq[0].init();
    inputEq[0].setup(CBiquadSection::kLowShelf, 250.0f, 0.6f, -9.0f, false);
    inputEq[1].init();
    inputEq[1].setup(CBiquadSection::kHighShelf, 5000.0f, 0.4f, 6.0f, false);

    seedFromDraw(portableRandom(), noiseSeed, noiseMultiplier);

    // A block that cannot be allocated stays null and its stage is skipped; later uses test for
    // that. Element 0 works on the wet pair and element 1 on the dry pair.
    for (auto& block : multiband) {
        block.reset(new (std::nothrow) libFXMBDistortion());
        if (block)
            buildMultiband(*block);
    }
    buildEqualisers();
    // Filters 0 and 1 are the high-passes for left and right, 2 and 3 the low-passes. Their
    // corners start at 0 and 22050 Hz, the targets that age 0 gives. Each has an all-pass partner
    // for the dry pair, with room for the largest number of sections a filter can have.
    for (int i = 0; i < 4; ++i) {
        bandLimit[i] = std::make_unique<CCachedCrossoverFilter>(kBandLimitOrder);
        bandLimit[i]->setSampleRate(m_SampleRate);
        bandLimit[i]->setOrder(kBandLimitOrder);
        bandLimit[i]->setType(i < 2 ? CCachedCrossoverFilter::kHighpass : CCachedCrossoverFilter::kLowpass);
        bandLimit[i]->setFrequency(i < 2 ? 0.0 : 22050.0);
        dryAllpass[i] = std::make_unique<CIIRCascadeEx>(CCachedCrossoverFilter::kMaxSections);
    }
    buildAgeStage();
    buildFinalDistortion();
    wow.setSampleRate(m_SampleRate);
    wow.setParameter(DSP::FX::CVibrato::kRate, 0.55f);
    wow.setParameter(DSP::FX::CVibrato::kDepth, 1.0f);
    buildNoiseFilters();
    allocateWorkBuffers(kWorkFrames);
}

libFXVinylSimulator::~libFXVinylSimulator() = default;

// Gives both multiband blocks the same splits, drives and gains. Mix starts at 0, and setParameter
// later raises it on the first block alone, from tone.
void libFXVinylSimulator::buildMultiband(libFXMBDistortion& block)
{
    block.setParameter(libFXMBDistortion::kMix, 0.0f);
    block.setParameter(libFXMBDistortion::kLowSplit, 4726.3f);
    block.setParameter(libFXMBDistortion::kHighSplit, 6616.8f);
    const float drives[3] = {0.0f, 0.34f, 0.255f};
    const float gains[3] = {0.0f, 2.7f, -15.8f};
    for (int band = 0; band < 3; ++band)
        block.setParameter(libFXMBDistortion::kDriveLow + band, drives[band]);
    for (int band = 0; band < 3; ++band)
        block.setParameter(libFXMBDistortion::kGainLow + band, gains[band]);
    // Covers all ids from kSoloLow up to, but not including, kDriveLow. This loop and the two
    // above rely on the ids of a group being consecutive, so reordering them would set the wrong
    // parameters.
    for (int id = libFXMBDistortion::kSoloLow; id < libFXMBDistortion::kDriveLow; ++id)
        block.setParameter(id, 0.0f);
}

void libFXVinylSimulator::buildEqualisers()
{
    setupSections(toneEq, kToneRows, m_SampleRate);
    setupSections(hornEq, kHornRows, m_SampleRate);
    setupSections(distortionEq, kDistortionRows, m_SampleRate);
}

void libFXVinylSimulator::buildAgeStage()
{
    ageDistortion.reset(new (std::nothrow) libFXDistortion());
    if (ageDistortion) {
        ageDistortion->setSampleRate(m_SampleRate);
        ageDistortion->setMaxBlockSize(m_MaxBlockSize);
        ageDistortion->setParameter(libFXDistortion::kMix, 1.0f);
        ageDistortion->setParameter(libFXDistortion::kShape, 0.0f);
        ageDistortion->setParameter(libFXDistortion::kAsymmetry, 0.0f);
        // Amount is just a starting value here, as is the crusher's rate below: runAge sets both
        // again for each block.
        ageDistortion->setParameter(libFXDistortion::kAmount, 0.0f);
        ageDistortion->setParameter(libFXDistortion::kSmoothing, 22050.0f);
        ageDistortion->setParameter(libFXDistortion::kLowCut, 20.0f);
        ageDistortion->setParameter(libFXDistortion::kOutputGain, 0.0f);
    }
    ageCrusher.reset(new (std::nothrow) libFXBitcrusher());
    if (ageCrusher) {
        ageCrusher->setSampleRate(m_SampleRate);
        ageCrusher->setMaxBlockSize(m_MaxBlockSize);
        ageCrusher->setParameter(libFXBitcrusher::kMix, 1.0f);
        ageCrusher->setParameter(libFXBitcrusher::kBits, 1.0f);
        ageCrusher->setParameter(libFXBitcrusher::kRate, m_SampleRate);
    }
}

void libFXVinylSimulator::buildFinalDistortion()
{
    finalDistortion.reset(new (std::nothrow) libFXDistortion());
    if (!finalDistortion)
        return;
    finalDistortion->setSampleRate(m_SampleRate);
    finalDistortion->setMaxBlockSize(m_MaxBlockSize);
    finalDistortion->setParameter(libFXDistortion::kMix, 1.0f);
    finalDistortion->setParameter(libFXDistortion::kShape, 2.0f);
    finalDistortion->setParameter(libFXDistortion::kAsymmetry, -0.25f);
    finalDistortion->setParameter(libFXDistortion::kAmount, 0.0f);
    finalDistortion->setParameter(libFXDistortion::kSmoothing, 3452.6f);
    finalDistortion->setParameter(libFXDistortion::kLowCut, 1715.8f);
    finalDistortion->setParameter(libFXDistortion::kOutputGain, 0.0f);
}

void libFXVinylSimulator::buildNoiseFilters()
{
    for (auto& records : pinkFilter) {
        for (int k = 0; k < 6; ++k)
            records[k] = {0.0f, kPinkPoles[k], kPinkGains[k]};
        // The seventh record has no pole or gain; its state holds the previous white sample,
        // already scaled by kPinkDelayGain.
        records[6] = {};
    }
    for (int ch = 0; ch < 2; ++ch) {
        noiseHighPass[ch] = makeHighPass(kNoiseHighPassOrder, kNoiseHighPassHz, m_SampleRate);
        crackleFilter[ch] = makeHighPass(kLowCutOrder, kInitialLowCutHz, m_SampleRate);
        scratchFilter[ch] = makeHighPass(kLowCutOrder, kInitialLowCutHz, m_SampleRate);
    }
    // One-pole smoothing factor exp(-2 pi f / rate): 50 Hz at 44100 Hz gives about 0.9929. The
    // complement is the rest up to 1, so a constant input would pass at its own level.
    // setSampleRate has to repeat this, as the factor depends on the rate.
    brownCoef = float(std::exp(-kTwoPi * kBrownSmootherHz / m_SampleRate));
    brownComplement = 1.0f - brownCoef;
}

void libFXVinylSimulator::allocateWorkBuffers(int32_t frames)
{
    // Zero or negative sizes still give one frame. The stages index these buffers by the block's
    // frame count, so a block handed to process must not be longer than this.
    const size_t size = size_t(std::max(frames, 1));
    scratchBuffer.allocate(size, 2);
    dryBuffer.allocate(size, 2);
    wetBuffer.allocate(size, 2);
}

// ------------------------------------------------------------------------------------------------
// Settings

void libFXVinylSimulator::setNoiseSample(int32_t player, ISample* sample, bool start, bool fromLoopStart)
{
    // player indexes the array directly and must be in range. addNoises fixes the numbering: 0 and
    // 1 are hum, 2 and 3 rumble, and the crackle and scratch players start at kCracklePlayers and
    // kScratchPlayers.
    players[player].setSample(sample, start, fromLoopStart);
}

void libFXVinylSimulator::setAutoOffTime(float seconds)
{
    autoOffTime = seconds;
    // At 44100 Hz, 2 seconds give 88200 frames. A countdown already running keeps its old value;
    // the new length counts from the next block above the silence threshold or the next rearm.
    holdLength = int32_t(m_SampleRate * seconds);
}

void libFXVinylSimulator::rearm()
{
    // One second plus the hold, so that a noise being set up is heard over silent input.
    holdCounter = int32_t(m_SampleRate + float(holdLength));
    // A full fadeCounter makes process add noises again, even if an earlier fade had run down to
    // 0.
    fading = false;
    fadeCounter = fadeLength;
}

// Derives the corners of the age band: index 0 for the high-pass, 1 for the low-pass. Age 1
// without offset gives 329.9 and 2590.6 Hz. Offset 1 moves both up, to about 694.8 and 3320.3 Hz;
// offset -1 moves both down, to about 82.5 and 2095.8 Hz. At age 0 the offset has no effect, since
// both of its terms scale with the age shift.
void libFXVinylSimulator::updateBandLimitTargets()
{
    const double a = age;
    const double o = ageOffset;
    const double h = 329.9 * a;
    const double l = 22050.0 - 19459.4 * a;
    if (o > 0.0) {
        const double m = (22050.0 - l) * 0.75 * 0.05 * o;
        bandLimitTarget[0] = float(h + 0.5 * m);
        bandLimitTarget[1] = float(l + m);
    } else {
        const double k = 0.75 * h * o;
        bandLimitTarget[0] = float(h + k);
        bandLimitTarget[1] = float(l + 2.0 * k);
    }
}

void libFXVinylSimulator::updateToneGains()
{
    for (int i = 0; i < 4; ++i)
        toneEq[i].setGain(kToneGains[i] * tone);
}

void libFXVinylSimulator::updateHornGains()
{
    for (int i = 0; i < 4; ++i)
        hornEq[i].setGain(kHornGains[i] * horn);
}

void libFXVinylSimulator::updateDistortionGains()
{
    for (int i = 0; i < 4; ++i)
        distortionEq[i].setGain(kDistortionGains[i] * distortion);
}

// Unknown ids are ignored and values are not clamped. The amounts of the noises call rearm, so
// that turning one up is heard even when the input has been silent long enough to fade out.
void libFXVinylSimulator::setParameter(int32_t id, float value)
{
    switch (id) {
    case kMix:
        mixTarget = value;
        break;
    case kAutoOff:
        autoOff = isOn(value);
        rearm();
        break;
    case kInput:
        lineInput = isOn(value);
        break;
    case kHumAmount:
        humAmount = value;
        rearm();
        break;
    case kHumType:
        humPlayer = isOn(value) ? 0 : 1;
        break;
    case kHumPre:
        humPre = isOn(value);
        break;
    case kScratchAmount:
        scratchAmount = value;
        rearm();
        break;
    case kScratchLowCut:
        scratchLowCut = value;
        break;
    case kScratchType:
        // The cast truncates, so the small addition catches a choice that arrives just below a
        // whole number: 1.99 becomes 2, while 1.9 still gives 1.
        scratchType = int32_t(value + 0.02f);
        break;
    case kScratchPre:
        scratchPre = isOn(value);
        break;
    case kCrackleAmount:
        crackleAmount = value;
        rearm();
        break;
    case kCrackleLowCut:
        crackleLowCut = value;
        break;
    case kCrackleType:
        crackleType = int32_t(value);
        break;
    case kCracklePre:
        cracklePre = isOn(value) ? 1.0f : 0.0f;
        break;
    case kTone:
        // Tone acts in three places: the equaliser gains, the mix of the wet multiband block, and
        // the stereo width that runTone reads from the stored value.
        tone = value;
        updateToneGains();
        if (multiband[0])
            multiband[0]->setParameter(libFXMBDistortion::kMix, tone);
        break;
    case kHorn:
        horn = value;
        updateHornGains();
        break;
    case kDistortion:
        distortion = value;
        updateDistortionGains();
        if (finalDistortion)
            finalDistortion->setParameter(libFXDistortion::kAmount, 0.1f * distortion);
        break;
    case kVintage:
        vintage = value;
        break;
    case kNoiseAmount:
        // Stored at a tenth of the parameter, so a value of 1 adds the generated noise at a gain
        // of 0.1.
        noiseAmount = 0.1f * value;
        rearm();
        break;
    case kNoiseType:
        noiseColour = value;
        break;
    case kNoisePre:
        noisePre = isOn(value);
        break;
    case kEngine:
        engine = value;
        break;
    case kEngineSpeed:
        engineSpeed = int32_t(value + 0.02f);
        break;
    case kAge:
        age = value;
        updateBandLimitTargets();
        break;
    case kAgeOffset:
        ageOffset = value;
        updateBandLimitTargets();
        break;
    case kRumble:
        rumbleAmount = value;
        rearm();
        break;
    case kRumbleType:
        rumbleType = int32_t(value + 0.02f);
        break;
    case kRumblePre:
        rumblePre = isOn(value);
        break;
    default:
        break;
    }
}

void libFXVinylSimulator::setSampleRate(float rate)
{
    CFXBase::setSampleRate(rate);
    for (auto& player : players)
        player.changeRate(rate);
    // The fade lasts 50 ms, 2205 frames at 44100 Hz. Both lengths are counted in frames and so
    // must follow the rate; refilling fadeCounter keeps it from exceeding a fadeLength that has
    // become shorter.
    fadeLength = int32_t(0.05f * rate);
    holdLength = int32_t(autoOffTime * rate);
    fadeCounter = fadeLength;

    for (auto& block : multiband)
        if (block)
            block->setSampleRate(rate);
    if (ageDistortion)
        ageDistortion->setSampleRate(rate);
    if (finalDistortion)
        finalDistortion->setSampleRate(rate);
    if (ageCrusher)
        ageCrusher->setSampleRate(rate);
    wow.setSampleRate(rate);

    const auto integerRate = int32_t(rate);
    for (auto* sections : {inputEq, toneEq, hornEq, distortionEq}) {
        // In the list the arrays have decayed to pointers, so their lengths are lost. The input
        // equaliser has two sections, the others four.
        const int count = sections == inputEq ? 2 : 4;
        for (int i = 0; i < count; ++i)
            sections[i].setSampleRate(integerRate);
    }
    for (auto& filter : bandLimit)
        filter->setSampleRate(rate);
    for (int ch = 0; ch < 2; ++ch) {
        noiseHighPass[ch]->setSampleRate(rate);
        crackleFilter[ch]->setSampleRate(rate);
        scratchFilter[ch]->setSampleRate(rate);
    }
    brownCoef = float(std::exp(-kTwoPi * kBrownSmootherHz / double(rate)));
    brownComplement = 1.0f - brownCoef;
}

int32_t libFXVinylSimulator::reset()
{
    CFXBase::reset();
    // Gliding values jump to their targets, so the first block after a reset starts with the
    // current settings instead of sliding in from old ones. The wobble depth takes the value that
    // runWow would settle at.
    mixCurrent = mixTarget;
    wowDepth = engine * mixTarget;
    scratchBuffer.clear();
    dryBuffer.clear();
    wetBuffer.clear();
    for (auto& s : inputEq)
        s.resetState();
    for (auto* sections : {toneEq, hornEq, distortionEq})
        for (int i = 0; i < 4; ++i)
            sections[i].resetState();
    for (int i = 0; i < 4; ++i) {
        bandLimit[i]->reset();
        dryAllpass[i]->reset();
    }
    for (int ch = 0; ch < 2; ++ch) {
        noiseHighPass[ch]->reset();
        crackleFilter[ch]->reset();
        scratchFilter[ch]->reset();
    }
    for (int i = 0; i < 2; ++i) {
        bandLimitCurrent[i] = bandLimitTarget[i];
        // With current and target now equal, runAge would see nothing to do; the flag makes it
        // hand the corners to the filters once more.
        bandLimitDirty[i] = true;
    }
    for (auto& block : multiband)
        if (block)
            block->reset();
    if (ageDistortion)
        ageDistortion->reset();
    if (finalDistortion)
        finalDistortion->reset();
    if (ageCrusher)
        ageCrusher->reset();
    wow.reset();
    return 0;
}

void libFXVinylSimulator::setMaxBlockSize(int32_t frames)
{
    CFXBase::setMaxBlockSize(frames);
    // The inner blocks receive whole blocks from process, so they need the same limit as the work
    // buffers.
    if (finalDistortion)
        finalDistortion->setMaxBlockSize(frames);
    for (auto& block : multiband)
        if (block)
            block->setMaxBlockSize(frames);
    if (ageDistortion)
        ageDistortion->setMaxBlockSize(frames);
    if (ageCrusher)
        ageCrusher->setMaxBlockSize(frames);
    allocateWorkBuffers(frames);
}

// ------------------------------------------------------------------------------------------------
// Processing

void libFXVinylSimulator::process(float** input, float** output, int32_t frames, double /*value*/)
{
    // A bypassed block leaves here, before the silence countdown, the glides and the noise players
    // move.
    if (passThroughWhenBypassed(input, output, frames))
        return;
    float* const dry[2] = {dryBuffer.getChannel(0), dryBuffer.getChannel(1)};
    float* const wet[2] = {wetBuffer.getChannel(0), wetBuffer.getChannel(1)};
    dryBuffer.copyIn(input, 2, size_t(frames));
    wetBuffer.clearFrames(size_t(frames));

    // Runs on the plain input, before the noises are added; otherwise they would count as signal
    // and hold off their own fade.
    detectSilence(frames);
    // Read after detectSilence, so a loud block brings the noises back within that same block. One
    // value serves both passes below, which keeps the noises before and after the stages in
    // agreement.
    const bool active = fadeCounter != 0;
    // Must come before runInputStage, which derives the wet pair from the dry one; that way both
    // carry the same wobble.
    runWow(dry, frames);
    runInputStage(dry, wet, frames);
    if (active)
        addNoises(wet, frames, true);
    runHorn(wet, frames);
    runTone(dry, wet, frames);
    runAge(dry, wet, frames);
    runVintage(wet, frames);
    runDistortion(wet, frames);
    if (active)
        addNoises(wet, frames, false);
    runFade(dry, wet, frames);
    writeOutput(dry, wet, output, frames);
}

void libFXVinylSimulator::detectSilence(int32_t frames)
{
    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch) {
        const float* samples = dryBuffer.getChannel(size_t(ch));
        for (int32_t i = 0; i < frames; ++i)
            peak = std::max(peak, std::fabs(samples[i]));
    }
    // A peak equal to the threshold still counts as silence. So does a NaN sample, because
    // std::max keeps the old peak when the comparison fails.
    if (peak > silenceThreshold) {
        holdCounter = holdLength;
        fadeCounter = fadeLength;
        fading = false;
        return;
    }
    // Finds the frame at which the fade begins. With holdCounter 2400, fadeLength 2205 and a block
    // of 512, 1888 frames remain and the fade starts at frame 195; the following silent blocks
    // start at 0. The test on remaining also keeps fadeStart inside the block. The fade thus ends
    // as the hold runs out.
    const int32_t remaining = holdCounter - frames;
    if (remaining < fadeLength) {
        fadeStart = std::max(0, holdCounter - fadeLength);
        // With auto-off disabled the hold still counts down, but nothing fades and fadeCounter
        // stays where it is, so the noises go on.
        fading = autoOff;
    }
    holdCounter = remaining >= 1 ? remaining : 0;
}

void libFXVinylSimulator::runWow(float* const* dry, int32_t frames)
{
    // Depth follows the mix as well as the engine amount. mixCurrent is the value the last block
    // ended on, because writeOutput moves it at the end of process.
    const float d = mixCurrent * engine;
    if (d < kOff)
        return;
    wow.setParameter(DSP::FX::CVibrato::kRate, engineSpeed == 0 ? 0.55f : 0.75f);
    for (int32_t i = 0; i < frames; ++i) {
        // A slow glide, one step per frame: after 10000 frames the depth has covered about 63% of
        // the way to a new target.
        wowDepth = glide(wowDepth, d, 1e-4);
        wow.setParameter(DSP::FX::CVibrato::kDepth, wowDepth);
        wow.processStereoSample(dry[0][i], dry[1][i], dry[0][i], dry[1][i]);
    }
}

void libFXVinylSimulator::runInputStage(float* const* dry, float* const* wet, int32_t frames)
{
    if (!lineInput) {
        for (int ch = 0; ch < 2; ++ch)
            Core::vec_copy(dry[ch], wet[ch], frames);
        return;
    }
    // Low shelf, then high shelf, with a filter state for each channel. The final halving takes
    // off about 6 dB, so the boosted highs come out near their input level and the lows about 15
    // dB below it.
    for (int ch = 0; ch < 2; ++ch) {
        for (int32_t i = 0; i < frames; ++i) {
            const float low = inputEq[0].tick(inputEq[0].state[ch], dry[ch][i]);
            wet[ch][i] = 0.5f * inputEq[1].tick(inputEq[1].state[ch], low);
        }
    }
}

void libFXVinylSimulator::runSections(CBiquadSection* sections, int32_t count, float* const* wet, int32_t frames)
{
    // processStereo takes an array of plain pointers, to which the const pointers in wet do not
    // convert, hence the local copy. The sections run in series and in place.
    float* pair[2] = {wet[0], wet[1]};
    for (int32_t k = 0; k < count; ++k)
        sections[k].processStereo(pair, pair, frames);
}

void libFXVinylSimulator::runHorn(float* const* wet, int32_t frames)
{
    if (horn >= kOff)
        runSections(hornEq, 4, wet, frames);
}

void libFXVinylSimulator::runTone(float* const* dry, float* const* wet, int32_t frames)
{
    float* wetPair[2] = {wet[0], wet[1]};
    float* dryPair[2] = {dry[0], dry[1]};
    if (multiband[0])
        multiband[0]->processStereo(wetPair, wetPair, frames, kNoPosition);
    // The dry pair goes through its own block, whose mix stays at 0.
    if (multiband[1])
        multiband[1]->processStereo(dryPair, dryPair, frames, kNoPosition);
    runSections(toneEq, 4, wet, frames);
    // Widens by scaling the side signal. At tone 1, left 1 and right 0 give mid 0.5 and side 0.6,
    // so 1.1 and -0.1 come out. Equal channels have no side signal and pass unchanged, as does
    // everything at tone 0.
    const float width = 1.0f + 0.2f * tone;
    for (int32_t i = 0; i < frames; ++i) {
        const float mid = (wet[0][i] + wet[1][i]) * 0.5f;
        const float side = (wet[0][i] - wet[1][i]) * 0.5f * width;
        wet[0][i] = mid + side;
        wet[1][i] = mid - side;
    }
}

void libFXVinylSimulator::runDryAllpass(CIIRCascadeEx& cascade, float* samples, int32_t frames)
{
    const int sections = cascade.getActiveSections();
    for (int32_t i = 0; i < frames; ++i) {
        float x = samples[i];
        for (int j = 0; j < sections; ++j) {
            // Each section keeps its own input and output history in the cascade, and its result,
            // narrowed to float, feeds the next. The tiny constant keeps a decaying history from
            // sinking into denormal numbers, which are slow on many processors.
            const double y = cascade.b0[j] * x + cascade.b1[j] * cascade.x1[j] + cascade.b2[j] * cascade.x2[j] -
                             cascade.a1[j] * cascade.y1[j] - cascade.a2[j] * cascade.y2[j] + 1e-19;
            cascade.x2[j] = cascade.x1[j];
            cascade.x1[j] = x;
            cascade.y2[j] = cascade.y1[j];
            cascade.y1[j] = y;
            x = float(y);
        }
        samples[i] = x;
    }
}

void libFXVinylSimulator::runAge(float* const* dry, float* const* wet, int32_t frames)
{
    float* wetPair[2] = {wet[0], wet[1]};
    if (ageDistortion) {
        ageDistortion->setParameter(libFXDistortion::kAmount, 0.15f * age);
        ageDistortion->process(wetPair, wetPair, frames, kNoPosition);
    }
    if (ageCrusher) {
        // Age 1 lowers the crusher's rate by a tenth, from 44100 to 39690.
        ageCrusher->setParameter(libFXBitcrusher::kRate, (1.0f - 0.1f * age) * 44100.0f);
        ageCrusher->process(wetPair, wetPair, frames, kNoPosition);
    }
    // Each block moves a corner a tenth of the way: from 0 towards 329.9 Hz the first step reaches
    // about 33 Hz. Within 1 Hz of the target it rests and the filters are left alone, unless the
    // dirty flag asks for one update. The steps are per block, so short blocks glide faster in
    // time.
    for (int index = 0; index < 2; ++index) {
        const float difference = bandLimitTarget[index] - bandLimitCurrent[index];
        if (std::fabs(difference) < 1.0f && !bandLimitDirty[index])
            continue;
        bandLimitCurrent[index] = glide(bandLimitCurrent[index], bandLimitTarget[index], 0.1);
        // Index 0 is the high-pass pair (filters 0, 1), index 1 the low-pass pair (filters 2, 3).
        for (int ch = 0; ch < 2; ++ch)
            bandLimit[2 * index + ch]->setFrequency(bandLimitCurrent[index]);
        bandLimitDirty[index] = false;
    }
    for (int ch = 0; ch < 2; ++ch) {
        CCachedCrossoverFilter& lowPass = *bandLimit[2 + ch];
        CCachedCrossoverFilter& highPass = *bandLimit[ch];
        lowPass.process(wet[ch], wet[ch], unsigned(frames));
        highPass.process(wet[ch], wet[ch], unsigned(frames));
        // The dry pair runs through all-passes that take their coefficients from the wet pair's
        // filters. Copying for each block, after the corners have moved, keeps them in step with
        // the glide.
        dryAllpass[2 + ch]->copyCoefficientsFrom(lowPass.getAllpass());
        dryAllpass[ch]->copyCoefficientsFrom(highPass.getAllpass());
        runDryAllpass(*dryAllpass[2 + ch], dry[ch], frames);
        runDryAllpass(*dryAllpass[ch], dry[ch], frames);
    }
}

void libFXVinylSimulator::runVintage(float* const* wet, int32_t frames)
{
    const float v = vintage;
    if (v < kOff)
        return;
    for (int ch = 0; ch < 2; ++ch) {
        for (int32_t i = 0; i < frames; ++i) {
            // Works out to x + 2vx². With v at 1, 0.5 becomes 1.0 and -0.5 becomes 0, so the two
            // halves of a wave are bent differently.
            const float twice = 2.0f * wet[ch][i];
            wet[ch][i] = (twice + twice * twice * v) * 0.5f;
        }
    }
}

void libFXVinylSimulator::runDistortion(float* const* wet, int32_t frames)
{
    if (distortion < kOff)
        return;
    float* wetPair[2] = {wet[0], wet[1]};
    if (finalDistortion)
        finalDistortion->process(wetPair, wetPair, frames, kNoPosition);
    runSections(distortionEq, 4, wet, frames);
}

void libFXVinylSimulator::runFade(float* const* dry, float* const* wet, int32_t frames)
{
    if (!fading)
        return;
    for (int32_t i = fadeStart; i < frames; ++i) {
        // Rises from 0 with a full counter to 1 with an empty one, taking the wet pair over to the
        // dry one. The counter stops at 0, so later silent blocks stay fully dry until a loud
        // block or rearm refills it.
        const float g = 1.0f - float(fadeCounter) / float(fadeLength);
        for (int ch = 0; ch < 2; ++ch)
            wet[ch][i] = wet[ch][i] + (dry[ch][i] - wet[ch][i]) * g;
        if (fadeCounter != 0)
            --fadeCounter;
    }
}

void libFXVinylSimulator::writeOutput(float* const* dry, float* const* wet, float** output, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        // The mix glides frame by frame, covering about 63% of a change in 100 frames. Both
        // sources are internal buffers, so writing here cannot disturb samples still to be read,
        // even if output and input are the same arrays.
        mixCurrent = glide(mixCurrent, mixTarget, 0.01);
        output[0][i] = dry[0][i] + mixCurrent * (wet[0][i] - dry[0][i]);
        output[1][i] = dry[1][i] + mixCurrent * (wet[1][i] - dry[1][i]);
    }
}

// ------------------------------------------------------------------------------------------------
// Noises

void libFXVinylSimulator::addNoises(float* const* wet, int32_t frames, bool pre)
{
    // process calls this once with pre true and once with false, so each noise is added in exactly
    // one of the two passes, according to its own flag.
    if (noisePre == pre)
        addGeneratedNoise(wet, frames);
    if (humPre == pre)
        addLoopedNoise(wet, frames, humPlayer, humAmount);
    // Types count down through the players: type 0 plays player 3 and type 1 player 2.
    if (rumblePre == pre)
        addLoopedNoise(wet, frames, 3 - rumbleType, rumbleAmount);
    if ((cracklePre != 0.0f) == pre)
        addFilteredNoise(wet, frames, kCracklePlayers + crackleType, crackleAmount, crackleLowCut, crackleFreq,
                         crackleFilter);
    if (scratchPre == pre)
        addFilteredNoise(wet, frames, kScratchPlayers + scratchType, scratchAmount, scratchLowCut, scratchFreq,
                         scratchFilter);
}

void libFXVinylSimulator::addGeneratedNoise(float* const* wet, int32_t frames)
{
    if (noiseAmount < kOff)
        return;
    const float c = noiseColour;
    float white = 0.0f;
    float pink = 0.0f;
    float brown = 0.0f;
    // Colour fades from white through pink to brown. 0.25 gives half white and half pink, 0.5 pure
    // pink, 0.75 half pink plus brown at 3.75, and 1 brown alone at 7.5.
    if (c < 0.5f) {
        white = 1.0f - 2.0f * c;
        pink = 2.0f * c;
    } else if (c == 0.5f) {
        pink = 1.0f;
    } else {
        const float t = 2.0f * c - 1.0f;
        pink = 1.0f - t;
        brown = 7.5f * t;
    }
    // The white part is the sample minus its own low-passed copy, and that corner follows the
    // white weight: weight 1 puts it at 1000 Hz, a factor of about 0.867 at 44100 Hz. At weight 0
    // the factor is 1 and the state stands still, which is not heard because the weight also
    // scales the result.
    whiteCoef = float(std::exp(-kTwoPi * 1000.0 * double(white) / double(m_SampleRate)));
    whiteComplement = 1.0f - whiteCoef;

    for (int32_t i = 0; i < frames; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            // A linear congruential generator that relies on unsigned wrap-around. The upper 16
            // bits become a sample from -1 up to just below 1: 0 gives -1 and 65535 about 0.99997.
            // Both channels draw in turn from the one seed, so left and right get different noise.
            const uint32_t u = noiseSeed;
            noiseSeed = u * noiseMultiplier + 1u;
            const float w = float(u >> 16) * (1.0f / 32768.0f) - 1.0f;
            brownState[ch] = brownCoef * brownState[ch] + brownComplement * w;
            PinkRecord* records = pinkFilter[ch];
            float pinkSum = 0.0f;
            for (int k = 0; k < 6; ++k) {
                records[k].state = records[k].pole * records[k].state + records[k].gain * w;
                pinkSum += records[k].state;
            }
            // Read before it is overwritten, so q comes from this channel's previous frame.
            const float q = records[6].state;
            records[6].state = kPinkDelayGain * w;
            whiteState[ch] = whiteCoef * whiteState[ch] + whiteComplement * w;
            float n = (w - whiteState[ch]) * white + ((0.5362f * w + pinkSum + q) * 0.1428f + 0.2f) * pink * 1.25f +
                      brownState[ch] * brown;
            // Also takes out the constant 0.2 that the pink term carries. It runs one frame at a
            // time on n, and the filter's state persists between calls.
            noiseHighPass[ch]->process(&n, &n, 1);
            wet[ch][i] += noiseAmount * n;
        }
    }
}

void libFXVinylSimulator::addLoopedNoise(float* const* wet, int32_t frames, int32_t player, float amount)
{
    CNoiseSamplePlayer& source = players[player];
    // A skipped player is not read, so its sample does not advance here while the amount is off.
    if (!source.playing || amount < kOff)
        return;
    // The scratch pair is shared by the sampled noises: each overwrites it and adds it to the wet
    // pair before the next one runs.
    float* left = scratchBuffer.getChannel(0);
    float* right = scratchBuffer.getChannel(1);
    source.readFrames(left, right, frames);
    Core::vec_add_product_const(left, amount, wet[0], frames);
    Core::vec_add_product_const(right, amount, wet[1], frames);
}

void libFXVinylSimulator::addFilteredNoise(float* const* wet, int32_t frames, int32_t player, float amount,
                                           float lowCut, float& freq,
                                           std::unique_ptr<CCachedCrossoverFilter> (&filters)[2])
{
    if (amount < kOff)
        return;
    // freq refers to the caller's field, so crackle and scratch each keep their own gliding
    // corner. From 10 Hz towards 100 Hz, one block moves it to 26.65 Hz; within 1 Hz of the target
    // the filters stay as they are. While the amount is off the corner does not move.
    if (std::fabs(lowCut - freq) > 1.0f) {
        freq = glide(freq, lowCut, 0.185);
        filters[0]->setFrequency(freq);
        filters[1]->setFrequency(freq);
    }
    float* left = scratchBuffer.getChannel(0);
    float* right = scratchBuffer.getChannel(1);
    players[player].readFrames(left, right, frames);
    filters[0]->process(left, left, unsigned(frames));
    filters[1]->process(right, right, unsigned(frames));
    Core::vec_add_product_const(left, amount, wet[0], frames);
    Core::vec_add_product_const(right, amount, wet[1], frames);
}

}  // namespace libFX
