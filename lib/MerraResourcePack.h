#pragma once

// The GUI library's name for the main built-in archive's access, which the sound layer shares.
#include "framework/ResourcePackAccess.h"
