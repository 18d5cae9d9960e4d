#pragma once

// What the editor object needs of subsystems that are not built yet: the tag database and the
// mini game's window. Each keeps its interface and writes down what it was asked in one shared
// log, so the editor's tests can read the calls back.

#include <cstdint>
#include <functional>

#include "lib/Merra_CViewContainer.h"
#include "source/editor/browsers/CExpansionBrowser.h"
#include "source/engine/StandInCallLog.h"

class CQuorvel;
class CQuorvelEditor;

namespace Merra {

class CFrame;

// "fire_update_thread", "stopUpdateThread", "resetCallbackAndFlag".
StandInCallLog& editorServiceCalls();

// The tag database of the content browser: its items and the update request flag the editor
// reads at opening, and its update thread (recorded; no thread runs).
class CTagDatabase {
public:
    CTagDatabase() = default;
    ~CTagDatabase() { stopUpdateThread(); }
    CTagDatabase(const CTagDatabase&) = delete;
    CTagDatabase& operator=(const CTagDatabase&) = delete;

    // Once: no second thread while one exists.
    void fire_update_thread();
    void stopUpdateThread();
    bool isUpdateThreadRunning() const { return threadRunning_; }

    int32_t itemCount = 0;
    bool updateRequested = false;
    std::function<void()> callback;
    bool callbackFlag = false;

private:
    bool threadRunning_ = false;
};

// Drops the held callback and clears the flag beside it.
void resetCallbackAndFlag(CTagDatabase* database);

}  // namespace Merra

// The mini game's window in a frame (800 x 600), and the first of the known expansions holding
// its data (negative for none; tests may set the answer).
Merra::CView* createZapfield(Merra::CFrame* frame, CQuorvel* core);
int32_t findZapfieldDataExpansion();
void setZapfieldDataExpansionForTesting(int32_t index);

// The process-wide game window and its running flag; the game's toggle sets them.
extern Merra::CView* gZapfieldWindow;
extern bool gZapfieldRunning;
