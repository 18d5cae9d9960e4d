/*
 * Runs a test's callback inside the dispatcher's render step, and builds on that a source of
 * constants or a sine. The oscillator starts a voice, gives it a two-entry program and installs
 * itself as the dispatcher's voice modules; that voice then calls the callback, while others
 * render as usual. The harness must outlive both, since its dispatcher is held by reference.
 */
#include "CoreProcessTestSupport.h"

#include <cmath>
#include <utility>

namespace enginetest {

SoundingOscillator::SoundingOscillator(EngineTestHarness& engine, Sound sound)
    : CModuleSetVoices(&engine.dispatcher()), dispatcher_(engine.dispatcher()), sound_(std::move(sound))
{
    program_[0].kind = kEntryOscillator;
    program_[0].buffer = buffer_;
    program_[1].kind = kEntryEnd;
    voice_ = engine.startNote(0, 60, 32);
    if (!voice_) {
        ADD_FAILURE() << "no voice for the sounding oscillator";
        return;
    }
    voice_->routeBlock = program_;
    dispatcher_.setVoiceModules(this);
}

SoundingOscillator::~SoundingOscillator()
{
    // The voice may render on without the program, as a voice without a routing block does.
    if (voice_ && voice_->routeBlock == program_)
        voice_->routeBlock = nullptr;
    dispatcher_.setVoiceModules(nullptr);
}

void SoundingOscillator::renderOscillatorVoice(int32_t oscillator, voice_t* voice, float** buffer, int32_t frames)
{
    if (voice == voice_)
        sound_(dispatcher_, frames);
    else
        CModuleSetVoices::renderOscillatorVoice(oscillator, voice, buffer, frames);
}

void TestSignalSource::render(CModuleDispatcher& dispatcher, int32_t frames)
{
    CFXManager* fx = dispatcher.getFXManager();
    for (int32_t b = 0; b < CFXManager::kNumBuses; ++b) {
        if (busInput[b] == 0.0f)
            continue;
        float** pair = fx->getBusInputBuffer(b);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i)
                pair[c][i] += busInput[b];
    }
    for (int32_t c = 0; c < CModuleDispatcher::kNumChannels; ++c) {
        float* channel = dispatcher.getChannel(c);
        for (int32_t i = 0; i < frames; ++i) {
            // Time runs on from the frames already rendered, so the sine has no jump between
            // sub-blocks.
            const double t = double(framesRendered + i) / 44100.0;
            const bool sine = sineHz > 0.0 && c < 2;
            channel[i] += sine ? float(std::sin(2.0 * M_PI * sineHz * t)) : engineChannel[c];
        }
    }
    framesRendered += frames;
}

void TestSignalSource::attach(EngineTestHarness& engine)
{
    // Without the reset, the assignment would build the new oscillator first and destroy the old
    // one afterwards, whose destructor would then uninstall the modules just set.
    oscillator_.reset();  // a voice of its own again; the last one's program goes first
    oscillator_ = std::make_unique<SoundingOscillator>(
        engine, [this](CModuleDispatcher& dispatcher, int32_t frames) { render(dispatcher, frames); });
}

}  // namespace enginetest
