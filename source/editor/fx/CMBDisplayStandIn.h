#pragma once

// The band display of the two three-band effects as their editors place it: two crossover
// parameters, three band parameters and three optional ones. It keeps what the editor hands
// it, listens to the crossovers and the band parameters and draws a plain frame; the display's
// own drawing and dragging replace it.

#include <array>
#include <atomic>
#include <cstdint>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"

namespace Merra {

// GUI thread.
class CMBDisplay : public CView, public Ostra::ParameterChangeListener {
public:
    static constexpr int32_t kNumCrossovers = 2;
    static constexpr int32_t kNumBands = 3;
    // Crossovers first, then the three band parameters, then the three optional ones.
    static constexpr int32_t kNumParameters = kNumCrossovers + 2 * kNumBands;

    CMBDisplay(const char* key, Ostra::ParameterProperty* lowCrossover, Ostra::ParameterProperty* highCrossover,
               Ostra::ParameterProperty* band1, Ostra::ParameterProperty* band2, Ostra::ParameterProperty* band3,
               Ostra::ParameterProperty* extra1, Ostra::ParameterProperty* extra2, Ostra::ParameterProperty* extra3);
    // Listens to the same parameters itself.
    CMBDisplay(const CMBDisplay& other);
    ~CMBDisplay() override;

    // The frame colour's outline at the frame width.
    void draw(CDrawContext* context) override;
    // Any thread: keeps the plain value of a crossover or band parameter and asks for a paint.
    void parameterChanged(Ostra::ParameterProperty* property) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CMBDisplay"; }
    CView* newCopy() const override { return new CMBDisplay(*this); }

    Ostra::ParameterProperty* getParameterAt(int32_t index) const
    {
        return index >= 0 && index < kNumParameters ? parameters_[size_t(index)] : nullptr;
    }
    // Hz; 22050 and 0 until the first notification.
    float getCrossover(int32_t index) const { return crossovers_[size_t(index & 1)].load(std::memory_order_relaxed); }
    // dB; 0 until the first notification.
    float getBandValue(int32_t band) const
    {
        return bands_[size_t(band % kNumBands)].load(std::memory_order_relaxed);
    }
    const CColor& getBandColor(int32_t band) const { return bandColours_[size_t(band % kNumBands)]; }
    const CColor& getFrameColor() const { return frameColour_; }
    int32_t getFrameWidth() const { return frameWidth_; }

private:
    void listen();

    std::array<Ostra::ParameterProperty*, kNumParameters> parameters_{};
    // Written by the parameters' notifications on any thread.
    std::array<std::atomic<float>, kNumCrossovers> crossovers_{22050.0f, 0.0f};
    std::array<std::atomic<float>, kNumBands> bands_{};
    std::array<CColor, kNumBands> bandColours_{};
    CColor frameColour_{255, 255, 255, 255};
    int32_t frameWidth_ = 0;
};

}  // namespace Merra
