#pragma once

// The GUI library's name for the millisecond tick, which the sound layer shares.
#include "CORE/TickCount.h"
