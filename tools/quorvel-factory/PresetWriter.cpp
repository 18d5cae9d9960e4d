/*
 * Builds presets inside a running CQuorvel and saves them. applyPresetRecipe resets the core to
 * the init preset, then runs one stage per recipe section in a fixed order; a stage that returns
 * false sets error and stops the rest. The stages share no result objects: each edits the core or
 * its preset holder in place, so a failure leaves the core half changed until the next recipe
 * resets it. One ParameterIndex per recipe serves both the values and the modulation routes.
 * writePresetFile wraps all this and saves the holder to disk.
 */
#include "PresetWriter.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "CORE/PathUtils.h"
#include "framework/ParameterProperty.h"
#include "source/content/CExpansionManager.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/CQuorvelPreset.h"

namespace factory {

namespace {

namespace fs = std::filesystem;
using namespace OscillatorKinds;

// This and kArp must agree with the index 0 that switchRoute writes into route entries, or the
// routes would point at another module than the one set up here.
constexpr int32_t kGate = 0;
constexpr int32_t kArp = 0;
constexpr int32_t kKitLoadFlags = 8;
constexpr int32_t kArpSteps = 32;

// Looks parameters up by internal name, so that a recipe's many ids need no scan each. It doesn't
// own the parameters and must not outlive the core.
class ParameterIndex {
public:
    explicit ParameterIndex(CQuorvel& core)
    {
        // Empty slots are skipped, and emplace keeps the first parameter should two share a name.
        for (int32_t i = 0; i < core.getNumCreatedParameters(); ++i)
            if (CQuorvelParam* parameter = core.getCreatedParameter(i))
                byId_.emplace(parameter->getInternalName()->get(), parameter);
    }

    CQuorvelParam* find(const std::string& id) const
    {
        const auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string, CQuorvelParam*> byId_;
};

// Stops at the first unknown id; values set before it stay set.
bool setValues(CQuorvel& core, const ParameterIndex& parameters, const PresetRecipe& recipe, std::string& error)
{
    for (const ParamValue& value : recipe.values) {
        CQuorvelParam* parameter = parameters.find(value.id);
        if (!parameter) {
            error = "no parameter " + value.id;
            return false;
        }
        // Recipes hold plain values, so each is converted to the parameter's own 0..1 scale. The
        // clamp pins plain values outside the range to its ends: a normalized 1.2 is stored as
        // 1.0.
        core.setParameterNormalized(parameter, float(std::clamp(parameter->toNormalized(value.plain), 0.0, 1.0)));
    }
    return true;
}

bool loadContents(CQuorvel& core, const PresetRecipe& recipe, std::string& error)
{
    CQuorvelPreset& holder = *core.getPresetHolder();
    for (const OscillatorContent& content : recipe.contents) {
        COscillator* oscillator = core.getOscillator(content.oscillator);
        if (!oscillator) {
            error = "no oscillator " + std::to_string(content.oscillator);
            return false;
        }
        core.getModuleKeeper()->setModuleActive(oscillator, true);
        // Stays as constructed when the entry names no file; such an entry only switches its
        // oscillator on.
        Core::CResult result;
        if (!content.file.empty()) {
            // As the wavetable browser loads each kind: a table as a wavetable source, an
            // instrument into the sample player, a granular source into the grain engine.
            const char* file = content.file.c_str();
            const bool isTable = Core::has_extension(file, "table");
            const bool isGranular = Core::has_extension(file, "grnlr");
            // Sample is the fallback: whatever is not "table", "grnlr" or "wt" goes to the sample
            // player. A "wt" file loads with the same kind as a "table" and also ends in the table
            // generator, but under kSourceShape.
            const bool isSample = !isTable && !isGranular && !Core::has_extension(file, "wt");
            oscillator->setWaveSourceKind(isTable ? kSourceWavetable : kSourceShape);
            const int32_t kind = isGranular ? kLoadGranular : isSample ? kLoadSample : kLoadTableFile;
            result = holder.assignOscillatorSampleByPath(content.oscillator, factoryReference(content.file).c_str(), 0, kind);
            // The mode changes only after a successful load, so a failed one leaves the generator
            // as it was.
            if (result.code == 0)
                oscillator->setGeneratorMode(isGranular ? kGranular : isSample ? kSamplePlayer : kTableGenerator);
        }
        if (result.code != 0) {
            error = "oscillator " + std::to_string(content.oscillator) + ": " + result.message;
            return false;
        }
    }
    return true;
}

// Each source is found by name, and each target first among the parameters, so a parameter id wins
// over a matrix target of the same name.
bool addRoutes(CQuorvel& core, const ParameterIndex& parameters, const PresetRecipe& recipe, std::string& error)
{
    CModHandler& matrix = *core.getModHandler();
    for (const ModRoute& route : recipe.routes) {
        mod_source_t* source = matrix.findSourceByName(route.source.c_str());
        CQuorvelParam* parameter = parameters.find(route.target);
        // A module parameter by its identifier, else a matrix target by its name.
        mod_target_t* target = parameter
                                   ? matrix.findTarget(parameter->getKind(), parameter->getInstance(), parameter->getIndex())
                                   : matrix.findTargetByName(route.target.c_str());
        if (!source || !target) {
            error = "no route " + route.source + " -> " + route.target;
            return false;
        }
        matrix.addRoute(source, target, 0);
        // The strength goes to the last slot, which relies on addRoute appending: with three slots
        // after the call, index 2 is set.
        matrix.setSlotStrength(matrix.getNumSlots() - 1, route.strength);
    }
    // Once after the loop is enough, as nothing in it reads the rebuilt table.
    matrix.rebuildRouteTable();
    return true;
}

bool placeEffects(CQuorvel& core, const PresetRecipe& recipe, std::string& error)
{
    CFXManager& effects = *core.getFXManager();
    for (const EffectSetting& setting : recipe.effects) {
        effects.assignEffect(setting.bus, setting.slot, setting.effectId);
        // Read back because assignEffect's outcome is judged only by whether the slot now holds an
        // effect.
        CInsertFX* effect = effects.getEffect(setting.bus, setting.slot);
        if (!effect) {
            error = "no effect " + std::to_string(setting.effectId);
            return false;
        }
        // Values are plain and converted by the property itself; an index without a property is
        // skipped and doesn't fail the recipe.
        for (const auto& [index, plain] : setting.values)
            if (Ostra::ParameterProperty* property = effect->getProperty(index))
                property->setNormalized(property->toNormalized(plain), 0);
    }
    return true;
}

// The oscillator's route through module 0 of the kind; a table without one gets it in front of
// the output.
void switchRoute(CQuorvelPreset& holder, int32_t oscillator, int32_t kind)
{
    // This is the holder's own table, edited in place, so the caller has to rebuild the
    // dispatcher's routing afterwards. The oscillator number must be a valid index here.
    route_t* table = holder.oscRouteTable[oscillator];
    route_t* entry = findRouteEntry(kind, table);
    if (!entry) {
        // Stays -1 if no output entry is found, which the max below turns into position 0. With
        // the output at position 2, the new entry is inserted at 2.
        int32_t output = -1;
        findRouteEntry(kRouteOutput, table, &output);
        route_t added{};
        added.kind = kind;
        insertRouteEntry(table, std::max(output, 0), added);
        // Looked up again because "added" is only a local; the index and flag have to be set on
        // the entry in the table.
        entry = findRouteEntry(kind, table);
    }
    if (entry) {
        entry->index = 0;
        entry->flag.on = 1;
    }
}

// Modules are switched on and filled first, then the oscillators are routed through them, and the
// dispatcher is rebuilt last.
bool setPatterns(CQuorvel& core, const PresetRecipe& recipe, std::string& error)
{
    CQuorvelPreset& holder = *core.getPresetHolder();
    CModuleDispatcher& dispatcher = *core.getDispatcher();
    if (!recipe.arpeggiated.empty()) {
        // A fresh arpeggiator has no steps: one on every step, the beats accented.
        CPatternArpeggiator* arpeggiator = dispatcher.getPatternArpeggiator(kArp);
        core.getModuleKeeper()->setModuleActive(arpeggiator, true);
        // Gives 32 events, with full strength on steps 0, 4, 8 up to 28 and 0.75 on the others.
        for (int32_t step = 0; step < kArpSteps; ++step)
            arpeggiator->getPattern().addEvent(0, step, 1.0, 0, step % 4 == 0 ? 1.0f : 0.75f);
    }
    if (!recipe.gated.empty())
        core.getModuleKeeper()->setModuleActive(dispatcher.getTranceGateModule(kGate), true);
    for (int32_t oscillator : recipe.arpeggiated)
        switchRoute(holder, oscillator, kRouteArpeggiator);
    // Runs after the arpeggiator loop on purpose of order: a missing entry goes directly in front
    // of the output, so an oscillator in both lists that had neither route gets the arpeggiator
    // first and the gate behind it.
    for (int32_t oscillator : recipe.gated)
        switchRoute(holder, oscillator, kRouteTranceGate);
    // Independent of recipe.gated: steps are written even if no oscillator is routed through the
    // gate. The check also keeps the modulo below from dividing by zero.
    if (!recipe.gate.steps.empty()) {
        CTranceGateModule* gate = core.getDispatcher()->getTranceGateModule(kGate);
        if (!gate) {
            error = "no trance gate";
            return false;
        }
        CTranceGateEngine& engine = gate->getEngine();
        const size_t length = recipe.gate.steps.size();
        for (int32_t n = 0; n < kTGMaxSteps; ++n) {
            // A short pattern repeats until the whole step table is filled. With "x.o.", steps 0,
            // 4, 8 are on at full level, steps 2, 6, 10 on at half, and the odd ones off.
            const char step = recipe.gate.steps[size_t(n) % length];
            for (TranceGateStep* table : {engine.stepsLeft, engine.stepsRight}) {
                // Only '.' turns a step off; any other character turns it on, and only 'o' lowers
                // its level. Left and right get the same steps.
                table[n].on = step != '.';
                table[n].level = step == 'o' ? 0.5f : 1.0f;
            }
        }
    }
    // Has to follow every switchRoute call, since those change only the holder's tables.
    core.getDispatcher()->rebuildRoutingTable();
    return true;
}

// Without a kit nothing happens, even if a sequence is named. It runs after loadContents, so
// oscillator 0 ends up off even when the recipe gave it content.
bool loadDrums(CQuorvel& core, const PresetRecipe& recipe, std::string& error)
{
    if (recipe.drumKit.empty())
        return true;
    // The kit plays alone.
    core.getModuleKeeper()->setModuleActive(core.getOscillator(0), false);
    core.getModuleKeeper()->setModuleActive(core.getDrumKitModule(), true);
    // As the drum kit browser loads a kit and a sequence: the holder names them for the preset.
    const std::string kit = factoryReference(recipe.drumKit);
    core.getDrumKitModule()->loadKitFile(kit.c_str(), kKitLoadFlags);
    core.getPresetHolder()->setDrumKitName(kit.c_str());
    core.setDrumKitRouteFlag(true);
    if (!recipe.sequence.empty()) {
        const std::string sequence = factoryReference(recipe.sequence);
        // The sequence name reaches the holder only after a successful load, so the preset never
        // names one that failed.
        const Core::CResult result = core.getDrumKitSequencer()->loadSequenceFile(sequence.c_str(), 0);
        if (result.code != 0) {
            error = recipe.sequence + ": " + result.message;
            return false;
        }
        core.getPresetHolder()->setSequenceName(sequence.c_str());
    }
    return true;
}

}  // namespace

// For "Kits/One" the result is "#ID#", the factory expansion's id, then "/Kits/One".
std::string factoryReference(const std::string& inside)
{
    return "#ID#" + std::to_string(CExpansionManager::kFactoryExpansionId) + "/" + inside;
}

bool applyPresetRecipe(CQuorvel& core, const PresetRecipe& recipe, std::string& error)
{
    CQuorvelPreset& holder = *core.getPresetHolder();
    holder.loadInitPreset();
    // Built after the reset and used by two stages below.
    const ParameterIndex parameters(core);
    // The order matters: values come after contents and drums, so the recipe has the last word
    // over settings a loader may touch. The || chain stops at the first failure and keeps that
    // stage's error.
    if (!loadContents(core, recipe, error) || !loadDrums(core, recipe, error) ||
        !setValues(core, parameters, recipe, error) || !addRoutes(core, parameters, recipe, error) ||
        !placeEffects(core, recipe, error) || !setPatterns(core, recipe, error))
        return false;
    // recipe.macroNames must hold at least three entries.
    for (int32_t m = 0; m < 3; ++m)
        holder.setMacroName(m, recipe.macroNames[size_t(m)].c_str());
    holder.setPresetName(recipe.name.c_str());
    holder.setTagList(recipe.tags.c_str());
    holder.setComment(recipe.description.c_str());
    holder.setArtist("KDR Factory");
    return true;
}

bool writePresetFile(CQuorvel& core, const PresetRecipe& recipe, const std::string& root, std::string& error)
{
    if (!applyPresetRecipe(core, recipe, error)) {
        // Puts the preset in front of the stage's reason, as in "Bass/Deep: no parameter x".
        error = recipe.folder + "/" + recipe.name + ": " + error;
        return false;
    }
    const fs::path folder = fs::path(root) / "presets" / recipe.folder;
    std::error_code failed;
    // The error code only keeps this from throwing; a folder that could not be made shows up as a
    // failed save below.
    fs::create_directories(folder, failed);
    const std::string path = (folder / (recipe.name + ".qrvl")).string();
    if (!core.getPresetHolder()->savePresetFile(path.c_str(), false)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace factory
