#pragma once

// The player's shots: dots that fly to the right carrying the chords that fired them; a shot
// hurts an enemy only when one of its chords has the enemy's name. The basic shot is coloured
// by the played root and sized by the number of notes; the universal shot flickers through the
// note colours.

#include "source/game/objects/Chord.h"
#include "source/game/objects/Star.h"

namespace Zapfield {

class Shot : public Star {
public:
    // A white dot of size 10 that never expires; chords must not be empty in the kinds below.
    Shot(CPoint position, CPoint direction, float speed, ChordList chords, bool followsWorldSpeed);

    // Moves by the game speed alone: the world speed does not slow shots, and they do not age.
    void onTimer(int ms) override;

    // The shot keeps its records alive for its flight.
    ChordList chords;
    int damage;
};

class BasicShot : public Shot {
public:
    // Coloured by the first chord's root, 3 pixels wider per note from 8.
    BasicShot(CPoint position, CPoint direction, float speed, ChordList chords);
};

class UniversalShot : public Shot {
public:
    UniversalShot(CPoint position, CPoint direction, float speed, ChordList chords);

    // A new random note colour at every update.
    void onTimer(int ms) override;
};

}  // namespace Zapfield
