/*
 * Turns a phrase into timed MIDI events, plays them through the engine in fixed blocks and keeps
 * the stereo output, from which the level, timing and spectral figures are then computed. The
 * frame marks that renderPhrase stores beside the audio tell the measuring functions where the
 * notes end and the tail begins. Both spectral measures go through forEachWindow and differ in
 * what they do with each window's power.
 */
#include "PresetPhrase.h"

#include <algorithm>
#include <cmath>

#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/wavetable/CRealFFT.h"

namespace factory {

namespace {

constexpr int32_t kBlock = 256;
// 13,230 frames, a little under 52 blocks.
constexpr int64_t kQuietFrames = int64_t(0.3 * kPhraseRate);
constexpr float kTempo = 120.0f;
constexpr int32_t kWindow = 2048;
constexpr double kLowBandHz = 40.0, kHighBandHz = 16000.0;

struct NoteEvent {
    int64_t frame;
    uint8_t status, data1, data2;
};

// The list must be in ascending frame order, because renderPhrase walks it once with an index that
// only moves forward.
std::vector<NoteEvent> phraseEvents(Phrase phrase)
{
    std::vector<NoteEvent> events;
    if (phrase == Phrase::Chord) {
        for (uint8_t key : {48, 52, 55})
            events.push_back({0, 0x90, key, 100});
        for (uint8_t key : {48, 52, 55})
            events.push_back({int64_t(2.0 * kPhraseRate), 0x80, key, 0});
        return events;
    }
    // The wheel goes up before the first note, so that every note hears it whole.
    if (phrase == Phrase::RunWithWheel)
        events.push_back({0, 0xB0, 1, 127});
    // In frames these are 2205, 8820 and 7938, so each note ends 882 frames (20 ms) before the
    // next begins and the events stay in order. The last note-off falls at 2205 + 7 * 8820 + 7938
    // = 71,883.
    const int64_t start = int64_t(0.05 * kPhraseRate), step = int64_t(0.2 * kPhraseRate), length = int64_t(0.18 * kPhraseRate);
    const uint8_t keys[] = {48, 50, 52, 55, 57, 60, 57, 55};
    for (size_t n = 0; n < std::size(keys); ++n) {
        events.push_back({start + int64_t(n) * step, 0x90, keys[n], uint8_t(n % 2 ? 90 : 110)});
        events.push_back({start + int64_t(n) * step + length, 0x80, keys[n], 0});
    }
    return events;
}

// The offset counts from the start of the block that is about to be processed, not from the start
// of the render.
Ostra::MidiRecord record(int32_t offset, const NoteEvent& event)
{
    Ostra::MidiRecord midi;
    midi.frameOffset = offset;
    midi.bytes[0] = event.status;
    midi.bytes[1] = event.data1;
    midi.bytes[2] = event.data2;
    return midi;
}

// Owns the output buffers and the play position of one render. pointers_ points into the vectors
// of buffers_, so these must keep their size after construction, and a copy of the object would
// still point at the first one's storage.
class Blocks {
public:
    Blocks() : buffers_(CQuorvel::kNumChannels, std::vector<float>(kBlock))
    {
        for (auto& buffer : buffers_)
            pointers_.push_back(buffer.data());
    }

    // A host that plays from the start of the render: the position moves on block by block, as
    // the trance gates and sequencers follow it.
    void process(CQuorvel& core)
    {
        Ostra::CProcessContext context(nullptr, 0, pointers_.data(), CQuorvel::kNumChannels, nullptr, kBlock);
        context.tempo = kTempo;
        context.samplePosition = double(frame_);
        // Quarter notes since the start: seconds times beats per second, so frame 44,100 at 120
        // BPM is 2.0.
        context.ppqPosition = double(frame_) / kPhraseRate * kTempo / 60.0;
        core.process(&context);
        frame_ += kBlock;
    }

    const float* channel(int32_t c) const { return buffers_[size_t(c)].data(); }

private:
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> pointers_;
    int64_t frame_ = 0;
};

// Once per process: the window is applied to every frame of every measured render.
const std::vector<double>& hannWindow()
{
    // Dividing by kWindow rather than kWindow - 1 gives the periodic form, whose copies half a
    // window apart add up to 1.
    static const std::vector<double> weights = [] {
        std::vector<double> table(kWindow);
        for (int32_t n = 0; n < kWindow; ++n)
            table[size_t(n)] = 0.5 - 0.5 * std::cos(2.0 * M_PI * n / kWindow);
        return table;
    }();
    return weights;
}

// Power per bin of the mono mix in windows hopping by half a window over [from, to).
template <typename Visit>
void forEachWindow(const PhraseRender& render, int64_t from, int64_t to, Visit visit)
{
    static CRealFFT transform(kWindow);
    // bins holds kWindow / 2 + 1 complex values as pairs of real and imaginary part, hence the two
    // extra floats.
    std::vector<float> in(kWindow), bins(kWindow + 2);
    std::vector<double> power(kWindow / 2 + 1);
    const std::vector<double>& window = hannWindow();
    to = std::min<int64_t>(to, int64_t(render.left.size()));
    // Only whole windows are visited: 5000 frames from 0 give starts 0, 1024 and 2048, and the
    // rest is dropped. A range shorter than one window gives no visit, so callers must cope with
    // none.
    for (int64_t start = from; start + kWindow <= to; start += kWindow / 2) {
        for (int32_t n = 0; n < kWindow; ++n) {
            const size_t at = size_t(start + n);
            in[size_t(n)] = float(0.5 * (render.left[at] + render.right[at]) * window[size_t(n)]);
        }
        transform.forward(in.data(), bins.data());
        for (size_t k = 0; k < power.size(); ++k)
            power[k] = double(bins[2 * k]) * bins[2 * k] + double(bins[2 * k + 1]) * bins[2 * k + 1];
        visit(power);
    }
}

// Bins lie about 21.5 Hz apart; the last one, 1024, is at 22,050 Hz.
double binHz(size_t k) { return double(k) * kPhraseRate / kWindow; }

}  // namespace

// The floor turns a level of 0 into -240 dB instead of minus infinity.
double toDbfs(double level) { return 20.0 * std::log10(std::max(level, 1e-12)); }

PhraseRender renderPhrase(CQuorvel& core, Phrase phrase, double tailLimitSeconds)
{
    const std::vector<NoteEvent> events = phraseEvents(phrase);
    PhraseRender render;
    for (const NoteEvent& event : events)
        if (event.status == 0x80)
            render.lastNoteOff = std::max(render.lastNoteOff, event.frame);
    render.firstNoteOn = events.front().frame;
    const int64_t limit = render.lastNoteOff + int64_t(tailLimitSeconds * kPhraseRate);
    // -80 dB is a factor of 0.0001.
    const float silence = float(std::pow(10.0, kSilenceDb / 20.0));
    Blocks blocks;
    size_t next = 0;
    // First frame of the current unbroken quiet stretch, or -1 while there is sound. It lives
    // outside the block loop because a stretch may span many blocks.
    int64_t quietSince = -1;
    for (int64_t at = 0; at < limit; at += kBlock) {
        Ostra::MidiList midi;
        // Takes the events that fall inside this block, with offsets 0..255. The run's first note
        // at 2205 goes into the block starting at 2048 with offset 157.
        for (; next < events.size() && events[next].frame < at + kBlock; ++next)
            midi.push_back(record(int32_t(events[next].frame - at), events[next]));
        // The events go in before the audio call, since their offsets refer to the block rendered
        // next.
        if (!midi.empty())
            core.processMidi(midi);
        blocks.process(core);
        for (int32_t n = 0; n < kBlock; ++n) {
            const float l = blocks.channel(0)[n], r = blocks.channel(1)[n];
            render.finite = render.finite && std::isfinite(l) && std::isfinite(r);
            render.left.push_back(l);
            render.right.push_back(r);
            const int64_t frame = at + n;
            // NaN fails every comparison, so non-finite samples are tested by themselves; they
            // count as sound and restart the quiet stretch.
            if (std::fabs(l) >= silence || std::fabs(r) >= silence || !std::isfinite(l) || !std::isfinite(r))
                quietSince = -1;
            else if (quietSince < 0)
                quietSince = frame;
        }
        // A sound that died away before its note-off is silent from the note-off on.
        const int64_t quietFrom = std::max(quietSince, render.lastNoteOff);
        // Judged once per block, so the render runs slightly past the 0.3 s. A chord already
        // silent at its note-off, 88,200, stops after the block starting at 101,376, the first
        // whose end is at least 13,230 frames later, and silentFrom is 88,200.
        if (at >= render.lastNoteOff && quietSince >= 0 && at + kBlock - quietFrom >= kQuietFrames) {
            render.silentFrom = quietFrom;
            break;
        }
    }
    // Sent after every phrase, including those that left the wheel alone. The extra block runs
    // through the engine, but its audio is not added to the render.
    Ostra::MidiList wheelDown{record(0, {0, 0xB0, 1, 0})};
    core.processMidi(wheelDown);
    blocks.process(core);
    return render;
}

// Peak and DC cover the whole render with its tail; RMS, attack and centroid stop at the last
// note-off, so a long tail does not dilute them.
PhraseFigures measurePhrase(const PhraseRender& render)
{
    PhraseFigures figures{};
    double peak = 0.0, energy = 0.0, sumLeft = 0.0, sumRight = 0.0;
    const size_t held = std::min(render.left.size(), size_t(render.lastNoteOff));
    for (size_t n = 0; n < render.left.size(); ++n) {
        peak = std::max({peak, double(std::fabs(render.left[n])), double(std::fabs(render.right[n]))});
        sumLeft += render.left[n];
        sumRight += render.right[n];
        if (n < held)
            energy += 0.5 * (double(render.left[n]) * render.left[n] + double(render.right[n]) * render.right[n]);
    }
    const double frames = double(std::max<size_t>(render.left.size(), 1));
    figures.peakDb = toDbfs(peak);
    figures.rmsDb = toDbfs(std::sqrt(energy / double(std::max<size_t>(held, 1))));
    // The magnitude is taken per channel before comparing, so offsets of opposite sign cannot
    // cancel.
    figures.dcDb = toDbfs(std::max(std::fabs(sumLeft), std::fabs(sumRight)) / frames);

    // The level in 5 ms steps; the attack ends at the first step within 1 dB of the loudest.
    const size_t step = size_t(0.005 * kPhraseRate);
    std::vector<double> levels;
    // A step that would reach past the last note-off is left out, so that the release does not
    // lower its level.
    for (size_t at = size_t(render.firstNoteOn); at + step <= held; at += step) {
        double sum = 0.0;
        for (size_t n = at; n < at + step; ++n)
            sum += 0.5 * (double(render.left[n]) * render.left[n] + double(render.right[n]) * render.right[n]);
        levels.push_back(std::sqrt(sum / double(step)));
    }
    const double loudest = levels.empty() ? 0.0 : *std::max_element(levels.begin(), levels.end());
    figures.attackMs = 0.0;
    // 0.891 is -1 dB as a factor. The time is the end of the step found: levels 0.1, 0.5, 0.95 and
    // 1.0 give the third step, 15 ms. The finest answer is therefore 5 ms, and 0 means that not
    // even one step fitted.
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] >= loudest * 0.891) {
            figures.attackMs = double(i + 1) * 5.0;
            break;
        }
    figures.releaseMs = render.silentFrom < 0 ? -1.0
                                              : 1000.0 * double(std::max<int64_t>(render.silentFrom - render.lastNoteOff, 0)) /
                                                    kPhraseRate;

    double weighted = 0.0, total = 0.0;
    // The centroid is the mean frequency weighted by power: equal power at 1000 and 3000 Hz gives
    // 2000. Bin 0 is left out, so that a DC offset adds no power at 0 Hz.
    forEachWindow(render, render.firstNoteOn, render.lastNoteOff, [&](const std::vector<double>& power) {
        for (size_t k = 1; k < power.size(); ++k) {
            weighted += binHz(k) * power[k];
            total += power[k];
        }
    });
    figures.centroidHz = total > 0.0 ? weighted / total : 0.0;
    return figures;
}

std::vector<double> bandSpectrum(const PhraseRender& render)
{
    std::vector<double> sum(kSpectrumBands, 0.0);
    int32_t windows = 0;
    // Width of a band in natural log units: ln(400) / 40, about 0.15, so each band's upper edge is
    // about 1.16 times its lower one.
    const double ratio = std::log(kHighBandHz / kLowBandHz) / kSpectrumBands;
    const int64_t end = render.lastNoteOff + int64_t(0.5 * kPhraseRate);
    forEachWindow(render, render.firstNoteOn, end, [&](const std::vector<double>& power) {
        std::vector<double> band(kSpectrumBands, 0.0);
        for (size_t k = 1; k < power.size(); ++k) {
            const double hz = binHz(k);
            if (hz < kLowBandHz || hz >= kHighBandHz)
                continue;
            // 1000 Hz gives ln(25) / 0.15, about 21.5, and so band 21. The upper limit keeps a
            // quotient rounded up to 40 inside the vector.
            band[size_t(std::min<double>(std::log(hz / kLowBandHz) / ratio, kSpectrumBands - 1))] += power[k];
        }
        // Averages decibels, not power, so one loud window does not outweigh the rest. Low bands
        // can be narrower than the bin spacing; a band without a bin sits at -120 dB in every
        // render and so adds nothing to a distance.
        for (int32_t b = 0; b < kSpectrumBands; ++b)
            sum[size_t(b)] += 10.0 * std::log10(std::max(band[size_t(b)], 1e-12));
        ++windows;
    });
    // With no window at all the divisor becomes 1 and every band stays 0.
    for (double& level : sum)
        level /= std::max(windows, 1);
    return sum;
}

// A difference of 3 dB in every band gives 3; 20 dB in just one of 40 bands gives sqrt(400 / 40),
// about 3.2. Bands beyond the shorter vector are ignored, and empty input gives 0.
double spectrumDistance(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;
    const size_t bands = std::min(a.size(), b.size());
    for (size_t i = 0; i < bands; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / double(std::max<size_t>(bands, 1)));
}

}  // namespace factory
