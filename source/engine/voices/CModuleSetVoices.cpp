#include "source/engine/voices/CModuleSetVoices.h"

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

CQuorvelPreset* presetsOf(CModuleDispatcher* dispatcher)
{
    CQuorvel* core = dispatcher->getCore();
    return core ? core->getPresetHolder() : nullptr;
}

}  // namespace

int32_t CModuleSetVoices::ampEnvelopeIndex(int32_t amp)
{
    CQuorvelPreset* presets = presetsOf(dispatcher_);
    return (presets && amp >= 0 && amp < 4) ? presets->ampEnvelopeSource[amp] : amp;
}

int32_t CModuleSetVoices::filterEnvelopeIndex(int32_t filter)
{
    CQuorvelPreset* presets = presetsOf(dispatcher_);
    return (presets && filter >= 0 && filter < 4) ? presets->filterEnvelopeSource[filter] : -1;
}

void CModuleSetVoices::filterNoteOn(int32_t filter, voice_t* voice, int32_t frameOffset)
{
    if (CFilterModule* module = dispatcher_->getFilterModule(filter))
        module->noteOn(voice, frameOffset);
}

void CModuleSetVoices::filterRenderVoice(int32_t filter, voice_t* voice, float** buffer, int32_t frames)
{
    if (CFilterModule* module = dispatcher_->getFilterModule(filter))
        module->renderVoice(voice, buffer[0], buffer[1], frames);
}
