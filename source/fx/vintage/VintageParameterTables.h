#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"

// The static parameter rows of the vintage effect line. Row i is property id i and DSP
// parameter i; the keys are the chunk record keys, so they are stored state. Each table is
// built once, on first use (thread-safe), and is read-only afterwards.
struct VintageParameterTable {
    const Ostra::EffectParameterRow* rows;
    int32_t count;
};

const VintageParameterTable& vintageChorusTable();
const VintageParameterTable& vintageFlangerTable();
const VintageParameterTable& vintagePhaserTable();
const VintageParameterTable& vintageEnsembleArpTable();
const VintageParameterTable& vintageEnsemble330Table();
const VintageParameterTable& vintageRotaryTable();
