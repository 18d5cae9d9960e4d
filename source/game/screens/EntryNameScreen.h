#pragma once

// The high-score name entry, steered with MIDI alone: a controller picks the key grid's column,
// the pitch wheel its row, a note-on presses the key under the cursor. Rows 0 to 3 type one of
// 40 keys, row 4 deletes, row 5 ends the entry. The name, up to 16 characters, is edited in the
// game state's playerName, "_" marking free places and a blinking "|" the cursor.

#include <cstdint>
#include <string>

#include "source/game/engine/IScene2D.h"

namespace Zapfield {

class EntryNameScreen : public core2D::IScene2D {
public:
    static constexpr int kNameLength = 16;
    static constexpr int kColumns = 10;
    static constexpr int kRows = 6;
    static constexpr int kDeleteRow = 4;
    static constexpr int kEnterRow = 5;
    // Every message is ignored this long after start.
    static constexpr int kInputDelayMs = 500;
    static constexpr int kBlinkPeriodMs = 800;

    EntryNameScreen();
    // Also stops the name music.
    ~EntryNameScreen() override;

    // Sounds on the first call; every call: sixteen free places, the cursor at the start, the
    // keys locked for 500 ms, the name music.
    void start() override;
    // The name music plays on into the country choice.
    void stop() override {}
    void onTimer(int ms) override;
    // Ends the entry instead once ENTER was pressed.
    void draw(IDrawCallback* callback, int ms) override;
    void midiMessage(const uint8_t* message) override;

    // Replaces the character at the position; just past the end it appends.
    void setNameChar(int position, char character);
    void drawKeyGrid(IDrawCallback* callback);

    bool resourcesPending;
    float columnPosition;  // 0 to just under 1
    float rowPosition;     // about 0 to 0.9
    // Characters typed: where the next one goes.
    int cursor;
    int column;
    int previousColumn;
    int row;
    int previousRow;
    int inputDelay;
    int blinkTimer;
    int blinkPhase;
    bool inputLocked;
    bool done;
    bool active;
    std::string currentKey;
    SoundHandle nameMusic;
    SoundHandle acceptEndSound;
    SoundHandle acceptLetterSound;
    SoundHandle deleteSound;
    SoundHandle selectSound;

private:
    void loadResources();
    void pressKey();
    void followCursor();
    void finishEntry();
    void playSound(SoundHandle sound);
};

}  // namespace Zapfield
