// The high-score name entry: the 500 ms lock, typing, deleting and ENTER as the name ends up,
// the select sound, the wheel's and the controller's grid positions, the blinking cursor and the
// layout of bars, keys and name cells.
#include "source/game/screens/EntryNameScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/NameEntryTables.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/SceneBench.h"

namespace entrynamescreentest {

using Zapfield::EntryNameScreen;
using Zapfield::GameState;

constexpr const char* kSounds[] = {"audio/music/hiscore.wav", "audio/sounds/AcceptEnd.wav",
                                   "audio/sounds/AcceptLetter.wav", "audio/sounds/Delete.wav",
                                   "audio/sounds/Select.wav"};
// Wheel values (data 2, data 1 = 0) that pick rows 0 to 5: 0.9 - 0.9 (256 d2) / 32768 times 6
// gives 0.51, 1.52, 2.7, 3.5, 4.51 and 5.4.
constexpr uint8_t kWheelForRow[] = {116, 92, 64, 45, 21, 0};

// Enters the name screen once in the constructor, so each test starts with empty cells and with
// input still locked.
class EntryNameScreenTest : public testing::Test {
protected:
    EntryNameScreenTest()
    {
        gametest::fillIndexedPalette();
        for (const char* sound : kSounds)
            bench.host.addSound(sound);
        screen = bench.add(new EntryNameScreen(), "ENTRY NAME", {"ENTRY COUNTRY"});
        bench.enter("ENTRY NAME");
    }

    // Past the lock: the update that finds 500 ms clears it.
    void unlock() { bench.update(16, 33); }
    // Places the selection by controller and wheel, as a player would. Rows 0 to 3 hold keys, 4 is
    // DELETE and 5 is ENTER.
    void moveTo(int row, int column)
    {
        // A column spans 13 controller values, so 13 x column is the first value of that column;
        // column 9 starts at 117.
        bench.send(0xB0, 7, uint8_t(13 * column));
        bench.send(0xE0, 0, kWheelForRow[row]);
    }
    void typeKeys(const std::string& keys)
    {
        // Each key has to be present in nameKeys, since its index there gives the row and column:
        // "U" is 20, so row 2, column 0.
        for (const char key : keys) {
            const int index = int(std::find(std::begin(Zapfield::nameKeys), std::end(Zapfield::nameKeys),
                                            std::string(1, key)) -
                                  std::begin(Zapfield::nameKeys));
            moveTo(index / 10, index % 10);
            bench.note();
        }
    }
    void pressDelete()
    {
        moveTo(EntryNameScreen::kDeleteRow, 0);
        bench.note();
    }
    // ENTER, then the paint that ends the entry.
    void pressEnter()
    {
        moveTo(EntryNameScreen::kEnterRow, 0);
        bench.note();
        gametest::RecordingDrawCallback ignored;
        screen->draw(&ignored, 16);
    }
    // Paints for the effect on the entry, not for the picture: drawing also writes the blinking
    // cursor into playerName.
    void paint()
    {
        gametest::RecordingDrawCallback ignored;
        screen->draw(&ignored, 16);
    }
    std::string name() const { return GameState::getInstance().playerName; }
    int sounds(const char* path) const { return bench.countOf(std::string("playSound ") + path + " 1"); }

    gametest::SceneBench bench;
    EntryNameScreen* screen = nullptr;
};

TEST_F(EntryNameScreenTest, EveryMessageIsIgnoredUntilTheUpdateThatFinds500Ms)
{
    EXPECT_EQ(name(), "________________");
    // 32 updates add up to 512 ms, yet the lock still holds, because an update tests the time
    // reached by the ones before it.
    bench.update(16, 32);
    EXPECT_EQ(screen->inputDelay, 512);
    // The same three messages are sent twice. In the first pass they must change nothing; the
    // update at its end lifts the lock, and in the second pass all three take effect.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "at 512 ms" : "after the next update");
        bench.note();
        bench.send(0xB0, 1, 127);
        bench.send(0xE0, 0, 0);
        EXPECT_EQ(screen->cursor, pass);
        EXPECT_EQ(screen->column, pass == 0 ? 0 : 9);
        EXPECT_EQ(screen->row, pass == 0 ? 2 : 5);
        EXPECT_EQ(sounds("audio/sounds/Select.wav"), 3 * pass) << "the first message, the column, the row";
        bench.update(16);
    }
    // Nothing has been painted yet, so the name holds the typed space and untouched cells but no
    // cursor character.
    EXPECT_EQ(name(), " _______________") << "the key under the cursor was a space";
}

TEST_F(EntryNameScreenTest, KeysAndActionsAsTheNameEndsUp)
{
    struct Row {
        const char* name;
        std::function<void()> script;
        std::string playerName;  // after ENTER
        int letters, deletes;    // sounds played
    };
    const Row rows[] = {
        {"the key before the first move is a space, then U",
         [this] {
             bench.note();
             bench.note();
         },
         " U", 2, 0},
        {"a seventeenth letter is ignored",
         [this] { typeKeys("ABCDEFGHIJKLMNOPQ"); }, "ABCDEFGHIJKLMNOP", 16, 0},
        {"DELETE at the start does nothing", [this] { pressDelete(); }, "", 0, 0},
        {"A B DELETE", [this] {
             // The paints put a cursor character behind the letters. DELETE must still remove the
             // "B" and not that character, and ENTER must not leave it in the name.
             typeKeys("AB");
             paint();
             pressDelete();
             paint();
         },
         "A", 2, 1},
        {"spaces stay", [this] { typeKeys(" 9 . "); }, " 9 . ", 5, 0},
        {"data bytes past 127 stay on the grid",
         [this] {
             // Both values are out of range: the column stops at 9 and the row at 0, which is the
             // key "J".
             bench.send(0xB0, 255, 255);
             bench.send(0xE0, 255, 255);
             bench.note();
         },
         "J", 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Leaving and entering again starts a fresh entry, which is locked once more and has to be
        // unlocked.
        bench.enter("ENTRY COUNTRY");
        bench.enter("ENTRY NAME");
        unlock();
        // Cleared after the unlocking, so the sound counts below belong to this row's script
        // alone.
        bench.host.log.clear();
        row.script();
        pressEnter();
        EXPECT_EQ(name(), row.playerName);
        EXPECT_EQ(sounds("audio/sounds/AcceptLetter.wav"), row.letters);
        EXPECT_EQ(sounds("audio/sounds/Delete.wav"), row.deletes);
        EXPECT_EQ(sounds("audio/sounds/AcceptEnd.wav"), 1);
        EXPECT_EQ(bench.current(), "ENTRY COUNTRY");
    }
}

TEST_F(EntryNameScreenTest, TheSelectSoundPlaysWhenTheColumnOrRowChanges)
{
    unlock();
    // 12 is the last value of column 0. The column does not change, but the first message counts
    // as a change from the blank key.
    bench.send(0xB0, 7, 12);
    EXPECT_EQ(sounds("audio/sounds/Select.wav"), 1) << "the first message after the lock";
    EXPECT_EQ(screen->column, 0);
    bench.send(0xB0, 7, 12);
    bench.send(0xB0, 7, 0);
    EXPECT_EQ(sounds("audio/sounds/Select.wav"), 1) << "within the column";
    bench.send(0xB0, 7, 13);
    EXPECT_EQ(screen->column, 1);
    EXPECT_EQ(sounds("audio/sounds/Select.wav"), 2);
    EXPECT_EQ(screen->currentKey, "V");
    // 64 gives 2.7, which is row 2, where the selection already stands. The note-off and the key
    // pressure that follow are not input for this screen.
    bench.send(0xE0, 0, 64);
    bench.send(0x80, 60, 0);
    bench.send(0xA0, 60, 10);
    EXPECT_EQ(sounds("audio/sounds/Select.wav"), 2) << "row 2 again, and messages the entry does not take";

    struct Wheel {
        uint8_t low, high;
        int row;
    };
    // The low byte adds very little: 127/127 gives about 0.02, still row 0, while 0/0 gives 5.4,
    // the last row.
    for (const Wheel& wheel : {Wheel{0, 0, 5}, Wheel{127, 127, 0}, Wheel{0, 64, 2}}) {
        bench.send(0xE0, wheel.low, wheel.high);
        EXPECT_EQ(screen->row, wheel.row) << int(wheel.low) << "/" << int(wheel.high);
    }
    for (int row = 0; row < 6; ++row) {
        moveTo(row, 3);
        EXPECT_EQ(screen->row, row);
        // The two action rows have no entry in the key table, so the key is compared for the first
        // four rows.
        if (row < 4) {
            EXPECT_EQ(screen->currentKey, Zapfield::nameKeys[10 * row + 3]);
        }
    }
}

TEST_F(EntryNameScreenTest, TheCursorBlinksInThePlaceOfTheNextCharacter)
{
    unlock();
    typeKeys("Q");
    struct Row {
        int blinkTimer;  // before a 1 ms update
        const char* name;
    };
    // The cursor shows while the timer is below 400 and is blank from there up to and including
    // 800. An update of 1 ms steps across each limit: 398 becomes 399, still shown, and 399
    // becomes 400, blank.
    for (const Row& row : {Row{398, "Q|______________"}, Row{399, "Q ______________"}, Row{798, "Q ______________"},
                           Row{799, "Q ______________"}, Row{0, "Q|______________"}}) {
        SCOPED_TRACE(row.blinkTimer);
        screen->blinkTimer = row.blinkTimer;
        bench.update(1);
        paint();
        EXPECT_EQ(name(), row.name);
    }
    // A full name puts the cursor past the sixteen cells, where it is not drawn.
    typeKeys("ABCDEFGHIJKLMNO");
    // Puts the timer in the visible half, so that a missing cursor is due to the full name and not
    // to the blink.
    screen->blinkTimer = 0;
    bench.update(1);
    gametest::RecordingDrawCallback recorded;
    screen->draw(&recorded, 16);
    EXPECT_EQ(name(), "QABCDEFGHIJKLMNO|");
    int cells = 0;
    // 280 is the top of the name cells and occurs in no other text's area, so this counts the
    // cells drawn.
    for (const std::string& text : gametest::styledTexts(recorded.calls))
        cells += text.find(" 280 ") != std::string::npos;
    EXPECT_EQ(cells, 16);
}

TEST_F(EntryNameScreenTest, TheScreenLaysOutBarsKeysActionsAndNameCells)
{
    unlock();
    // Column 7 puts the vertical bar at 190 + 40 x 7 = 470, and row 3 the horizontal one at 90 +
    // 25 x 3 = 165.
    moveTo(3, 7);
    screen->blinkTimer = 0;
    bench.update(1);
    gametest::RecordingDrawCallback recorded;
    screen->draw(&recorded, 16);
    EXPECT_EQ(gametest::filledRects(recorded.calls),
              (std::vector<std::string>{"470 90 510 190 colour 12", "0 165 779 190 colour 12"}));

    // The list is compared in drawing order: title, keys row by row, the two actions, then the
    // name cells.
    std::vector<std::string> expected = {"\"ENTER YOUR NAME\" 0 30 779 66 1 size 36 colour 15"};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 10; ++c)
            expected.push_back("\"" + Zapfield::nameKeys[10 * r + c] + "\" " + std::to_string(204 + 40 * c) + " " +
                               std::to_string(90 + 25 * r) + " " + std::to_string(244 + 40 * c) + " " +
                               std::to_string(115 + 25 * r) + " 0 size 20 colour 1");
    expected.push_back("\"[  DELETE  ]\" 0 190 779 215 1 size 20 colour 1");
    expected.push_back("\"[  ENTER  ]\" 0 215 779 240 1 size 20 colour 1");
    for (int i = 0; i < 16; ++i)
        expected.push_back(std::string("\"") + (i == 0 ? "|" : "_") + "\" " + std::to_string(200 + 25 * i) + " 280 " +
                           std::to_string(240 + 25 * i) + " 305 0 size 20 colour 1");
    EXPECT_EQ(gametest::styledTexts(recorded.calls), expected);

    // On the action rows the row bar marks the whole row.
    moveTo(EntryNameScreen::kEnterRow, 0);
    gametest::RecordingDrawCallback enter;
    screen->draw(&enter, 16);
    EXPECT_EQ(gametest::filledRects(enter.calls),
              (std::vector<std::string>{"190 90 230 190 colour 12", "0 215 779 240 colour 12"}));
}

TEST_F(EntryNameScreenTest, TheSoundsLoadOnceAndTheNameMusicPlaysOnUntilTheGameEnds)
{
    // Set after the constructor's visit has started the music at volume 1, so the second visit's
    // start can be told apart by its volume.
    GameState::getInstance().musicVolume = 0.5f;
    bench.enter("ENTRY COUNTRY");
    EXPECT_EQ(bench.countOf("playMusic (null) 0"), 0) << "the music plays into the country choice";
    bench.enter("ENTRY NAME");
    for (const char* sound : kSounds)
        EXPECT_EQ(bench.countOf(std::string("loadSound ") + sound), 1) << sound;
    EXPECT_EQ(bench.countOf("playMusic audio/music/hiscore.wav 1"), 1);
    EXPECT_EQ(bench.countOf("playMusic audio/music/hiscore.wav 0.5"), 1);
    // Leaving for the country choice did not stop the music; destroying the screens does, exactly
    // once, and frees the sounds.
    bench.scenes.clear();
    EXPECT_EQ(bench.countOf("playMusic (null) 0"), 1);
    for (const char* sound : kSounds)
        EXPECT_EQ(bench.countOf(std::string("freeSound ") + sound), 1) << sound;
}

}  // namespace entrynamescreentest
