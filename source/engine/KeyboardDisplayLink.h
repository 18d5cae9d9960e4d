#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "source/engine/IMidiKeysDisplay.h"

// The on-screen keyboard that the note paths tell of played keys, linked without a lock: a
// note path only marks itself inside while it calls the view, and a view that goes waits on its
// own thread until no call is inside, so the audio thread never waits for the editor.
class KeyboardDisplayLink {
public:
    // Null detaches whatever view is linked.
    void attach(Merra::IMidiKeysDisplay* view)
    {
        view_.store(view);
        if (!view)
            waitForCallsInside();
    }

    // Unlinks view if it is the linked one; on return no note path is inside it either way
    // (one may have read it just before a later view took its place).
    void detach(Merra::IMidiKeysDisplay* view)
    {
        Merra::IMidiKeysDisplay* linked = view;
        view_.compare_exchange_strong(linked, nullptr);
        waitForCallsInside();
    }

    Merra::IMidiKeysDisplay* get() const { return view_.load(); }

    // A note path: shows the key held or released on the linked view, if any.
    void showKey(int32_t note, bool on)
    {
        callsInside_.fetch_add(1);
        if (Merra::IMidiKeysDisplay* view = view_.load()) {
            if (on)
                view->setKeyOn(0, note);
            else
                view->setKeyOff(0, note);
        }
        callsInside_.fetch_sub(1);
    }

private:
    // Sequentially consistent on both sides: a note path that marked itself after the unlink
    // reads no view, one that marked itself before is waited for.
    void waitForCallsInside() const
    {
        while (callsInside_.load() != 0)
            std::this_thread::yield();
    }

    std::atomic<Merra::IMidiKeysDisplay*> view_{nullptr};
    std::atomic<int32_t> callsInside_{0};
};
