/*
 * Plays a drawn shape, alone or through up to 16 steps, as a modulation signal with a separate
 * position for each voice and one more for the shared voice. A start puts a voice back at its
 * start value; each block then moves its phase by the rate, reads the shape at the old position,
 * smooths the result and latches it, and computeOutput() scales the latched value. The trigger
 * mode decides whether a caller sees its own voice, the newest one or the shared one. The matrix
 * callbacks start, run and end voices and fill the outputs array. The speed, tempo and sync mode
 * must be turned into a rate before a voice can move, and a start offset must be set before the
 * restart that uses it.
 */
#include "source/engine/wavetable/CEnvelopeSequencer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/NPointEnvelopeBlock.h"

namespace {

// Rates are positions per frame at this rate, so the frame counts given to advance() are engine
// frames.
constexpr double kEngineRate = 44100.0;
// This and kFullStep lie far outside -1..1, so a silent or full step stands apart from a value
// such as the -1 of kStepFirst.
constexpr float kSilentStep = -1000.0f;
constexpr float kFullStep = 1000.0f;
// Just below 1, because readStepAs() takes the fraction afterwards: 1.0 would become 0 and the
// step would rest on its start instead of its end.
constexpr double kOneShotEnd = 0.99902344;
// Keeps a start position of 1 at 0.99. At a full 1.0 a one-shot without the sequencer would count
// as finished on its first advance.
constexpr float kStartOffsetScale = 0.99f;
constexpr int32_t kStateVersion = 1;
// The two stored limits match the scales used in this code: 20 at the top of envSpeedCurve(), and
// the factor 10 on the step curves in getVoiceLevel().
constexpr int32_t kStoredMaxHz = 20;
constexpr float kStoredMaxCurve = 10.0f;
constexpr int32_t kParamSpeed = 127;
constexpr int32_t kOriginProgram = 4;  // notification kind of a programmatic change
constexpr int32_t kOscillatorInstances = 8;

// Packs the first character into the highest byte, so "norm" gives 0x6E6F726D. Going through
// uint8_t keeps a negative char from spreading its sign bits. The array type admits only literals
// of four characters.
constexpr int32_t fourCC(const char (&text)[5])
{
    return static_cast<int32_t>((uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
                                (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3])));
}

// A mode's number is its place in this table. Moving an entry would change what stored states
// mean, and the order must agree with the step mode constants.
constexpr int32_t kStepCodes[CEnvelopeSequencer::kNumStepModes] = {
    fourCC("norm"), fourCC("rtgr"), fourCC("ppng"), fourCC("rvrs"), fourCC("flip"),
    fourCC("silc"), fourCC("frst"), fourCC("midl"), fourCC("full")};
constexpr int32_t kTriggerCodes[4] = {fourCC("pvco"), fourCC("fnot"), fourCC("lnot"), fourCC("gblf")};
constexpr int32_t kModeCodes[3] = {fourCC("loop"), fourCC("ppng"), fourCC("ones")};

// Same order as kTriggerCodes, since one index selects from both; kModeTexts and kModeCodes are
// paired in the same way.
const char* const kTriggerTexts[4] = {"VOICE", "FIRST", "LAST", "GLBL. FIRST"};
const char* const kModeTexts[3] = {"LOOP", "PING-PONG", "ONESHOT"};

// The position of a code in its table; 0 for a code it does not hold.
template <size_t N>
int32_t decodeCode(const int32_t (&codes)[N], int32_t code)
{
    for (size_t i = 0; i < N; ++i)
        if (codes[i] == code)
            return static_cast<int32_t>(i);
    return 0;
}

// An index outside the table is stored as the first code, which mirrors decodeCode(), where an
// unknown code becomes index 0.
template <size_t N>
int32_t encodeCode(const int32_t (&codes)[N], int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(N) ? codes[index] : codes[0];
}

// Integer settings take trunc(x + 0.02); a value that is no usable number gives 0.
int32_t settingInt(float x)
{
    // Written as a negated test so that NaN, which fails every comparison, is caught too. The
    // bounds also keep the conversion to int32_t within range.
    if (!(x > -1.0e6f && x < 1.0e6f))
        return 0;
    // The small addition absorbs rounding in a value meant to be whole: 2.99 becomes 3.01 and
    // gives 3, while 2.97 still gives 2.
    return static_cast<int32_t>(std::trunc(x + 0.02f));
}

// Keeps the sign: -0.25 stays -0.25 and does not wrap to 0.75.
double fraction(double x) { return x - std::trunc(x); }

// A ping-pong read: up over the first half, down over the second.
double foldPingPong(double loc)
{
    // For 0..1: 0.25 gives 0.5, 0.5 gives 1.0 and 0.75 gives 0.5 again.
    loc *= 2.0;
    return loc >= 1.0 ? 2.0 - loc : loc;
}

// Goes from a at t = 0 to b at t = 1, bent by c. A c of 0 is a straight line; halfway along, -10
// has already covered about 0.92 of the way and 10 only about 0.08.
float segmentLevel(float a, float b, float t, float c)
{
    // With t held in 0..1 both denominators below are at least 1, so neither division can meet a
    // zero.
    t = std::clamp(t, 0.0f, 1.0f);
    const float y = c < 0.0f ? (1.0f - c) * t / (1.0f - c * t) : 1.0f - (1.0f + c) * (1.0f - t) / (c * (1.0f - t) + 1.0f);
    return a + (b - a) * y;
}

// ---- The stored group: 4-byte little-endian values in the store's current folder ------------

void putWord(Core::CDataStore* store, const char* key, uint32_t word)
{
    uint8_t bytes[4];
    Core::write_le32(bytes, word);
    store->set_data_in(store->get_folder(), key, bytes, 4);
}

void putInt(Core::CDataStore* store, const char* key, int32_t value) { putWord(store, key, static_cast<uint32_t>(value)); }

// Stores the bit pattern, so the float comes back exactly.
void putFloat(Core::CDataStore* store, const char* key, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    putWord(store, key, bits);
}

// A missing entry leaves *value alone and returns false, so callers set their default first.
bool getInt(Core::CDataStore* store, const char* key, int32_t* value)
{
    const Core::CDataStore::Entry* entry = store->find_entry_in(store->get_folder(), key, 4);
    if (!entry)
        return false;
    *value = static_cast<int32_t>(Core::read_le32(entry->data()));
    return true;
}

// A stored float that is not finite leaves the value as it was.
void getFiniteFloat(Core::CDataStore* store, const char* key, float* value)
{
    const Core::CDataStore::Entry* entry = store->find_entry_in(store->get_folder(), key, 4);
    if (!entry)
        return;
    const uint32_t bits = Core::read_le32(entry->data());
    float read;
    std::memcpy(&read, &bits, 4);
    if (std::isfinite(read))
        *value = read;
}

// The stored names of one step. writeState() and readGroup() both build them here, so the names
// written and the names looked up cannot drift apart.
struct StepKeys {
    char multi[48];
    char mode[48];
    char midEnabled[48];
    char midTime[48];
    char curve[2][48];
    char strength[3][48];

    // Steps and their sub-values count from 0: step 3 has "step_3_mode" and "step_3_curve_0".
    // Changing a pattern makes readGroup() miss the values in existing states and use its
    // defaults.
    explicit StepKeys(int32_t i)
    {
        std::snprintf(multi, sizeof multi, "step_%i_multi", i);
        std::snprintf(mode, sizeof mode, "step_%i_mode", i);
        std::snprintf(midEnabled, sizeof midEnabled, "step_%i_mid_enabled", i);
        std::snprintf(midTime, sizeof midTime, "step_%i_mid_time", i);
        for (int32_t j = 0; j < 2; ++j)
            std::snprintf(curve[j], sizeof curve[j], "step_%i_curve_%i", i, j);
        for (int32_t j = 0; j < 3; ++j)
            std::snprintf(strength[j], sizeof strength[j], "step_%i_strength_%i", i, j);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Free functions

const char* getEnvSequencerTriggerText(int32_t index) { return index >= 0 && index < 4 ? kTriggerTexts[index] : ""; }

// Clamped where the trigger text returns an empty string: index 7 gives "ONESHOT" and -1 gives
// "LOOP".
const char* getEnvSequencerModeText(int32_t index) { return kModeTexts[std::clamp(index, 0, 2)]; }

// Counts the speed positions in one sync mode's row of the tempo list, not the 16 steps of the
// sequence.
int32_t getNumEnvSequencerSteps() { return CEnvelopeSequencer::kSpeedPositions; }
int32_t getNumEnvSequencerSyncRates() { return getNumEnvSequencerSteps(); }

// Positions per second without tempo sync: 0.5 gives 2.5 and 1 gives 20. samplesPerPosition()
// holds the same cubic, so a change here has to be made there as well.
float envSpeedCurve(float s) { return 20.0f * s * s * s; }

// Gives the upper and lower ends that -1..1 has after the output offset of parameter kind 7. An x
// of 0 gives 1 and -1, 1 gives 1 and 0, and -1 gives 0 and -1. Either pointer may be null; the
// lower end is also returned.
float bipolarToPair(float x, float* a, float* b)
{
    const float h = x / 2.0f;
    const float rest = 1.0f - std::fabs(h);
    const float first = rest + h;
    const float second = h - rest;
    if (a)
        *a = first;
    if (b)
        *b = second;
    return second;
}

const libFX::TempoSyncList& getEnvSequencerTempoList()
{
    // Built by the first call and shared by all sequencers. If several threads arrive at once, the
    // language lets one build the list while the others wait.
    static const libFX::TempoSyncList list = [] {
        libFX::TempoSyncList built;
        libFX::BuildTempoSyncLabels(built, libFX::kLongTempoSyncDivisions, libFX::kAllTempoSyncSets);
        return built;
    }();
    return list;
}

// The index runs through the rows of all sync modes one after another. Outside the list the result
// is a default entry.
libFX::TempoSyncEntry getEnvSequencerTempoEntry(int32_t index)
{
    const libFX::TempoSyncList& list = getEnvSequencerTempoList();
    if (index < 0 || index >= static_cast<int32_t>(list.size()))
        return libFX::TempoSyncEntry{};
    return list[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// Construction and settings

CEnvelopeSequencer::CEnvelopeSequencer(const uint64_t* counter, CQuorvel* owner, int32_t index)
    : core(owner), oscIndex(index), blockCounter(counter), shapeTable(nullptr)
{
    shapeTable = shape.getShapeTable();
    // The tempo-sync list is built here, off the audio thread.
    getEnvSequencerTempoList();
    // Zeroes every field; the loop below then sets the ones whose resting value is not zero.
    std::memset(static_cast<void*>(voices), 0, sizeof(voices));
    for (SeqVoice& voice : voices) {
        // A stamp of 0 would equal a block counter still at 0, and advanceOncePerBlock() would
        // take the voice as already moved.
        voice.blockStamp = std::numeric_limits<uint64_t>::max();
        voice.direction = 1.0f;
        // Only a value above 0 asks for a resume, and advance() puts -1 back once it has been
        // used.
        voice.resumeSamples = -1;
    }
    for (SeqStep& step : steps) {
        step = SeqStep{};
        step.multi = 1;
        step.mode = kStepNormal;
    }
    shape.updateShapeTable();
}

CEnvelopeSequencer::~CEnvelopeSequencer() = default;

// Full strength is the default here, whereas a step read from a state that lacks its strengths
// gets 0.5 in readGroup(). The shape's points stay as they are.
void CEnvelopeSequencer::resetSteps()
{
    for (SeqStep& step : steps) {
        step.multi = 1;
        step.mode = kStepNormal;
        step.midEnabled = false;
        step.strength[0] = step.strength[1] = step.strength[2] = 1.0f;
        step.midTime = 0.5f;
        step.curve[0] = step.curve[1] = 0.0f;
    }
    shape.updateShapeTable();
}

void CEnvelopeSequencer::setTempo(float bpm)
{
    // Zero, negative, infinite and NaN tempos are refused, so the last usable tempo and its rates
    // stay in force.
    if (!(bpm > 0.0f) || !std::isfinite(bpm))
        return;
    tempo = bpm;
    refreshRates(kNumVoices);
    voices[kSharedVoice].rate = voices[kNumVoices - 1].rate;
    // The shared voice has just taken the last voice's rate whatever its own speed is. If the two
    // speeds differ, the flag becomes false and the next sync mode setting works out all rates
    // again, even for an unchanged mode.
    ratesFollowSpeeds = std::bit_cast<uint32_t>(voices[kSharedVoice].speed) ==
                        std::bit_cast<uint32_t>(voices[kNumVoices - 1].speed);
}

// Voices mostly share a speed, and a voice start asks for this (the sync mode's row): a speed
// equal to the previous voice's takes that voice's rate.
void CEnvelopeSequencer::refreshRates(int32_t count)
{
    // Compares bits, not values, so a NaN speed matches itself and 0 does not match -0. When all
    // voices have the same speed, rateOf() runs once for the whole pass.
    for (int32_t v = 0; v < count; ++v)
        voices[v].rate = v > 0 && std::bit_cast<uint32_t>(voices[v].speed) == std::bit_cast<uint32_t>(voices[v - 1].speed)
                             ? voices[v - 1].rate
                             : rateOf(voices[v].speed);
    // A shorter pass proves nothing about the voices it left out, so only a full one sets the
    // flag.
    if (count == kVoices)
        ratesFollowSpeeds = true;
}

// Takes one setting by its number; an unknown number changes nothing. Switches are on above 0.5,
// and whole-number settings pass through settingInt().
void CEnvelopeSequencer::setParameter(int32_t kind, float x)
{
    switch (kind) {
    case 1: {
        const int32_t mode = settingInt(x);
        // Nothing to do when the mode is the same and each rate already belongs to its voice's
        // speed.
        if (mode == syncMode && ratesFollowSpeeds)
            break;
        syncMode = mode;
        refreshRates(kVoices);
        break;
    }
    case 2:
        smoothAmount = x;
        shape.setSmoothing(x);
        break;
    case 3:
        envelopeMode = settingInt(x);
        break;
    case 4:
        sequencerMode = settingInt(x);
        // A voice on its way down in ping-pong would otherwise keep running backwards in the new
        // mode.
        for (SeqVoice& voice : voices)
            voice.direction = 1.0f;
        break;
    case 5:
        // The hold reads step length - 1, the position table holds 16 steps.
        sequenceLength = std::clamp(settingInt(x), 1, kNumSteps);
        break;
    case 6:
        phaseOffset = x;
        break;
    case 7:
        // An x of 1 gives offset 0.5 and scale 0.5, which maps -1..1 to 0..1; an x of -1 maps it
        // to -1..0. The scale shrinks by as much as the offset grows, so the result stays within
        // -1..1.
        outputOffset = x / 2.0f;
        outputScale = 1.0f - std::fabs(x / 2.0f);
        break;
    case 8:
        enabled = x > 0.5f;
        break;
    case 9:
        strengthEnvOn = x > 0.5f;
        break;
    case 10:
        sequencerOn = x > 0.5f;
        break;
    default:
        break;
    }
}

// Sets the shared voice as well, so that one runs at the speed given last. A nonzero flag or an
// invalid voice changes nothing.
void CEnvelopeSequencer::setVoiceSpeed(int32_t voice, int32_t flag, float speed)
{
    if (flag != 0 || !validVoice(voice))
        return;
    const double rate = rateOf(speed);
    voices[voice].speed = speed;
    voices[voice].rate = rate;
    voices[kSharedVoice].speed = speed;
    voices[kSharedVoice].rate = rate;
}

void CEnvelopeSequencer::setVoiceStartPosition(int32_t voice, float x)
{
    if (validVoice(voice))
        voices[voice].startOffset = kStartOffsetScale * double(x);
}

// Sets how many frames the voice waits before it runs; a negative count means no wait. The voice
// also becomes the newest one, which the last-note trigger mode shows, unless it is the shared
// voice.
void CEnvelopeSequencer::setVoiceTriggerValue(int32_t voice, int32_t samples)
{
    if (!validVoice(voice))
        return;
    voices[voice].countdown = samples;
    if (voice != kSharedVoice)
        lastVoice = voice;
}

// The samples become a phase only when the wait ends in advance(), with the rate valid at that
// moment. A voice that is already running does not use them until a later wait ends.
void CEnvelopeSequencer::setVoiceResumePosition(int32_t voice, int32_t samples)
{
    if (validVoice(voice))
        voices[voice].resumeSamples = samples;
}

// The number of frames in which the phase grows by 1. Without tempo sync a speed of 1 gives 2205
// and 0.5 gives 17640.
double CEnvelopeSequencer::samplesPerPosition(float speed) const
{
    const double s = speed;
    if (syncMode == 0) {
        // Infinity becomes a rate of 0 in rateOf(), so a speed of 0 stands still.
        if (s == 0.0)
            return std::numeric_limits<double>::infinity();
        return kEngineRate / (20.0 * s * s * s);
    }
    if (syncMode >= 1 && syncMode <= 3) {
        // Each sync mode has its own row of kSpeedPositions entries. A speed of 0.3 in mode 2
        // picks position 3 of the second row.
        const int32_t entry = settingInt(10.0f * speed) + kSpeedPositions * (syncMode - 1);
        return libFX::TempoSyncEntryToMsScaled(getEnvSequencerTempoList(), entry, tempo, kEngineRate);
    }
    // Any other sync mode moves one position per second.
    return kEngineRate;
}

// Turns the frame count into phase per frame. NaN stands still like infinity, and a zero or
// negative count is taken as one frame, so the rate is neither negative nor infinite.
double CEnvelopeSequencer::rateOf(float speed) const
{
    double count = samplesPerPosition(speed);
    if (std::isnan(count))
        return 0.0;
    if (count <= 0.0)
        count = 1.0;
    return 1.0 / count;
}

// ---------------------------------------------------------------------------------------------
// Reading the shape

float CEnvelopeSequencer::tableAt(double loc) const
{
    // Reads between two neighbouring table entries. The position stops at the last entry and does
    // not blend back into the first, so the end of the shape keeps its own level.
    double x = double(kTableSize) * loc;
    // The negated test also sends NaN to the start of the table.
    if (!(x >= 0.0))
        x = 0.0;
    if (x > double(kTableSize - 1))
        x = double(kTableSize - 1);
    const int32_t i = static_cast<int32_t>(x);
    const float a = shape.getShapeValue(i);
    const float b = shape.getShapeValue(std::min(i + 1, kTableSize - 1));
    return a + static_cast<float>(x - i) * (b - a);
}

// Inline in both callers: the render's read keeps its own code.
[[gnu::always_inline]] inline float CEnvelopeSequencer::readStepAs(double q, int32_t multi, int32_t stepMode,
                                                                   int32_t playMode, bool sequencer,
                                                                   float* stepPhase) const
{
    const int32_t g = playMode;
    // m is the number of repeats within one position. With multi 3, q = 0.5 gives t = 1.5 and loc
    // = 0.5, the middle of the second repeat. Without the sequencer the shape plays once per
    // position.
    double m = sequencer ? double(multi) : 1.0;
    const double f = fraction(q);
    double t;
    double loc;
    if (m >= 1.0) {
        t = f * m;
        loc = fraction(t);
    } else {
        // A multi below 1 spreads the shape over two positions, so q = 1.5 reads at 0.75. A
        // negative multi really covers both; a multi of 0 covers one position and plays only the
        // first half.
        t = q * 0.5;
        loc = fraction(t);
        m = 0.5;
    }
    if (stepMode == kStepRetrigger) {
        // Restarts the shape at its normal speed instead of squeezing it: with multi 4 and f =
        // 0.6, loc is 0.1, so the first quarter plays four times. t stays below 1 here, which
        // keeps the one-shot stop below from applying.
        loc = std::fmod(f, 1.0 / m);
        t = f;
        if (g == kPingPong)
            loc = foldPingPong(loc);
    } else {
        if (g == kPingPong)
            loc = foldPingPong(loc);
        // Plays the first half of the shape and then returns over it: 0.7 reads at 0.3.
        if (stepMode == kStepPingPong && loc >= 0.5)
            loc = 1.0 - loc;
    }
    // A one-shot step stops at its end instead of repeating.
    if (g == kOneShot && t > 1.0)
        loc = kOneShotEnd;
    loc = fraction(loc);
    // Done after the one-shot stop, so a reversed step that has ended rests at about 0.001, the
    // start of the shape.
    if (stepMode == kStepReverse)
        loc = 1.0 - loc;

    float v = tableAt(loc);
    // Flip mirrors the level; the other cases replace the table value altogether. The step phase
    // below still tells where the shape would be.
    switch (stepMode) {
    case kStepFlip:
        v = -v;
        break;
    case kStepSilence:
        v = kSilentStep;
        break;
    case kStepFirst:
        v = -1.0f;
        break;
    case kStepMiddle:
        v = 0.0f;
        break;
    case kStepFull:
        v = kFullStep;
        break;
    default:
        break;
    }
    if (stepPhase)
        *stepPhase = static_cast<float>(loc);
    return v;
}

// Reads with the present envelope mode and sequencer switch; previewShapeAt() takes both from its
// caller instead.
float CEnvelopeSequencer::readStep(double q, int32_t multi, int32_t stepMode, float* stepPhase) const
{
    return readStepAs(q, multi, stepMode, envelopeMode, sequencerOn, stepPhase);
}

// A record that is given receives the step phase. Nothing else in it changes, and null is allowed.
float CEnvelopeSequencer::evalShapeAt(double position, int32_t multi, int32_t stepMode, SeqVoice* record) const
{
    return readStep(position, multi, stepMode, record ? &record->stepPhase : nullptr);
}

float CEnvelopeSequencer::previewShapeAt(double position, int32_t multi, int32_t stepMode, int32_t playMode,
                                         bool sequencer) const
{
    return readStepAs(position, multi, stepMode, playMode, sequencer, nullptr);
}

// The level at the start offset, in the first step's mode but with one repeat whatever its multi.
// It is not yet scaled by the output offset, so a caller that shows it directly must do that.
float CEnvelopeSequencer::startValue(const SeqVoice& voice) const
{
    return readStep(voice.startOffset, 1, steps[0].mode, nullptr);
}

float CEnvelopeSequencer::holdValue(const SeqVoice& voice) const
{
    const int32_t length = std::clamp(sequenceLength, 1, kNumSteps);
    // With the sequencer on, the voice holds where it stopped. Without it only the fraction
    // counts: one frame's move before the whole number, for example 0.999 at a rate of 0.001, is
    // the end of the shape.
    const double q = sequencerOn ? double(voice.stepPosition) : double(length) - voice.rate;
    const SeqStep& last = steps[length - 1];
    return readStep(q, last.multi, last.mode, nullptr);
}

// Walking the 16 positions: a step with a negative multi plays over its own position and the
// next one (whose step is skipped), at half weight; on the last position it covers only itself.
void CEnvelopeSequencer::buildPositions(PositionSlot* table) const
{
    // For multis 1, -2, 1, 1 the first four slots name steps 0, 1, 1 and 3: step 2 is never
    // reached, and both slots of step 1 have weight 0.5.
    int32_t p = 0;
    while (p < kNumSteps) {
        if (steps[p].multi < 0) {
            table[p] = {p, 0.5f};
            if (p + 1 < kNumSteps)
                table[p + 1] = {p, 0.5f};
            p += 2;
        } else {
            table[p] = {p, 1.0f};
            ++p;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The advance

void CEnvelopeSequencer::advance(SeqVoice& voice, int32_t n)
{
    // Built anew on each call, so an edited step takes effect with the next advance.
    PositionSlot table[kNumSteps];
    buildPositions(table);
    voice.blockStamp = currentBlock();
    const float keep = std::clamp(1.0f - smoothAmount, 0.0f, 1.0f);
    // The share of the remaining distance covered in one call, whatever n is. No smoothing gives
    // 1, a jump straight to the target; 0.5 gives about 0.018 and full smoothing 0.002, so the
    // value still creeps forward.
    const float e = std::pow(keep, 6.0f) * 0.998f + 0.002f;

    // Leaves the phase alone, but lets the smoothed value finish its glide to the end level.
    auto holdToward = [&] {
        const float h = holdValue(voice);
        voice.smoothedValue += e * (h - voice.smoothedValue);
    };
    // finished means that the end was passed at least once, and looping voices get it too. It
    // stops a voice only in a one-shot mode, so switching to one-shot after a loop has wrapped
    // holds the voice at once.
    const bool holds = voice.finished && ((!sequencerOn && (envelopeMode == kOneShot || sequencerMode == kOneShot)) ||
                                          (sequencerOn && sequencerMode == kOneShot));
    if (holds) {
        holdToward();
        return;
    }

    // A count of 100 with blocks of 64 leaves 36 and waits, then gives -28, and the voice runs the
    // last 28 frames of that block. A count of exactly 0 after the subtraction still waits, and
    // the next block runs in full.
    if (voice.countdown >= 0) {
        voice.countdown -= n;
        if (voice.countdown >= 0) {
            const SeqVoice& shared = voices[kSharedVoice];
            const bool follows = triggerMode == kTriggerFirst || triggerMode == kTriggerGlobalFirst;
            // While it waits, the voice shows what the shared voice is already playing, provided
            // that one has started.
            if (follows && shared.countdown < 0)
                voice.smoothedValue = shared.lastOutput;
            else
                // Kept in the sequencer's own range: the output scales it once, so a waiting
                // voice shows its start value and runs on from it without a jump.
                voice.smoothedValue = startValue(voice);
            return;
        }
        n = -voice.countdown;
        voice.started = true;
        voice.framesSinceLatch = 0;
        // Puts the phase where it would be after that many samples, once the wait is over.
        // Clearing the request afterwards keeps it from being used by a later start.
        if (voice.resumeSamples > 0)
            voice.phase = double(voice.resumeSamples) * voice.rate;
        voice.resumeSamples = -1;
    }

    // Taken before the phase moves, so the first call of a run reads the start position. The
    // offset is added only for reading and never enters the phase.
    const double pos = voice.phase + voice.startOffset;
    const int32_t length = sequencerOn ? std::clamp(sequenceLength, 1, kNumSteps) : 1;
    const double end = double(length);
    if (!sequencerOn && envelopeMode == kOneShot && pos >= 1.0) {
        voice.finished = true;
        holdToward();
        return;
    }
    // The offset can carry the position past the end of the sequence: with 4 steps, phase 3.8 and
    // offset 0.5 read at 0.3.
    const double posW = pos > end ? pos - end : pos;

    const double before = voice.phase;
    voice.phase += double(n) * double(voice.direction) * voice.rate;
    // Without the sequencer one position is the whole cycle, so the phase wraps here. Envelope
    // ping-pong does not turn the phase around; the fold at the read does that.
    if (!sequencerOn && envelopeMode != kOneShot) {
        if (voice.phase >= 1.0)
            voice.wrapped = true;
        voice.phase = fraction(voice.phase);
    }
    if (voice.phase > end || voice.phase < 0.0) {
        if (sequencerMode == kPingPong) {
            // Mirrors the overshoot at either end: with 4 steps, 4.25 becomes 3.75 going down, and
            // -0.25 becomes 0.25 going up. A loop instead carries the overshoot on, from 4.25 to
            // 0.25.
            voice.phase = voice.phase > end ? 2.0 * end - voice.phase : -voice.phase;
            voice.direction = -voice.direction;
        } else {
            voice.phase -= end;
            voice.direction = 1.0f;
        }
        // A step of more than a whole sequence would leave the phase outside for good.
        if (!(voice.phase >= 0.0 && voice.phase <= end))
            voice.phase = std::isfinite(voice.phase) ? std::fabs(std::fmod(voice.phase, end)) : 0.0;
        // This flag, not the phase, stops a one-shot: the phase may already have wrapped back to
        // the start, but the test at the top of advance() sees the flag on the next call.
        voice.finished = true;
        voice.wrapped = true;
    }

    // A position equal to the end of a 16-step sequence would index past the table. The limit
    // keeps it on the last slot, and a position that is not finite goes to the first.
    const double slotPosition = std::isfinite(posW) ? std::clamp(posW, 0.0, double(kNumSteps - 1)) : 0.0;
    const PositionSlot& slot = table[static_cast<int32_t>(slotPosition)];
    const int32_t s = slot.step;
    voice.lastPhase = static_cast<float>(before);
    voice.stepIndex = s;
    // The weight makes this run over 0..1 for a doubled step too: step 1 at position 2.5 gives
    // 0.75.
    voice.stepPosition = static_cast<float>(double(slot.weight) * (posW - double(s)));
    // Left without the weight and so up to 2 for a doubled step, because readStepAs() does the
    // halving itself.
    const double w = std::isfinite(posW) ? std::clamp(posW - double(s), 0.0, 2.0) : 0.0;

    float target;
    if (sequencerOn) {
        target = readStep(w, steps[s].multi, steps[s].mode, &voice.stepPhase);
    } else {
        // Without the sequencer the running voice reads only the shape; step modes and repeats
        // have no part in it.
        double loc = fraction(w);
        if (envelopeMode == kPingPong)
            loc = foldPingPong(loc);
        target = tableAt(loc);
        voice.stepPhase = static_cast<float>(loc);
    }
    voice.smoothedValue += e * (target - voice.smoothedValue);
    // Counted only for frames the voice really ran. Waiting and holding return earlier.
    voice.framesSinceLatch += n;
}

// A voice moves at most once per block, whoever asks; its value is latched at the 64-frame
// marks of its own running time.
void CEnvelopeSequencer::advanceOncePerBlock(SeqVoice& voice, int32_t n)
{
    // The stamp is set in advance(), so a second caller in the same block finds it and leaves the
    // voice alone. Without a counter every call moves the voice.
    if (blockCounter && voice.blockStamp == *blockCounter)
        return;
    n = std::max(n, 0);
    auto latch = [&voice] {
        voice.latchedValue = voice.smoothedValue;
        voice.framesSinceLatch = 0;
    };
    // A block shorter than the latch distance moves and latches at once, without looking for a
    // mark.
    if (n < kLatchFrames) {
        advance(voice, n);
        latch();
        return;
    }
    // Splits the block so that the latch falls on the voice's own mark. With 20 frames since the
    // last one and n = 64, the first part runs 44 frames to reach 64 and latches, and the
    // remaining 20 count towards the next mark.
    const int32_t r = voice.framesSinceLatch % kLatchFrames;
    advance(voice, n - r);
    if (voice.framesSinceLatch % kLatchFrames == 0)
        latch();
    if (r > 0)
        advance(voice, r);
}

// Maps the asking voice to the one whose value it shows. The clamp covers a lastVoice that is not
// a usable index yet.
int32_t CEnvelopeSequencer::outputVoiceOf(int32_t voice) const
{
    if (triggerMode == kTriggerFirst || triggerMode == kTriggerGlobalFirst)
        return kSharedVoice;
    if (triggerMode == kTriggerLast)
        return clampVoice(lastVoice);
    return clampVoice(voice);
}

// Publishes the latched value, not the smoothed one, so the output changes only at the marks. The
// result is kept in lastOutput, where voices still waiting can pick it up.
float CEnvelopeSequencer::computeOutput(int32_t voice)
{
    SeqVoice& shown = voices[outputVoiceOf(voice)];
    float out;
    if (enabled) {
        out = shown.latchedValue * outputScale + outputOffset;
    } else {
        // When switched off, silent and full steps still come through with their special values;
        // other steps give 0.
        const int32_t mode = steps[std::clamp(shown.stepIndex, 0, kNumSteps - 1)].mode;
        out = mode == kStepSilence ? kSilentStep : mode == kStepFull ? kFullStep : 0.0f;
    }
    shown.lastOutput = out;
    return out;
}

// Moves the one voice that everybody shows in the first-note and last-note modes. In the per-voice
// mode it does nothing, because tickVoice() or the matrix callback moves each voice.
void CEnvelopeSequencer::process(int32_t frames)
{
    int32_t v;
    if (triggerMode == kTriggerFirst || triggerMode == kTriggerGlobalFirst)
        v = kSharedVoice;
    else if (triggerMode == kTriggerLast)
        v = clampVoice(lastVoice);
    else
        return;
    advanceOncePerBlock(voices[v], frames);
    computeOutput(v);
}

// Moves the voice asked for but returns the one the trigger mode shows. For the shared voice,
// process() has to run earlier in the block, or the value is still that of the block before.
float CEnvelopeSequencer::tickVoice(int32_t voice, int32_t frames)
{
    if (!validVoice(voice))
        return 0.0f;
    advanceOncePerBlock(voices[voice], frames);
    return computeOutput(voice);
}

// ---------------------------------------------------------------------------------------------
// Start, reset and the editor's reads

void CEnvelopeSequencer::restart(SeqVoice& voice)
{
    voice.stepPhase = 0.0f;
    // Uses the start offset, so that must be set first. All three values take the new level so
    // that no glide from the previous note is heard. Speed, countdown and block stamp are kept: a
    // voice already moved in this block stays put until the next.
    const float w = startValue(voice);
    voice.smoothedValue = voice.latchedValue = voice.lastOutput = w;
    voice.phase = 0.0;
    voice.direction = 1.0f;
    voice.finished = false;
    voice.stepIndex = 0;
    voice.framesSinceLatch = 0;
    voice.wrapped = false;
}

void CEnvelopeSequencer::resetVoice(int32_t voice)
{
    if (validVoice(voice))
        restart(voices[voice]);
}

// Restarts only the shared voice, to begin after the given number of samples. The other voices
// have their own start in startFromMatrix().
void CEnvelopeSequencer::startVoice(int32_t samples)
{
    restart(voices[kSharedVoice]);
    voices[kSharedVoice].countdown = samples;
}

float CEnvelopeSequencer::getWaitingVoiceValue(int32_t voice) const
{
    const SeqVoice& shared = voices[kSharedVoice];
    // lastOutput already holds the output scale and offset, so it is returned as it is; the start
    // value below still needs them.
    if ((triggerMode == kTriggerFirst || triggerMode == kTriggerGlobalFirst) && shared.countdown < 0)
        return shared.lastOutput;
    return startValue(voices[clampVoice(voice)]) * outputScale + outputOffset;
}

// Gives the strength of the current step at the place the voice has reached, or 1 when the
// sequencer or the strength envelope is off.
float CEnvelopeSequencer::getVoiceLevel(int32_t voice, float x) const
{
    if (!sequencerOn || !strengthEnvOn)
        return 1.0f;
    const bool shared = triggerMode == kTriggerFirst || triggerMode == kTriggerGlobalFirst;
    const SeqVoice& read = voices[shared ? kSharedVoice : clampVoice(voice)];
    const int32_t s = std::clamp(read.stepIndex, 0, kNumSteps - 1);
    const SeqStep& step = steps[s];
    double p = read.lastPhase;

    // x narrows the range the strengths may take: 0 allows 0.5..1, 0.5 allows the full 0..1 and 1
    // allows 0..0.5.
    const float lo = (1.0f - std::clamp(2.0f * x, 0.0f, 1.0f)) / 2.0f;
    const float hi = (1.0f + std::clamp(2.0f * (1.0f - x), 0.0f, 1.0f)) / 2.0f;
    float strength[3];
    for (int32_t j = 0; j < 3; ++j)
        strength[j] = std::clamp(step.strength[j], lo, hi);

    // A doubled step runs its strength envelope once over both positions: for step 2 at phase 3.5
    // the result is 0.75. A positive multi needs no case, since the fraction below removes the
    // step number.
    if (step.multi == 0)
        p = p - s;
    else if (step.multi < 0)
        p = (p - s) * 0.5;
    const float f = static_cast<float>(fraction(p));

    if (step.midEnabled) {
        // The split also guards the divisions: with a midTime of 1 the second segment is never
        // reached, because f stays below 1.
        if (f < step.midTime)
            return segmentLevel(strength[0], strength[1], f / step.midTime, 10.0f * step.curve[0]);
        return segmentLevel(strength[1], strength[2], (f - step.midTime) / (1.0f - step.midTime),
                            10.0f * step.curve[1]);
    }
    // Without the middle point the line runs from the first strength to the last, bent by the
    // first curve only.
    return segmentLevel(strength[0], strength[2], f, 10.0f * step.curve[0]);
}

// Reading clears the flag, so several wraps between two calls are reported as one.
bool CEnvelopeSequencer::takeVoiceRestartFlag(int32_t voice)
{
    if (!validVoice(voice))
        return false;
    const bool wrapped = voices[voice].wrapped;
    voices[voice].wrapped = false;
    return wrapped;
}

// Clears only the value the matrix reads. An active voice keeps running, and the next block
// callback fills it again.
void CEnvelopeSequencer::clearVoiceState(int32_t voice)
{
    if (voice >= 0 && voice < kNumVoices)
        outputs[voice] = 0.0f;
}

// Compares bits, so a -0.0 counts as not clear.
bool CEnvelopeSequencer::voiceStatesClear() const
{
    return std::all_of(std::begin(outputs), std::end(outputs), [](float x) { return std::bit_cast<uint32_t>(x) == 0; });
}

float CEnvelopeSequencer::getVoiceSmoothedValue(int32_t voice) const { return voices[clampVoice(voice)].smoothedValue; }

float CEnvelopeSequencer::getVoiceStepPhase(int32_t voice) const { return voices[clampVoice(voice)].stepPhase; }

void CEnvelopeSequencer::getVoiceStepInfo(int32_t voice, int32_t* stepIndex, float* stepPosition) const
{
    const SeqVoice& read = voices[clampVoice(voice)];
    if (stepIndex)
        *stepIndex = read.stepIndex;
    if (stepPosition)
        *stepPosition = read.stepPosition;
}

// A negative lastVoice gives voice 0.
int32_t CEnvelopeSequencer::getDisplayVoice() const
{
    if (triggerMode == kTriggerFirst || triggerMode == kTriggerGlobalFirst)
        return kSharedVoice;
    return std::max(lastVoice, 0);
}

// ---------------------------------------------------------------------------------------------
// The modulation matrix

void CEnvelopeSequencer::registerAtModMatrix(CModHandler* handler, int32_t n, COscillator* owner, int32_t* newestVoice)
{
    // Stored even when there is no handler, since the speed and the flip are read from it.
    oscillator = owner;
    if (!handler)
        return;
    char name[mod_source_t::kNameCapacity];
    char display[mod_source_t::kNameCapacity];
    // The internal name counts from 0 and the displayed one from 1: n = 0 gives "OSC_WT_ENV_0" and
    // "OSC 1 WT Env Seq.".
    std::snprintf(name, sizeof name, "OSC_WT_ENV_%i", n);
    std::snprintf(display, sizeof display, "OSC %i WT Env Seq.", n + 1);
    // The source is given the outputs array and this object as its callback argument, so the
    // sequencer must outlive any use of the source.
    mod_source_t* source = createModSource(owner, name, display, outputs, this, -1, 10 * n, sourceBlockCallback);
    if (!source)
        return;
    // Voice handling and hooks are filled in before registration, so the handler receives a
    // complete source.
    source->perVoice = 1;
    source->voiceIndex = newestVoice;
    source->voiceStartHook = sourceVoiceStart;
    source->voiceEndHook = sourceVoiceEnd;
    handler->registerSource(source, "OSC");
    source_ = source;
}

void CEnvelopeSequencer::sourceBlockCallback(int32_t frames, void* argument)
{
    auto* self = static_cast<CEnvelopeSequencer*>(argument);
    if (!self)
        return;
    SeqVoice& shared = self->voices[kSharedVoice];
    for (int32_t v = 0; v < kNumVoices; ++v) {
        SeqVoice& voice = self->voices[v];
        if (!voice.active)
            continue;
        // Read afresh in each block, so modulation of the speed reaches a running voice.
        if (self->oscillator)
            voice.speed = self->oscillator->modulatedParamValue(kParamSpeed, v);
        voice.rate = self->rateOf(voice.speed);
        // The shared voice ends up with the speed of the highest active voice, as later passes
        // overwrite earlier ones. Its own movement comes from process().
        shared.speed = voice.speed;
        shared.rate = voice.rate;
        self->advanceOncePerBlock(voice, frames);
        const float out = self->computeOutput(v);
        self->outputs[v] = self->oscillator ? self->oscillator->applyEnvelopeFlip(out, v) : out;
    }
}

void CEnvelopeSequencer::startFromMatrix(int32_t v, int32_t frameOffset)
{
    if (v < 0 || v >= kNumVoices)
        return;
    SeqVoice& voice = voices[v];
    // Comes before the new speed because the start value does not depend on the rate.
    restart(voice);
    if (oscillator)
        voice.speed = oscillator->modulatedParamValue(kParamSpeed, v);
    voice.rate = rateOf(voice.speed);
    voices[kSharedVoice].speed = voice.speed;
    voices[kSharedVoice].rate = voice.rate;
    // Lets the voice start inside the block: advance() uses up this offset and runs only the
    // frames after it.
    voice.countdown = frameOffset;
    lastVoice = v;
    // From here on the block callback moves the voice, until sourceVoiceEnd() clears the flag.
    voice.active = true;
}

void CEnvelopeSequencer::sourceVoiceStart(mod_source_t* source, int32_t voice, int32_t frameOffset)
{
    if (auto* self = source ? static_cast<CEnvelopeSequencer*>(source->callbackArgument) : nullptr)
        self->startFromMatrix(voice, frameOffset);
}

void CEnvelopeSequencer::sourceVoiceEnd(mod_source_t* source, int32_t voice)
{
    auto* self = source ? static_cast<CEnvelopeSequencer*>(source->callbackArgument) : nullptr;
    if (!self || voice < 0 || voice >= kNumVoices)
        return;
    // The callback skips inactive voices and would leave their last value standing, so it is
    // zeroed here.
    self->outputs[voice] = 0.0f;
    self->voices[voice].active = false;
}

// ---------------------------------------------------------------------------------------------
// State

void CEnvelopeSequencer::writeState(Core::CDataStore* store)
{
    if (!store)
        return;
    float speedNormalized = 0.0f;
    // Takes the speed from the preset's parameter, not from a voice, whose speed may include
    // modulation. Without a preset holder or with an index out of range, 0 is stored.
    if (CQuorvelPreset* presets = core ? core->getPresetHolder() : nullptr)
        if (oscIndex >= 0 && oscIndex < kOscillatorInstances)
            speedNormalized = presets->oscParams[oscIndex][kParamSpeed];

    putInt(store, "env_sequencer_version", kStateVersion);
    putInt(store, "max_hz", kStoredMaxHz);
    putFloat(store, "max_curve", kStoredMaxCurve);
    // Modes are stored as codes and not as indices, so a reader goes by the code and not by a
    // position in a table.
    putInt(store, "trigger_mode", encodeCode(kTriggerCodes, triggerMode));
    putInt(store, "envelope_mode", encodeCode(kModeCodes, envelopeMode));
    putInt(store, "sequencer_mode", encodeCode(kModeCodes, sequencerMode));
    putInt(store, "sequence_length", sequenceLength);
    putFloat(store, "tempo_normalized", speedNormalized);
    putInt(store, "sync_mode", syncMode);
    putFloat(store, "smooth_amount", smoothAmount);
    putFloat(store, "phase_offset", phaseOffset);
    putInt(store, "strength_env_state", strengthEnvOn ? 1 : 0);
    putInt(store, "sequencer_state", sequencerOn ? 1 : 0);
    saveNPointEnvelope(&shape, store, true);
    for (int32_t i = 0; i < kNumSteps; ++i) {
        const StepKeys keys(i);
        const SeqStep& step = steps[i];
        putInt(store, keys.multi, step.multi);
        putInt(store, keys.mode, encodeCode(kStepCodes, step.mode));
        putInt(store, keys.midEnabled, step.midEnabled ? 1 : 0);
        putFloat(store, keys.midTime, step.midTime);
        for (int32_t j = 0; j < 2; ++j)
            putFloat(store, keys.curve[j], step.curve[j]);
        for (int32_t j = 0; j < 3; ++j)
            putFloat(store, keys.strength[j], step.strength[j]);
    }
}

// Lets the caller choose whether the trigger mode is taken over; loadState() leaves the present
// one in place.
void CEnvelopeSequencer::readState(Core::CDataStore* store, bool applyTriggerMode)
{
    if (store)
        readGroup(store, applyTriggerMode);
}

void CEnvelopeSequencer::readGroup(Core::CDataStore* store, bool applyTriggerMode)
{
    int32_t version = 0;
    // A group without this version is ignored as a whole, so the present settings and steps
    // survive.
    if (!getInt(store, "env_sequencer_version", &version) || version != kStateVersion)
        return;
    int32_t code = 0;
    if (applyTriggerMode && getInt(store, "trigger_mode", &code))
        triggerMode = decodeCode(kTriggerCodes, code);
    // A missing mode or switch keeps its present value, while an unknown mode code becomes the
    // first mode.
    if (getInt(store, "envelope_mode", &code))
        envelopeMode = decodeCode(kModeCodes, code);
    if (getInt(store, "sequencer_mode", &code))
        sequencerMode = decodeCode(kModeCodes, code);
    // Length, speed, sync mode, smoothing and phase offset come back with the parameters.
    int32_t flag = 0;
    if (getInt(store, "strength_env_state", &flag))
        strengthEnvOn = flag != 0;
    if (getInt(store, "sequencer_state", &flag))
        sequencerOn = flag != 0;
    // If no envelope can be read, the default shape takes its place.
    if (!loadNPointEnvelope(&shape, store, true))
        shape.initDefaultShape();

    for (int32_t i = 0; i < kNumSteps; ++i) {
        const StepKeys keys(i);
        // Each step starts from defaults and not from its present content, so a value missing in
        // the state does not keep a remnant of the previous sound.
        SeqStep step{};
        step.multi = 1;
        step.mode = kStepNormal;
        step.midEnabled = false;
        step.midTime = 0.5f;
        step.strength[0] = step.strength[1] = step.strength[2] = 0.5f;
        int32_t value = 0;
        if (getInt(store, keys.multi, &value))
            step.multi = value;
        if (getInt(store, keys.mode, &value))
            step.mode = decodeCode(kStepCodes, value);
        if (getInt(store, keys.midEnabled, &value))
            step.midEnabled = value != 0;
        getFiniteFloat(store, keys.midTime, &step.midTime);
        for (int32_t j = 0; j < 2; ++j)
            getFiniteFloat(store, keys.curve[j], &step.curve[j]);
        for (int32_t j = 0; j < 3; ++j)
            getFiniteFloat(store, keys.strength[j], &step.strength[j]);
        steps[i] = step;
    }
    // Brings the table up to date with the loaded points, because tableAt() reads levels and not
    // points.
    shape.updateShapeTable();
}

void CEnvelopeSequencer::saveState(Core::CDataStore* store, Ostra::IPluginParameter* const* parameters, int32_t count)
{
    if (!store)
        return;
    writeState(store);
    const ModuleParameterList list = collectModuleParameters(parameters, count);
    putInt(store, "num_param", list.count());
    saveModuleParameters(store, list.values.data(), list.descriptors.data(), list.count(), oscIndex,
                         kOscillatorInstances, 0);
}

void CEnvelopeSequencer::loadState(Core::CDataStore* store, Ostra::IPluginParameter* const* parameters, int32_t count)
{
    if (!store)
        return;
    // The sequencer's own group comes first and the parameters follow, since they bring the
    // settings that readGroup() leaves out, such as the sequence length.
    readGroup(store, false);
    ModuleParameterList list = collectModuleParameters(parameters, count);
    int32_t stored = list.count();
    getInt(store, "num_params", &stored);
    // A preset saved from another oscillator carries that oscillator's names.
    const int32_t source =
        findStoredModuleIndex(store, list.descriptors.data(), list.count(), oscIndex, kOscillatorInstances, 0);
    // Looks the values up under the source oscillator's index, while the results go to this
    // oscillator's own parameters.
    loadModuleParameters(list.values.data(), store, stored, list.descriptors.data(), list.count(), source,
                         kOscillatorInstances, 0, nullptr, nullptr);
    // Handing each value over as a programmatic change is what brings the loaded numbers into
    // effect; until here they exist only in the list.
    for (int32_t i = 0; i < list.count(); ++i)
        list.parameters[size_t(i)]->setNormalized(list.values[size_t(i)], kOriginProgram);
}
