// The preset holder's assignment of a layer's content name to an oscillator: the basic shapes,
// wavetable and table files through the wavetable processor, and library samples through the
// dispatcher's sample stack. Runs on the preset-load or editor thread; the dispatcher and the
// oscillator take their own locks.

#include <memory>
#include <string>

#include "CORE/PathUtils.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr const char kShapePrefix[] = "#WT_PRESET:";
constexpr size_t kShapePrefixLength = sizeof kShapePrefix - 1;
constexpr const char kSampleExtensions[] = "qvms|wav|aif|aiff|rsmpl|grnlr|gtr";
constexpr int32_t kParamSampleStart = 75;
constexpr int32_t kSourceTableFile = 3;

bool validTarget(int32_t osc, int32_t layer) { return osc >= 0 && osc < 8 && layer >= 0 && layer < 4; }

}  // namespace

void CQuorvelPreset::selectBasicShape(int32_t osc, int32_t index)
{
    COscillator* oscillator = owner ? owner->getOscillator(osc) : nullptr;
    const BasicShapeInfo* row = getBasicShapeInfo(index);
    oscFileName[osc][0] = std::string(kShapePrefix) + row->id;
    oscSampleName[osc] = row->displayName;
    if (!oscillator)
        return;
    oscillator->setBasicShape(index);
    oscillator->setGeneratorMode(0);
    oscillator->clearStackSamples();
}

Core::CResult CQuorvelPreset::assignOscillatorSampleByPath(int32_t osc, const char* name, int32_t layer, int32_t kind)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    COscillator* oscillator = owner ? owner->getOscillator(osc) : nullptr;
    if (!validTarget(osc, layer) || !dispatcher || !oscillator)
        return Core::CResult::error_result;
    dispatcher->releaseSample(osc, layer);
    const std::string text = name ? name : "";
    if (text.empty()) {
        selectBasicShape(osc, 0);
        return Core::CResult::error_result;
    }
    oscFileName[osc][layer] = text;
    if (text.compare(0, kShapePrefixLength, kShapePrefix) == 0) {
        selectBasicShape(osc, findBasicShapeIndex(text.c_str() + kShapePrefixLength));
        return Core::CResult::ok_result;
    }

    CExpansionManager& content = CExpansionManager::getInstance();
    if (Core::has_extension(text.c_str(), kSampleExtensions)) {
        // A shared preset opens nothing outside the content library.
        if (!CExpansionManager::isContentReference(text.c_str()))
            return Core::CResult::error_result;
        // A sample that is not installed leaves the layer empty; the caller restores the
        // generator mode afterwards, so no shape stands in.
        std::unique_ptr<ExpansionFile> file(content.resolveContentReference(text.c_str(), false));
        if (!file)
            return Core::CResult::error_result;
        customSample[osc][layer] = false;
        customSampleSource[osc][layer].clear();
        oscFileName[osc][layer] = text;
        oscSampleName[osc] = Core::get_file_title_str(text.c_str());
        oscParams[osc][kParamSampleStart] = 0.0f;
        const Core::CResult loaded =
            dispatcher->loadSample(osc, file->getAbsolutePath().c_str(), layer, false, -1, -1, kind);
        return loaded.differs(Core::CResult::ok_result) ? Core::CResult::error_result : Core::CResult::ok_result;
    }

    const bool table = Core::has_extension(text.c_str(), "table");
    if (!table && !Core::has_extension(text.c_str(), "wt"))
        return Core::CResult::error_result;
    customSample[osc][layer] = false;
    oscillator->setGeneratorMode(0);
    oscillator->setWaveSourceKind(kSourceTableFile);
    std::unique_ptr<ExpansionFile> file(content.resolveContentReference(text.c_str(), false));
    const bool loaded = file && oscillator->tableProcessor->loadWavetableFile(file.get());
    oscSampleName[osc] = Core::get_file_title_str(text.c_str());
    if (!loaded) {
        // A wavetable falls back to a shape that sounds; a table leaves the generator empty.
        if (!table)
            selectBasicShape(osc, 0);
        return Core::CResult::error_result;
    }
    oscillator->requestTableRefresh(nullptr, 0, true);
    return Core::CResult::ok_result;
}

Core::CResult CQuorvelPreset::assignUserSample(int32_t osc, int32_t layer, const sample_zone_t* sample,
                                               const char* name, bool takeOwnership, int32_t kind)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    if (!validTarget(osc, layer) || !dispatcher)
        return dispatcher ? dispatcher->loadUserSample(osc, layer, sample, name, takeOwnership, kind)
                          : Core::CResult::error_result;
    const std::string text = name ? name : "";
    oscFileName[osc][layer] = text;
    customSampleSource[osc][layer] = text;
    customSample[osc][layer] = true;
    oscSampleName[osc] = Core::get_file_title_str(text.c_str());
    oscParams[osc][kParamSampleStart] = 0.0f;
    return dispatcher->loadUserSample(osc, layer, sample, text.c_str(), takeOwnership, kind);
}
