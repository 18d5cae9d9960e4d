#include "CoreProcessTestSupport.h"

#include <cmath>

namespace enginetest {

void TestSignalSource::render(void* context, CModuleDispatcher& dispatcher, voice_t* /*voice*/, int32_t frames)
{
    auto* source = static_cast<TestSignalSource*>(context);
    CFXManager* fx = dispatcher.getFXManager();
    for (int32_t b = 0; b < CFXManager::kNumBuses; ++b) {
        if (source->busInput[b] == 0.0f)
            continue;
        float** pair = fx->getBusInputBuffer(b);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i)
                pair[c][i] += source->busInput[b];
    }
    for (int32_t c = 0; c < CModuleDispatcher::kNumChannels; ++c) {
        float* channel = dispatcher.getChannel(c);
        for (int32_t i = 0; i < frames; ++i) {
            const double t = double(source->framesRendered + i) / 44100.0;
            const bool sine = source->sineHz > 0.0 && c < 2;
            channel[i] += sine ? float(std::sin(2.0 * M_PI * source->sineHz * t)) : source->engineChannel[c];
        }
    }
    source->framesRendered += frames;
}

void TestSignalSource::attach(EngineTestHarness& engine)
{
    engine.startNote(0, 60, 32);
    engine.dispatcher().setVoiceRenderHook(&TestSignalSource::render, this);
}

}  // namespace enginetest
