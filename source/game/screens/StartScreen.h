#pragma once

// The title screen: a starfield, a wobbling double title in a band, the pitch-bend picture and
// a menu the player steers with the wheel and activates with any note: start a game, open the
// high-score, credits or instruction window, switch the chord names' key layout, or close the
// game. A note closes an open window instead; notes closer than 600 ms count once.

#include <cstdint>

#include "source/game/engine/CBitmap.h"
#include "source/game/engine/DelayTimer.h"
#include "source/game/engine/IScene2D.h"
#include "source/game/highscore/WindowHighscore.h"
#include "source/game/objects/WindowCredits.h"
#include "source/game/objects/WindowInstruction.h"

namespace Zapfield {

class HeroMenu;
class Starfield;
class StartScreenWindow;
class TextMove;

class StartScreen : public core2D::IScene2D {
public:
    static constexpr int kMainItems = 5;
    static constexpr int kOptionItems = 3;
    static constexpr int64_t kNoteGuardMs = 600;
    static constexpr float kTitlePhaseRate = 0.0014117647f;

    StartScreen();
    ~StartScreen() override;

    // Resources on the first call; every call: the intro music, a fresh game state, the
    // "START GAME" selection.
    void start() override;
    // Ends the intro music.
    void stop() override;
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;
    // Note-ons (guarded) and pitch bends; every other message is ignored.
    void midiMessage(const uint8_t* message) override;

    bool resourcesPending;
    CBitmap* pitchbendPicture;
    CBitmap* keyLayoutPicture;
    SoundHandle introMusic;
    SoundHandle selectSound;
    SoundHandle moveSound;
    SoundHandle closeSound;
    Starfield* starfield;
    HeroMenu* menuShip;
    DelayTimer noteGuard;
    float titleShiftA;
    float titleShiftB;
    float titlePhase;
    float titlePhaseRate;
    bool mainMenu;
    int selectedItem;
    int previousItem;
    StartScreenWindow* activeWindow;
    WindowHighscore highscoreWindow;
    WindowCredits creditsWindow;
    WindowInstruction instructionWindow;
    TextMove* scroller;

private:
    void loadResources();
    // The action of the shown menu's item; an index outside the menu does nothing.
    void activate(int item);
    void openWindow(StartScreenWindow& window);
    void moveShipToOptions();
    void moveShipToMain();
    void onNote();
    void onPitchBend(uint8_t low, uint8_t high);
};

}  // namespace Zapfield
