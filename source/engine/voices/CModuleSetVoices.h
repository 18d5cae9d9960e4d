#pragma once

#include <cstdint>

#include "source/engine/voices/IVoiceModules.h"

class CModuleDispatcher;

// The per-voice operations as the dispatcher's own module set answers them: the modules whose
// classes are built take their calls, the others keep the neutral answers of IVoiceModules.
class CModuleSetVoices : public IVoiceModules {
public:
    explicit CModuleSetVoices(CModuleDispatcher* dispatcher) : dispatcher_(dispatcher) {}

    int32_t ampEnvelopeIndex(int32_t amp) override;
    int32_t filterEnvelopeIndex(int32_t filter) override;
    void filterNoteOn(int32_t filter, voice_t* voice, int32_t frameOffset) override;
    void filterRenderVoice(int32_t filter, voice_t* voice, float** buffer, int32_t frames) override;

private:
    CModuleDispatcher* dispatcher_;
};
