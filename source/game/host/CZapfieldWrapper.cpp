#include "source/game/host/CZapfieldWrapper.h"

#include <cstring>
#include <string_view>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "CORE/TickCount.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/game/Main.h"
#include "source/game/engine/IZapfield.h"
#include "CORE/CTaskThread.h"
#include "source/game/host/CMiniTextEdit.h"
#include "source/game/host/CZFDrawCallback.h"
#include "source/game/host/GameHttpRequest.h"
#include "source/game/host/GameSound.h"

namespace Merra {

namespace {

// The blend mode the game view draws in; our back ends give it no meaning.
constexpr int32_t kGameBlendMode = 2000;

GameSound* soundOf(Zapfield::SoundHandle handle) { return reinterpret_cast<GameSound*>(handle); }

}  // namespace

CZapfieldWrapper::CZapfieldWrapper(const CRect& size, CQuorvel* gameCore)
    : CView(size), lastDrawTick(getTickCount()), core(gameCore)
{
    assets.loadFromDataExpansion();
    game = createZapfieldInstance();
    // Fires onTimer(0) at once, before the game's init: its update then finds no scene.
    CTimerObject::registerTimer(this, kTimerIntervalMs, true);
    if (game) {
        std::lock_guard<std::mutex> held(gate_->lock);
        game->init(this);
    }
}

CZapfieldWrapper::~CZapfieldWrapper()
{
    // A toggle posted by the game (even from its release) does nothing now, nor a reply.
    handOver_.revoke();
    replies_->revoke();
    // Under the core's processing lock: no mix or MIDI arrives afterwards.
    if (core)
        core->setMiniGameWrapper(nullptr);
    // Waits for a running tick; none comes afterwards.
    CTimerObject::unregisterTimer(this);
    // A text entry or a reply that comes later finds the gate closed.
    std::lock_guard<std::mutex> held(gate_->lock);
    gate_->open = false;
    if (game) {
        Zapfield::IZapfield* released = game;
        game = nullptr;
        released->release();
    }
}

bool CZapfieldWrapper::isTypeOf(const char* className) const
{
    return std::string_view(className) == "CZapfieldWrapper" || CView::isTypeOf(className);
}

// ---- Host services -------------------------------------------------------------------------------

Zapfield::CBitmap* CZapfieldWrapper::loadBitmap(const char* path) { return assets.loadBitmap(path); }

void CZapfieldWrapper::freeBitmap(Zapfield::CBitmap* bitmap) { ZapfieldAssets::freeBitmap(bitmap); }

Zapfield::FontHandle CZapfieldWrapper::loadFont(const char* path) { return assets.loadFont(path); }

void CZapfieldWrapper::freeFont(Zapfield::FontHandle font) { ZapfieldAssets::freeFont(font); }

Zapfield::SoundHandle CZapfieldWrapper::loadSound(const char* path)
{
    return reinterpret_cast<Zapfield::SoundHandle>(assets.loadSound(path));
}

void CZapfieldWrapper::freeSound(Zapfield::SoundHandle handle)
{
    GameSound* sound = soundOf(handle);
    mixer.silence(sound);
    ZapfieldAssets::freeSound(sound);
}

int CZapfieldWrapper::playSound(Zapfield::SoundHandle sound, float gain) { return mixer.playSound(soundOf(sound), gain); }

void CZapfieldWrapper::stopVoice(int voice) { mixer.stopVoice(voice); }

void CZapfieldWrapper::playMusic(Zapfield::SoundHandle sound, float gain) { mixer.playMusic(soundOf(sound), gain); }

bool CZapfieldWrapper::httpRequest(const char* server, int port, const char* path, ZapfieldHttpCallback callback,
                                   void* user)
{
    if (!server)
        return false;
    std::string url = gameRequestUrl(server, path);
    std::shared_ptr<GuiHandOver> replies = replies_;
    std::shared_ptr<GameCallGate> gate = gate_;
    auto job = [url = std::move(url), port, callback, user, replies, gate] {
        auto reply = std::make_shared<GameHttpReply>(fetchGameReply(url, port));
        if (!callback)
            return;
        replies->post([reply, callback, user, gate] {
            std::lock_guard<std::mutex> held(gate->lock);
            if (gate->open)
                callback(user, reply->status, reply->body.empty() ? nullptr : reply->body.data(),
                         int(reply->body.size()));
        });
    };
    // The task frees itself when the job ends; a thread that cannot start calls nothing back.
    Core::Threads::run_async(new Core::Threads::CTaskThread(), std::move(job), Core::Threads::kTaskDeleteWhenDone);
    return true;
}

void CZapfieldWrapper::openTextEntry(void* user, const Zapfield::CRect* rect, const char* text, int fontSize,
                                     ZapfieldTextCallback callback)
{
    if (!rect || !text)
        return;
    // The game calls in under the gate's lock (its update, draw or a callback).
    textEntry_.pending = true;
    textEntry_.user = user;
    textEntry_.rect = CRect(rect->left, rect->top, rect->right, rect->bottom);
    textEntry_.text = text;
    textEntry_.fontSize = fontSize;
    textEntry_.callback = callback;
}

void CZapfieldWrapper::openPendingTextEntry()
{
    PendingTextEntry request;
    {
        std::lock_guard<std::mutex> held(gate_->lock);
        if (!textEntry_.pending)
            return;
        request = textEntry_;
        textEntry_.pending = false;
    }
    CMiniTextEdit::open(getFrame(), request.rect, request.text, request.fontSize, request.callback, request.user,
                        gate_);
}

void CZapfieldWrapper::exitGame() { postToggle(); }

void CZapfieldWrapper::postToggle()
{
    handOver_.post([this] {
        CFrame* frame = getFrame();
        if (!frame)
            return;
        CFrameLock held(frame);
        // Clears the frame's mouse-down view; the other routes to that view go with it.
        if (CView* pressed = frame->getMouseDownView())
            frame->forgetRoutingTo(pressed);
        // The editor may close the game here, which ends this view.
        frame->notify(nullptr, Notify::ToggleZF);
    });
}

// ---- The core's feed -----------------------------------------------------------------------------

void CZapfieldWrapper::mixInto(float** pair, int32_t frames) { mixer.mix(pair[0], pair[1], frames); }

void CZapfieldWrapper::setGameVolume(float volume) { mixer.setGameVolume(volume); }

void CZapfieldWrapper::sendMidi(const uint8_t* bytes)
{
    if (!game)
        return;
    uint32_t packed = 0;
    std::memcpy(&packed, bytes, sizeof(packed));
    midi_.push(packed);
}

// ---- GUI -----------------------------------------------------------------------------------------

void CZapfieldWrapper::deliverQueuedMidi()
{
    uint32_t packed = 0;
    while (midi_.pop(packed)) {
        uint8_t bytes[4];
        std::memcpy(bytes, &packed, sizeof(bytes));
        game->midiMessage(bytes);
    }
}

void CZapfieldWrapper::onTimer(int32_t elapsedMs)
{
    std::lock_guard<std::mutex> held(gate_->lock);
    if (!game)
        return;
    deliverQueuedMidi();
    game->update(elapsedMs);
    // The frame paints only what changed: the game's picture changes with every update.
    setDirty(true);
}

void CZapfieldWrapper::draw(CDrawContext* context)
{
    const int32_t savedBlend = context->setBlendMode(kGameBlendMode);
    {
        std::lock_guard<std::mutex> held(gate_->lock);
        if (game) {
            CZFDrawCallback callback(context);
            const uint64_t now = getTickCount();
            game->draw(&callback, int(uint32_t(now - lastDrawTick)));
            lastDrawTick = now;
        }
    }
    context->setBlendMode(savedBlend);
    openPendingTextEntry();
    setDirty(false);
}

CMouseEventResult CZapfieldWrapper::onMouseDown(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return kMouseEventHandled;
}

CMouseEventResult CZapfieldWrapper::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return kMouseEventHandled;
}

CMouseEventResult CZapfieldWrapper::onMouseMoved(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return kMouseEventHandled;
}

}  // namespace Merra
