#pragma once

// The editor's game view: it shows the game, lends it the host services (pictures, fonts,
// sounds, music, requests, closing) and joins it to the system's threads. The GUI timer thread
// drives the game's update every 5 ms, the GUI thread paints it, and the core's audio thread
// mixes its sounds and hands it MIDI. The game's init, update, draw, MIDI and release run one
// at a time under the game lock; MIDI only enters a bounded queue that the next tick drains, so
// the audio thread never waits for the game.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_CView.h"
#include "lib/Merra_GuiHandOver.h"
#include "source/engine/IMiniGameFeed.h"
#include "source/game/engine/IZapfieldHost.h"
#include "source/game/host/GameCallGate.h"
#include "source/game/host/GameMidiQueue.h"
#include "source/game/host/GameMixer.h"
#include "source/game/host/ZapfieldAssets.h"

class CQuorvel;

namespace Zapfield {
class IZapfield;
}

namespace Merra {

class CZapfieldWrapper : public CView, public Zapfield::IZapfieldHost, public CTimerObject, public IMiniGameFeed {
public:
    static constexpr int32_t kTimerIntervalMs = 5;

    // Makes and starts the game; with a core, the core is left to the caller to attach.
    CZapfieldWrapper(const CRect& size, CQuorvel* core);
    // Detaches from the core, stops the ticks and releases the game.
    ~CZapfieldWrapper() override;
    CZapfieldWrapper(const CZapfieldWrapper&) = delete;
    CZapfieldWrapper& operator=(const CZapfieldWrapper&) = delete;

    // ---- Host services (the game's threads) ---------------------------------------------------
    Zapfield::CBitmap* loadBitmap(const char* path) override;
    void freeBitmap(Zapfield::CBitmap* bitmap) override;
    Zapfield::FontHandle loadFont(const char* path) override;
    void freeFont(Zapfield::FontHandle font) override;
    Zapfield::SoundHandle loadSound(const char* path) override;
    // Silences the voices that still play it first.
    void freeSound(Zapfield::SoundHandle sound) override;
    int playSound(Zapfield::SoundHandle sound, float gain) override;
    void stopVoice(int voice) override;
    void playMusic(Zapfield::SoundHandle sound, float gain) override;
    // Starts the GET on a worker of its own and returns at once (false only for a null host);
    // the reply reaches the callback on the GUI thread under the game lock, and not at all once
    // this view is gone.
    bool httpRequest(const char* server, int port, const char* path, ZapfieldHttpCallback callback,
                     void* user) override;
    // Kept for the next draw, which opens it over the frame; a later request replaces it.
    void openTextEntry(void* user, const Zapfield::CRect* rect, const char* text, int fontSize,
                       ZapfieldTextCallback callback) override;
    // Posts the close to the GUI thread: the game is never released inside one of its calls.
    void exitGame() override;

    // ---- The core's feed (under its processing lock) --------------------------------------------
    void mixInto(float** pair, int32_t frames) override;
    void setGameVolume(float volume) override;
    // Queues the four bytes for the next tick; never waits.
    void sendMidi(const uint8_t* bytes) override;

    // ---- GUI ------------------------------------------------------------------------------------
    // The GUI timer thread: the queued MIDI, then the game's update; the view is then dirty
    // until the next paint.
    void onTimer(int32_t elapsedMs) override;
    void draw(CDrawContext* context) override;
    // Clicks and moves end here: the game is played with MIDI only.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    const char* getClassName() const override { return "CZapfieldWrapper"; }
    bool isTypeOf(const char* className) const override;
    // A game view is one of a kind; a copy is a plain view.
    CView* newCopy() const override { return new CView(getViewSize()); }

    // Asks the editor to toggle the game, from the GUI thread after the caller has returned;
    // nothing happens once this view is gone. The close button uses it too.
    void postToggle();

    Zapfield::IZapfield* game = nullptr;
    GameMixer mixer;
    ZapfieldAssets assets;
    // Merra::getTickCount of the last draw.
    uint64_t lastDrawTick;
    CQuorvel* core;

private:
    struct PendingTextEntry {
        bool pending = false;
        void* user = nullptr;
        CRect rect;
        std::string text;
        int fontSize = 0;
        ZapfieldTextCallback callback = nullptr;
    };

    void deliverQueuedMidi();
    // The pending text entry, opened over the frame (GUI thread, outside the game lock).
    void openPendingTextEntry();

    std::shared_ptr<GameCallGate> gate_ = std::make_shared<GameCallGate>();
    // Under the gate's lock.
    PendingTextEntry textEntry_;
    // Shared with the request workers, which may outlive this view.
    std::shared_ptr<GuiHandOver> replies_ = std::make_shared<GuiHandOver>();
    // MIDI that waits for the next tick; later messages are dropped while it is full.
    GameMidiQueue midi_;
    GuiHandOver handOver_;
};

}  // namespace Merra
