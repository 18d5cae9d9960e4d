#include "source/game/objects/Countdown.h"

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/data/PowerUpTables.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/IDrawCallback.h"
#include "source/game/engine/IZapfieldHost.h"

namespace Zapfield {

namespace {

constexpr const char* kCountSoundPaths[Countdown::kSteps] = {
    "audio/speech/Count 3.wav",
    "audio/speech/Count 2.wav",
    "audio/speech/Count 1.wav",
    "audio/speech/Count 0.wav",
};
static_assert(Countdown::kSteps == kCountdownTextCount);

constexpr float kStepsPerMs = 0.002f;
constexpr int kTextColor = 1;
constexpr int kTextSize = 140;
constexpr CRect kTextArea{330, 90, 630, 230};

}  // namespace

Countdown::Countdown()
    : elapsed(0), step(0), lastStep(-1), steps(kSteps), running(false), countSounds{nullptr, nullptr, nullptr, nullptr}
{
}

Countdown::~Countdown() { freeSounds(); }

void Countdown::loadSounds()
{
    if (!host)
        return;
    freeSounds();
    for (int i = 0; i < kSteps; ++i)
        countSounds[i] = host->loadSound(kCountSoundPaths[i]);
}

void Countdown::freeSounds()
{
    for (SoundHandle& sound : countSounds) {
        if (sound && host)
            host->freeSound(sound);
        sound = nullptr;
    }
}

void Countdown::start()
{
    lastStep = -1;
    elapsed = 0;
    text.clear();
    running = true;
}

void Countdown::onTimer(int ms)
{
    if (!running)
        return;
    elapsed += ms;
    step = int(float(elapsed) * kStepsPerMs);
    if (step >= steps) {
        onFinished();
        return;
    }
    text = countdownTexts[step];
    if (step != lastStep) {
        // A missing sample is the host's to handle.
        if (host)
            host->playSound(countSounds[step], GameState::getInstance().soundVolume);
        lastStep = step;
    }
    core2D::Object2D::onTimer(ms);
}

void Countdown::draw(IDrawCallback* callback, int ms)
{
    if (!running)
        return;
    callback->setFontColor(palette[kTextColor]);
    callback->setFont(gameFont, kTextSize, 0);
    callback->drawString(text.c_str(), kTextArea, 0);
    core2D::Object2D::draw(callback, ms);
}

}  // namespace Zapfield
