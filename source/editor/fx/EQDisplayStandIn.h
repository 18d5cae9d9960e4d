#pragma once

// The equaliser's curve display as its two editors place it: the band description it is built
// from and the skin key of its look. It keeps what the editors hand it and draws a plain frame;
// the display's own curve drawing and band editing replace it.

#include <array>
#include <cstdint>
#include <string>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_ObjectConstructorInfoBase.h"

namespace Merra {

class CEQDisplay : public CControl {
public:
    static constexpr int32_t kMaxBands = 9;

    // One band: its five parameters (the type required) and the effect's modulation pairs of
    // frequency, gain, Q and type.
    struct band_t {
        Ostra::ParameterProperty* frequency = nullptr;
        Ostra::ParameterProperty* gain = nullptr;
        Ostra::ParameterProperty* q = nullptr;
        Ostra::ParameterProperty* type = nullptr;
        Ostra::ParameterProperty* enable = nullptr;
        uint8_t typeSelectable = 1;
        const float* frequencyModulation = nullptr;
        const float* gainModulation = nullptr;
        const float* qModulation = nullptr;
        const float* typeModulation = nullptr;
    };

    class CInfo : public Merra_ObjectConstructorInfoBase {
    public:
        void* build() override;
        CRect rect;
        CFrame* frame = nullptr;
        Ostra::ParameterProperty* readout = nullptr;
        int32_t bandCount = 0;
        std::array<band_t, kMaxBands> bands{};
    };

    explicit CEQDisplay(const CInfo& info);

    // The look's key prefix.
    void applySkin(const char* key);
    const std::string& getSkinKey() const { return skinKey_; }
    int32_t getBandCount() const { return bandCount_; }
    const band_t* getBand(int32_t index) const
    {
        return index >= 0 && index < bandCount_ ? &bands_[size_t(index)] : nullptr;
    }

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CEQDisplay"; }
    CView* newCopy() const override { return new CEQDisplay(*this); }

private:
    std::array<band_t, kMaxBands> bands_{};
    int32_t bandCount_ = 0;
    std::string skinKey_;
};

}  // namespace Merra
