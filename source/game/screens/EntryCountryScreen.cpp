/*
 * Lets the player scroll a country list with the pitch wheel and sends the score with the chosen
 * country. The wheel only sets a speed; onTimer turns speed and time into a position, and its
 * whole part is the row that drawing, sound and submitting all use. The server's reply sets
 * nothing but an atomic flag, which the next onTimer takes, so the scene changes inside the update
 * and not in the reply handler.
 */
#include "source/game/screens/EntryCountryScreen.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "source/game/data/GameState.h"
#include "source/game/data/GameTexts.h"
#include "source/game/data/NameEntryTables.h"
#include "source/game/engine/IZapfieldHost.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/screens/ScreenDrawing.h"

namespace Zapfield {

namespace {

constexpr const char* kSelectSound = "audio/sounds/Select.wav";
constexpr const char* kAcceptEndSound = "audio/sounds/AcceptEnd.wav";
constexpr const char* kFlagStrip = "images/flags.png";
constexpr float kLastPosition = float(kCountryCount - 1);
constexpr float kWheelRange = 32768.0f;
// Rows shown above and below the selection bar.
constexpr int kRowsAbove = 3;
constexpr int kRowsBelow = 4;
constexpr float kBarTop = 168;
constexpr float kRowHeight = 26;
constexpr float kOpaque = 255;

}  // namespace

EntryCountryScreen::EntryCountryScreen()
    : selectSound(nullptr), acceptEndSound(nullptr), flagStrip(nullptr), resourcesPending(true), active(false),
      speed(0), position(0), previousIndex(0), scoreAccepted(false)
{
}

EntryCountryScreen::~EntryCountryScreen()
{
    if (resourcesPending || !host)
        return;
    // Freed here because loadResources is the one place that loads them; before it has run there
    // is nothing to give back.
    host->freeSound(selectSound);
    host->freeSound(acceptEndSound);
    host->freeBitmap(flagStrip);
}

void EntryCountryScreen::loadResources()
{
    selectSound = host->loadSound(kSelectSound);
    acceptEndSound = host->loadSound(kAcceptEndSound);
    flagStrip = host->loadBitmap(kFlagStrip);
    buildCountryList();
    resourcesPending = false;
}

void EntryCountryScreen::buildCountryList()
{
    countryList.clear();
    for (int n = 0; n < kCountryCount; ++n) {
        std::string name = countryNames[n];
        // The character goes through unsigned char because toupper is undefined for negative
        // values, which a plain char can hold for letters outside ASCII.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        // Flags lie one below the other in the strip, 26 high, in the order of the names: entry 3
        // starts at y 78.
        countryList.push_back(CountryEntry{n, 0.0f, kFlagHeight * float(n), std::move(name)});
    }
}

void EntryCountryScreen::start()
{
    active = false;
    if (!host)
        return;
    if (resourcesPending)
        loadResources();
    position = 0;
    previousIndex = 0;
    // An acceptance belongs to the visit that asked.
    scoreAccepted = false;
    active = true;
}

void EntryCountryScreen::onTimer(int ms)
{
    if (resourcesPending || !active)
        return;
    // Reads and clears the flag in one step, so an acceptance arriving from another thread is
    // neither lost nor taken twice.
    if (scoreAccepted.exchange(false)) {
        GameState::getInstance().showHighscores = true;
        core2D::SceneControl::instance().changeScene(sceneStart);
        return;
    }
    // At speed 0.5, an update of 20 ms moves the list by 20 * 0.5 * 0.05 = 0.5 rows. The clamp
    // keeps selectedIndex within countryList, which submitScore and drawRows index without a
    // check.
    position = std::clamp(float(position + double(ms) * double(speed) * kScrollRate), 0.0f, kLastPosition);
    // Whole rows are compared, so the sound marks a new selection and stays silent while the
    // position moves within a row or rests at an end.
    if (selectedIndex() != previousIndex) {
        host->playSound(selectSound, GameState::getInstance().soundVolume);
        previousIndex = selectedIndex();
    }
    Object2D::onTimer(ms);
}

void EntryCountryScreen::midiMessage(const uint8_t* message)
{
    // Before the first load the country list is empty and the sounds are null, so a note could not
    // be submitted.
    if (resourcesPending)
        return;
    if (message[0] == 0x90) {
        host->playSound(acceptEndSound, GameState::getInstance().soundVolume);
        submitScore();
    } else if (message[0] == 0xE0) {
        // The wheel's centre is 0 + 256 * 64 = 16384 and gives speed 0. Fully down gives 1,
        // towards the end of the list; fully up, 32639, gives about -0.99, towards its start.
        speed = 1.0f - 2.0f * float(message[1] + 256 * message[2]) / kWheelRange;
    }
}

void EntryCountryScreen::submitScore()
{
    const GameState& state = GameState::getInstance();
    // The parts are joined by underscores, as in "ABC_1200_ALBANIA", before the whole text is
    // encoded.
    const std::string text =
        state.playerName + "_" + std::to_string(state.score) + "_" + countryList[size_t(selectedIndex())].name;
    const std::string path = highscoreSaveScorePath(coder.encode(text));
    host->httpRequest(highscoreServerOrNull(), kServerPort, path.c_str(), &EntryCountryScreen::onScoreSaveReply,
                      this);
}

void EntryCountryScreen::onScoreSaveReply(void* user, int, const char* body, int length)
{
    if (user && body && length > 0 && body[0] == '0')
        static_cast<EntryCountryScreen*>(user)->scoreAccepted = true;
}

void EntryCountryScreen::draw(IDrawCallback* callback, int ms)
{
    if (resourcesPending || !active)
        return;
    drawText(callback, "SELECT YOUR COUNTRY", CRect{0, 30, 779, 66}, 36, 15, kAlignCentre);
    fillRect(callback, CRect{0, kBarTop, 779, kBarTop + kRowHeight}, 12);
    drawRows(callback, selectedIndex());
    Object2D::draw(callback, ms);
}

// The list moves under the bar one whole row at a time; rows past either end stay empty.
void EntryCountryScreen::drawRows(IDrawCallback* callback, int selected)
{
    // Cut to the list's ends: with row 1 selected, rows 0 to 5 are drawn, and row 0 lies at 168 -
    // 26 = 142, just above the bar.
    const int first = std::max(selected - kRowsAbove, 0);
    const int last = std::min(selected + kRowsBelow, kCountryCount - 1);
    const auto rowTop = [&](int index) { return kBarTop + kRowHeight * float(index - selected); };
    if (flagStrip)
        for (int index = first; index <= last; ++index) {
            const CountryEntry& entry = countryList[size_t(index)];
            const float top = rowTop(index);
            callback->drawBitmap(flagStrip, CRect{190, top, 214, top + kRowHeight}, CPoint{entry.flagX, entry.flagY},
                                 kOpaque);
        }
    callback->setFontColor(palette[1]);
    callback->setFont(gameFont, 20, 0);
    for (int index = first; index <= last; ++index) {
        const float top = rowTop(index);
        callback->drawString(countryList[size_t(index)].name.c_str(), CRect{234, top, 600, top + kRowHeight},
                             kAlignLeft);
    }
}

}  // namespace Zapfield
