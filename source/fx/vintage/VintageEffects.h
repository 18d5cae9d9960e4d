#pragma once

#include <cstdint>

#include "source/editor/fx/CYVEditors.h"
#include "source/fx/vintage/CYVFXWrapper.h"
#include "source/fx/vintage/VFX_Flanger.h"
#include "source/fx/vintage/VFX_Phaser.h"
#include "source/fx/vintage/VFX_RolandChorus.h"

using CYVChorusFX = CYVFXWrapper<VFX_RolandChorus, Merra::CYVChorusEditor>;
using CYVFlangerFX = CYVFXWrapper<VFX_Flanger, Merra::CYVFlangerEditor>;
using CYVPhaserFX = CYVFXWrapper<VFX_Phaser, Merra::CYVPhaserEditor>;

// Effect ids 26, 27 and 28, each with the display and entry hooks of its properties.
CYVChorusFX* createVintageChorus();
CYVFlangerFX* createVintageFlanger();
CYVPhaserFX* createVintagePhaser();

// The hooks on their own, for the properties they belong to.
void formatHertzThreeDecimals(Ostra::ParameterProperty* property, float value, char* out, bool withUnit, void* user);
void formatFeedbackPhase(Ostra::ParameterProperty* property, float value, char* out, bool withUnit, void* user);
void formatPhaserStages(Ostra::ParameterProperty* property, float value, char* out, bool withUnit, void* user);
float parsePhaserStages(const char* text);
