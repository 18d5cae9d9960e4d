#pragma once

// One game screen in the process-wide scene list, as the game runs it: the fake host, the
// screen under its name, stand-ins under the names it may switch to, and the game state,
// palette and random numbers put back afterwards. MIDI goes to the current scene as the
// driver hands it over (status without channel), updates come in steps of a test's size.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "source/game/engine/SceneControl.h"
#include "support/game/FakeZapfieldHost.h"
#include "support/game/GameTestScopes.h"

namespace gametest {

// A scene that only counts its starts.
class StandInScene : public core2D::IScene2D {
public:
    void start() override { ++starts; }
    void stop() override {}
    void midiMessage(const uint8_t*) override {}
    int starts = 0;
};

class SceneBench {
public:
    SceneBench() { scenes.clear(); }
    ~SceneBench()
    {
        host.joinWorkers();
        scenes.clear();
        scenes.setHost(nullptr);
    }
    SceneBench(const SceneBench&) = delete;
    SceneBench& operator=(const SceneBench&) = delete;

    // Registers the screen and a stand-in under each other name; nothing is current yet.
    template <typename Screen>
    Screen* add(Screen* screen, const std::string& name, const std::vector<std::string>& others)
    {
        scenes.setHost(&host);
        scenes.addScene(screen, name);
        for (const std::string& other : others) {
            auto* standIn = new StandInScene();
            standIns.push_back(standIn);
            scenes.addScene(standIn, other);
        }
        return screen;
    }
    void enter(const std::string& name) { scenes.changeScene(name); }
    // The current scene's name, "" with none.
    std::string current() const
    {
        for (const auto& [name, scene] : scenes.scenes)
            if (scene == scenes.currentScene)
                return name;
        return "";
    }

    void send(uint8_t status, uint8_t data1, uint8_t data2)
    {
        const uint8_t message[4] = {status, data1, data2, 0};
        if (scenes.currentScene)
            scenes.currentScene->midiMessage(message);
    }
    void note() { send(0x90, 60, 100); }
    // Updates of ms each through the scene list, as the game's timer delivers them.
    void update(int ms, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            scenes.onTimer(ms);
    }
    int countOf(const std::string& entry) const { return int(std::count(host.log.begin(), host.log.end(), entry)); }

    PaletteScope palette;
    GameStateScope state;
    ScriptedGameRand rand;
    FakeZapfieldHost host;
    core2D::SceneControl& scenes = core2D::SceneControl::instance();
    std::vector<StandInScene*> standIns;
};

// The texts of a recorded paint as `"TEXT" left top right bottom align size S colour E`, with
// the font size and the colour entry in force (under fillIndexedPalette an entry's red byte).
inline std::vector<std::string> styledTexts(const std::vector<std::string>& calls)
{
    std::vector<std::string> texts;
    int size = -1, entry = -1;
    for (const std::string& call : calls) {
        void* font = nullptr;
        int style = 0;
        if (std::sscanf(call.c_str(), "setFont %p %d %d", &font, &size, &style) == 3)
            continue;
        if (std::sscanf(call.c_str(), "setFontColor %d", &entry) == 1)
            continue;
        if (call.rfind("drawString ", 0) == 0)
            texts.push_back(call.substr(11) + " size " + std::to_string(size) + " colour " + std::to_string(entry));
    }
    return texts;
}

// The filled rectangles of a recorded paint as `left top right bottom colour E`.
inline std::vector<std::string> filledRects(const std::vector<std::string>& calls)
{
    std::vector<std::string> rects;
    int entry = -1;
    for (const std::string& call : calls) {
        if (std::sscanf(call.c_str(), "setFillColor %d", &entry) == 1)
            continue;
        if (call.rfind("drawRect ", 0) == 0 && call.size() > 11 && call.compare(call.size() - 2, 2, " 0") == 0)
            rects.push_back(call.substr(9, call.size() - 11) + " colour " + std::to_string(entry));
    }
    return rects;
}

}  // namespace gametest
