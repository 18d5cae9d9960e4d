// The parameter tables of the stereo shifter, stereo expander, tape stop, waveshaper and vinyl
// simulator, row by row, as a host sees them on the effects the effect host makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InsertFXTestSupport.h"
#include "source/fx/CFXManager.h"
#include "source/fx/effects/CKDR_StereoExpander.h"
#include "source/fx/effects/CKDR_StereoShifter.h"

namespace {

// One expected parameter. The table fills it by position with unnamed braces, so reordering these
// members would silently shift values between fields of compatible types, for example min and max.
struct FiveTablesRow {
    // Compared character for character with the property's internal name. The tape stop's keys
    // therefore keep their %i placeholders unfilled, as in "#FX#kPad%iFX%i_Stop".
    const char* key;
    const char* name;
    const char* shortName;
    // In the parameter's own scale, not normalised: the shifter's split frequency runs from 15 to
    // 18000 and starts at 340.
    float min, max, defaultValue;
    // 1 expects an automatable parameter and any other value one that is not, as with the
    // waveshaper's Oversampling, whose 0 makes the test demand false.
    int flag;
    // The expected skew of the property, 0 in the rows that have none.
    float curve;
    int32_t unit;
};

// An effect with its whole table. The name serves only to label failures; the number decides which
// effect is made.
struct FiveTablesCase {
    const char* effect;
    int32_t effectId;
    // In property order, since a row's index is also the id the test expects. "Expander Color" is
    // the fourth row and so must have id 3; a row inserted above it would move it to 4.
    std::vector<FiveTablesRow> rows;
};

// Builds the tables anew on each call. The rows hold pointers to string literals, which live as
// long as the program, so copying a row is harmless to its texts.
std::vector<FiveTablesCase> fiveTablesCases()
{
    return {
        {"stereo shifter", 34,
         {{"BYPASS", "Bypass", "Bypass", 0, 1, 0, 1, 0, 8},
          {"SplitFreq", "Split Frequency", "Split Freq.", 15, 18000, 340, 1, 15, 5},
          // The effect registers the mix with a maximum of 100; its static row keeps 150.
          {"Shifter MIX", "Shifter Mix", "Shftr.Mix", 0, 100, 20, 1, 0, 2},
          {"Shifter Order", "Shifter Order", "Shftr.Order", 2, 10, 10, 1, 0, 13},
          {"Shifter StartFreq", "Shifter Start Freq.", "Shftr.Strt.Frq", 15, 16000, 150, 1, 10, 5},
          {"Shifter EndFreq", "Shifter End Freq.", "Shftr.EndFreq", 400, 18000, 18000, 1, 10, 5},
          {"Shifter StartGain", "Shifter Start Gain", "Shftr.StrtGain", -5, 5, 5, 1, 0, 4},
          {"Shifter EndGain", "Shifter End Gain", "Shftr.EndGain", -5, 5, 5, 1, 0, 4},
          {"Shifter Overlap", "Shifter Width", "Shftr.Overlap", 0, 1, 0.5f, 1, 0, 1}}},
        {"stereo expander", 33,
         {{"MONO2ST_FFT_HPF", "Split Frequency", "Split Freq.", 15, 18000, 340, 1, 15, 5},
          {"Expander DELAY", "Expander Delay", "Expndr.Delay", 3, 15, 10, 1, 0, 0},
          // As the shifter's mix: registered with 100, the static row keeps 125.
          {"Expander MIX", "Expander Mix", "Expndr.Width", 0, 100, 20, 1, 0, 2},
          {"Expander Color", "Expander Color", "Expndr.Color", -1, 1, 0, 1, 0, 1},
          {"Expander Gain", "Expander Post Gain", "Expndr.PstGain", -24, 24, 0, 1, 0, 4}}},
        {"tape stop", 22,
         {{"#FX#kPad%iFX%i_Stop", "STOP", "STOP", 0, 1, 0, 1, 0, 8},
          {"#FX#kPad%iFX%i_P.DWNLength", "Power Down Length", "P.down Length", 5, 5000, 150, 1, 20, 0},
          {"#FX#kPad%iFX%i_P.DWNCurve", "Power Down Curve", "P.down Curve", -1, 1, 0, 1, 0, 1},
          {"#FX#kPad%iFX%i_Range", "Range", "Range", 0, 1, 1, 1, 0, 1},
          {"#FX#kPad%iFX%i_VolMod", "Volume Modifier", "VolumeMod", 0, 1, 0, 1, 0, 1},
          {"#FX#kPad%iFX%i_P.UPLength", "Power Up Length", "P.up Length", 0, 5000, 1, 1, 20, 0},
          {"#FX#kPad%iFX%i_P.UPCurve", "Power Up Curve", "P.up Curve", -1, 1, 0, 1, 0, 1},
          {"#FX#kPad%iFX%i_FilterAmnt", "Filter Amount", "FilterAmnt", 0, 1, 0, 1, 0, 1},
          {"#FX#kPad%iFX%i_StepSize", "Step Size", "Step Size", 0, 1, 0, 1, 0, 1}}},
        {"waveshaper", 21,
         {{"Mix", "Mix", "Mix", 0, 1, 1, 1, 0, 1},
          {"Oversampling", "Oversampling", "Oversampling", 0, 4, 1, 0, 0, 13},
          {"SmoothPositive", "Smooth Positive", "SmoothPositive", 0, 1, 0, 1, 0, 1},
          {"PreGain", "Pre Gain", "Pre Gain", 0.25118864f, 3.981072f, 1, 1, 2.65f, 3},
          {"PostGain", "Post Gain", "Post Gain", 0.25118864f, 3.981072f, 1, 1, 2.65f, 3},
          {"Filter", "Filter", "Filter", -1, 1, 0, 1, 0, 2},
          {"NoisePositive", "Noisefloor Positive", "NoisefloorPositive", 0.000015848926f, 0.25118864f, 0.001f, 1, 10, 3},
          {"ScalePositive", "Scale Positive", "ScalePositive", -1, 1, -1, 0, 0, 15}}},
        {"vinyl simulator", 20,
         {{"Mix", "Mix", "Mix", 0, 1, 1, 1, 0, 1},
          {"AutoOff", "Auto Off", "Auto Off", 0, 1, 1, 1, 0, 8},
          {"Input", "Input", "Input", 0, 1, 0, 1, 0, 8},
          {"HumAmount", "Hum Amount", "Hum Amount", 0, 1, 0, 1, 0, 1},
          {"HumType", "Hum Type", "Hum Type", 0, 1, 0, 1, 0, 8},
          {"HumPre", "Hum Position", "Hum Position", 0, 1, 0, 0, 0, 8},
          {"ScratchAmount", "Scratch Amount", "Scratch Amount", 0, 1, 0, 1, 0, 1},
          {"ScratchLowCut", "Scratch Low Cut", "Scratch Low Cut", 10, 6000, 10, 1, 5, 5},
          {"ScratchType", "Scratch Type", "Scratch Type", 0, 3, 0, 1, 0, 13},
          {"ScratchPre", "Scratch Position", "Scratch Position", 0, 1, 0, 0, 0, 8},
          {"CrackleAmount", "Crackle Amount", "Crackle Amount", 0, 1, 0, 1, 0, 1},
          {"CrackleLowCut", "Crackle Low Cut", "Crackle Low Cut", 10, 6000, 10, 1, 5, 5},
          {"CrackleType", "Crackle Type", "Crackle Type", 0, 3, 0, 1, 0, 13},
          {"CracklePre", "Crackle Position", "Crackle Position", 0, 1, 0, 0, 0, 8},
          {"Tone", "Tone", "Tone", 0, 1, 0, 1, 0, 1},
          {"Horn", "Horn", "Horn", 0, 1, 0, 1, 0, 1},
          {"Distortion", "Distortion", "Distortion", 0, 1, 0, 1, 0, 1},
          {"Vintage", "Vintage", "Vintage", 0, 1, 0, 1, 0, 1},
          {"NoiseAmount", "Noise Amount", "Noise Amount", 0, 1, 0, 1, 0, 1},
          {"NoiseType", "Noise Type", "Noise Type", 0, 1, 0.5f, 1, 0, 1},
          {"NoisePre", "Noise Position", "Noise Position", 0, 1, 0, 0, 0, 8},
          {"Engine", "Engine", "Engine", 0, 1, 0, 1, 0, 1},
          {"EngineSpeed", "Engine Speed", "Engine Speed", 0, 1, 0, 1, 0, 13},
          {"Age", "Age", "Age", 0, 1, 0, 1, 0, 1},
          {"AgeOffset", "Age Offset", "Age Offset", -1, 1, 0, 1, 0, 1},
          {"Rumble", "Rumble", "Rumble", 0, 1, 0, 1, 0, 1},
          {"RumbleType", "Rumble Type", "Rumble Type", 0, 1, 1, 1, 0, 8},
          {"RumblePre", "Rumble Position", "Rumble Position", 0, 1, 0, 0, 0, 8}}},
    };
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class FiveEffectParameterTables : public fxtest::ContentLocationTest {};

// Walks each table against a freshly made effect, then looks at the static rows of the two effects
// whose mix maximum differs from the registered one.
TEST_F(FiveEffectParameterTables, EveryRowIsWhatTheHostSees)
{
    // Declared outside the loop, so it outlives each effect it makes.
    CFXManager manager(nullptr);
    for (const FiveTablesCase& c : fiveTablesCases()) {
        // Names the effect in any failure below; the second trace inside the row loop adds the
        // key, without which a mismatch among the 59 rows would be hard to place.
        SCOPED_TRACE(c.effect);
        fxtest::EffectRef<CInsertFX> effect(manager.createEffect(uint32_t(c.effectId)));
        // A fatal check, because the next lines go through the pointer. It leaves the whole test,
        // so the remaining effects are not looked at either.
        ASSERT_NE(effect.get(), nullptr);
        // Both counts must match before the rows are walked: a missing parameter would make the
        // loop ask for an index past the end, and an extra one would go unnoticed. The vinyl
        // simulator, for one, needs 28 in both.
        ASSERT_EQ(effect->getParameterCount(), int32_t(c.rows.size()));
        ASSERT_EQ(effect->getPropertyManager().getNumProperties(), int32_t(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const FiveTablesRow& row = c.rows[i];
            SCOPED_TRACE(row.key);
            Ostra::ParameterProperty* property = effect->getPropertyManager().getPropertyAt(int32_t(i));
            ASSERT_NE(property, nullptr);
            EXPECT_EQ(property->id, int32_t(i)) << "the id is the row's position";
            // The lookup by id must lead to the very same object as the lookup by position, not
            // merely to one with equal contents.
            EXPECT_EQ(effect->getPropertyManager().findPropertyById(int32_t(i)), property);
            EXPECT_STREQ(property->getInternalNameText(), row.key);
            EXPECT_STREQ(property->getNameText(), row.name);
            EXPECT_STREQ(property->getShortName(), row.shortName);
            // Float comparisons here allow a few units in the last place, which suits limits such
            // as 0.25118864 that have no exact binary form.
            EXPECT_FLOAT_EQ(property->getMin(), row.min);
            EXPECT_FLOAT_EQ(property->getMax(), row.max);
            EXPECT_FLOAT_EQ(property->getDefault(), row.defaultValue);
            // Holds only because the effect is new and nothing has set a parameter yet; the noise
            // type, for instance, must read 0.5 before any change.
            EXPECT_FLOAT_EQ(property->getValue(), row.defaultValue) << "the value starts at the default";
            EXPECT_EQ(property->isAutomatable(), row.flag == 1);
            EXPECT_FLOAT_EQ(property->getSkew(), row.curve);
            EXPECT_EQ(property->getUnitKind(), row.unit);
        }
    }

    // Built directly instead of through the manager, as the concrete class is needed to name the
    // mix row by its constant.
    fxtest::EffectRef<CKDR_StereoShifter> shifter(new CKDR_StereoShifter);
    // The static row and the registered property are separate sources: the loop above has already
    // required a maximum of 100 for the same parameter, so bringing either number in line with the
    // other fails the test.
    EXPECT_EQ(shifter->getParameterRow(CKDR_StereoShifter::kMix)->max, 150.0f);
    fxtest::EffectRef<CKDR_StereoExpander> expander(new CKDR_StereoExpander);
    EXPECT_EQ(expander->getParameterRow(CKDR_StereoExpander::kMix)->max, 125.0f);
}

}  // namespace
