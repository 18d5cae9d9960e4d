/*
 * Convolves stereo audio with an impulse taken from a WAV or AIFF file or from a saved data block.
 * Either source goes through setImpulseSamples, which converts it to the engine rate, and
 * prepareConvolution, which shapes it and splits it between a head and a tail convolver. m_Failed
 * carries the outcome between these steps: the loaders answer it with a silent impulse, and
 * process copies its input while it is set. Otherwise process cuts the audio into blocks no longer
 * than setBlockSize allowed and renderBlock runs them through the stages, which glide towards the
 * targets set by setParameter.
 */
#include "source/fx/CImpulseLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "CORE/PathUtils.h"
#include "platform/ipp/IppMemory.h"
#include "platform/ipp/IppVectorOps.h"
#include "source/files/CAIFFReader.h"
#include "source/files/CWAVReader.h"
#include "source/fx/CImpulseRenderer.h"
#include "source/fx/CPartitionedConvolver.h"
#include "source/presets/CConfigStore.h"

using Core::Threads::ScopedLock;

// Indexed by kind, so the order of the rows must follow the enum. buildDataBlock writes the keys
// and ranges into saved states exactly as spelled here, while loadDataBlock goes by position and
// ignores the key.
const CImpulseLoader::ParameterRow CImpulseLoader::kRows[kNumKinds] = {
    {"kInputGain", 0.0f, 2.0f, 1.0f},
    {"kOutputGain", 0.0f, 2.0f, 1.0f},
    {"kDryWet", 0.0f, 1.0f, 0.5f},
    {"kPreDelay", 0.0f, 1000.0f, 50.0f},
    {"kStereoWidth", 0.0f, 2.0f, 1.0f},
    {"kImpulsePitch", -12.0f, 12.0f, 0.0f},
    {"kLowPass", 0.0f, 1.0f, 1.0f},
    {"kHighPass", 0.0f, 1.0f, 0.0f},
    {"kEnvStartLevel", 0.0f, 1.0f, 0.0f},
    {"kEnvAttackTime", 0.0f, 1.0f, 0.1f},
    {"kEnvAttackCurve", -20.0f, 20.0f, 0.0f},
    {"kEnvAttackLevel", 0.0f, 1.0f, 1.0f},
    {"kEnvReleaseTime", 0.0f, 1.0f, 1.0f},
    {"kEnvReleaseCurve", -20.0f, 20.0f, 0.0f},
    {"kEnvReleaseLevel", 0.0f, 1.0f, 0.0f},
    {"kImpuseGain", -24.0f, 24.0f, 0.0f},
    {"kMonoLevel", 0.0f, 1.0f, 1.0f},
    {"kMidBoost", -24.0f, 6.0f, 0.0f},
    {"kHighBoost", -12.0f, 24.0f, 0.0f},
};

namespace {

// Added inside the recursive calculations so that a decaying value settles near 1e-19 instead of
// sinking into denormal floats, which are slow on many processors. Next to audible samples it is
// lost in rounding.
constexpr float kDenormalOffset = 1e-19f;
// The distance from the target at which a ramp counts as finished.
constexpr float kGlideTolerance = 1e-4f;
constexpr float kUnityTolerance = 1e-5f;

// Where the impulse splits between the two convolvers: whole head blocks, averaged with the
// tail's block, which comes out as the tail block size itself.
constexpr int32_t kSplitPoint =
    (CImpulseLoader::kTailBlockSize / CImpulseLoader::kHeadBlockSize * CImpulseLoader::kHeadBlockSize +
     CImpulseLoader::kTailBlockSize) /
    2;

// One step of an exponential approach that covers the share k of the remaining distance: from 0 to
// 1 with k = 0.005 it gives 0.005, then 0.009975.
float glide(float current, float target, double k)
{
    return float(double(current) + double(kDenormalOffset) + (double(target) - double(current)) * k);
}

// A stored value in the engine's own units: pitch is kept in octaves and the impulse gain as a
// linear factor, while their rows count semitones and decibels.
void engineRange(int32_t kind, float& minimum, float& maximum, float& fallback)
{
    // Pitch -12..12 becomes -1..1, and a gain of -24..24 dB becomes about 0.063..15.85 with a
    // fallback of 1. Clamping a stored gain factor against the decibel row would let negative
    // factors through.
    const CImpulseLoader::ParameterRow& row = CImpulseLoader::kRows[kind];
    minimum = row.minimum;
    maximum = row.maximum;
    fallback = row.defaultValue;
    if (kind == CImpulseLoader::kImpulsePitch) {
        minimum /= 12.0f;
        maximum /= 12.0f;
        fallback /= 12.0f;
    } else if (kind == CImpulseLoader::kImpulseGain) {
        minimum = std::pow(10.0f, minimum / 20.0f);
        maximum = std::pow(10.0f, maximum / 20.0f);
        fallback = std::pow(10.0f, fallback / 20.0f);
    }
}

void copyPair(const float* inL, const float* inR, float* outL, float* outR, int32_t n)
{
    // Move rather than copy, because the buffers may overlap; a channel processed in place needs
    // no work at all.
    if (inL != outL)
        ipp::ippsMove_32f(inL, outL, n);
    if (inR != outR)
        ipp::ippsMove_32f(inR, outR, n);
}

}  // namespace

CImpulseLoader::CImpulseLoader(Core::Threads::Lock* lock)
    : m_Lock(lock)
{
    // Both engines start without an impulse and live as long as this object; loading only
    // exchanges what they hold.
    m_Head = new CPartitionedConvolver(kHeadBlockSize, nullptr, 0, false);
    m_Tail = new CPartitionedConvolver(kTailBlockSize, nullptr, 0, true);
    m_Head->setOutputGain(CPartitionedConvolver::kDefaultOutputGain);
    m_Tail->setOutputGain(CPartitionedConvolver::kDefaultOutputGain);
    m_MidFilter.init();
    // Both boosts start as peaking filters at 0 dB. applyBoostStage sets their gains for each
    // block, and setMidFilterType may change the type of this one.
    m_MidFilter.setup(libFX::CookbookBiquad::kPeaking, 500.0f, normalizedToQ(0.5f), 0.0f, true);
    m_HighFilter.init();
    m_HighFilter.setup(libFX::CookbookBiquad::kPeaking, 10000.0f, normalizedToQ(0.6f), 0.0f, true);
}

CImpulseLoader::~CImpulseLoader()
{
    freeImpulse();
    delete m_Head;
    delete m_Tail;
    m_DataBlock.release();
    m_PreDelayLine.free();
}

void CImpulseLoader::setSampleRate(float rate)
{
    m_SampleRate = rate;
    // The pre-delay is kept in milliseconds, so its length in samples depends on the rate: 50 ms
    // is 2205 samples at 44100 Hz and 2400 at 48000 Hz.
    updatePreDelayTarget();
}

void CImpulseLoader::setBlockSize(int32_t frames)
{
    const int32_t length = std::max(frames, int32_t(1));
    bool ok = true;
    // resize stands before the && so that every buffer is resized even after one has failed.
    for (CNChannelBuffer* b : {&m_ScaledInput, &m_PreDelayed, &m_Wet, &m_TailOutput})
        ok = b->resize(length, 2) && ok;
    // A size of 0 makes process copy its input instead of writing into buffers that may be too
    // short.
    m_BlockSize = ok ? length : 0;
}

void CImpulseLoader::updatePreDelayTarget()
{
    // A negative delay is mirrored to a positive one, and a result that is not finite becomes no
    // delay.
    const float samples = std::fabs(m_PreDelayMs * 0.001f * m_SampleRate);
    m_PreDelaySamples.target = std::isfinite(samples) ? samples : 0.0f;
}

void CImpulseLoader::setMidFilterType()
{
    // A positive boost lifts a band around the centre frequency; zero or a cut uses a low shelf
    // instead.
    m_MidFilter.setType(m_MidBoost > 0.0f ? libFX::CookbookBiquad::kPeaking : libFX::CookbookBiquad::kLowShelf);
}

// Nothing is clamped here. Values are expected in engine units, pitch in octaves and impulse gain
// as a factor; loadDataBlock limits what comes from outside before it calls.
void CImpulseLoader::setParameter(int32_t kind, float value)
{
    if (kind < 0 || kind >= kNumKinds)
        return;
    // Kept as given, before any conversion, because this is what getParameterValue returns and the
    // state stores. A low-pass of 0.5 is saved as 0.5 although its coefficient is 0.25, so loading
    // it again does not square it twice.
    m_Values[kind] = value;
    switch (kind) {
    case kInputGain: m_InputGain.target = value; break;
    case kOutputGain: m_OutputGain.target = value; break;
    case kDryWet: m_Mix.target = value; break;
    case kPreDelay:
        m_PreDelayMs = value;
        updatePreDelayTarget();
        break;
    case kStereoWidth: m_Width.target = value; break;
    // Pitch and the envelope values are only noted here. They are baked into the shaped impulse,
    // so a change is heard after the next prepareConvolution.
    case kImpulsePitch: m_Pitch = value; break;
    // Squaring gives finer control near 0; the result is the per-sample coefficient in
    // applyFilterStage.
    case kLowPass: m_LowPass.target = value * value; break;
    case kHighPass: m_HighPass.target = value * value; break;
    case kEnvStartLevel: m_StartLevel = value; break;
    case kEnvAttackTime: m_AttackFraction = value; break;
    case kEnvAttackCurve: m_AttackCurve = value; break;
    case kEnvAttackLevel: m_AttackLevel = value; break;
    case kEnvReleaseTime: m_ReleaseFraction = value; break;
    case kEnvReleaseCurve: m_ReleaseCurve = value; break;
    case kEnvReleaseLevel: m_ReleaseLevel = value; break;
    case kImpulseGain: m_ImpulseGain.target = value; break;
    case kMonoLevel: m_MonoLevel.target = value; break;
    case kMidBoost:
        m_MidBoost = value;
        setMidFilterType();
        break;
    case kHighBoost: m_HighBoost = value; break;
    default: break;
    }
}

float CImpulseLoader::getParameterValue(int32_t kind) const
{
    return kind >= 0 && kind < kNumKinds ? m_Values[kind] : 0.0f;
}

// Ends all ramps at once, so the next block starts at the target values instead of gliding there.
// The one-pole filter states are cleared along with them.
void CImpulseLoader::commitParameters()
{
    for (Smoothed* s : {&m_InputGain, &m_OutputGain, &m_Mix, &m_Width, &m_MonoLevel, &m_LowPass, &m_HighPass,
                        &m_ImpulseGain, &m_PreDelaySamples})
        s->current = s->target;
    m_LowState[0] = m_LowState[1] = 0.0f;
    m_HighState[0] = m_HighState[1] = 0.0f;
}

void CImpulseLoader::reset()
{
    // The same lock guards the impulse exchange in prepareConvolution, so the convolvers are not
    // reset halfway through one. Ramps and filter states are left as they are.
    ScopedLock guard(m_Lock);
    for (CNChannelBuffer* b : {&m_ScaledInput, &m_PreDelayed, &m_Wet, &m_TailOutput})
        b->clear();
    m_PreDelayLine.clear();
    m_Head->reset();
    m_Tail->reset();
}

// ---------------------------------------------------------------------------------------------
// Loading

void CImpulseLoader::freeImpulse()
{
    // Taken by reference so that the member itself becomes null; the rest of the class reads a
    // null m_Impulse[0] as no impulse.
    for (float*& channel : m_Impulse) {
        ipp::ippsFree(channel);
        channel = nullptr;
    }
    m_Length = 0;
}

// False means the input was refused and the old impulse is kept. True means it was accepted, yet
// memory may still have run out, so callers must look at m_Failed as well.
bool CImpulseLoader::setImpulseSamples(const float* left, const float* right, uint32_t frames, double rate)
{
    if (!left || !right || !std::isfinite(rate) || rate <= 0.0)
        return false;
    // Source frames per engine frame. A file at twice the engine rate gives a step of 2, so 1000
    // frames become 500.
    const double step = rate / double(kEngineRate);
    const double converted = double(frames) / step;
    // Two floats of guard follow the frames, and the vector library counts in int.
    if (!(converted <= double(std::numeric_limits<int32_t>::max() - 2)))
        return false;
    const int32_t length = int32_t(converted);

    // The old impulse goes before the new one is allocated, so a failure below leaves none, with
    // m_Failed set to tell the caller.
    freeImpulse();
    m_Failed = false;
    float* out[2] = {ipp::ippsMalloc_32f(length + 2), ipp::ippsMalloc_32f(length + 2)};
    if (!out[0] || !out[1]) {
        ipp::ippsFree(out[0]);
        ipp::ippsFree(out[1]);
        m_Failed = true;
        return true;
    }
    const float* source[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        // Clears the two guard floats as well, and any frames that the loop below leaves
        // unwritten.
        ipp::ippsZero_32f(out[c], length + 2);
        if (rate == double(kEngineRate)) {
            ipp::ippsCopy_32f(source[c], out[c], length);
            continue;
        }
        const float* s = source[c];
        for (int32_t k = 0; k < length; ++k) {
            // Computed from k each time rather than accumulated, so rounding errors do not add up
            // over a long impulse.
            const double p = double(k) * step;
            if (p >= double(frames))
                break;
            const uint32_t i = uint32_t(p);
            float v = s[i];
            // Interpolates between two neighbours. At the last source frame there is no right
            // neighbour, so that sample is held instead of reading past the end.
            if (uint64_t(p + 1.0) < frames)
                v = s[i] + float(p - double(i)) * (s[i + 1] - s[i]);
            out[c][k] = v;
        }
    }
    m_Impulse[0] = out[0];
    m_Impulse[1] = out[1];
    m_Length = length;
    return true;
}

// False leaves the current impulse, path and title alone. Running out of memory counts as true:
// the file was acceptable, and the silent impulse stands in for it.
bool CImpulseLoader::loadImpulseFile(const char* path)
{
    if (!path)
        return false;
    const std::string extension = Core::get_file_extension_str(path);
    float* channels[2] = {nullptr, nullptr};
    uint32_t frames = 0;
    double rate = -1.0;
    if (extension == ".wav") {
        CWAVReader reader;
        if (!reader.load(path))
            return false;
        rate = reader.getSampleRate();
        // The reader fills in the channel pointers and this method owns the arrays, which it
        // releases with delete[] below whether or not they were accepted.
        reader.readSamples(channels, &frames);
    } else if (extension == ".aif" || extension == ".aiff") {
        CAIFFReader reader;
        if (!reader.load(path))
            return false;
        rate = reader.getSampleRate();
        reader.readSamples(channels, &frames);
    } else {
        return false;
    }

    // Both channels are required. setImpulseSamples makes its own converted copy, so the arrays
    // can be freed right after.
    const bool taken = channels[0] && channels[1] && setImpulseSamples(channels[0], channels[1], frames, rate);
    delete[] channels[0];
    delete[] channels[1];
    if (!taken)
        return false;

    if (!m_Failed) {
        m_FileRate = float(rate);
        prepareConvolution();
        m_FilePath = std::string(path).substr(0, kPathSize - 1);
        m_FileTitle = Core::get_file_title_str(path).substr(0, kTitleSize - 1);
    }
    // Tested again because prepareConvolution may have failed after the samples were accepted.
    if (m_Failed)
        installSilentImpulse();
    return true;
}

void CImpulseLoader::installSilentImpulse()
{
    m_FileTitle.clear();
    {
        // Engines and flags change together under the lock. With m_HeadInUse false, process copies
        // the input, so the effect stays audible without an impulse.
        ScopedLock guard(m_Lock);
        m_Head->clearImpulse();
        m_Tail->clearImpulse();
        m_HeadInUse = false;
        m_TailInUse = false;
    }
    m_ShapedLength = 0;
    freeImpulse();
    float* silent[2] = {ipp::ippsMalloc_32f(kSilentLength + 2), ipp::ippsMalloc_32f(kSilentLength + 2)};
    if (!silent[0] || !silent[1]) {
        ipp::ippsFree(silent[0]);
        ipp::ippsFree(silent[1]);
        m_Failed = true;
        return;
    }
    for (float* channel : silent)
        ipp::ippsZero_32f(channel, kSilentLength + 2);
    m_Impulse[0] = silent[0];
    m_Impulse[1] = silent[1];
    m_Length = kSilentLength;
    // The failure has been dealt with: an impulse of kSilentLength zero frames is in place. If
    // even that could not be allocated, the flag stays set.
    m_Failed = false;
}

// Renders the stored impulse with the current pitch and envelope and hands it to the convolvers.
// The stored impulse is not altered, so this can be repeated after each parameter change without
// shaping twice.
void CImpulseLoader::prepareConvolution()
{
    m_Failed = false;
    // Maps octaves to a read speed with straight lines that meet at 1: +1 octave gives 2, -1 gives
    // 0.5, and +0.5 gives 1.5.
    m_PitchFactor = m_Pitch > 0.0f ? m_Pitch + 1.0f : m_Pitch * 0.5f + 1.0f;

    ImpulseShape shape;
    shape.readStep = m_PitchFactor;
    shape.startLevel = m_StartLevel;
    shape.attackTime = m_AttackFraction;
    shape.attackLevel = m_AttackLevel;
    shape.attackCurve = m_AttackCurve;
    shape.releaseTime = m_ReleaseFraction;
    shape.releaseLevel = m_ReleaseLevel;
    shape.releaseCurve = m_ReleaseCurve;
    CImpulseRenderer renderer;
    // Without an impulse the length is passed as 0, whatever m_Length holds.
    renderer.setup(m_Impulse[0], m_Impulse[1], m_Impulse[0] ? m_Length : 0, shape);
    const int32_t length = std::max(int32_t(0), renderer.getOutputLength());
    m_ShapedLength = length;

    float* shaped[2] = {nullptr, nullptr};
    if (length > 0) {
        shaped[0] = ipp::ippsMalloc_32f(length);
        shaped[1] = ipp::ippsMalloc_32f(length);
        // The engines are untouched at this point, but m_Failed makes process bypass them.
        if (!shaped[0] || !shaped[1]) {
            ipp::ippsFree(shaped[0]);
            ipp::ippsFree(shaped[1]);
            m_Failed = true;
            return;
        }
        renderer.render(shaped[0], shaped[1], length);
    }

    {
        // Allocation and rendering are finished before the lock is taken, so it is held only for
        // the exchange itself.
        ScopedLock guard(m_Lock);
        m_Head->reset();
        m_Head->setImpulse(std::min(kSplitPoint, length), shaped);
        // An empty head makes process copy its input and never reach the convolvers.
        m_HeadInUse = m_Head->getPartitionCount() > 0;
        // The head takes the first kSplitPoint frames and the tail the rest. A shorter impulse
        // fits into the head alone; the tail then keeps its old contents but is skipped through
        // m_TailInUse.
        if (length > kSplitPoint) {
            const float* rest[2] = {shaped[0] + kSplitPoint, shaped[1] + kSplitPoint};
            m_Tail->reset();
            m_Tail->setImpulse(length - kSplitPoint, rest);
            m_TailInUse = true;
        } else {
            m_TailInUse = false;
        }
    }
    ipp::ippsFree(shaped[0]);
    ipp::ippsFree(shaped[1]);
    m_Failed = !(m_Head->isReady() && m_Tail->isReady());
}

void CImpulseLoader::setConvolutionOption(int32_t option)
{
    // Stored for the effect's state only: the engines fix their worker choice when they are
    // made (the head without, the tail with a worker), so the tail's long products never run
    // on the audio thread.
    m_ConvolutionOption = option;
}

// ---------------------------------------------------------------------------------------------
// Data block

bool CImpulseLoader::buildDataBlock(const uint8_t** block, int32_t* size)
{
    // Cleared first, so a caller that ignores the result sees null and 0. On success the block
    // belongs to m_DataBlock and lasts until the next buildDataBlock or loadDataBlock.
    if (block)
        *block = nullptr;
    if (size)
        *size = 0;
    m_DataBlock.setParameterCount(kNumKinds);
    // The impulse is saved at the engine rate and before shaping; the shape parameters saved next
    // to it recreate the rest on loading. Without an impulse the block has no frames.
    m_DataBlock.setFrameCount(m_Impulse[0] ? m_Length : 0);
    if (!m_DataBlock.build())
        return false;
    for (int32_t kind = 0; kind < kNumKinds; ++kind)
        m_DataBlock.setParameter(kind, kRows[kind].key, m_Values[kind], kRows[kind].minimum, kRows[kind].maximum);
    m_DataBlock.setName("");
    m_DataBlock.setSampleName(m_FilePath.c_str());
    if (m_Impulse[0])
        m_DataBlock.writeSamples(m_Impulse[0], m_Impulse[1]);
    int32_t packedSize = 0;
    const uint8_t* packed = m_DataBlock.pack(packedSize);
    if (!packed)
        return false;
    if (block)
        *block = packed;
    if (size)
        *size = packedSize;
    return true;
}

void CImpulseLoader::loadDataBlock(const void* block, size_t size)
{
    m_Failed = false;
    const bool parsed = block && m_DataBlock.unpack(block, size);
    // Defaults for a block that has too few entries to reach these two kinds; entries that are
    // present overwrite them in the loop.
    setParameter(kImpulseGain, 1.0f);
    setParameter(kMonoLevel, 1.0f);

    const int32_t count = parsed ? m_DataBlock.getParameterCount() : 0;
    // Entries are taken by position, and a block with 20 or more of them contributes none. The
    // samples below are read either way.
    if (count < 20) {
        for (int32_t i = 0; i < std::min(count, int32_t(kNumKinds)); ++i) {
            char identifier[CImpulseDataBlock::kIdentifierSize];
            float value = 0.0f, minimum = 0.0f, maximum = 0.0f;
            m_DataBlock.getParameter(i, identifier, value, minimum, maximum);
            // A state chunk is outside input: keep every value inside its row.
            float low = 0.0f, high = 0.0f, fallback = 0.0f;
            engineRange(i, low, high, fallback);
            // Values that are not finite are replaced first because clamp would let a NaN through.
            // A pitch stored as 3 ends up at 1, the top of the range in octaves.
            value = std::isfinite(value) ? std::clamp(value, low, high) : fallback;
            setParameter(i, value);
        }
    }

    const int32_t frames = parsed ? m_DataBlock.getFrameCount() : 0;
    if (frames > 0) {
        float* samples[2] = {ipp::ippsMalloc_32f(frames), ipp::ippsMalloc_32f(frames)};
        if (samples[0] && samples[1]) {
            m_DataBlock.readSamples(samples[0], samples[1]);
            // buildDataBlock saved the samples at the engine rate, so they are copied without
            // being resampled a second time.
            setImpulseSamples(samples[0], samples[1], uint32_t(frames), kEngineRate);
            if (!m_Failed)
                m_FileRate = kEngineRate;
        } else {
            m_Failed = true;
        }
        ipp::ippsFree(samples[0]);
        ipp::ippsFree(samples[1]);
    }

    // Runs after the entry loop because the shape is rendered from the pitch and envelope values
    // set there.
    if (!m_Failed)
        prepareConvolution();
    const std::string path = parsed ? m_DataBlock.getSampleName() : std::string();
    m_FilePath = path.substr(0, kPathSize - 1);
    m_FileTitle = path.empty() ? std::string() : Core::get_file_title_str(path.c_str()).substr(0, kTitleSize - 1);
    // Comes last because installSilentImpulse clears the title that was just set.
    if (m_Failed)
        installSilentImpulse();
}

// ---------------------------------------------------------------------------------------------
// Signal chain

void CImpulseLoader::applyGainStage(Smoothed& gain, const float* const in[2], float* const out[2], int32_t n)
{
    // At unity on both ends the samples are passed on unchanged, and a stage whose input and
    // output are the same buffers costs nothing.
    if (std::fabs(gain.current - 1.0f) <= kUnityTolerance && std::fabs(gain.target - 1.0f) <= kUnityTolerance) {
        copyPair(in[0], in[1], out[0], out[1], n);
        return;
    }
    if (std::fabs(gain.target - gain.current) > kGlideTolerance) {
        double c = gain.current;
        for (int32_t i = 0; i < n; ++i) {
            // Each sample covers 0.5 % of the remaining distance, so about 37 % of a jump is left
            // after 200 samples. Both channels use the same factor, which keeps the stereo image
            // steady.
            c = float(c + (double(gain.target) - c) * 0.005);
            out[0][i] = in[0][i] * float(c);
            out[1][i] = in[1][i] * float(c);
        }
        gain.current = float(c);
        return;
    }
    // Uses the current value, not the target, so there is no step where the ramp ends; it may rest
    // up to 1e-4 away.
    ipp::ippsMulC_32f(in[0], gain.current, out[0], n);
    ipp::ippsMulC_32f(in[1], gain.current, out[1], n);
}

void CImpulseLoader::applyPreDelayStage(const float* const in[2], float* const out[2], int32_t n)
{
    // Worked out again for each block, so the target always matches the present rate and delay
    // time.
    updatePreDelayTarget();
    const float target = m_PreDelaySamples.target;
    float& current = m_PreDelaySamples.current;
    if (std::fabs(current - target) > 0.01f) {
        // While the delay moves, the line is run one frame at a time so that each frame gets its
        // own length. Once within 0.01 samples, the whole block goes through in one call.
        for (int32_t i = 0; i < n; ++i) {
            current = glide(current, target, 0.001);
            m_PreDelayLine.process(in[0] + i, in[1] + i, out[0] + i, out[1] + i, current, current, 1);
        }
    } else {
        m_PreDelayLine.process(in[0], in[1], out[0], out[1], target, target, n);
    }
}

void CImpulseLoader::applyFilterStage(float* const wet[2], int32_t n)
{
    // If either coefficient is still moving, both are advanced, which leaves one loop for the two
    // filters.
    const bool gliding = std::fabs(m_LowPass.current - m_LowPass.target) > kGlideTolerance ||
                         std::fabs(m_HighPass.current - m_HighPass.target) > kGlideTolerance;
    float a = gliding ? m_LowPass.current : m_LowPass.target;
    float h = gliding ? m_HighPass.current : m_HighPass.target;
    float s1[2] = {m_LowState[0], m_LowState[1]};
    float s2[2] = {m_HighState[0], m_HighState[1]};
    for (int32_t i = 0; i < n; ++i) {
        if (gliding) {
            a = glide(a, m_LowPass.target, 0.005);
            h = glide(h, m_HighPass.target, 0.005);
        }
        for (int c = 0; c < 2; ++c) {
            // A one-pole low-pass. With a at 1 it follows the input completely; smaller values
            // smooth more, and 0 holds the old state.
            s1[c] = s1[c] + kDenormalOffset + (wet[c][i] - s1[c]) * a;
            // A second one-pole follows the first, and subtracting it removes the low end. With h
            // at 0 and a cleared state there is practically nothing to subtract, so the signal
            // passes.
            s2[c] = s2[c] + kDenormalOffset + (s1[c] - s2[c]) * h;
            wet[c][i] = s1[c] - s2[c];
        }
    }
    if (gliding) {
        m_LowPass.current = a;
        m_HighPass.current = h;
    }
    // The states carry over to the next block; starting from zero each time would click at block
    // borders.
    for (int c = 0; c < 2; ++c) {
        m_LowState[c] = s1[c];
        m_HighState[c] = s2[c];
    }
}

void CImpulseLoader::applyBoostStage(float* const wet[2], int32_t n)
{
    // Gains are set once per block, before any sample is filtered, and both channels then use the
    // same coefficients with a history of their own.
    m_MidFilter.setGain(m_MidBoost);
    m_HighFilter.setGain(m_HighBoost);
    for (libFX::CBiquadSection* f : {&m_MidFilter, &m_HighFilter}) {
        for (int c = 0; c < 2; ++c) {
            libFX::CookbookBiquad::ChannelState& s = f->state[c];
            float* x = wet[c];
            for (int32_t i = 0; i < n; ++i) {
                const float y = f->b0 * x[i] + f->b1 * s.x1 + f->b2 * s.x2 - f->a1 * s.y1 - f->a2 * s.y2 + kDenormalOffset;
                s.x2 = s.x1;
                // The input has to be saved before x[i] is overwritten, because the stage works in
                // place.
                s.x1 = x[i];
                s.y2 = s.y1;
                s.y1 = y;
                x[i] = y;
            }
        }
    }
}

void CImpulseLoader::applyWidthStage(float* const wet[2], int32_t n)
{
    const bool gliding = std::fabs(m_MonoLevel.current - m_MonoLevel.target) > kGlideTolerance ||
                         std::fabs(m_Width.current - m_Width.target) > kGlideTolerance;
    float m = gliding ? m_MonoLevel.current : m_MonoLevel.target;
    float w = gliding ? m_Width.current : m_Width.target;
    for (int32_t i = 0; i < n; ++i) {
        if (gliding) {
            m = glide(m, m_MonoLevel.target, 0.001);
            w = glide(w, m_Width.target, 0.001);
        }
        // Both channels are read before either is written, since each output needs the middle of
        // the pair.
        const float l = wet[0][i];
        const float r = wet[1][i];
        const float mid = (l + r) * 0.5f;
        // Scales the sides by w and the middle by m. With left 1, right 0.5, w = 2 and m = 1 the
        // middle is 0.75 and the outputs are 1.25 and 0.25; w = 0 gives mono.
        wet[0][i] = (l - mid) * w + m * mid;
        wet[1][i] = m * mid + (r - mid) * w;
    }
    if (gliding) {
        m_MonoLevel.current = m;
        m_Width.current = w;
    }
}

void CImpulseLoader::applyMixStage(float* const wet[2], const float* const dry[2], int32_t n)
{
    const bool gliding = std::fabs(m_Mix.current - m_Mix.target) > kGlideTolerance;
    float c = gliding ? m_Mix.current : m_Mix.target;
    for (int32_t i = 0; i < n; ++i) {
        if (gliding)
            c = glide(c, m_Mix.target, 0.005);
        // Both signals are at full level in the centre, and each half of the range fades only one:
        // c = 0.25 gives wet 0.5 and dry 1, c = 0.75 gives wet 1 and dry 0.5.
        const float wetGain = std::clamp(2.0f * c, 0.0f, 1.0f);
        const float dryGain = std::clamp(2.0f * (1.0f - c), 0.0f, 1.0f);
        wet[0][i] = wet[0][i] * wetGain + dry[0][i] * dryGain;
        wet[1][i] = wet[1][i] * wetGain + dry[1][i] * dryGain;
    }
    if (gliding)
        m_Mix.current = c;
}

void CImpulseLoader::process(const float* inL, const float* inR, float* outL, float* outR, int32_t n)
{
    if (!inL || !inR || !outL || !outR || n <= 0)
        return;
    // Without an impulse, and while a preparation has failed, the effect stays audible.
    if (m_Failed || !m_HeadInUse || m_BlockSize <= 0) {
        copyPair(inL, inR, outL, outR, n);
        return;
    }
    for (int32_t done = 0; done < n;) {
        // The work buffers hold m_BlockSize frames, so longer calls are split: 1000 frames with a
        // block size of 512 run as 512 and 488.
        const int32_t run = std::min(n - done, m_BlockSize);
        renderBlock(inL + done, inR + done, outL + done, outR + done, run);
        done += run;
    }
}

// The input is read only by the first stage and the output written only by the last, so both may
// be the same buffers. n must not exceed m_BlockSize.
void CImpulseLoader::renderBlock(const float* inL, const float* inR, float* outL, float* outR, int32_t n)
{
    const float* const in[2] = {inL, inR};
    float* const out[2] = {outL, outR};
    float* const scaled[2] = {m_ScaledInput.channel(0), m_ScaledInput.channel(1)};
    float* const preDelayed[2] = {m_PreDelayed.channel(0), m_PreDelayed.channel(1)};
    float* const wet[2] = {m_Wet.channel(0), m_Wet.channel(1)};
    float* const tail[2] = {m_TailOutput.channel(0), m_TailOutput.channel(1)};

    applyGainStage(m_InputGain, in, scaled, n);
    // Lifts digital silence to a tiny non-zero level, so the stages that follow do not decay into
    // denormals when the input stops.
    for (float* channel : scaled)
        for (int32_t i = 0; i < n; ++i)
            channel[i] = float(double(channel[i]) + 1e-19);

    applyPreDelayStage(scaled, preDelayed, n);

    try {
        m_Head->process(preDelayed[0], preDelayed[1], wet[0], wet[1], n, true);
        // Both engines get the same pre-delayed input, and the tail's share is added to the head's
        // output. Without a tail, its buffer is not read.
        if (m_TailInUse) {
            m_Tail->process(preDelayed[0], preDelayed[1], tail[0], tail[1], n, false);
            ipp::ippsAdd_32f_I(tail[0], wet[0], n);
            ipp::ippsAdd_32f_I(tail[1], wet[1], n);
        }
    } catch (...) {
        // The chain goes on with what the wet pair holds.
    }

    applyFilterStage(wet, n);
    applyGainStage(m_ImpulseGain, wet, wet, n);
    applyBoostStage(wet, n);
    applyWidthStage(wet, n);
    // The dry signal is the scaled input from before the pre-delay, so input gain affects both
    // paths while the delay shifts only the wet one.
    applyMixStage(wet, scaled, n);
    // Applied after the mix, so it scales dry and wet alike.
    applyGainStage(m_OutputGain, wet, out, n);
}
