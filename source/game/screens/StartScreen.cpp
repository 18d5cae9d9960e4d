/*
 * Runs the title screen and its two menus. The pitch wheel sets selectedItem, a note passes it to
 * activate, and mainMenu decides which menu that index belongs to, for drawing as well as for the
 * action. activeWindow points to the window that gets timer and draw calls; while it is open, a
 * note closes it instead of reaching the menu. start loads the resources once and resets the
 * shared GameState on each visit, so a game begun from here starts from fresh values.
 */
#include "source/game/screens/StartScreen.h"

#include <cmath>

#include "source/game/data/GameState.h"
#include "source/game/data/GameTexts.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/GameRand.h"
#include "source/game/engine/IDrawCallback.h"
#include "source/game/engine/IZapfieldHost.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/objects/HeroMenu.h"
#include "source/game/objects/Starfield.h"
#include "source/game/objects/Text.h"

namespace Zapfield {

namespace {

constexpr const char* kPitchbendPicture = "images/pitchbend.png";
constexpr const char* kKeyLayoutPicture = "images/startscreen/ships.png";
constexpr const char* kIntroMusic = "audio/music/intro.wav";
constexpr const char* kSelectSound = "audio/sounds/Menu Select.wav";
constexpr const char* kMoveSound = "audio/sounds/Menu Item1.wav";
constexpr const char* kCloseSound = "audio/sounds/Menu Item1-2.wav";
constexpr float kIntroMusicGain = 0.75f;
constexpr CRect kWindowArea{0, 0, 779, 349};
constexpr int kStartGameItem = 2;
constexpr int kFilled = 0;
constexpr int kAlignLeft = 0;

// The order of both lists must match the rows that draw takes from menuItems and optionItems,
// because the row index is passed to activate as the item.
enum MainItem { kHighscores, kOptions, kStartGame, kCredits, kExitGame };
enum OptionItem { kKeyLayout, kInstructions, kBack };

void fill(IDrawCallback* callback, const CRect& rect, int entry)
{
    callback->setFillColor(palette[entry]);
    callback->drawRect(rect, kFilled);
}

void text(IDrawCallback* callback, const std::string& value, const CRect& rect, int size, int entry)
{
    callback->setFont(gameFont, size, 0);
    callback->setFontColor(palette[entry]);
    callback->drawString(value.c_str(), rect, kAlignLeft);
}

}  // namespace

StartScreen::StartScreen()
    : resourcesPending(true), pitchbendPicture(nullptr), keyLayoutPicture(nullptr), introMusic(nullptr),
      selectSound(nullptr), moveSound(nullptr), closeSound(nullptr), starfield(nullptr), menuShip(nullptr),
      titleShiftA(0), titleShiftB(0), titlePhase(0), titlePhaseRate(kTitlePhaseRate), mainMenu(true),
      selectedItem(kStartGameItem), previousItem(kStartGameItem), activeWindow(nullptr), scroller(nullptr)
{
    noteGuard.setDuration(kNoteGuardMs);
}

StartScreen::~StartScreen()
{
    // Before loadResources has run there is nothing to free, and the child pointers are still
    // null.
    if (resourcesPending || !host)
        return;
    host->freeSound(introMusic);
    host->freeSound(moveSound);
    host->freeSound(selectSound);
    host->freeSound(closeSound);
    host->freeBitmap(pitchbendPicture);
    host->freeBitmap(keyLayoutPicture);
    // The children are the objects below: they must not be deleted twice.
    removeChild(starfield);
    removeChild(menuShip);
    removeChild(scroller);
    delete starfield;
    delete menuShip;
    delete scroller;
}

void StartScreen::loadResources()
{
    introMusic = host->loadSound(kIntroMusic);
    selectSound = host->loadSound(kSelectSound);
    moveSound = host->loadSound(kMoveSound);
    closeSound = host->loadSound(kCloseSound);
    pitchbendPicture = host->loadBitmap(kPitchbendPicture);

    menuShip = new HeroMenu();
    menuShip->position.x = 300;
    // The menu choice outlives the screen's resources, so the new ship is placed beside whichever
    // menu is current.
    if (mainMenu)
        moveShipToMain();
    else
        moveShipToOptions();
    starfield = new Starfield(0, 50, 300);
    // The remainder keeps the index inside starColorSets, whatever its size.
    starfield->reset(300, Starfield::Area{0, 0, 779, 349},
                     starColorSets[size_t(gameRand()) % starColorSets.size()]);
    addChild(starfield);
    addChild(menuShip);
    for (StartScreenWindow* window :
         {static_cast<StartScreenWindow*>(&highscoreWindow), static_cast<StartScreenWindow*>(&creditsWindow),
          static_cast<StartScreenWindow*>(&instructionWindow)})
        window->area = kWindowArea;
    highscoreWindow.prepare(host);
    creditsWindow.prepare(host);
    instructionWindow.prepare(host);

    scroller = new TextMove(gameFont, 0.1f);
    // The text starts at the right edge of the 779 wide screen.
    scroller->position = CPoint{779, 327};
    scroller->fontSize = 20;
    scroller->width = 1600;
    scroller->text = pitchBendHint;
    addChild(scroller);
    keyLayoutPicture = host->loadBitmap(kKeyLayoutPicture);
    // Set last: from now on start skips the loading and the destructor frees what was created
    // here.
    resourcesPending = false;
}

void StartScreen::start()
{
    if (!host)
        return;
    if (resourcesPending)
        loadResources();
    host->playMusic(introMusic, kIntroMusicGain);
    activeWindow = &instructionWindow;
    highscoreWindow.visible = false;
    titleShiftA = titleShiftB = titlePhase = 0;
    titlePhaseRate = kTitlePhaseRate;
    // 0.5 is the wheel's centre, which onPitchBend also maps to item 2 of the main menu, so ship
    // and selection agree before the first bend arrives.
    menuShip->select(0.5f, kMainItems);
    selectedItem = kStartGameItem;

    GameState& state = GameState::getInstance();
    state.wave = 0;
    state.score = 0;
    state.lives = 3;
    state.energy = 4;
    state.bombs = 1;
    state.bossWave = false;
    state.scoreCheckResult = 0;
    if (state.showHighscores) {
        // activate reads its index in the current menu, where 0 would switch the key layout if the
        // options were shown. The main menu is therefore forced for this call and the former menu
        // put back afterwards.
        const bool shown = mainMenu;
        mainMenu = true;
        activate(kHighscores);
        mainMenu = shown;
    }
    state.showHighscores = false;
    // Notes in the first 600 ms are dropped, so playing on from the previous scene does not
    // activate an item at once.
    noteGuard.start();
}

void StartScreen::stop()
{
    if (host)
        host->playMusic(nullptr, GameState::getInstance().musicVolume);
}

void StartScreen::onTimer(int ms)
{
    // Both shifts swing by up to 10 pixels on the same phase, half a radian apart, so the two
    // title layers drift against each other. At kTitlePhaseRate one swing takes about 708 ms.
    titleShiftA = 10.0f * std::sin(1.6f + 6.283f * titlePhase);
    titleShiftB = 10.0f * std::sin(2.1f + 6.283f * titlePhase);
    titlePhase += float(ms) * titlePhaseRate;
    // 6.283 is close to a full turn, so dropping 1 from the phase causes no visible jump and keeps
    // the value small.
    if (titlePhase >= 1.0f)
        titlePhase -= 1.0f;
    Object2D::onTimer(ms);
    if (activeWindow)
        activeWindow->onTimer(ms);
}

void StartScreen::draw(IDrawCallback* callback, int ms)
{
    // Children come first, so the title band, the menu and finally the window cover them.
    Object2D::draw(callback, ms);
    callback->setLineWidth(2);
    fill(callback, CRect{0, 54, 779, 58}, 15);
    fill(callback, CRect{0, 154, 779, 158}, 15);
    fill(callback, CRect{0, 58, 779, 154}, 11);
    text(callback, gameTitle, CRect{181 + titleShiftA, 66, 597 + titleShiftA, 142}, 76, 1);
    text(callback, gameTitle, CRect{181 + titleShiftB, 66, 597 + titleShiftB, 142}, 76, 14);
    if (pitchbendPicture)
        callback->drawBitmap(pitchbendPicture, CRect{160, 180, 230, 320}, CPoint{0, 0}, 255);
    const int count = mainMenu ? kMainItems : kOptionItems;
    for (int i = 0; i < count; ++i) {
        // Main menu rows start at 185, 210, 235, 260 and 285, option rows at 210, 235 and 260.
        const float y = float((mainMenu ? 185 : 210) + 25 * i);
        text(callback, mainMenu ? menuItems[i] : optionItems[i], CRect{330, y, 730, y + 22}, 22,
             i == selectedItem ? 1 : 12);
    }
    if (!mainMenu && keyLayoutPicture) {
        // The picture holds two strips, each 42 high; the layout selects which one is copied.
        const float sourceY = GameState::getInstance().keyLayout == "US" ? 0.0f : 42.0f;
        callback->drawBitmap(keyLayoutPicture, CRect{545, 200, 723, 242}, CPoint{0, sourceY}, 255);
    }
    if (activeWindow)
        activeWindow->draw(callback, ms);
}

void StartScreen::midiMessage(const uint8_t* message)
{
    if (message[0] == 0x90)
        onNote();
    else if (message[0] == 0xE0)
        onPitchBend(message[1], message[2]);
}

void StartScreen::onNote()
{
    if (noteGuard.isRunning())
        return;
    // Restarted before the window check, so the note that closes a window also blocks the next 600
    // ms and a quick second note cannot activate the item behind it.
    noteGuard.start();
    if (activeWindow && activeWindow->isOpen()) {
        activeWindow->visible = false;
        activeWindow->close();
        if (host)
            host->playSound(closeSound, GameState::getInstance().soundVolume);
        return;
    }
    activate(selectedItem);
}

void StartScreen::onPitchBend(uint8_t low, uint8_t high)
{
    // Both data bytes lie in 0..127, so the centre (high 64, low 0) gives 16384 / 32768 = 0.5 and
    // the top 32639 / 32768, just under 1.
    const float x = float(high * 256 + low) / 32768.0f;
    if (mainMenu) {
        menuShip->select(x, kMainItems);
        // A higher wheel means a lower index: 0.5 gives int(2.4) = 2, the top gives int(0.42) = 0
        // and the bottom int(4.4) = 4, so the index stays within the five items.
        selectedItem = int((1.1f - x) * 4);
    } else {
        menuShip->select(x, kOptionItems);
        // The same for three items: the top gives 0, the centre int(1.33) = 1 and the bottom
        // int(2.33) = 2.
        selectedItem = int((1.1666666f - x) * 2);
    }
    // The selection follows the wheel even behind an open window; only the sound is held back.
    // previousItem is updated regardless, so no late sound follows when the window closes.
    if (selectedItem != previousItem && !(activeWindow && activeWindow->isOpen()) && host)
        host->playSound(moveSound, GameState::getInstance().soundVolume);
    previousItem = selectedItem;
}

void StartScreen::openWindow(StartScreenWindow& window)
{
    activeWindow = &window;
    window.visible = true;
    window.open();
}

void StartScreen::moveShipToMain()
{
    menuShip->setBand(0, 100);
    menuShip->position.x = 300;
    menuShip->position.y = 196;
}

void StartScreen::moveShipToOptions()
{
    menuShip->setBand(0, 50);
    menuShip->position.x = 300;
    menuShip->position.y = 221;
}

void StartScreen::activate(int item)
{
    // The former window is hidden before openWindow can replace activeWindow, so two windows are
    // not left visible together.
    if (activeWindow)
        activeWindow->visible = false;
    if (host)
        host->playSound(selectSound, GameState::getInstance().soundVolume);
    if (mainMenu) {
        switch (item) {
        case kHighscores: openWindow(highscoreWindow); break;
        case kOptions:
            // selectedItem keeps its index across the switch, so it names an item of the other
            // menu until the next bend: Back is option 2, which in the main menu is "START GAME".
            mainMenu = false;
            moveShipToOptions();
            break;
        case kStartGame: core2D::SceneControl::instance().changeScene(sceneGame); break;
        case kCredits: openWindow(creditsWindow); break;
        case kExitGame:
            if (host)
                host->exitGame();
            break;
        default: break;
        }
        return;
    }
    switch (item) {
    case kKeyLayout: {
        std::string& layout = GameState::getInstance().keyLayout;
        // Anything other than "US" turns into "US", so an unexpected value is corrected by one
        // activation.
        layout = layout == "US" ? "EU" : "US";
        break;
    }
    case kInstructions:
        openWindow(instructionWindow);
        moveShipToOptions();
        break;
    case kBack:
        mainMenu = true;
        moveShipToMain();
        break;
    default: break;
    }
}

}  // namespace Zapfield
