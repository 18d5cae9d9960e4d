#pragma once

#include <atomic>
#include <cstdint>

#include "framework/IPluginParameter.h"
#include "platform/vst3/Parameter.h"

// Shows one framework parameter to a VST3 host: forwards values, texts and conversions to it,
// keeps the normalised value that the host reads back, and carries the editing flag that keeps
// the host's automation from overriding a value while the user drags it in the editor.
class OstraVST3Parameter : public vst3::Parameter {
public:
    // The framework parameter is not owned; the core keeps it alive as long as the wrapper lives.
    OstraVST3Parameter(Ostra::IPluginParameter* parameter, vst3::ParamID id, int32_t stepCount, bool bypass);

    // While editing, nothing changes; otherwise the value goes to the framework parameter, and
    // the value it took is the one the host reads back.
    bool setNormalized(vst3::ParamValue normalized) override;
    void toString(vst3::ParamValue normalized, vst3::String128 text) const override;
    // Reads a plain value and hands its normalised form to the framework parameter as well.
    bool fromString(const vst3::TChar* text, vst3::ParamValue& normalized) const override;
    vst3::ParamValue toPlain(vst3::ParamValue normalized) const override;
    vst3::ParamValue toNormalized(vst3::ParamValue plain) const override;

    // The value the host reads back, without touching the framework parameter.
    void storeValue(vst3::ParamValue normalized) { valueNormalized.store(normalized, std::memory_order_relaxed); }
    // The framework parameter's own normalised value.
    double getFrameworkValue() const { return parameter->getNormalized(); }
    Ostra::IPluginParameter* getFrameworkParameter() const { return parameter; }

    // The host sends the value it sent last, and the parameter still holds what that gave (a
    // stepped parameter holds its step, not the host's value).
    bool isRepeatedHostValue(vst3::ParamValue normalized) const;

    // Written on the editor's thread, read on the audio thread.
    void setEditing(bool state) { editing.store(state, std::memory_order_release); }
    bool isEditing() const { return editing.load(std::memory_order_acquire); }

private:
    // The framework's parameter contract: values from a host wrapper.
    static constexpr int32_t kOriginHost = 2;
    static constexpr int32_t kDisplayFlags = 12;

    std::atomic<bool> editing{false};
    std::atomic<vst3::ParamValue> lastHostValue{-1.0};
    Ostra::IPluginParameter* parameter;
};
