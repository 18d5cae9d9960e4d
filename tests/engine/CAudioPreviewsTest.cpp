/*
 * Checks the previews of sample files, browser items, basic shapes and wavetables by rendering
 * them and measuring the output. Tests write their material to a temporary folder, start a preview
 * through the core and then pull blocks through the core's cycle; the playing flags, the view's
 * reports and the sample pool are compared with what was rendered. Expected levels come from the
 * preview gain, and expected lengths from a 44.1 kHz output. The allocation test calls the
 * previews' own render under the processing lock instead, so that the rest of the cycle stays out
 * of its count.
 */
#include "source/engine/CAudioPreviews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "CoreProcessTestSupport.h"
#include "files/GuitarSampleSetFixtures.h"
#include "files/SampleFolderSupport.h"
#include "source/engine/IPreviewDisplay.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/engine/wavetable/CQuorvelPresetWaveform.h"
#include "source/files/QrvlWavetableFile.h"
#include "source/files/WavetableFile.h"
#include "source/files/sample_tune_t.h"
#include "source/files/wavetable_data_t.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"
#include "support/engine/SampleZones.h"

using enginetest::EngineTestHarness;
using enginetest::HostBlocks;

namespace {

// As a linear factor this is about 0.316. Tones carry it twice, which gives the 0.1 expected in
// the tone tests.
constexpr float kMinus10dB = CAudioPreviews::kPreviewGain;
constexpr double kCent = 0.000578;  // 2^(1/1200) - 1

// The stream closes when the function returns, so the file is complete before a preview opens it.
void writeFile(const std::filesystem::path& path, const filestest::Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Amplitude of the part of x at hz, measured over frames from up to but not including to. The sum
// correlates the samples with a rotating phasor. A sine of amplitude A over n frames gives about A
// x n / 4, because half of a real sine lies at the positive frequency and the window averages 0.5,
// so the result is scaled by 4 / n.
double goertzel(const std::vector<float>& x, double hz, size_t from, size_t to)
{
    std::complex<double> sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        // The Hann window falls to zero at both ends, so a stretch without a whole number of
        // periods leaks little into other frequencies.
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i - from) / double(to - from));
        sum += w * double(x[i]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(i) / 44100.0);
    }
    return 4.0 * std::abs(sum) / double(to - from);
}

// A file view that keeps what it was told.
class RecordingFileView : public Merra::IPreviewDisplay {
public:
    // The vectors grow as reports come in, and that allocates, so the allocation test passes no
    // view.
    void setPreviewState(int32_t state) override { states.push_back(state); }
    void setPreviewPosition(float position) override { positions.push_back(position); }
    void requestPreviewRedraw() override { ++dirtied; }

    std::vector<int32_t> states;
    std::vector<float> positions;
    int32_t dirtied = 0;
};

// GoogleTest builds this fixture anew for each test, so a running preview or a pooled sample
// cannot carry over from one test to the next.
class AudioPreviews : public ::testing::Test {
protected:
    AudioPreviews() : folder(testsupport::makeTemporaryFolder("qv-previews")), blocks(512)
    {
        // At this output rate a 44.1 kHz file plays frame for frame, and a master gain of 0 dB
        // leaves the preview gain as the factor to check.
        core().setSampleRate(44100.0);
        core().setMasterGain("0dB");
    }
    ~AudioPreviews() override { std::filesystem::remove_all(folder); }

    CQuorvel& core() { return engine.core(); }
    // Binds to the core itself, so both accessors act on the same object.
    CAudioPreviews& previews() { return engine.core(); }
    // Frames of the main pair's left (or right) channel through the core's cycle.
    std::vector<float> render(int32_t frames, std::vector<float>* right = nullptr)
    {
        std::vector<float> out;
        // Longer requests are cut into blocks of 512 frames and the last block takes the rest:
        // 45,124 frames make 88 full blocks and one of 68.
        for (int32_t done = 0; done < frames; done += 512) {
            const int32_t n = std::min(512, frames - done);
            blocks.process(core(), n);
            out.insert(out.end(), blocks.channel(0).begin(), blocks.channel(0).begin() + n);
            // The right channel is appended, so the caller passes an empty vector to keep the
            // indices of both channels equal.
            if (right)
                right->insert(right->end(), blocks.channel(1).begin(), blocks.channel(1).begin() + n);
        }
        return out;
    }
    // Writes data as a single 16-bit channel and returns the full path. Tests leave loopStart and
    // loopLast at -1 for a file without a loop.
    std::string wav(const std::string& name, const std::vector<float>& data, uint32_t rate, int loopStart = -1,
                    int loopLast = -1)
    {
        const std::filesystem::path path = folder / name;
        writeFile(path, filestest::pcm16Wav({data}, rate, loopStart, loopLast));
        return path.string();
    }
    std::string text(const std::string& name, const std::string& content)
    {
        const std::filesystem::path path = folder / name;
        // The stream is a temporary that closes at the end of this statement, so the text is
        // complete when the path is returned.
        std::ofstream(path) << content;
        return path.string();
    }
    // The tail of a stopped preview is expected to carry the master mixer's volume as well as the
    // preview gain.
    float tailGain() { return core().getDispatcher()->getMasterMixer()->getModulatedVolume() * kMinus10dB; }

    std::filesystem::path folder;
    EngineTestHarness engine;
    HostBlocks blocks;
};

// 16-bit quantisation of a constant.
float quantised(float v) { return float(std::lround(v * 32767.0f)) / 32767.0f; }

TEST_F(AudioPreviews, NothingPlaysAtFirst)
{
    EXPECT_FALSE(previews().isPlaying());
    EXPECT_FALSE(previews().isPreviewSounding());
    EXPECT_EQ(previews().getPosition(), 0.0f);
    EXPECT_FLOAT_EQ(previews().getVolume(), 1.0f);
    EXPECT_TRUE(testsupport::isSilent(render(512), 1e-6f));
}

TEST_F(AudioPreviews, AFileSampleAt48kHzPlaysAtItsRecordedPitchAtMinus10dBTimesTheVolume)
{
    const std::string path = wav("tone48k.wav", testsupport::sine(1000.0, 48000.0, 48000, 0.5f), 48000);
    RecordingFileView view;
    previews().setVolume(0.5f);
    previews().previewFile(path.c_str(), &view);
    // State 1 arrives from the call itself, before a block has been rendered.
    EXPECT_EQ(view.states, std::vector<int32_t>{1});
    ASSERT_TRUE(previews().isPlaying());

    std::vector<float> right;
    const std::vector<float> left = render(44100 + 1024, &right);
    // Leaves out the first 256 frames and the last 100 of the tone, so its edges do not disturb
    // the measured pitch and level.
    const std::vector<float> head(left.begin() + 256, left.begin() + 44000);
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(head, 44100.0), 1000.0, 1000.0 * kCent);
    // 0.5 x -10 dB x the volume 0.5, as RMS of a sine; the 16-bit file adds well under 0.1 %.
    EXPECT_NEAR(testsupport::rms(head), 0.5 * kMinus10dB * 0.5 / std::sqrt(2.0), 0.5 * kMinus10dB * 0.5 * 0.002);
    for (size_t i = 0; i < 44100; i += 101)
        ASSERT_EQ(right[i], left[i]) << "a mono file plays on both channels";

    // 48,000 frames read at 48/44.1 last 44,100 output frames; then the data has ended, and an
    // ended preview leaves no tail.
    EXPECT_TRUE(testsupport::isSilent(std::vector<float>(left.begin() + 44110, left.end()), 1e-6f));
    // Reaching the end of the data ends the preview without a call to stopPreview.
    EXPECT_FALSE(previews().isPlaying());
    EXPECT_FALSE(previews().isPreviewSounding());
    EXPECT_EQ(view.states, (std::vector<int32_t>{1, 0}));
    // The tone spans about 86 blocks, so a floor of 40 asks for roughly one report every other
    // block and leaves the exact rate open.
    ASSERT_GT(view.positions.size(), 40u);
    EXPECT_NEAR(view.positions[view.positions.size() / 2], 0.5f, 0.05f);
    EXPECT_TRUE(std::is_sorted(view.positions.begin(), view.positions.end()));
    EXPECT_GT(view.dirtied, 40);
    EXPECT_EQ(core().getSamplePool()->getNumEntries(), 0) << "the preview's sample went back to the pool";
}

// A looping file has no end of its own and is held to 33,075 frames, which is 0.75 s; a file
// without a loop ends with its data.
TEST_F(AudioPreviews, FilePreviewsEndAtTheirFrameCountOrTheirDataWithA200FrameFade)
{
    // Rounding takes 0.5 to 16384 / 32767 = 0.500015. With the gain applied, that difference is
    // larger than the tolerance of 1e-6, so it has to be part of the expected level.
    const float level = quantised(0.5f) * kMinus10dB;
    struct Case {
        const char* name;
        int loopStart;
        int32_t frames;  // the preview's length in output frames
    } const cases[] = {{"looping", 100, 33075}, {"one-shot", -1, 3000}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Constant data hides the jump from the loop's end back to frame 100, so the level can be
        // checked at any frame before the fade.
        const std::string path = wav(std::string(row.name) + ".wav", std::vector<float>(3000, 0.5f), 44100,
                                     row.loopStart, row.loopStart >= 0 ? 2000 : -1);
        previews().previewFile(path.c_str(), nullptr);
        const std::vector<float> out = render(row.frames + 1000);
        const int32_t fadeStart = row.frames - CAudioPreviews::kEndFadeFrames;
        for (int32_t i : {0, 1500, 2500, 10000, 30000}) {
            // The one-shot is over before frames 10,000 and 30,000, so those probes apply to the
            // looping file.
            if (i < fadeStart) {
                EXPECT_NEAR(out[size_t(i)], level, 1e-6f) << i;
            }
        }
        // The first frame of the fade is still at full level; k = 185 expects 15 / 200 = 0.075 of
        // it.
        for (int32_t k = 0; k < CAudioPreviews::kEndFadeFrames; k += 37)
            EXPECT_NEAR(out[size_t(fadeStart + k)], level * float(200 - k) / 200.0f, 1e-6f) << k;
        // Faded to nothing: no tail follows.
        EXPECT_TRUE(testsupport::isSilent(std::vector<float>(out.begin() + row.frames, out.end()), 1e-6f));
        EXPECT_FALSE(previews().isPreviewSounding());
    }
}

TEST_F(AudioPreviews, NotesStopABrowserPreviewButNotAFilePreview)
{
    // At this rate 441 Hz has a period of 100 frames, so a loop of 3,000 frames holds 30 whole
    // periods and repeats without a step.
    const std::string path = wav("loop.wav", testsupport::sine(441.0, 44100.0, 4000, 0.5f), 44100, 0, 2999);
    previews().previewFile(path.c_str(), nullptr);
    render(1024);
    core().getDispatcher()->noteOn(60, 1.0f, 0, 0);
    render(2048);
    EXPECT_TRUE(previews().isPlaying()) << "a file preview does not react to notes";
    previews().stopPreview();
    render(1024);

    // The key goes up and a second passes so that its voice dies away, because a held key would
    // refuse the browser preview below.
    core().getDispatcher()->noteOff(60, 0, 0);
    render(44100);
    ASSERT_EQ(engine.pool().getCountedVoices(), 0);
    previews().previewSoundBrowserItem(path.c_str());
    render(1024);
    ASSERT_TRUE(previews().isPlaying()) << "a looping browser sample plays on";
    core().getDispatcher()->noteOn(60, 1.0f, 0, 0);
    render(512);
    EXPECT_FALSE(previews().isPlaying());
}

// A held key refuses the request, while a voice that is already in its release gives way to it.
TEST_F(AudioPreviews, ABrowserRequestWaitsForHeldKeysAndCutsReleasingVoices)
{
    const std::string path = wav("hit.wav", testsupport::sine(441.0, 44100.0, 20000, 0.5f), 44100);
    CModuleDispatcher& dispatcher = *core().getDispatcher();
    dispatcher.noteOn(60, 1.0f, 0, 0);
    render(512);
    ASSERT_GT(engine.pool().getCountedVoices(), 0);
    EXPECT_FALSE(previews().isEngineIdle());
    previews().previewSoundBrowserItem(path.c_str());
    EXPECT_FALSE(previews().isPlaying()) << "a key is held";
    // The refused request left no sample in the pool.
    EXPECT_EQ(core().getSamplePool()->getNumEntries(), 0);

    dispatcher.noteOff(60, 0, 0);
    // One short block puts the voice into its release without letting it finish before the second
    // request.
    render(64);
    ASSERT_GT(engine.pool().getCountedVoices(), 0) << "the voice is releasing";
    previews().previewSoundBrowserItem(path.c_str());
    EXPECT_TRUE(previews().isPlaying());
    render(512);
    EXPECT_EQ(engine.pool().getActiveCount(), 0) << "the releasing voice was cut";
    EXPECT_TRUE(previews().isPlaying());
    EXPECT_TRUE(previews().isEngineIdle());
}

TEST_F(AudioPreviews, BrowserSamplesFollowTheMultisampleTransposeButAChordPackPlaysAtItsOwnRate)
{
    // +12 semitones from the tune text: twice the recorded rate.
    const std::vector<float> tone = testsupport::sine(441.0, 44100.0, 30000, 0.5f);
    std::unique_ptr<CMultiSample> multi = enginetest::makeSampleZone(enginetest::ZoneSpec(tone).root(60));
    const std::string qvms = (folder / "up.qvms").string();
    multi->save(qvms.c_str());
    // The tune text is named after the whole file name, extension included, and is written before
    // the preview loads the set.
    text("up.qvms.tune", "transpose=12\ngain=-6\n");
    previews().previewSoundBrowserItem(qvms.c_str());
    ASSERT_TRUE(previews().isPlaying());
    // At twice the rate the 30,000 frames last 15,000, well beyond the 8,192 rendered here.
    std::vector<float> out = render(8192);
    std::vector<float> head(out.begin() + 256, out.begin() + 8000);
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(head, 44100.0), 882.0, 882.0 * kCent);
    // A multisample file loads normalised to full scale, then its -6 dB gain applies.
    EXPECT_NEAR(testsupport::rms(head), 0.501187 * kMinus10dB / std::sqrt(2.0), 0.002) << "with its gain";
    previews().stopPreview();
    // Lets the tail of the stopped preview pass, so that it cannot mix into the pack's output.
    render(512);

    filestest::GuitarSample strum{"Strum Cmaj.wav", 30000, 44100.0f, {}, {}};
    for (float v : tone) {
        strum.left.push_back(int16_t(std::lround(v * 32767.0f)));
        strum.right.push_back(int16_t(std::lround(v * 32767.0f)));
    }
    const std::filesystem::path pack = folder / "Pack.gtr";
    writeFile(pack, filestest::guitarSetBytes({strum}));
    text("Pack.gtr.map", filestest::chordMapText({{"cmaj", "Strum Cmaj.wav", ""}}, "<info bpm=\"120\" />"));
    // The pack gets the same +12 as the multisample, yet its tone is expected at 441 Hz and not at
    // 882 Hz.
    text("Pack.gtr.tune", "transpose=12\n");
    previews().previewSoundBrowserItem(pack.string().c_str());
    ASSERT_TRUE(previews().isPlaying());
    out = render(8192);
    head.assign(out.begin() + 256, out.begin() + 8000);
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(head, 44100.0), 441.0, 441.0 * kCent);
}

// The tone buffers are made by the first tone preview (the tests of each fixture start on a fresh
// core), not carried by every core that only renders.
TEST(AudioPreviewsMemory, ACoreCarriesNoToneBufferOfItsOwn)
{
    // The limit is a sixteenth of a float, a quarter of a byte, for each tone frame, so a tone
    // buffer held as a member would exceed it.
    EXPECT_LT(sizeof(CAudioPreviews), sizeof(float) * size_t(CAudioPreviews::kToneFrames) / 16);
}

TEST_F(AudioPreviews, ABasicShapeSoundsAShortToneAtKey48TwentyDecibelsDown)
{
    previews().previewSoundBrowserItem("#WT_PRESET:IDSAW");
    ASSERT_TRUE(previews().isPlaying());
    const std::vector<float> out = render(CAudioPreviews::kSingleCycleFrames + 1024);
    // These frames lie clear of the fades at both ends.
    const std::vector<float> body(out.begin() + 1000, out.begin() + 32000);
    // The saw shape has transpose -12: key 60 an octave down.
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(body, 44100.0), 130.8128, 130.8128 * 0.002);
    CQuorvelPresetWaveform saw;
    saw.setPreset(findBasicShapeIndex("IDSAW"));
    // The shape's own table is the reference level; the preview gain applied twice makes the
    // expected ratio 0.1.
    const double shapeRms = testsupport::rms(std::vector<float>(saw.buffer, saw.buffer + saw.length));
    // Band-limiting drops the harmonics above 22 kHz: a fraction of a per cent of the level.
    EXPECT_NEAR(testsupport::rms(body) / shapeRms, 0.1, 0.1 * 0.02);
    // 200-frame fades at both ends, and nothing after 33,075 frames.
    EXPECT_NEAR(std::abs(out[0]), 0.0f, 1e-6f);
    // Twenty frames into a linear fade of 200 the tone has reached a tenth of its level at most.
    EXPECT_LT(testsupport::peak(std::vector<float>(out.begin(), out.begin() + 20)), 0.01f);
    EXPECT_LT(testsupport::peak(std::vector<float>(out.begin() + 33060, out.begin() + 33075)), 0.01f);
    EXPECT_TRUE(testsupport::isSilent(std::vector<float>(out.begin() + 33075, out.end()), 1e-6f));
    EXPECT_FALSE(previews().isPreviewSounding());

    // A name that no shape has plays the first shape.
    previews().previewSoundBrowserItem("#WT_PRESET:NO_SUCH_SHAPE");
    const std::vector<float> unknown = render(CAudioPreviews::kSingleCycleFrames);
    const std::string firstItem = std::string("#WT_PRESET:") + getBasicShapeInfo(0)->id;
    previews().previewSoundBrowserItem(firstItem.c_str());
    const std::vector<float> first = render(CAudioPreviews::kSingleCycleFrames);
    for (size_t i = 0; i < first.size(); i += 97)
        ASSERT_NEAR(unknown[i], first[i], 1e-6f) << i;
    // Rules out that the two tones matched because both were silent.
    EXPECT_GT(testsupport::rms(first), 0.01);
}

TEST_F(AudioPreviews, ATablePreviewSweepsFromTheFirstWaveToTheLastInOneSecondAtKey36)
{
    constexpr int32_t N = 2048;
    std::vector<float> waves(2 * N);
    for (int32_t i = 0; i < N; ++i) {
        // Wave 0 holds one sine cycle and wave 1 holds three in the same length, so the strength
        // of the third harmonic shows how far the sweep has come.
        waves[size_t(i)] = float(std::sin(2.0 * std::numbers::pi * i / N));
        waves[size_t(N + i)] = float(std::sin(2.0 * std::numbers::pi * 3.0 * i / N));
    }
    wavetable_data_t record(false);
    // The record points into waves, so the vector has to live until the file is written.
    record.data = waves.data();
    record.numSamples = uint32_t(waves.size());
    record.waveSize = N;
    record.numWaves = 2;
    record.transpose = -12;
    const std::string path = (folder / "sweep.table").string();
    ASSERT_TRUE(writeQrvlWavetable(record, path.c_str()));

    previews().previewSoundBrowserItem(path.c_str());
    ASSERT_TRUE(previews().isPlaying());
    const std::vector<float> out = render(CAudioPreviews::kToneFrames + 1024);
    const double key36 = 65.406;
    // Each window covers 4,400 frames, about 0.1 s, near one end of the sweep. At that length the
    // Hann window separates tones more than about 20 Hz apart, and these two are 131 Hz apart.
    const double early1 = goertzel(out, key36, 400, 4800);
    const double early3 = goertzel(out, 3.0 * key36, 400, 4800);
    const double late1 = goertzel(out, key36, 39200, 43600);
    const double late3 = goertzel(out, 3.0 * key36, 39200, 43600);
    EXPECT_GT(early1, 10.0 * early3) << "the first wave's fundamental";
    EXPECT_GT(late3, 10.0 * late1) << "the last wave's third harmonic";
    // The first wave at full position 0: +2 dB of the table, -10 dB twice.
    EXPECT_NEAR(early1, 1.2589254 * 0.1, 0.02);
    EXPECT_TRUE(testsupport::isSilent(std::vector<float>(out.begin() + 44100, out.end()), 1e-6f));
}

TEST_F(AudioPreviews, AStoppedPreviewFadesOverItsTailAndAnEndedOneHasNone)
{
    const float level = quantised(0.5f);
    const std::string path = wav("long.wav", std::vector<float>(20000, 0.5f), 44100);
    previews().previewFile(path.c_str(), nullptr);
    render(1000);
    ASSERT_TRUE(previews().isPlaying());
    // Stopping clears the playing flag at once and leaves the tail to the next block.
    previews().stopPreview();
    EXPECT_FALSE(previews().isPlaying());
    EXPECT_TRUE(previews().isPreviewSounding()) << "the tail is pending";
    const std::vector<float> tail = render(512);
    const float m = tailGain();
    for (int32_t k = 0; k < CAudioPreviews::kTailFrames; k += 9) {
        // The tail follows the square of a falling line: at k = 63 the line is at 65 / 128 =
        // 0.508, which leaves 0.258 of the level.
        const float shape = 1.0f - float(k) / 128.0f;
        EXPECT_NEAR(tail[size_t(k)], level * m * shape * shape, 1e-6f) << k;
    }
    EXPECT_TRUE(testsupport::isSilent(std::vector<float>(tail.begin() + 128, tail.end()), 1e-6f));
    EXPECT_FALSE(previews().isPreviewSounding());

    // Stopping a preview whose data has ended builds no tail.
    const std::string shortPath = wav("short.wav", std::vector<float>(300, 0.5f), 44100);
    previews().previewSoundBrowserItem(shortPath.c_str());
    // The 300 frames end within this block, so the stop that follows finds the preview already
    // over.
    render(512);
    previews().stopPreview();
    EXPECT_TRUE(testsupport::isSilent(render(512), 1e-6f));
}

TEST_F(AudioPreviews, MissingAndHostileItemsStartNothingAndLeaveThePreviewAlone)
{
    // 100,000 frames outlast the ten blocks rendered in the loop, so the data cannot run out there
    // and pass for an item that stopped the preview.
    const std::string good = wav("good.wav", std::vector<float>(100000, 0.25f), 44100);
    text("broken.wav", "RIFF\x10\0\0\0WAVEjunk");
    text("broken.table", "not a table");
    text("broken.wt", "qvwt");
    text("broken.gtr", "nope");
    const std::string items[] = {(folder / "missing.wav").string(),
                                 (folder / "broken.wav").string(),
                                 (folder / "missing.table").string(),
                                 (folder / "broken.table").string(),
                                 (folder / "missing.wt").string(),
                                 (folder / "broken.gtr").string(),
                                 "#ID#12345/nowhere.table",
                                 "../../etc/passwd.qvf",
                                 "/etc/passwd.qvf",
                                 ""};
    previews().previewSoundBrowserItem(good.c_str());
    render(512);
    for (const std::string& item : items) {
        SCOPED_TRACE(item);
        previews().previewSoundBrowserItem(item.c_str());
        previews().previewFile(item.c_str(), nullptr);
        const std::vector<float> out = render(512);
        ASSERT_TRUE(previews().isPlaying());
        EXPECT_NEAR(out[100], quantised(0.25f) * kMinus10dB, 1e-6f) << "the good preview plays on";
    }
    previews().previewSoundBrowserItem(nullptr);
    previews().previewFile(nullptr, nullptr);
    EXPECT_TRUE(previews().isPlaying());
    previews().stopPreview();
    render(512);
    // The good sample went back after its tail, and the failed loads left no entry behind.
    EXPECT_EQ(core().getSamplePool()->getNumEntries(), 0);
}

TEST_F(AudioPreviews, ABrokenWaveFilePlaysASilentTone)
{
    // A wavetable file that holds no samples: no wave is read, the tone is silent.
    const std::string empty = (folder / "empty.wt").string();
    sample_tune_t tune;
    writeWavetableFile(tune, empty.c_str());
    ASSERT_TRUE(std::filesystem::exists(empty));
    previews().previewSoundBrowserItem(empty.c_str());
    // The tone starts and runs its normal length, unlike the items that cannot be loaded, which
    // start nothing.
    EXPECT_TRUE(previews().isPlaying());
    EXPECT_TRUE(testsupport::isSilent(render(CAudioPreviews::kSingleCycleFrames + 512), 1e-6f));
    EXPECT_FALSE(previews().isPreviewSounding());
}

TEST_F(AudioPreviews, RenderingAllocatesNothing)
{
    const std::string path = wav("alloc.wav", std::vector<float>(3000, 0.5f), 44100);
    float left[512] = {};
    float right[512] = {};
    float* pair[2] = {left, right};
    // Renders straight from the previews in blocks of 64 frames. The lock is taken here because
    // the core's cycle is bypassed, and it comes before the counter so that locking is not
    // counted. Starting a preview stays outside the lambda, since loading may allocate.
    auto renderDirect = [&](int32_t frames) {
        Core::Threads::ScopedLock processing(core().getProcessingLock());
        testsupport::AllocationCounter counter;
        for (int32_t done = 0; done < frames; done += 64)
            previews().render(pair, 64);
        return counter.count();
    };
    previews().previewFile(path.c_str(), nullptr);
    // 4,096 frames run past the file's 3,000, so the end fade and the change to stopped are
    // covered as well.
    EXPECT_EQ(renderDirect(4096), 0) << "playing to the end and stopping";
    previews().previewSoundBrowserItem("#WT_PRESET:IDSQUARE");
    EXPECT_EQ(renderDirect(1024), 0);
    previews().stopPreview();
    EXPECT_EQ(renderDirect(256), 0) << "the tail";
}

}  // namespace
