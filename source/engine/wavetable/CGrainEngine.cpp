/*
 * Plays a sample as overlapping windowed grains and mixes them into a stereo block. process counts
 * down to the next grain, has startGrain fix its pitch, place, pan, loudness and direction from
 * params and random draws, lets renderGrain add the running grains to the buffers, then applies
 * the amplitude and the crusher in reduce. Grains sit in a fixed ring that is reused in turn;
 * those running are also linked in a list in starting order. reset comes first, setSample must
 * then supply both channels before anything sounds, and restart begins a new stream. Running
 * grains keep their own window, gains and pitch ratios but read the shared range and loop mode.
 */
#include "source/engine/wavetable/CGrainEngine.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "source/engine/wavetable/InstanceRandom.h"
#include "source/files/CMultiSample.h"

namespace {

constexpr float kEngineRate = 44100.0f;
constexpr float kUnitDraw = 1.5259022e-05f;  // the float nearest 1/65535

struct GeneratorSeed {
    uint32_t state;
    uint32_t multiplier;
};

// Indexed by the GrainRandom value. Each purpose has its own sequence, so an extra pan draw, for
// example, does not shift the pitches that follow.
constexpr GeneratorSeed kSeeds[4] = {
    {0xcfa2f9d9u, 0x972702cdu},  // pitch
    {0xb1df2e38u, 0x629750adu},  // position
    {0xabf8423au, 0x892d9483u},  // pan
    {0x0cf7baeeu, 0xe6baf34bu},  // direction
};

// Engines that draw outside an instance's binding (tests, tools) share these.
GrainRandomStates processGenerators;

// Both ends are reachable: a draw of 0 gives 0 and 65535 gives about 1.
float unitDraw(GrainRandom generator) { return static_cast<float>(drawGrainRandom(generator)) * kUnitDraw; }

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
double clamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

// Truncated; NaN gives 0 and values beyond the int range saturate.
int32_t toInt(double x)
{
    if (!(x > INT32_MIN))
        return x < 0.0 ? INT32_MIN : 0;
    return x < INT32_MAX ? static_cast<int32_t>(x) : INT32_MAX;
}

// The range frame of a fraction of the sample, kept inside the sample so reads stay in it.
int32_t rangeFrame(float fraction, uint32_t frames)
{
    const int32_t limit = frames > uint32_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(frames);
    return std::clamp(toInt(static_cast<double>(frames) * fraction), 0, limit);
}

const char* const kWindowShapeTexts[kGrainWindowShapes] = {
    "TRIANGLE", "TRAPEZOID", "RAMP UP", "RAMP UP ROUNDED\nRAMP UP R", "RAMP DOWN\nRAMP DN", "RAMP DOWN ROUNDED\nRAMP DN R",
};

}  // namespace

void GrainRandomStates::restart()
{
    for (size_t k = 0; k < 4; ++k)
        states[k].store(kSeeds[k].state, std::memory_order_relaxed);
}

// Returns the upper 16 bits (0 to 65535) of the state as it was before this step. The product
// wraps modulo 2^32, which the generator relies on.
uint32_t drawGrainRandom(GrainRandom generator)
{
    const auto k = static_cast<size_t>(std::clamp(static_cast<int32_t>(generator), 0, 3));
    InstanceRandom* bound = boundInstanceRandom();
    std::atomic<uint32_t>& state = (bound ? bound->grains : processGenerators).states[k];
    const uint32_t s = state.load(std::memory_order_relaxed);
    state.store(kSeeds[k].multiplier * s + 1u, std::memory_order_relaxed);
    return s >> 16;
}

// Restarts only the process-wide generators; the states of a bound instance are left alone.
void resetGrainRandom() { processGenerators.restart(); }

const char* const* getGrainWindowShapeTexts(int32_t& count)
{
    count = kGrainWindowShapes;
    return kWindowShapeTexts;
}

// ---- Settings --------------------------------------------------------------------------------

void CGrainEngine::reset()
{
    std::memset(params, 0, sizeof(params));
    // Wiping the grains also clears their owner, so it is set again straight after.
    std::memset(static_cast<void*>(grains), 0, sizeof(grains));
    for (Grain& grain : grains)
        grain.owner = this;
    window = grainWindowTable(0);
    level = 1.0f;
    activeHead = activeTail = nullptr;
    ringIndex = 0;
    countdown = 0;
    // These start values do not follow from the zeroed params: a density of 0 set through
    // setParameter gives 4400 samples, not 8800, and crushAmount 1 bypasses the crusher until
    // recomputeReduction runs.
    interval = 8800;
    loopMode = 1;
    cut = 1;
    transient = 1;
    enabled = 0;
    dataLeft = dataRight = nullptr;
    sampleRate = 0.0f;
    sampleFrames = 0;
    rangeStartFrame = rangeEndFrame = 0;
    frequency = 440.0f;
    rate = 1.0f;
    firstGrain = 1;
    panSign = 1.0f;
    scanOffset = 0.0;
    crushAmount = 1.0f;
    crushMode = 0;
    holdStep = holdPhase = 0.0f;
    heldLeft = heldRight = 0.0f;
    quantScale = quantStep = 0.0f;
}

// Empties the list without touching the grain records; startGrain writes the links of an entry
// anew when it takes it. A hold phase of 1 makes the sample-and-hold take a fresh value at the
// next sample it processes.
void CGrainEngine::clearGrains()
{
    activeHead = activeTail = nullptr;
    ringIndex = 0;
    holdPhase = 1.0f;
    heldLeft = heldRight = 0.0f;
}

void CGrainEngine::restart(int32_t offset)
{
    clearGrains();
    // With transient on, the first grain begins at the middle of its window instead of fading in.
    firstGrain = transient;
    countdown = offset;
    scanOffset = 0.0;
}

void CGrainEngine::setParameter(int32_t kind, float value)
{
    if (kind < 0 || kind >= kNumParams)
        return;
    params[kind] = value;
    switch (kind) {
    case kDensity: {
        const double c = 1.0 - value;
        // Samples between grain starts: density 0 gives 100 * 44 = 4400, density 1 gives 5 * 44 =
        // 220. The minimum of 1 matters because the start loop in process ends only if each pass
        // can raise the countdown.
        interval = std::max(toInt((c * c * c * 95.0 + 5.0) * 44.0), 1);
        break;
    }
    case kWindowShape:
        // The 0.02 keeps a value just under a whole number from truncating to the shape below:
        // 2.99 selects 3. Running grains keep the table they started with.
        window = grainWindowTable(std::clamp(toInt(value + 0.02f), 0, kGrainWindowShapes - 1));
        break;
    case kCrusher:
        recomputeReduction();
        break;
    case kTransient:
        transient = value > 0.5f ? 1 : 0;
        break;
    default:
        break;
    }
}

void CGrainEngine::setSample(const sample_zone_t* zone)
{
    if (!zone || !zone->left || !zone->right) {
        enabled = 0;
        return;
    }
    // Stays 0 while the data pointers, rate and range are replaced, and becomes 1 only once they
    // belong together.
    enabled = 0;
    dataLeft = zone->left;
    dataRight = zone->right;
    sampleRate = zone->sampleRate;
    sampleFrames = zone->numFrames;
    rangeStartFrame = rangeFrame(params[kRangeStart], sampleFrames);
    rangeEndFrame = rangeFrame(params[kRangeEnd], sampleFrames);
    level = zone->peakGain;
    enabled = 1;
}

void CGrainEngine::setCrusherMode(int32_t mode)
{
    crushMode = mode;
    recomputeReduction();
}

// At amount 0 the quantiser has a scale of 2, so steps of 0.5, and holdStep is 0.01, which holds a
// value for about 100 samples. Towards 1 the scale nears 16002 and holdStep nears 1, a new value
// every sample. From 1 upwards the old factors stay, since reduce bypasses them.
void CGrainEngine::recomputeReduction()
{
    const float x = params[kCrusher];
    crushAmount = x;
    if (!(x < 1.0f))
        return;
    const float a = 1.0f - x * x;
    quantScale = (1.0f - a * 501.0f / (500.0f * a + 1.0f)) * 16000.0f + 2.0f;
    quantStep = 1.0f / quantScale;
    const float c = 1.0f - x;
    holdStep = (1.0f - 15.0f * c / (14.0f * c + 1.0f)) * 0.99f + 0.01f;
}

// ---- Grain starts ----------------------------------------------------------------------------

double CGrainEngine::reflect(double pos, int32_t length) const
{
    // The last start that leaves room for the grain, relative to the range start and never
    // negative. With range 0 to 1000 and length 99 it is 900: position 1000 folds back to 800, and
    // 2000 folds to -200, which becomes 200.
    const double lim = static_cast<double>(std::max(rangeStartFrame, rangeEndFrame - length - 1) - rangeStartFrame);
    double d = pos - rangeStartFrame;
    if (d > lim) {
        d = 2.0 * lim - d;
        if (d < 0.0)
            d = lim < 1.0 ? 0.0 : std::fmod(-d, lim);
    }
    return d + rangeStartFrame;
}

// Takes the next ring entry and fixes all that the grain keeps for its life; offset is its first
// frame within the current block. The order of the draws matters, since each one advances its
// generator.
void CGrainEngine::startGrain(int32_t offset)
{
    Grain& grain = grains[ringIndex];
    ringIndex = (ringIndex + 1) % kNumGrains;
    grain.window = window;
    grain.startDelay = offset;
    grain.age = 0.0;
    // The size is in milliseconds at 44.1 samples each, so 25 gives 1102 samples.
    const int32_t length = std::max(toInt(params[kSize] * 44.1f), 0);
    grain.length = length;

    // Pitch: a random offset, its sign from a second draw, and the stereo spread around it.
    const float u1 = unitDraw(GrainRandom::kPitch);
    const uint32_t r2 = drawGrainRandom(GrainRandom::kPitch);
    const float rp = params[kRandomPitch];
    float p = (2.0f * u1 - 1.0f) * 12.0f * rp * rp * rp;
    // Remainders 51 to 99 flip the sign. Both pitch draws are made even at zero random pitch, so
    // the sequence does not depend on that setting.
    if (r2 % 100u > 50u)
        p = -p;
    grain.pitchOffset = p;
    const float sp = params[kPitchSpread];
    // The spread moves the channels in opposite directions: at 1 the left goes up 12 semitones and
    // the right down 12. The cube leaves fine control near 0.
    const float d = 12.0f * sp * sp * sp;
    const double rateRatio = static_cast<double>(sampleRate) / kEngineRate;
    grain.ratioLeft = std::pow(2.0, (d + p) / 12.0) * rateRatio;
    grain.ratioRight = std::pow(2.0, (-d + p) / 12.0) * rateRatio;

    // Range and start.
    rangeStartFrame = rangeFrame(params[kRangeStart], sampleFrames);
    rangeEndFrame = rangeFrame(params[kRangeEnd], sampleFrames);
    // The range is taken from the parameters again at each start, and renderGrain reads the same
    // fields, so a moved range reaches running grains from here too.
    const int32_t span = rangeEndFrame - rangeStartFrame;
    const double q = static_cast<double>(params[kPosition]) + params[kPositionOffset];
    // An empty or reversed range, or a grain not shorter than the range, has no room to place
    // or fold a start: it starts at the range start.
    const bool wraps = loopMode == 1;
    const bool noRoom = span < 1 || (!wraps && span - length - 1 <= 0);
    double start = rangeStartFrame;
    if (!noRoom) {
        // When wrapping, a grain may run over the range end, so the whole range is open to starts;
        // otherwise the grain's length is kept free at the end.
        if (wraps)
            start = rangeStartFrame + (span - 1) * std::fmod(q, 1.0) + scanOffset;
        else
            start = rangeStartFrame + static_cast<double>(span - length - 1) * clamp01(q) + scanOffset;
        start = static_cast<float>(start);
    }
    if (!firstGrain) {
        // Drawn even when there is no room to use it, so the sequence stays the same. The offset
        // only moves forward, by up to the range end frame at full amount.
        const float u = unitDraw(GrainRandom::kPosition);
        const float rnd = params[kRandomPosition];
        if (!noRoom)
            start += static_cast<double>(u) * rangeEndFrame * (rnd * rnd * rnd);
    }
    double posLeft = start;
    double posRight = start;
    if (!noRoom) {
        if (loopMode == 0) {
            posLeft = reflect(posLeft, length);
            posRight = reflect(posRight, length);
        } else {
            posLeft = rangeStartFrame + std::fmod(posLeft - rangeStartFrame, static_cast<double>(span));
            posRight = rangeStartFrame + std::fmod(posRight - rangeStartFrame, static_cast<double>(span));
        }
    }
    const double frames = static_cast<double>(sampleFrames);
    posLeft = std::clamp(posLeft, 0.0, frames);
    posRight = std::clamp(posRight, 0.0, frames);

    // Pan.
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    const float spread = params[kPanSpread];
    if (!firstGrain && spread != 0.0f) {
        // c is the pan position, 0 left to 1 right. A negative spread draws it at random around
        // the centre, a positive one alternates sides. At spread 0.5 with panSign 1, c is 0.375,
        // so the left gain is capped at 1 and the right is 0.75: only the far side gets quieter.
        float c = 0.5f;
        if (spread < 0.0f) {
            const float u = unitDraw(GrainRandom::kPan);
            c = (spread * spread * (2.0f * u - 1.0f) + 1.0f) * 0.5f;
        } else {
            c = (1.0f - panSign * spread * spread) * 0.5f;
            panSign = -panSign;
        }
        gainLeft = clamp01(2.0f * (1.0f - c));
        gainRight = clamp01(2.0f * c);
    }

    // Loudness: longer and denser grains are turned down.
    const double k = std::pow(10.0, 0.05 * (-2.0 * ((params[kSize] - 25.0) / 975.0 + 1.0) + 5.0 -
                                            5.0 * (params[kDensity] + 1.0)));
    // k is -2 dB at size 25 and density 0, and -9 dB at size 1000 and density 1. The level is the
    // peakGain of the zone.
    gainLeft *= static_cast<float>(level * k);
    gainRight *= static_cast<float>(level * k);
    grain.gainLeft = gainLeft;
    grain.gainRight = gainRight;

    // Direction.
    int32_t dir = 1;
    // The first grain plays forward without a draw unless the forward share is practically 0. For
    // other grains a share of 0.5 turns remainders 51 to 99 backwards.
    if (!(firstGrain && toInt(params[kForwardShare] * 10000.0f) != 0)) {
        const uint32_t r = drawGrainRandom(GrainRandom::kDirection);
        // r mod 100 = 0 stays forward, so a forward share of 0 still plays one in 100 forward.
        dir = toInt(params[kForwardShare] * 100.0f) < static_cast<int32_t>(r % 100u) ? -1 : 1;
    }
    grain.ratioLeft *= dir;
    grain.ratioRight *= dir;
    // A backward grain starts one length further on and runs down towards the chosen start. In
    // loop mode 0 the moved position is folded again to stay within the room.
    if (dir < 0) {
        posLeft += length;
        posRight += length;
        if (loopMode == 0) {
            posLeft = reflect(posLeft, length);
            posRight = reflect(posRight, length);
        }
    }
    grain.posLeft = posLeft;
    grain.posRight = posRight;

    if (firstGrain) {
        // Starting half-way through the window leaves half the grain to play, so the next start is
        // brought forward by the same half.
        grain.age = length / 2;
        firstGrain = 0;
        countdown -= length / 2;
    }
    grain.displayPos = static_cast<float>(grain.posLeft);

    // A ring entry still in the list (more than 256 running) is taken over, not linked twice.
    for (Grain* g = activeHead; g; g = g->next)
        if (g == &grain) {
            // The links still describe the old place in the list, as nothing above has changed
            // them; unlinking must come before they are overwritten below.
            unlink(grain);
            break;
        }
    grain.prev = activeTail;
    grain.next = nullptr;
    if (activeTail)
        activeTail->next = &grain;
    else
        activeHead = &grain;
    activeTail = &grain;
}

void CGrainEngine::unlink(Grain& grain)
{
    if (grain.prev)
        grain.prev->next = grain.next;
    else
        activeHead = grain.next;
    if (grain.next)
        grain.next->prev = grain.prev;
    else
        activeTail = grain.prev;
    grain.prev = grain.next = nullptr;
}

// ---- Render ----------------------------------------------------------------------------------

void CGrainEngine::renderGrain(Grain& grain, float* left, float* right, const double* pitch, int32_t from,
                               int32_t frames)
{
    // Interpolation reads the frame after the current one, so positions must stay below the last
    // frame of the range.
    const int32_t hi = rangeEndFrame - 1;
    const int32_t lo = rangeStartFrame - 1;
    const double span = static_cast<double>(hi - lo);
    const double lengthScale = 1.0 / std::max(grain.length, 1);
    for (int32_t i = from; i < frames && grain.age < grain.length; ++i) {
        // Age runs from 0 to just under the length, which maps to the window table whatever the
        // grain's size.
        const int32_t wi = std::clamp(toInt(grain.age * lengthScale * 2047.0), 0, kGrainWindowSize - 1);
        const float w = grain.window[wi];
        const double step = pitch[i] * rate * 2.0;
        const double stepLeft = grain.ratioLeft * step;
        const double stepRight = grain.ratioRight * step;
        // With range 100 to 200, lo is 99 and hi is 199, so position 199.5 wraps to 99.5.
        if (loopMode == 1) {
            for (double* pos : {&grain.posLeft, &grain.posRight}) {
                if (*pos < lo)
                    *pos += span;
                if (*pos >= hi)
                    *pos -= span;
            }
        }
        // Adds one interpolated sample and advances the position; returns false, with the position
        // unmoved, once the channel is outside.
        auto channel = [&](const float* data, double& pos, double stepSize, float gain, float& out) {
            // A NaN position counts as outside.
            if (!(pos > -1.0) || !(pos < hi))
                return false;
            const int32_t j = static_cast<int32_t>(pos);
            // Fades out before the range end over about 44 output samples: at a step of 2 the fade
            // spans 88 frames, and 22 frames before the end the gain is 0.25. Backward steps count
            // as 1.
            const double reach = std::max(stepSize, 1.0) * 44.0;
            float fade = 1.0f;
            if (hi - reach < j)
                fade = clamp01(static_cast<float>((hi - j) / reach));
            out += gain * w * fade *
                   (data[j] + static_cast<float>(pos - j) * (data[j + 1] - data[j]));
            pos += stepSize;
            return true;
        };
        // Both results are taken before they are tested, so one channel goes on after the other
        // has left the range; pitch spread moves them at different speeds.
        const bool leftPlays = channel(dataLeft, grain.posLeft, stepLeft, grain.gainLeft, left[i]);
        const bool rightPlays = channel(dataRight, grain.posRight, stepRight, grain.gainRight, right[i]);
        // With cut on, notes above the base pitch shorten their grains, a pitch factor of 2
        // halving them; lower notes keep the full length.
        grain.age += cut ? std::max(pitch[i], 1.0) : 1.0;
        if (!leftPlays && !rightPlays)
            grain.age = grain.length + 1;
    }
}

// Grains are added to what the buffers already hold, and amplitude and crusher act on the sum.
// Frames beyond kMaxFrames are not touched.
void CGrainEngine::process(float* left, float* right, const double* pitch, const float* amplitude, int32_t frames)
{
    if (!left || !right || frames <= 0)
        return;
    frames = std::min(frames, kMaxFrames);
    // Silence leaves the countdown, the scan offset and the running grains where they were.
    if (!enabled || !pitch || !amplitude || !dataLeft || !dataRight) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return;
    }

    int32_t remaining = frames;
    while (countdown < remaining) {
        const int32_t o = std::max(countdown, 0);
        remaining -= o;
        // Set before startGrain, which subtracts from it for a first grain.
        countdown = interval + o;
        startGrain(o);
    }
    countdown -= frames;
    // Moved after the starts, so grains begun in the same block share one scan offset.
    scanOffset += frames * static_cast<double>(params[kScanSpeed]);

    for (Grain* grain = activeHead; grain;) {
        // Read ahead, because unlink clears the link.
        Grain* next = grain->next;
        if (grain->startDelay >= frames) {
            grain->startDelay -= frames;
        } else {
            const int32_t from = std::max(grain->startDelay, 0);
            // Later blocks then render this grain from their first frame.
            grain->startDelay = -1;
            renderGrain(*grain, left, right, pitch, from, frames);
            if (!(grain->age < grain->length))
                unlink(*grain);
        }
        grain = next;
    }

    for (int32_t i = 0; i < frames; ++i) {
        left[i] *= amplitude[i];
        right[i] *= amplitude[i];
    }
    reduce(left, right, frames);
}

void CGrainEngine::reduce(float* left, float* right, int32_t frames)
{
    if (!(crushAmount < 1.0f)) {
        // Keeps the held values current while bypassed, so a hold switched on later starts from
        // the latest output. process guarantees at least one frame here.
        heldLeft = left[frames - 1];
        heldRight = right[frames - 1];
        return;
    }
    const bool bits = crushMode == 0 || crushMode == 2;
    const bool hold = crushMode == 1 || crushMode == 2;
    if (bits) {
        for (int32_t i = 0; i < frames; ++i) {
            // Truncation goes towards zero: with a scale of 2, 0.7 becomes 0.5 and 0.4 becomes 0.
            // In mode 2 the hold then samples these quantised values.
            left[i] = std::trunc(left[i] * quantScale) * quantStep;
            right[i] = std::trunc(right[i] * quantScale) * quantStep;
        }
    }
    if (hold) {
        for (int32_t i = 0; i < frames; ++i) {
            if (holdPhase >= 1.0f) {
                heldLeft = left[i];
                heldRight = right[i];
                // Keeps the fraction, so the average hold time follows holdStep.
                holdPhase -= std::trunc(holdPhase);
            }
            left[i] = heldLeft;
            right[i] = heldRight;
            holdPhase += holdStep;
        }
    }
}

// ---- Displays --------------------------------------------------------------------------------

void CGrainEngine::listActiveGrains(Grain** out) const
{
    // The array needs room for kNumGrains + 1 pointers, as the list ends with a null.
    if (!out)
        return;
    int32_t n = 0;
    for (Grain* g = activeHead; g && n < kNumGrains; g = g->next)
        out[n++] = g;
    out[n] = nullptr;
}

int32_t CGrainEngine::countActiveGrains() const
{
    int32_t n = 0;
    for (Grain* g = activeHead; g && n < kNumGrains; g = g->next)
        ++n;
    return n;
}

float CGrainEngine::getPositionForDisplay() const
{
    // Estimates where the next grain would start, without the random offset. It measures against
    // the whole sample: in modes 0 and 2 with 10000 frames and size 25, L is 8897, so position 0.5
    // with no scan gives 4448.5.
    const double q = static_cast<double>(params[kPosition]) + params[kPositionOffset];
    const double m = static_cast<double>(sampleFrames);
    if (sampleFrames == 0)
        return 0.0f;
    if (loopMode == 1)
        return static_cast<float>(std::fmod(scanOffset + std::fmod(q, 1.0) * (m - 1.0), m));
    const double L = m - toInt(params[kSize] * 44100.0 * 0.001) - 1.0;
    const double p = clamp01(q) * L + scanOffset;
    if (loopMode == 2)
        return static_cast<float>(std::fmod(p, m));
    // The same fold as in reflect, for loop mode 0.
    const double lim = std::max(L, 0.0) - rangeStartFrame;
    double d = p - rangeStartFrame;
    if (d <= lim)
        return static_cast<float>(p);
    d = 2.0 * lim - d;
    if (d < 0.0)
        d = lim < 1.0 ? 0.0 : std::fmod(-d, lim);
    return static_cast<float>(d + rangeStartFrame);
}

float CGrainEngine::getWindowPosition() const
{
    // A single frame would make the divisor 0.
    if (sampleFrames <= 1)
        return 0.0f;
    return getPositionForDisplay() / static_cast<float>(sampleFrames - 1);
}
