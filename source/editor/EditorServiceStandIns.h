#pragma once

// What the editor object needs of subsystems that are not built yet: the mini game's data.
// It keeps its interface and writes down what it was asked in one shared log, so the editor's
// tests can read the calls back.

#include <cstdint>
#include <functional>

#include "lib/Merra_CViewContainer.h"
#include "source/engine/StandInCallLog.h"

class CQuorvel;
class CQuorvelEditor;

namespace Merra {

class CFrame;

// The calls the stand-ins were asked, in order.
StandInCallLog& editorServiceCalls();

}  // namespace Merra

// The first of the known expansions holding the mini game's data (negative for none; tests may
// set the answer).
int32_t findZapfieldDataExpansion();
void setZapfieldDataExpansionForTesting(int32_t index);

// The process-wide game window and its running flag; the game's toggle sets them.
extern Merra::CView* gZapfieldWindow;
extern bool gZapfieldRunning;
