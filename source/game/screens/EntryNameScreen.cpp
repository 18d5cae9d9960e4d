/*
 * Edits the player's name from MIDI input and hands it to the country choice. midiMessage turns
 * controller and wheel into positions, followCursor turns those into a key cell, and pressKey acts
 * on that cell at the name's cursor. onTimer runs the input lock and the blinking. draw writes the
 * blinking cursor into the shared playerName itself, so the name is fit for use only after
 * finishEntry has cut it, which draw calls once ENTER has set done.
 */
#include "source/game/screens/EntryNameScreen.h"

#include <algorithm>
#include <string>

#include "source/game/data/GameState.h"
#include "source/game/data/GameTexts.h"
#include "source/game/data/NameEntryTables.h"
#include "source/game/engine/IZapfieldHost.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/screens/ScreenDrawing.h"

namespace Zapfield {

namespace {

constexpr const char* kNameMusic = "audio/music/hiscore.wav";
constexpr const char* kAcceptEndSound = "audio/sounds/AcceptEnd.wav";
constexpr const char* kAcceptLetterSound = "audio/sounds/AcceptLetter.wav";
constexpr const char* kDeleteSound = "audio/sounds/Delete.wav";
constexpr const char* kSelectSound = "audio/sounds/Select.wav";
constexpr char kFreePlace = '_';
constexpr char kCursorGlyph = '|';
constexpr float kStartRowPosition = 0.45f;
// With six rows, 6 * 0.9 = 5.4 selects row 5, so the wheel's lowest point reaches ENTER.
constexpr float kLowestRowPosition = 0.9f;
constexpr float kWheelRange = 32768.0f;
constexpr float kControllerRange = 128.0f;
constexpr int kBarEntry = 12;
constexpr int kKeyEntry = 1;
constexpr int kKeySize = 20;

}  // namespace

EntryNameScreen::EntryNameScreen()
    : resourcesPending(true), columnPosition(0), rowPosition(kStartRowPosition), cursor(0), column(0),
      previousColumn(-1), row(2), previousRow(-1), inputDelay(0), blinkTimer(0), blinkPhase(0), inputLocked(true),
      done(false), active(false), currentKey(" "), nameMusic(nullptr), acceptEndSound(nullptr),
      acceptLetterSound(nullptr), deleteSound(nullptr), selectSound(nullptr)
{
}

EntryNameScreen::~EntryNameScreen()
{
    if (resourcesPending || !host)
        return;
    // The music may still be playing after this screen was left, so it is stopped before its sound
    // is freed.
    host->playMusic(nullptr, 0);
    for (SoundHandle sound : {nameMusic, acceptEndSound, acceptLetterSound, deleteSound, selectSound})
        host->freeSound(sound);
}

void EntryNameScreen::loadResources()
{
    nameMusic = host->loadSound(kNameMusic);
    acceptEndSound = host->loadSound(kAcceptEndSound);
    acceptLetterSound = host->loadSound(kAcceptLetterSound);
    deleteSound = host->loadSound(kDeleteSound);
    selectSound = host->loadSound(kSelectSound);
    resourcesPending = false;
}

void EntryNameScreen::start()
{
    active = false;
    if (!host)
        return;
    if (resourcesPending)
        loadResources();
    GameState& state = GameState::getInstance();
    state.playerName.assign(kNameLength, kFreePlace);
    columnPosition = 0;
    rowPosition = kStartRowPosition;
    inputDelay = 0;
    inputLocked = true;
    currentKey = " ";
    blinkTimer = 0;
    blinkPhase = 0;
    cursor = 0;
    // No cell has the index -1, so the first message accepted after the lock plays the select
    // sound wherever it points.
    previousColumn = -1;
    previousRow = -1;
    column = 0;
    row = 2;
    done = false;
    host->playMusic(nameMusic, state.musicVolume);
    active = true;
}

void EntryNameScreen::onTimer(int ms)
{
    if (done || !active)
        return;
    // The lock opens in the update after the delay is reached: with steps of 100 ms, five updates
    // count to 500 and the sixth unlocks.
    if (inputDelay < kInputDelayMs)
        inputDelay += ms;
    else
        inputLocked = false;
    blinkTimer += ms;
    if (blinkTimer < kBlinkPeriodMs / 2)
        blinkPhase = 0;
    else if (blinkTimer < kBlinkPeriodMs)
        blinkPhase = 1;
    else
        blinkTimer -= kBlinkPeriodMs;
    Object2D::onTimer(ms);
}

void EntryNameScreen::midiMessage(const uint8_t* message)
{
    if (inputLocked)
        return;
    switch (message[0]) {
    // The key is pressed before followCursor runs, so a note acts on the cell chosen by earlier
    // messages.
    case 0x90: pressKey(); break;
    case 0xE0:
        // The wheel runs against the rows: fully down gives 0.9 and row 5, the centre gives 0.45
        // and row 2, fully up gives about 0.004 and row 0.
        rowPosition = kLowestRowPosition - kLowestRowPosition * float(message[1] + 256 * message[2]) / kWheelRange;
        break;
    // Dividing by 128 keeps the value 127 below 1: 0.992 * 10 gives column 9, while 64 gives
    // column 5.
    case 0xB0: columnPosition = float(message[2]) / kControllerRange; break;
    default: return;
    }
    followCursor();
}

// The current row's action, with the key chosen before this message.
void EntryNameScreen::pressKey()
{
    if (row == kEnterRow) {
        // Only a mark: the name is finished and the scene changed by the next draw.
        done = true;
    } else if (row == kDeleteRow) {
        if (cursor == 0)
            return;
        playSound(deleteSound);
        // The cursor's own place becomes free and the cursor steps back. The deleted letter needs
        // no clearing, because the next draw writes the cursor over it.
        setNameChar(cursor, kFreePlace);
        --cursor;
    } else {
        // A full name takes no more letters; it can still be shortened or accepted.
        if (cursor == kNameLength)
            return;
        playSound(acceptLetterSound);
        setNameChar(cursor, currentKey[0]);
        ++cursor;
    }
}

void EntryNameScreen::followCursor()
{
    // Data bytes above 127 would point past the grid.
    column = std::clamp(int(float(kColumns) * columnPosition), 0, kColumns - 1);
    row = std::clamp(int(float(kRows) * rowPosition), 0, kRows - 1);
    if (column != previousColumn || row != previousRow) {
        playSound(selectSound);
        previousColumn = column;
        previousRow = row;
    }
    // The index runs row by row: row 2, column 3 is key 23. On DELETE and ENTER the last key
    // stays, since nameKeys is indexed for rows 0 to 3 alone and pressKey does not use the key
    // there.
    if (row < kDeleteRow)
        currentKey = nameKeys[kColumns * row + column];
}

void EntryNameScreen::playSound(SoundHandle sound)
{
    if (host)
        host->playSound(sound, GameState::getInstance().soundVolume);
}

void EntryNameScreen::setNameChar(int position, char character)
{
    std::string& name = GameState::getInstance().playerName;
    if (position >= 0 && size_t(position) < name.size())
        name[size_t(position)] = character;
    else if (size_t(position) == name.size())
        name.push_back(character);
}

void EntryNameScreen::finishEntry()
{
    std::string& name = GameState::getInstance().playerName;
    // Drops the free places and the cursor glyph that draw left behind: with five letters typed,
    // only the first five characters stay.
    name.resize(std::min(name.size(), size_t(cursor)));
    playSound(acceptEndSound);
    core2D::SceneControl::instance().changeScene(sceneEntryCountry);
}

void EntryNameScreen::draw(IDrawCallback* callback, int ms)
{
    if (!active)
        return;
    if (done) {
        finishEntry();
        return;
    }
    drawText(callback, "ENTER YOUR NAME", CRect{0, 30, 779, 66}, 36, 15, kAlignCentre);
    const float columnLeft = 190 + 40 * float(column);
    fillRect(callback, CRect{columnLeft, 90, columnLeft + 40, 190}, kBarEntry);
    const float rowTop = 90 + 25 * float(row);
    fillRect(callback, CRect{0, rowTop, 779, rowTop + 25}, kBarEntry);
    drawKeyGrid(callback);
    // Written into the stored name, not just on screen. With 16 letters typed this appends a 17th
    // character, which the loop below does not draw and finishEntry cuts off.
    setNameChar(cursor, blinkPhase == 0 ? kCursorGlyph : ' ');
    const std::string& name = GameState::getInstance().playerName;
    for (size_t i = 0; i < name.size() && i < size_t(kNameLength); ++i) {
        const float left = 200 + 25 * float(i);
        callback->drawString(std::string(1, name[i]).c_str(), CRect{left, 280, left + 40, 305}, kAlignLeft);
    }
    Object2D::draw(callback, ms);
}

// Leaves the font as the name's cells use it.
void EntryNameScreen::drawKeyGrid(IDrawCallback* callback)
{
    callback->setFontColor(palette[kKeyEntry]);
    callback->setFont(gameFont, kKeySize, 0);
    for (int r = 0; r < kDeleteRow; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const float left = 204 + 40 * float(c), top = 90 + 25 * float(r);
            callback->drawString(nameKeys[kColumns * r + c].c_str(), CRect{left, top, left + 40, top + 25}, kAlignLeft);
        }
    callback->drawString("[  DELETE  ]", CRect{0, 190, 779, 215}, kAlignCentre);
    callback->drawString("[  ENTER  ]", CRect{0, 215, 779, 240}, kAlignCentre);
}

}  // namespace Zapfield
