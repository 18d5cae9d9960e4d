#pragma once

#include <cstdint>

namespace Ostra {
class IPluginParameter;
}

class CQuorvel;
class CQuorvelParam;
struct mod_target_t;

namespace Merra {

// The control side of a modulatable parameter: the parameter and its modulation target, and
// the value the control shows as the modulated position, read from the target's amounts. GUI
// thread; the audio thread writes the amounts, the posted peaks and the outside per-voice values
// as relaxed atomics without a lock, and a peak posted between the read and its consumption is
// lost for one poll.
class IModControl {
public:
    static constexpr int32_t kVoices = 80;
    // Bit 0 of calcModulatedValue's flags: show the amounts shown last, read nothing new.
    static constexpr int32_t kUseLastShown = 1;

    explicit IModControl(CQuorvelParam* hostParam = nullptr);
    // Both or neither: a target without a parameter object binds nothing.
    IModControl(mod_target_t* target, Ostra::IPluginParameter* paramObject);
    virtual ~IModControl() = default;

    // True when new values were stored; false with nothing bound or while a preset loads.
    virtual bool calcModulatedValue(int32_t flags);
    // The modulated position is visibly (by a thousandth) away from the base.
    virtual bool hasModulationChanged();

    // A direct binding; the target must not be null.
    void setModTarget(mod_target_t* target, Ostra::IPluginParameter* paramObject);
    void setParameter(CQuorvelParam* hostParam);
    // An outside array of 80 per-voice values shown instead of the target's own; additive
    // tells which amount they stand for.
    void setVoiceValueSource(float* values, bool additive);
    // The owner passes every message it receives.
    void handleNotify(const char* message);
    // Base and modulated value at the parameter's value, no modulation.
    void resetModulatedValue();
    void setIdleMode(int32_t mode) { idleMode = mode; }

    CQuorvelParam* getHostParam() const { return hostParam; }
    Ostra::IPluginParameter* getParamObject() const { return paramObject; }
    mod_target_t* getModControlTarget() const { return target; }
    CQuorvel* getModControlCore() const { return core; }
    float getBaseValue() const { return baseValue; }
    float getModulatedValue() const { return modulatedValue; }
    float getAdditiveAmount() const { return additiveAmount; }
    float getScaledAmount() const { return scaledAmount; }
    bool isPresetLoading() const { return presetLoading; }

protected:
    // The bound parameter: the host parameter first.
    Ostra::IPluginParameter* boundParameter() const;

    CQuorvelParam* hostParam = nullptr;
    Ostra::IPluginParameter* paramObject = nullptr;
    CQuorvel* core = nullptr;
    mod_target_t* target = nullptr;
    float* voiceValues = nullptr;  // not owned
    bool voiceValuesAdditive = false;
    int32_t idleMode = -1;
    bool presetLoading = false;
    float baseValue = 0.0f;
    float additiveAmount = 0.0f;
    float scaledAmount = 0.0f;
    float modulatedValue = 0.0f;

private:
    void readPerVoiceTarget(float& additive, float& scaled);
    void readGlobalTarget(float& additive, float& scaled);
};

}  // namespace Merra
