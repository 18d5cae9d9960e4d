#pragma once

// The services that the editor's game view lends the game: pictures, fonts, sounds, music,
// HTTP requests, a text entry and closing the game. Every game object reaches it through its
// host field; paths are relative to the game's data, such as "images/colormap.png".

#include "source/game/engine/CBitmap.h"
#include "source/game/engine/ZapfieldTypes.h"

// The reply of an HTTP request, on the request's own worker thread: status 0 after any
// failure; body holds length bytes without a terminating zero (null with length 0) and lives
// only during the call.
using ZapfieldHttpCallback = void (*)(void* user, int status, const char* body, int length);
// The end of a text entry: accepted 1 with the edited text, or 0 with a null text when it was
// cancelled; the text lives only during the call.
using ZapfieldTextCallback = void (*)(void* user, int accepted, const char* text);

namespace Zapfield {

class IZapfieldHost {
public:
    // Owned by the caller until freeBitmap.
    virtual CBitmap* loadBitmap(const char* path) = 0;
    // Null is ignored.
    virtual void freeBitmap(CBitmap* bitmap) = 0;
    // Null when the font is missing; freed with freeFont.
    virtual FontHandle loadFont(const char* path) = 0;
    virtual void freeFont(FontHandle font) = 0;
    // Null when the sound is missing or unreadable; freed with freeSound.
    virtual SoundHandle loadSound(const char* path) = 0;
    virtual void freeSound(SoundHandle sound) = 0;
    // The voice 0 to 31 that plays the sound once at the volume (1.0 full), or -1 when the same
    // sound started no more than 20 ms earlier.
    virtual int playSound(SoundHandle sound, float volume) = 0;
    virtual void stopVoice(int voice) = 0;
    // Replaces the looping music; a null sound stops it.
    virtual void playMusic(SoundHandle sound, float volume) = 0;
    // A GET of the path on the server, answered on a worker thread; false, with nothing done,
    // when the server is null. A null path counts as empty.
    virtual bool httpRequest(const char* server, int port, const char* path, ZapfieldHttpCallback callback,
                             void* user) = 0;
    // Opens the view's one-line text entry over the rectangle at the next draw.
    virtual void openTextEntry(void* user, const CRect* rect, const char* text, int fontSize,
                               ZapfieldTextCallback callback) = 0;
    // Asks the editor to close the game window; it does so after the call has returned.
    virtual void exitGame() = 0;

protected:
    ~IZapfieldHost() = default;
};

}  // namespace Zapfield
