/*
 * Collects controls with their parameter numbers and walks the list to bind them to the current
 * oscillator.
 */
#include "source/editor/COscParameterSwitch.h"

#include "lib/Merra_CControl.h"
#include "source/editor/widgets/CModableKnob.h"

namespace Merra {

// Each add method fills one of the entry's two control pointers, so switchParameters tests both.
// The controls are not owned and must outlive the calls to it.
void COscParameterSwitch::addControl(CControl* control, int32_t parameterIndex)
{
    entries_.push_back({nullptr, control, parameterIndex});
}

void COscParameterSwitch::addModControl(CModableKnob* modControl, int32_t parameterIndex)
{
    entries_.push_back({modControl, nullptr, parameterIndex});
}

void COscParameterSwitch::switchParameters()
{
    for (const SwitchEntry& entry : entries_) {
        Ostra::IPluginParameter* parameter = getOscParameter(entry.parameterIndex);
        if (!parameter)
            continue;
        if (entry.control)
            entry.control->setParameter(parameter);
        if (entry.modControl)
            entry.modControl->setParameter(parameter);
    }
}

}  // namespace Merra
