#pragma once

#include <cstdint>

#include "source/fx/vintage/CYVFXWrapper.h"
#include "source/fx/vintage/VFX_Ensemble.h"
#include "source/fx/vintage/VFX_Flanger.h"
#include "source/fx/vintage/VFX_Phaser.h"
#include "source/fx/vintage/VFX_RolandChorus.h"
#include "source/fx/vintage/VFX_Rotary.h"

using CYVChorusFX = CYVFXWrapper<VFX_RolandChorus>;
using CYVFlangerFX = CYVFXWrapper<VFX_Flanger>;
using CYVPhaserFX = CYVFXWrapper<VFX_Phaser>;
using CYVEnsembleArpFX = CYVFXWrapper<VFX_EnsembleArp>;
using CYVEnsemble330FX = CYVFXWrapper<VFX_Ensemble330>;
using CYVRotaryFX = CYVFXWrapper<VFX_Rotary>;

// Effect ids 26 to 31, each with the display and entry hooks of its properties.
CYVChorusFX* createVintageChorus();
CYVFlangerFX* createVintageFlanger();
CYVPhaserFX* createVintagePhaser();
CYVEnsembleArpFX* createVintageEnsembleArp();
CYVEnsemble330FX* createVintageEnsemble330();
CYVRotaryFX* createVintageRotary();

// The hooks on their own, for the properties they belong to.
void formatHertzThreeDecimals(Ostra::ParameterProperty* property, float value, char* out, bool withUnit, void* user);
void formatFeedbackPhase(Ostra::ParameterProperty* property, float value, char* out, bool withUnit, void* user);
void formatPhaserStages(Ostra::ParameterProperty* property, float value, char* out, bool withUnit, void* user);
float parsePhaserStages(const char* text);
void formatRotarySpeed(Ostra::ParameterProperty* property, float value, char* out, bool withUnit, void* user);
