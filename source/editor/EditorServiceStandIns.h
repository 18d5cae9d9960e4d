#pragma once

// The mini game's data as the editor object finds it, and the process-wide game window.

#include <cstdint>
#include <functional>

#include "lib/Merra_CViewContainer.h"

class CQuorvel;
class CQuorvelEditor;

namespace Merra {
class CFrame;
}

// The first of the known expansions holding the mini game's data (negative for none; tests may
// set the answer).
int32_t findZapfieldDataExpansion();
void setZapfieldDataExpansionForTesting(int32_t index);

// The process-wide game window and its running flag; the game's toggle sets them.
extern Merra::CView* gZapfieldWindow;
extern bool gZapfieldRunning;
