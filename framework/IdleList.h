#pragma once

#include <cstdint>
#include <list>

#include "CORE/Lock.h"

namespace Ostra {

class IPluginEditor;

// Animates every open editor of the process from one windowless timer: editors join when they
// open and leave when they close; each tick calls the idle operation of every open editor.
// Ticks arrive on the thread that started the timer, the host's GUI thread.
class IdleList {
public:
    static constexpr int32_t kDefaultInterval = 50;

    // The process-wide list.
    static IdleList& instance();

    IdleList();
    virtual ~IdleList();
    IdleList(const IdleList&) = delete;
    IdleList& operator=(const IdleList&) = delete;

    // The first add starts the timer on the calling thread.
    void add(IPluginEditor* editor);
    // Marks every entry of the editor; they go at the next tick, so an editor may leave from
    // inside its own idle call.
    void remove(IPluginEditor* editor);
    // Restarts a running timer with the new interval; a stopped one stays stopped.
    void setInterval(int32_t milliseconds);
    void stop();

    // The timer procedure. A tick that finds the list busy is skipped, never waited for.
    static void onTimer(void* context, uint32_t timerId, uint32_t tickTime);

    int32_t getInterval();
    uint32_t getTimerId();  // 0 while no timer runs
    size_t size();

private:
    struct Entry {
        IPluginEditor* editor;
        uint8_t removed;
    };

    void tick();
    void startTimerLocked();
    void killTimerLocked();

    std::list<Entry> entries;
    Core::Threads::Lock lock;
    int32_t interval = kDefaultInterval;
    uint32_t timerId = 0;
};

}  // namespace Ostra
