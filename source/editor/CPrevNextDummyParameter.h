#pragma once

#include <cstdint>
#include <functional>

#include "CORE/CString.h"
#include "framework/IPluginParameter.h"

// A preset-stepping parameter that no host automates: a MIDI controller or a button drives it,
// and each rise of its value past one half runs its action once. It re-arms only after the value
// has fallen below one half, so a held controller does not step again.
class CPrevNextDummyParameter : public Ostra::IPluginParameter {
public:
    CPrevNextDummyParameter(const char* internalName, const char* name, std::function<void()> action);
    ~CPrevNextDummyParameter() override = default;

    Core::IString* getInternalName() override { return &internalName_; }
    Core::IString* getName() override { return &name_; }
    Core::IString* getUnit() override { return &unit_; }
    double getNormalized() override { return value_; }
    void setNormalized(double normalized, int32_t origin) override;
    void getDisplayText(double normalized, Core::IString* out) override;
    void setFromText(Core::IString* /*text*/) override {}
    double toNormalized(double plain) override { return (plain - kMinimum) / (kMaximum - kMinimum); }
    double fromNormalized(double normalized) override { return kMinimum + normalized * (kMaximum - kMinimum); }
    int32_t getFlags() override { return 0; }
    int32_t getStepCount() override { return 0; }
    double getDefaultNormalized() override { return kDefault; }
    void getDisplayTextEx(double normalized, Core::IString* out, int32_t flags) override;

    bool isLatched() const { return latch_; }

private:
    static constexpr float kMinimum = 0.0f;
    static constexpr float kMaximum = 1.0f;
    static constexpr float kDefault = kMinimum;

    float value_ = kDefault;
    bool latch_ = false;
    Core::CStringBufferd<64> name_;
    Core::CStringBufferd<64> internalName_;
    Core::CStringBufferd<64> unit_;
    std::function<void()> action_;
};
