#pragma once

#include <functional>

#include "CORE/CString.h"
#include "framework/IPluginParameter.h"

namespace Merra {

// The stand-in parameter of an envelope's play-mode selector: the host never sees it; it lets
// the framework's hint name the selector ("ENVELOPE MODE") and show its current mode text.
class CEnvDummyParameter : public Ostra::IPluginParameter {
public:
    using DisplayTextFunction = std::function<void(double normalized, Core::IString* out)>;

    CEnvDummyParameter();
    ~CEnvDummyParameter() override = default;
    CEnvDummyParameter(const CEnvDummyParameter&) = delete;
    CEnvDummyParameter& operator=(const CEnvDummyParameter&) = delete;

    Core::IString* getInternalName() override { return &internalName_; }
    Core::IString* getName() override { return &name_; }
    Core::IString* getUnit() override { return &unit_; }
    double getNormalized() override { return value_; }
    void setNormalized(double normalized, int32_t /*origin*/) override { value_ = float(normalized); }
    // The installed function's text; without one nothing is written.
    void getDisplayText(double normalized, Core::IString* out) override;
    void setFromText(Core::IString* /*text*/) override {}
    double toNormalized(double plain) override { return (plain - minimum_) / (maximum_ - minimum_); }
    double fromNormalized(double normalized) override { return minimum_ + normalized * (maximum_ - minimum_); }
    int32_t getFlags() override { return 0; }
    int32_t getStepCount() override { return 0; }
    double getDefaultNormalized() override { return defaultValue_; }
    void getDisplayTextEx(double /*normalized*/, Core::IString* /*out*/, int32_t /*flags*/) override {}

    void setDisplayTextFunction(DisplayTextFunction function) { displayText_ = std::move(function); }

private:
    Core::CStringBufferd<64> name_;
    Core::CStringBufferd<64> internalName_;
    Core::CStringBufferd<64> unit_;
    int32_t spare_ = 0;
    float value_ = 0.0f;
    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
    float defaultValue_ = 0.0f;
    DisplayTextFunction displayText_;
};

}  // namespace Merra
