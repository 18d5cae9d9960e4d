#pragma once

// A game for tests of its host: it writes down each call it gets, notes any call that starts
// while another is still running, and runs the test's hooks inside update and release.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "source/game/engine/IZapfield.h"

namespace gametest {

class RecordingGame : public Zapfield::IZapfield {
public:
    // Hands the game to the host's slot for it: the host's own game is released first.
    template <typename Host>
    static RecordingGame* installIn(Host& host)
    {
        if (host.game)
            host.game->release();
        auto* game = new RecordingGame();
        host.game = game;
        return game;
    }

    void init(Zapfield::IZapfieldHost* newHost) override
    {
        Inside inside(*this, "init");
        host = newHost;
    }
    void release() override
    {
        {
            Inside inside(*this, "release");
            if (onRelease)
                onRelease();
        }
        if (released)
            *released = true;
        delete this;
    }
    void update(int ms) override
    {
        Inside inside(*this, "update " + std::to_string(ms));
        if (onUpdate)
            onUpdate();
    }
    void draw(Zapfield::IDrawCallback* callback, int ms) override
    {
        Inside inside(*this, "draw " + std::to_string(ms));
        lastCallback = callback;
        if (onDraw)
            onDraw(callback);
    }
    void midiMessage(const uint8_t* m) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), "midi %02X %d %d %d", m[0], m[1], m[2], m[3]);
        Inside inside(*this, text);
    }

    std::vector<std::string> takeCalls()
    {
        std::lock_guard<std::mutex> held(lock_);
        std::vector<std::string> out;
        out.swap(calls_);
        return out;
    }
    // The calls of one kind ("update", "midi", ...), in order.
    std::vector<std::string> callsOf(const std::string& kind)
    {
        std::lock_guard<std::mutex> held(lock_);
        std::vector<std::string> out;
        for (const std::string& call : calls_)
            if (call.rfind(kind, 0) == 0)
                out.push_back(call);
        return out;
    }

    Zapfield::IZapfieldHost* host = nullptr;
    Zapfield::IDrawCallback* lastCallback = nullptr;
    std::function<void()> onUpdate;
    std::function<void()> onRelease;
    std::function<void(Zapfield::IDrawCallback*)> onDraw;
    // Set when the game is deleted.
    bool* released = nullptr;
    // Calls that began while another one ran.
    std::atomic<int> overlaps{0};

private:
    struct Inside {
        Inside(RecordingGame& g, std::string call) : game(g)
        {
            if (game.running_.fetch_add(1) != 0)
                ++game.overlaps;
            std::lock_guard<std::mutex> held(game.lock_);
            game.calls_.push_back(std::move(call));
        }
        ~Inside() { game.running_.fetch_sub(1); }
        RecordingGame& game;
    };

    std::atomic<int> running_{0};
    std::mutex lock_;
    std::vector<std::string> calls_;
};

}  // namespace gametest
