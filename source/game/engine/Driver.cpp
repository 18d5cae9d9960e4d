#include "source/game/engine/Driver.h"

#include <cstring>

#include "source/game/engine/IZapfieldHost.h"
#include "source/game/engine/SceneControl.h"

namespace core2D {

namespace {

constexpr const char* kDriverFontPath = "fonts/8-bit_pusab.ttf";
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;

}  // namespace

Driver::Driver() : sceneControl(&SceneControl::instance()) {}

Driver::~Driver() { releaseDriver(); }

void Driver::init(Zapfield::IZapfieldHost* newHost)
{
    host = newHost;
    if (sceneControl)
        sceneControl->setHost(host);
    if (host)
        font = host->loadFont(kDriverFontPath);
}

void Driver::update(int ms)
{
    if (sceneControl)
        sceneControl->onTimer(ms);
}

void Driver::draw(Zapfield::IDrawCallback* callback, int ms)
{
    if (sceneControl)
        sceneControl->draw(callback, ms);
}

void Driver::midiMessage(const uint8_t* message)
{
    uint8_t bytes[4];
    std::memcpy(bytes, message, sizeof(bytes));
    bytes[0] &= 0xF0;
    if (bytes[0] == kNoteOn && (bytes[2] & 0x7F) == 0)
        bytes[0] = kNoteOff;
    if (sceneControl && sceneControl->currentScene)
        sceneControl->currentScene->midiMessage(bytes);
}

void Driver::releaseDriver()
{
    if (sceneControl && sceneControl->currentScene)
        sceneControl->currentScene->stop();
    if (font && host)
        host->freeFont(font);
    sceneControl = nullptr;
    font = nullptr;
}

}  // namespace core2D
