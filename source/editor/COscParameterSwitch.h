#pragma once

#include <cstdint>
#include <vector>

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CControl;
class CModableKnob;

// Rebinds an oscillator editor's controls to the parameters of the oscillator it shows now. A
// mix-in beside the overlay: the editor lists its controls with their parameter numbers and
// answers each number with its current oscillator's parameter. GUI thread.
class COscParameterSwitch {
public:
    struct SwitchEntry {
        CModableKnob* modControl = nullptr;
        CControl* control = nullptr;
        int32_t parameterIndex = 0;
    };

    virtual ~COscParameterSwitch() = default;

    // Rebinds every listed control whose parameter the current oscillator has; the others keep
    // their binding. Called whenever the oscillator changes.
    virtual void switchParameters();
    // The current oscillator's parameter of that number; null when it has none.
    virtual Ostra::IPluginParameter* getOscParameter(int32_t index) = 0;

    void addControl(CControl* control, int32_t parameterIndex);
    void addModControl(CModableKnob* modControl, int32_t parameterIndex);

    const std::vector<SwitchEntry>& getEntries() const { return entries_; }

private:
    std::vector<SwitchEntry> entries_;
};

}  // namespace Merra
