#pragma once

#include <cstdint>
#include <memory>

class CBasicWaveForm;
class CQuorvel;
struct SamplePoolEntry;

namespace Merra {
class IPreviewDisplay;
}

// The browser's audio previews of one core: a sample file from the content browser's file views,
// or an item of the oscillator's sound browser (a sample, a wavetable swept through its
// positions, a single-cycle wave played as a short tone). One preview plays at a time; the
// processing cycle adds it onto the main pair at the engine rate, past the voices and effects.
//
// Start and stop operations run on the GUI thread and install or remove a preview under the
// core's processing lock; render runs on the audio thread inside that lock. Tones are rendered
// ahead into two buffers that the first tone preview makes on the GUI thread and that stay until
// the core goes, so the audio thread allocates nothing and a core that never previews a tone
// keeps none of their 345 KiB.
class CAudioPreviews {
public:
    static constexpr int32_t kToneFrames = 44100;
    static constexpr int32_t kSingleCycleFrames = 33075;  // 0.75 s
    static constexpr int32_t kFilePreviewLoopFrames = 33075;
    static constexpr int32_t kBrowserPreviewFrames = 132300;  // 3 s
    static constexpr int32_t kTailFrames = 128;
    static constexpr int32_t kEndFadeFrames = 200;
    static constexpr float kPreviewGain = 0.31622776f;  // -10 dB

    explicit CAudioPreviews(CQuorvel* owner);
    virtual ~CAudioPreviews();

    CAudioPreviews(const CAudioPreviews&) = delete;
    CAudioPreviews& operator=(const CAudioPreviews&) = delete;

    // A content-browser file: plays at its recorded pitch, a looping one for 0.75 s, else to
    // its end, with a 200-frame end fade; notes do not stop it. The views stop the running
    // preview first. A file that does not load, or has no zone for key 60, starts nothing.
    void previewFile(const char* path, Merra::IPreviewDisplay* view);
    // A sound-browser item: ".wt", ".qvf" and "#WT_PRESET:" items as a single-cycle tone,
    // ".table" as a one-second sweep of its positions, anything else as a sample through the
    // pool. Ignored while a key is held; voices only releasing are cut first. Any sounding
    // voice stops it.
    void previewSoundBrowserItem(const char* item);
    // The single-cycle tone of a wave item (0.75 s at key 60 shifted by the wave's transpose).
    void loadPreviewSource(const char* item);
    // Audio thread, inside the processing lock: adds the preview onto the two channels.
    void render(float** channels, int32_t frames);
    // Ends the running preview; it fades out over a 128-frame tail in the following blocks.
    void stopPreview();
    // The sound browser lets the running preview end at its frame count.
    void requestStop();
    // No voice held; voices only releasing are cut (and the answer is true).
    bool isEngineIdle();
    // GUI thread; takes the processing lock, as do getPosition and setVolume.
    bool isPlaying() const;
    // A preview plays or its stop tail is pending: the cycle asks, inside the processing lock,
    // whether to call render.
    bool isPreviewSounding() const;
    // Position 0..1 in the data while playing, else 0.
    float getPosition() const;
    float getVolume() const { return volume; }
    void setVolume(float v);

private:
    // Stops the running preview: builds its tail (when asked and the data has not ended),
    // releases its sample and tells its view. Under the processing lock.
    void stopRunning(bool withTail);
    // The browser's voice check, under the processing lock: false while a key is held; else
    // the generators of the releasing voices stop theirs.
    bool clearReleasedVoices();
    // Under the processing lock: stop the running preview and play the rendered tone of
    // `frames` frames (renderBuffer) at -10 dB with 200-frame fades.
    void installTone(int32_t frames);
    // GUI thread, before a tone is rendered: makes the tone buffers on the first call; false
    // when they cannot be had.
    bool makeToneBuffers();
    void sampleAt(double at, float* left, float* right) const;
    bool hasData() const { return floatData[0] || shortData[0]; }

    CQuorvel* owner;
    Merra::IPreviewDisplay* fileView = nullptr;
    SamplePoolEntry* sampleEntry = nullptr;
    double position = 0.0;
    double step = 1.0;
    const float* floatData[2] = {};
    const int16_t* shortData[2] = {};
    float gain = 0.0f;
    int32_t length = 0;
    int32_t played = 0;
    int32_t endFrame = 0;
    int32_t stopOnNotes = 0;
    float tailLeft[kTailFrames] = {};
    float tailRight[kTailFrames] = {};
    int32_t tailIndex = -1;
    int32_t tailLength = 0;
    uint8_t playing = 0;
    uint8_t openEnd = 0;
    // kToneFrames each; the playing tone, and the next one being rendered outside the lock.
    std::unique_ptr<float[]> toneBuffer;
    uint8_t loop = 0;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    uint8_t stopAtEnd = 0;
    std::unique_ptr<float[]> renderBuffer;
    float volume = 1.0f;
};
