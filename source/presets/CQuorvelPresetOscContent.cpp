// The preset holder's assignment of a layer's content name to an oscillator: the basic shapes,
// wavetable and table files through the wavetable processor, library and dropped samples through
// the dispatcher's sample stack. Runs on the preset-load or editor thread; the dispatcher and the
// oscillator take their own locks, the holder's fields are written without one.

#include <cstring>
#include <memory>
#include <string>

#include "CORE/PathUtils.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/files/IContentFile.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/files/CMultiSample.h"
#include "source/files/SampleZoneBuilding.h"
#include "source/files/WavetableFile.h"
#include "source/files/sample_tune_t.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

// Marks a stored name as a built-in shape instead of a file. The shape's id follows directly, so a
// row with id "X" is stored as "#WT_PRESET:X".
constexpr const char kShapePrefix[] = "#WT_PRESET:";
// sizeof counts the terminating zero, hence the minus one: the length is 11, and text + 11 is the
// first character of the id.
constexpr size_t kShapePrefixLength = sizeof kShapePrefix - 1;
// Both constants are oscillator parameter indices. The first is written straight into oscParams,
// the second goes through the owner's parameter object.
constexpr int32_t kParamSampleStart = 75;
constexpr int32_t kParamNumWaves = 133;
using OscillatorKinds::kSourceWavetable;
using OscillatorKinds::kTableGenerator;

// The holder's arrays are indexed by these two numbers without a further check, so this test has
// to come before the first write to them.
bool validTarget(int32_t osc, int32_t layer) { return osc >= 0 && osc < 8 && layer >= 0 && layer < 4; }

// The extension without its dot.
std::string extensionOf(const std::string& name)
{
    std::string ext = Core::get_file_extension_str(name.c_str());
    // "wav" and ".wav" both end up as "wav"; a name without an extension stays empty.
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    return ext;
}

}  // namespace

// A null name is simply not a shape. The bare prefix with nothing behind it does count as one,
// with an empty id.
bool isWavetablePresetName(const char* name) { return name && std::strncmp(name, kShapePrefix, kShapePrefixLength) == 0; }

// Puts a built-in shape on the oscillator and drops its sample stack. The loaders below also use
// it as their fallback when content cannot be had. The index is not checked here.
void CQuorvelPreset::selectBasicShape(int32_t osc, int32_t index)
{
    const BasicShapeInfo* row = getBasicShapeInfo(index);
    // The name goes into layer 0 whatever layer the caller was handling, since a shape fills the
    // oscillator as a whole.
    oscFileName[osc][0] = std::string(kShapePrefix) + row->id;
    oscSampleName[osc] = row->displayName;
    // The two names are already written at this point, so a holder without an owner still records
    // the choice.
    COscillator* oscillator = owner ? owner->getOscillator(osc) : nullptr;
    if (!oscillator)
        return;
    oscillator->setBasicShape(index);
    oscillator->setGeneratorMode(kTableGenerator);
    oscillator->clearStackSamples();
}

// Words the error for a reference that could not be opened. With a known expansion the file itself
// is named, so "#ID#100/Pad.wt" gives "missing file Pad.wt"; otherwise the expansion is reported.
// Both results carry code 1.
Core::CResult CQuorvelPreset::missingContentResult(const char* name)
{
    // Only the yes or no is needed here, so no expansion record is passed to be filled.
    if (ContentResolver::get().findExpansionOfReference(name, nullptr)) {
        const std::string ext = extensionOf(name);
        return Core::CResult(1, 0, "missing file %s.%s", Core::get_file_title_str(name).c_str(), ext.c_str());
    }
    return Core::CResult(1, 0, "missing or unknown expansion");
}

// Sends a stored name to its loader: shape names by prefix, the others by extension. An unknown
// extension ends in an error.
Core::CResult CQuorvelPreset::assignOscillatorSampleByPath(int32_t osc, const char* name, int32_t layer, int32_t kind)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    // Tested before the release below, so a refused target keeps the sample it had.
    if (!validTarget(osc, layer) || !dispatcher || !owner->getOscillator(osc))
        return Core::CResult::error_result;
    // The old sample goes before the new name is examined; a name that then fails does not bring
    // it back.
    dispatcher->releaseSample(osc, layer);
    // A copy of its own, because the steps below rewrite oscFileName and name may point into it.
    const std::string text = name ? name : "";
    if (text.empty()) {
        // An empty name still leaves a playable oscillator, but the error result tells the caller
        // that no content was assigned.
        selectBasicShape(osc, 0);
        return Core::CResult::error_result;
    }
    oscFileName[osc][layer] = text;
    if (isWavetablePresetName(text.c_str())) {
        // selectBasicShape writes the name again from the table row, and into layer 0 even when
        // another layer was asked for.
        selectBasicShape(osc, findBasicShapeIndex(text.c_str() + kShapePrefixLength));
        return Core::CResult::ok_result;
    }
    const char* n = text.c_str();
    if (Core::has_extension(n, "qvms") || Core::has_extension(n, "wav|aif|aiff|rsmpl|grnlr") ||
        Core::has_extension(n, "gtr"))
        return loadOscWavetablePresetReference(n, osc, layer, kind);
    if (Core::has_extension(n, "table"))
        return loadOscTableReference(osc, n, layer);
    // A single wave belongs to no layer, so neither layer nor kind is passed on.
    if (Core::has_extension(n, "wt"))
        return loadOscWavetableReference(osc, n);
    return Core::CResult::error_result;
}

// Opens a sample by its content reference and passes it to assignOscillatorSampleFile, which also
// checks the owner, dispatcher and oscillator.
Core::CResult CQuorvelPreset::loadOscWavetablePresetReference(const char* name, int32_t osc, int32_t layer,
                                                              int32_t kind)
{
    // A shared preset opens no sample outside the content library.
    if (!validTarget(osc, layer) || !ContentResolver::get().isContentReference(name))
        return Core::CResult::error_result;
    // The pointer owns the opened file; the assignment at the end only borrows it, so it is
    // released on return.
    std::unique_ptr<IContentFile> file(ContentResolver::get().resolveContentReference(name));
    if (!file) {
        // Only the first layer falls back to a basic shape, which drops the whole stack; a
        // stacked layer that fails stays empty beside the others.
        if (layer == 0)
            selectBasicShape(osc, 0);
        return missingContentResult(name);
    }
    return assignOscillatorSampleFile(osc, file.get(), layer, kind);
}


// Loads a library sample into one layer. Only the file's reference is used: the dispatcher loads
// by that text, and the file object stays the caller's.
Core::CResult CQuorvelPreset::assignOscillatorSampleFile(int32_t osc, IContentFile* file, int32_t layer, int32_t kind)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    COscillator* oscillator = owner ? owner->getOscillator(osc) : nullptr;
    if (!validTarget(osc, layer) || !file || !dispatcher || !oscillator)
        return Core::CResult::error_result;
    // The layer holds library content from here on, so the flag and path of an earlier custom
    // sample must not linger.
    customSample[osc][layer] = false;
    customSampleSource[osc][layer].clear();
    const std::string reference = file->getContentReference();
    oscFileName[osc][layer] = reference;
    oscSampleName[osc] = Core::get_file_title_str(reference.c_str());
    // There is one start value per oscillator, not per layer: loading any layer resets it for all
    // four.
    oscParams[osc][kParamSampleStart] = 0.0f;
    const Core::CResult result = dispatcher->loadSample(osc, reference.c_str(), layer, false, -1, -1, kind);
    // The fallback overwrites the names recorded above. A failed layer 1 to 3 keeps its reference
    // instead.
    if (result.code != 0 && layer == 0)
        selectBasicShape(osc, 0);
    // Done after the load and any fallback, so the factor is refreshed for whatever the oscillator
    // now holds.
    oscillator->refreshTablePitchFactor();
    return result;
}

// Loads a table file into the wavetable processor. The layer only decides where the name is
// recorded; the table itself is the oscillator's.
Core::CResult CQuorvelPreset::loadOscTableReference(int32_t osc, const char* name, int32_t layer)
{
    COscillator* oscillator = owner ? owner->getOscillator(osc) : nullptr;
    if (!validTarget(osc, layer) || !oscillator || !name)
        return Core::CResult::error_result;
    customSample[osc][layer] = false;
    // Mode and source are set before the file is looked up, so they hold even when it turns out to
    // be missing.
    oscillator->setGeneratorMode(kTableGenerator);
    oscillator->setWaveSourceKind(kSourceWavetable);
    std::unique_ptr<IContentFile> file(ContentResolver::get().resolveContentReference(name));
    if (file) {
        oscillator->tableProcessor->loadWavetableFile(file.get());
        // The number of waves is known only once the table is loaded. The parameter takes
        // normalized values, hence the conversion.
        if (Ostra::IPluginParameter* waves = owner->getModuleParameter(kParamKindOscillator, osc, kParamNumWaves))
            waves->setNormalized(waves->toNormalized(double(oscillator->tableProcessor->getNumWaves())), 0);
    }
    // A missing file keeps the requested name, so saving the preset again does not lose the
    // reference.
    const std::string recorded = file ? file->getContentReference() : std::string(name);
    oscFileName[osc][layer] = recorded;
    oscSampleName[osc] = Core::get_file_title_str(recorded.c_str());
    const Core::CResult result = file ? Core::CResult::ok_result : missingContentResult(name);
    oscillator->refreshTablePitchFactor();
    return result;
}

// Loads a one-wave file in place of the basic shape. It leaves oscFileName alone;
// assignOscillatorSampleByPath has recorded the name before calling.
Core::CResult CQuorvelPreset::loadOscWavetableReference(int32_t osc, const char* name)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    COscillator* oscillator = owner ? owner->getOscillator(osc) : nullptr;
    if (osc < 0 || osc >= 8 || !dispatcher || !oscillator || !name)
        return Core::CResult::error_result;
    const IContentResolver& content = ContentResolver::get();
    std::unique_ptr<IContentFile> file(content.resolveContentReference(name));
    // The second try keeps only the title: "#ID#7/Saw.wt" is looked up again as "#ID#100/Saw.wt".
    if (!file) {
        // The factory wavetables also ship in expansion 100.
        const std::string fallback = "#ID#100/" + Core::get_file_title_str(name) + ".wt";
        file.reset(content.resolveContentReference(fallback.c_str()));
    }
    if (!file) {
        selectBasicShape(osc, 0);
        return missingContentResult(name);
    }
    sample_tune_t tune;
    readWavetableFile(tune, file.get());
    // A ".wt" file is one wave: it takes the basic shape's place in the oscillator.
    oscillator->presetWave.copyWaveData(&tune);
    oscillator->setGeneratorMode(kTableGenerator);
    // All four layers are loaded with no reference, because the wave now stands for the whole
    // oscillator. Their results do not affect the answer.
    for (int32_t layer = 0; layer < 4; ++layer)
        (void)dispatcher->loadSample(osc, nullptr, layer, false, -1, -1, 0);
    oscillator->refreshTablePitchFactor();
    oscillator->requestTableRefresh(nullptr, 0, true);
    oscSampleName[osc] = Core::get_file_title_str(file->getContentReference().c_str());
    return Core::CResult::ok_result;
}

// Assigns an opened file, or for a null file clears just the recorded name and leaves the sounding
// content as it is.
Core::CResult CQuorvelPreset::assignOscillatorSample(int32_t osc, IContentFile* file, int32_t layer, int32_t kind)
{
    if (!validTarget(osc, layer))
        return Core::CResult::error_result;
    if (!file) {
        oscFileName[osc][layer].clear();
        return Core::CResult::ok_result;
    }
    const std::string reference = file->getContentReference();
    oscFileName[osc][layer] = reference;
    // The file object is not handed on: the path route resolves the reference afresh and picks the
    // loader by extension.
    const Core::CResult result = assignOscillatorSampleByPath(osc, reference.c_str(), layer, kind);
    if (COscillator* oscillator = owner ? owner->getOscillator(osc) : nullptr)
        oscillator->resetTableCache();
    return result;
}

// A number outside the tables is ignored without a report, which keeps selectBasicShape within its
// rows.
void CQuorvelPreset::assignWavetablePreset(int32_t osc, int32_t shape)
{
    if (osc < 0 || osc >= 8 || shape < 0 || shape >= getNumBasicShapes())
        return;
    // The new wave replaces the oscillator's sound: the render leaves out the block that meets
    // the switch (faded) rather than wait for the worker lock that the wave's rebuild holds.
    Core::Threads::ScopedLock engine(owner ? owner->getProcessingLock() : nullptr);
    selectBasicShape(osc, shape);
}

// Loads a sample from a path, which may lie inside or outside the content library, with a range
// for the dispatcher.
Core::CResult CQuorvelPreset::loadOscillatorSample(int32_t osc, const char* path, int32_t layer, int32_t rangeFrom,
                                                   int32_t rangeTo, int32_t kind)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    COscillator* oscillator = owner ? owner->getOscillator(osc) : nullptr;
    if (!validTarget(osc, layer) || !dispatcher || !oscillator || !path)
        return Core::CResult::error_result;
    oscFileName[osc][layer] = path;
    // A path that yields no content reference is outside the library and makes the sample a custom
    // one.
    const bool custom = ContentResolver::get().makeContentReference(path).empty();
    customSample[osc][layer] = custom;
    if (custom) {
        customSampleSource[osc][layer] = path;
        // For a custom sample the path lives in customSampleSource alone, for a library sample in
        // oscFileName alone. One of the two is always empty.
        oscFileName[osc][layer].clear();
    } else {
        customSampleSource[osc][layer].clear();
    }
    oscSampleName[osc] = Core::get_file_title_str(path);
    oscParams[osc][kParamSampleStart] = 0.0f;
    const Core::CResult result = dispatcher->loadSample(osc, path, layer, custom, rangeFrom, rangeTo, kind);
    oscillator->refreshTablePitchFactor();
    return result;
}

// Puts sample data from memory into a layer. With takeOwnership the buffers must be freed or
// handed on along each way out, the refusals included.
Core::CResult CQuorvelPreset::assignUserSample(int32_t osc, int32_t layer, const sample_zone_t* sample,
                                               const char* name, bool takeOwnership, int32_t kind)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    COscillator* oscillator = owner ? owner->getOscillator(osc) : nullptr;
    if (!validTarget(osc, layer) || !dispatcher || !oscillator)
        // The dispatcher frees handed-over buffers of a load it refuses.
        return dispatcher ? dispatcher->loadUserSample(osc, layer, sample, name, takeOwnership, kind)
                          : Core::CResult::error_result;
    // A zone without audio in both channels would play as a stereo sample of nothing: the layer
    // is cleared instead and the load refused.
    if (sample && (sample->numFrames == 0 || !sample->left || !sample->right)) {
        // The struct copy is needed because sample is const. It shares the channel pointers, so
        // the caller's own buffers are freed and must not be used afterwards.
        if (takeOwnership) {
            sample_zone_t handedOver = *sample;
            freeZoneChannels(handedOver);
        }
        sample = nullptr;
    }
    const std::string text = name ? name : "";
    oscFileName[osc][layer] = text;
    // Unlike a custom file in loadOscillatorSample, a user sample keeps its name in both fields.
    customSampleSource[osc][layer] = text;
    customSample[osc][layer] = true;
    oscSampleName[osc] = Core::get_file_title_str(text.c_str());
    oscParams[osc][kParamSampleStart] = 0.0f;
    const Core::CResult result = dispatcher->loadUserSample(osc, layer, sample, text.c_str(), takeOwnership, kind);
    oscillator->refreshTablePitchFactor();
    return result;
}
