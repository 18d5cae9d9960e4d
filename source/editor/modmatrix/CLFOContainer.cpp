#include "source/editor/modmatrix/CLFOContainer.h"

#include <cstring>

namespace Merra {

CLFOContainer::CLFOContainer(CFrame* frame, CQuorvel* core, int32_t index)
    : CViewContainer(CRect(0, 0, kWidth, kHeight), frame), core_(core), index_(index)
{
    setTransparency(true);
}

bool CLFOContainer::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CLFOContainer") == 0) || CViewContainer::isTypeOf(className);
}

}  // namespace Merra
