#pragma once

// The screen after the last life: the final score, and the high-score server's answer whether
// it is a new record, which decides where a note leads: back to the title or into the name
// entry. Without a server setting the answer is "no record"; without a usable answer the
// screen returns to the title after 10 s.

#include <atomic>
#include <cstdint>

#include "source/game/engine/IScene2D.h"

namespace Zapfield {

class GameOverScreen : public core2D::IScene2D {
public:
    static constexpr int kServerPort = 80;
    // Notes earlier than this after start are ignored, an answer or not.
    static constexpr int kNoteGuardMs = 300;
    static constexpr int kNoAnswerMs = 10000;
    static constexpr int kNoAnswer = -1;

    GameOverScreen();
    ~GameOverScreen() override;

    // The sound on the first call; every call: a fresh wait and one score check.
    void start() override;
    // Ends the music.
    void stop() override;
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;
    // A note-on after the guard with an answer: "START" for 0, "CONGRATS" for 1 or 2.
    void midiMessage(const uint8_t* message) override;

    // Asks the server about the game state's score; nothing waits for the reply.
    void requestScoreCheck();
    // The reply's first character minus "0", into result and the game state. A null user
    // pointer or an empty body changes nothing; the status is not looked at.
    static void onScoreCheckReply(void* user, int status, const char* body, int length);

    bool resourcesPending;
    int elapsed;
    // kNoAnswer until a reply arrived; 0 no record, 1 all-time, 2 weekly, any other digit is
    // no answer a note acts on. Written by the reply, which may come from another thread.
    std::atomic<int> result;
    SoundHandle gameOverSound;

private:
    bool hasUsableAnswer() const;
};

}  // namespace Zapfield
