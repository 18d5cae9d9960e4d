#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

// The unison page's schematic of the stacked-saw voices: one mark per voice, placed by its
// detune, lifted by its octave, as bright as its mix level and as tall as the pan spread. It
// follows its five parameters while it is in the view tree. GUI thread.
class CUnisonVoiceAnimation : public CView {
public:
    static constexpr int32_t kVoices = 7;
    static constexpr int32_t kOctaveRows = 4;
    // The voice pitch range the width shows: 0.85 at the left edge to 1.15 at the right.
    static constexpr double kLowestPitch = 0.85;
    static constexpr double kPitchSpan = 0.29999995;
    static const int32_t kOctaveLift[kOctaveRows][kVoices];

    struct mark_alpha_t {
        uint8_t stroke;
        uint8_t fill;
    };
    // The mark's opacity for a mix level.
    static mark_alpha_t alphaOfLevel(float level);

    CUnisonVoiceAnimation(const CRect& rect, CFrame* frame, Ostra::IPluginParameter* mix,
                          Ostra::IPluginParameter* detune, Ostra::IPluginParameter* voices,
                          Ostra::IPluginParameter* octaves, Ostra::IPluginParameter* spread);
    CUnisonVoiceAnimation(const CUnisonVoiceAnimation& other) = default;

    void draw(CDrawContext* context) override;
    // Stops following the parameters.
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CUnisonVoiceAnimation(*this); }
    const char* getClassName() const override { return "CUnisonVoiceAnimation"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;

    float getMix() const { return mix_; }
    float getDetune() const { return detune_; }
    int32_t getVoiceCount() const { return voiceCount_; }
    int32_t getOctaveIndex() const { return octaveIndex_; }
    float getSpread() const { return spread_; }
    // The horizontal centre of voice i's mark in the view's parent's coordinates.
    double markX(int32_t voice) const;

private:
    Ostra::IPluginParameter* mixParameter_;
    Ostra::IPluginParameter* detuneParameter_;
    Ostra::IPluginParameter* voicesParameter_;
    Ostra::IPluginParameter* octavesParameter_;
    Ostra::IPluginParameter* spreadParameter_;
    float mix_ = 0.0f;
    float detune_ = 0.0f;
    int32_t voiceCount_ = kVoices;
    int32_t octaveIndex_ = 0;
    float spread_ = 0.0f;
    CColor baseColour_{255, 255, 255, 255};
    CColor otherColour_{255, 255, 255, 255};
    CColor frameColour_{255, 255, 255, 255};
};

}  // namespace Merra
