#pragma once

// The play screen's status display: the last shot's name, the wave or boss progress and the
// score along the top; energy, lives, bombs, the running power-up and the gun's heat along the
// bottom. It reads the game state on every paint and keeps only the shot's name and its blinks.
// It takes no lock of its own: the game host serialises the chord callback that sets the shot
// with the ticks and paints.

#include <string>

#include "source/game/engine/Object2D.h"
#include "source/game/objects/Chord.h"

namespace Zapfield {

class Display : public core2D::Object2D {
public:
    Display();

    // The name of the first chord; chords is not empty.
    void setShot(ChordList chords);
    void clearShot() { shotName.clear(); }
    // Flashes the cell at the game state's energy: called just before the caller lowers it.
    void flashEnergy();
    // No flash until the next flashEnergy.
    void stopFlash() { flashTime = kFlashDone; }

    // The energy colour and the low-energy blink.
    void onTimer(int ms) override;
    // The lost-cell flash and the overheat blink advance here, with the paints.
    void draw(IDrawCallback* callback, int ms) override;

    // The play screen's names.
    void showChords(ChordList chords) { setShot(std::move(chords)); }
    void showHit() { flashEnergy(); }
    void prepare() { stopFlash(); }
    void reset() { clearShot(); }

    static constexpr float kFlashDone = 999999.0f;

    std::string shotName;
    // Low, middle and high energy.
    CColor energyColors[3];
    const CColor* energyColor;
    int blinkTime;
    int blinkPeriod;
    // False in the dark half of the low-energy blink.
    bool energyShown;
    // The flash runs while this is below 30.
    float flashTime;
    float flashPhase;
    float flashSpeed;
    // Position in the 200 ms overheat blink.
    int heatBlinkTime;

private:
    void drawEnergy(IDrawCallback* callback);
    void drawLives(IDrawCallback* callback);
    void drawTopLine(IDrawCallback* callback);
    void drawProgress(IDrawCallback* callback);
    void drawPowerUp(IDrawCallback* callback);
    void drawBombs(IDrawCallback* callback);
};

}  // namespace Zapfield
