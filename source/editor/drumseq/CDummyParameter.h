#pragma once

// A parameter of no module that the host never sees: it only carries the value of one of the
// drum sequencer page's event dials and names it in the dial's text.

#include <cstdint>

#include "CORE/CString.h"
#include "framework/IPluginParameter.h"

namespace Merra {

class CDummyParameter : public Ostra::IPluginParameter {
public:
    enum Kind : int32_t { kVelocity = 0, kPan = 1, kPitch = 2, kGate = 3 };

    // Minimum and maximum are plain values, value and default normalised.
    CDummyParameter(const char* name, int32_t kind, float minimum, float maximum, float value);
    CDummyParameter(const CDummyParameter&) = delete;
    CDummyParameter& operator=(const CDummyParameter&) = delete;

    Core::IString* getInternalName() override { return &empty_; }
    Core::IString* getName() override { return &name_; }
    Core::IString* getUnit() override { return &empty_; }
    double getNormalized() override { return value_; }
    void setNormalized(double normalized, int32_t /*origin*/) override { value_ = float(normalized); }
    void getDisplayText(double normalized, Core::IString* out) override;
    void setFromText(Core::IString* /*text*/) override {}
    double toNormalized(double plain) override;
    double fromNormalized(double normalized) override { return minimum_ + normalized * (maximum_ - minimum_); }
    int32_t getFlags() override { return 0; }
    int32_t getStepCount() override { return 0; }
    double getDefaultNormalized() override { return defaultValue_; }
    // The text of a plain value.
    void getDisplayTextEx(double plain, Core::IString* out, int32_t flags) override;

    int32_t getKind() const { return kind_; }

private:
    int32_t hostIndex_ = -1;
    Core::CStringBufferd<64> name_;
    Core::CStringBufferd<64> empty_;
    int32_t kind_;
    float value_;
    float minimum_;
    float maximum_;
    float defaultValue_;
};

}  // namespace Merra
