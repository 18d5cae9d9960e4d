/*
 * Builds the vintage insert effects and supplies the text conversions for parameters that need
 * their own display. Each factory passes a parameter table, a name, a mix index and a flag to its
 * effect class; those for the flanger, phaser and rotary then attach display functions to single
 * properties.
 */
#include "source/fx/vintage/VintageEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framework/ParameterDisplayText.h"

namespace {

// These indices must follow the parameter order of the DSP classes: 15 and 11 are the dry/wet
// slots in VFX_RolandChorus and VFX_Rotary.
constexpr int32_t kChorusMix = 15;
constexpr int32_t kFlangerMix = 9;
constexpr int32_t kPhaserMix = 10;
constexpr int32_t kEnsembleArpMix = 9;
constexpr int32_t kEnsemble330Mix = 7;
constexpr int32_t kRotaryMix = 11;

constexpr int32_t kFlangerFeedbackPhase = 3;
constexpr int32_t kFlangerRate = 5;
constexpr int32_t kPhaserStages = 0;
constexpr int32_t kPhaserRate = 6;
constexpr int32_t kRotarySpeed = 0;

// A missing property is skipped.
void setDisplay(CInsertFX* effect, int32_t id, Ostra::ParameterProperty::ValueToTextEx display)
{
    if (Ostra::ParameterProperty* property = effect->getProperty(id))
        property->valueToTextEx = display;
}

}  // namespace

void formatHertzThreeDecimals(Ostra::ParameterProperty*, float value, char* out, bool, void*)
{
    // The caller's buffer must hold kParameterTextCapacity characters; longer text is cut off and
    // still terminated.
    std::snprintf(out, Ostra::kParameterTextCapacity, "%.3f Hz", double(value));
}

void formatFeedbackPhase(Ostra::ParameterProperty*, float value, char* out, bool, void*)
{
    // Exactly 0.5 reads as "neg".
    std::snprintf(out, Ostra::kParameterTextCapacity, "%s", value > 0.5f ? "pos" : "neg");
}

// The stored 0, 1, 2 read as 1, 2, 3 units.
void formatPhaserStages(Ostra::ParameterProperty*, float value, char* out, bool, void*)
{
    // The 0.02 absorbs values that fall just short of a whole number: 1.99 becomes 2.01, floors to
    // 2 and shows 3.
    std::snprintf(out, Ostra::kParameterTextCapacity, "%.i", int(std::floor(value + 0.02f)) + 1);
}

float parsePhaserStages(const char* text)
{
    const double typed = text ? std::strtod(text, nullptr) : 0.0;
    // Typing 2 gives 1.02, which formatPhaserStages shows as 2 again. Null or non-numeric text
    // counts as 0 and ends at -0.98, so the result is 0.
    const float v = float(typed + 0.02) - 1.0f;
    // Written as a negation so that a typed "nan" also returns 0.
    if (!(v > 0.0f))
        return 0.0f;
    return std::min(v, 2.0f);
}

// Below 1 the slow side, above 1 the fast side, each as its distance from the stop point.
void formatRotarySpeed(Ostra::ParameterProperty*, float value, char* out, bool, void*)
{
    // 0.25 shows S75.00% and 1.5 shows F50.00%. STOP needs exactly 1; a value a hair below shows
    // S0.00%.
    if (value < 1.0f)
        std::snprintf(out, Ostra::kParameterTextCapacity, "S%.2f%%", (1.0 - double(value)) * 100.0);
    else if (value > 1.0f)
        std::snprintf(out, Ostra::kParameterTextCapacity, "F%.2f%%", (double(value) - 1.0) * 100.0);
    else
        std::snprintf(out, Ostra::kParameterTextCapacity, "STOP");
}

CYVChorusFX* createVintageChorus()
{
    return new CYVChorusFX(vintageChorusTable(), "VINTAGE CHORUS", kChorusMix, true);
}

CYVFlangerFX* createVintageFlanger()
{
    auto* effect = new CYVFlangerFX(vintageFlangerTable(), "VINTAGE FLANGER", kFlangerMix, false);
    setDisplay(effect, kFlangerRate, formatHertzThreeDecimals);
    setDisplay(effect, kFlangerFeedbackPhase, formatFeedbackPhase);
    return effect;
}

CYVPhaserFX* createVintagePhaser()
{
    auto* effect = new CYVPhaserFX(vintagePhaserTable(), "VINTAGE PHASER", kPhaserMix, false);
    setDisplay(effect, kPhaserStages, formatPhaserStages);
    // Typed text needs the matching inverse, because the display counts from 1 and the stored
    // value from 0.
    if (Ostra::ParameterProperty* stages = effect->getProperty(kPhaserStages))
        stages->textToValue = parsePhaserStages;
    setDisplay(effect, kPhaserRate, formatHertzThreeDecimals);
    return effect;
}

CYVEnsembleArpFX* createVintageEnsembleArp()
{
    return new CYVEnsembleArpFX(vintageEnsembleArpTable(), "ENSEMBLE ARP", kEnsembleArpMix, false);
}

CYVEnsemble330FX* createVintageEnsemble330()
{
    return new CYVEnsemble330FX(vintageEnsemble330Table(), "ENSEMBLE 330", kEnsemble330Mix, false);
}

CYVRotaryFX* createVintageRotary()
{
    auto* effect = new CYVRotaryFX(vintageRotaryTable(), "ROTARY SIM", kRotaryMix, false);
    setDisplay(effect, kRotarySpeed, formatRotarySpeed);
    return effect;
}
