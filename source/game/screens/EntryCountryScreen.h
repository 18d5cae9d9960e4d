#pragma once

// The last step of the high-score entry: the player scrolls the 89 countries with the pitch
// wheel, each with its flag, and a note-on submits name, score and the selected country to the
// high-score server. When the server accepts, the next update returns to the title, which then
// shows the high-score table. Every note-on submits again; nothing times out.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "source/game/engine/CBitmap.h"
#include "source/game/engine/IScene2D.h"
#include "source/game/highscore/HighscoreCodec.h"

namespace Zapfield {

// One row of the country list.
struct CountryEntry {
    int number;
    // The flag's place in the flag strip.
    float flagX;
    float flagY;
    std::string name;
};

class EntryCountryScreen : public core2D::IScene2D {
public:
    static constexpr int kServerPort = 80;
    static constexpr float kFlagHeight = 26;
    // List positions per ms at full speed.
    static constexpr double kScrollRate = 0.05;

    EntryCountryScreen();
    ~EntryCountryScreen() override;

    // Resources and the list on the first call; every call: "ALBANIA" selected. The speed
    // carries over from the last visit.
    void start() override;
    // The name music plays on.
    void stop() override {}
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;
    // Note-ons submit, the wheel sets the speed; every other message is ignored.
    void midiMessage(const uint8_t* message) override;

    void buildCountryList();
    // playerName, the score and the selected country, coded, to the server; nothing waits.
    void submitScore();
    // A body beginning with "0" is recorded for the next update; any other reply, a null user
    // pointer or an empty body changes nothing. The status is not looked at.
    static void onScoreSaveReply(void* user, int status, const char* body, int length);
    // The entry under the selection bar.
    int selectedIndex() const { return int(position); }

    SoundHandle selectSound;
    SoundHandle acceptEndSound;
    CBitmap* flagStrip;
    std::vector<CountryEntry> countryList;
    ScoreCoder coder;
    bool resourcesPending;
    bool active;
    float speed;     // -1 to 1
    float position;  // 0 to 88
    int previousIndex;
    // Set by an accepting reply, which may come from another thread; taken by the next update.
    std::atomic<bool> scoreAccepted;

private:
    void loadResources();
    void drawRows(IDrawCallback* callback, int selected);
};

}  // namespace Zapfield
