#pragma once

#include <cstdint>
#include <memory>

#include "Controls/Merra_CustomOptionMenu.h"

class CQuorvel;

namespace Merra {

class CBitmap;
class CWaveRenderer;

// Draws the entries of the FM and AM shape menus: each modulator shape as its icon with a
// caption, and each oscillator offered as FM source as a live picture of the wave it plays now.
// GUI thread; owned by the oscillator page, which outlives its menus' pop-ups.
class CAMFMShapeHandler : public IMenuItemHandler {
public:
    static constexpr int32_t kNumRecords = 20;
    static constexpr int32_t kFirstOscillatorTag = 12;
    static constexpr int32_t kWaveSamples = 2048;
    static constexpr int32_t kInitialWaveWidth = 34;

    struct record_t {
        CBitmap* image;
        const char* caption;
        int32_t tag;
    };

    explicit CAMFMShapeHandler(CQuorvel* core);
    ~CAMFMShapeHandler() override;
    CAMFMShapeHandler(const CAMFMShapeHandler&) = delete;
    CAMFMShapeHandler& operator=(const CAMFMShapeHandler&) = delete;

    void drawBackground(CDrawContext* context, const CRect& rect, CCustomOptionMenu* menu) override;
    void drawItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state,
                  CCustomOptionMenu* menu) override;
    // A separator is 10 x 5; every other row 0.75 of the sine icon plus room for the caption.
    bool measureItem(CMenuItem* item, int32_t* width, int32_t* height, CCustomOptionMenu* menu) override;

    const record_t& getRecord(int32_t tag) const;
    // The 2048 samples the last live picture drew (normalised).
    const float* getWave() const { return wave_; }
    CWaveRenderer* getRenderer() const { return renderer_.get(); }

private:
    // The wave oscillator `index` plays now into wave_; false when there is none to show.
    bool readOscillatorWave(int32_t index, CCustomOptionMenu* menu);
    void drawLiveWave(CDrawContext* context, const CRect& imageArea);

    CQuorvel* core_;
    std::unique_ptr<CWaveRenderer> renderer_;
    float wave_[kWaveSamples + 1] = {};
    CBitmap* blank_ = nullptr;
    record_t records_[kNumRecords];
};

}  // namespace Merra
