#include "framework/IProcessContext.h"

namespace Ostra {

CProcessContext::CProcessContext(float** inputs_, int32_t inputChannelCount, float** outputs_,
                                 int32_t outputChannelCount, float** sidechain_, int32_t frames_)
    : inputs(inputs_),
      outputs(outputs_),
      sidechain(sidechain_),
      inputPairs(inputChannelCount / 2),
      outputPairs(outputChannelCount / 2),
      frames(frames_)
{
}

}  // namespace Ostra
