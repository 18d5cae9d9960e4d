#pragma once

#include <atomic>
#include <cstdint>

#include "source/editor/fx/CFXGenericEditor.h"

class CKDR_StereoShifter;

namespace Merra {
class CSpectrum;
class CMono2StereoDisplay;
}  // namespace Merra

// The stereo shifter's editor: split, width, overlap and order dials beside the band layout,
// which lies over a spectrum of the input's band levels refreshed every 25 ms of audio while a
// frame shows the editor. It answers and copies as the generic effect editor.
class CKDR_StereoShifter_Editor : public CFXGenericEditor {
public:
    static constexpr int32_t kMaxSpectrumBands = 32;
    static constexpr int32_t kShownBands = 12;

    explicit CKDR_StereoShifter_Editor(CKDR_StereoShifter* effect);

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    bool attached(Merra::CView* parent) override;
    bool removed(Merra::CView* parent) override;
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    void drawRect(Merra::CDrawContext* context, const Merra::CRect& updateRect) override;

    // Any thread: true while the editor sits in a frame, so someone can see the spectrum.
    bool hasOpenFrame() const override { return inFrame_.load(std::memory_order_acquire); }
    // Audio thread, after every block while the editor is in a frame: counts the frames down
    // and every 25 ms stores the effect's band levels for the GUI. Touches no view, takes no
    // lock and allocates nothing.
    void updateSpectrum(int32_t frames, float sampleRate) override;

    // How many times levels were stored, and the level of a band stored last.
    uint32_t getSpectrumUpdates() const { return sequence_.load(std::memory_order_acquire); }
    float getSpectrumLevel(int32_t band) const;
    int32_t getCountdown() const { return countdown_; }
    // What the spectrum display was handed last (GUI thread).
    const float* getHandedValues() const { return handed_; }
    Merra::CSpectrum* getSpectrumDisplay() const { return spectrum_; }
    Merra::CMono2StereoDisplay* getMono2StereoDisplay() const { return mono2Stereo_; }

private:
    void build();
    // GUI thread: gives the display the levels stored since it was last handed any.
    void handOverSpectrum();

    Merra::CMono2StereoDisplay* mono2Stereo_ = nullptr;  // children of the editor
    CKDR_StereoShifter* shifter_;
    Merra::CSpectrum* spectrum_ = nullptr;
    int32_t countdown_ = 0;  // audio thread only
    std::atomic<float> levels_[kShownBands] = {};
    std::atomic<uint32_t> sequence_{0};
    std::atomic<bool> inFrame_{false};
    uint32_t handedSequence_ = 0;
    float handed_[kMaxSpectrumBands] = {};
};
