/*
 * Gives the parameter its fixed name texts and hands each display-text request, normalized value
 * unchanged, to the installed function when there is one.
 */
#include "source/editor/widgets/CEnvDummyParameter.h"

namespace Merra {

CEnvDummyParameter::CEnvDummyParameter()
{
    name_.set("ENVELOPE MODE");
    internalName_.set("NPOINT_ENV_LOOP_MODE");
    unit_.set("");
}

void CEnvDummyParameter::getDisplayText(double normalized, Core::IString* out)
{
    if (displayText_) {
        displayText_(normalized, out);
        return;
    }
    getDisplayTextEx(fromNormalized(normalized), out, 0);
}

}  // namespace Merra
