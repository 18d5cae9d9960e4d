// The file view's conversion menu and the single-file conversions it runs.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <memory>
#include <string>

#include "CORE/CResult.h"
#include "CORE/PathUtils.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CFrame.h"
#include "source/content/CExpansionManager.h"
#include "source/content/browser/BrowserContextMenu.h"
#include "source/content/browser/CFileView.h"
#include "source/editor/ViewMessageBox.h"
#include "source/editor/osc/ShapeFolderMenu.h"
#include "source/editor/presets/CFileNameParts.h"
#include "source/engine/CoreNotifications.h"
#include "source/files/CGranularFile.h"
#include "source/files/CMultiSample.h"
#include "source/files/CResamplerFile.h"
#include "source/files/SfzImport.h"
#include "source/files/WavetableFile.h"
#include "source/files/sample_tune_t.h"

namespace Merra {

namespace {

// create_context_menu passes these kinds to the menu builder, and carryOutConversion looks the
// chosen entry's kind up in its table. A new conversion therefore needs both a menu call and a
// table row; a kind without a row is silently ignored.
constexpr int32_t kMultisampleKind = 2;
constexpr int32_t kShapeKind = 4;
constexpr int32_t kResamplerKind = 7;
constexpr int32_t kGranularKind = 8;
constexpr uint32_t kTargetIndexMask = 0xFFFFFF;
constexpr double kShapeTranspose = -12.0;
// Both values go into a shape's transpose and gainDb fields in convert_to_shape; the granular and
// resampler conversions do not use them.
constexpr float kShapeGain = 2.0f;

// The target folder followed by the source's title and the extension.
std::string outputPath(const std::string& source, const std::string& targetFolder, const char* extension)
{
    // The source's own folder is dropped: "/a/Pad.wav" with target "/t/Shapes/" and ".wt" gives
    // "/t/Shapes/Pad.wt". Sources with the same title in different folders therefore share one
    // output path.
    return CFileNameParts(targetFolder.c_str()).folder + CFileNameParts(source.c_str()).title + extension;
}

void setReason(std::string* reason, const std::string& text)
{
    // Callers may pass null when they only need the true or false result.
    if (reason)
        *reason = text;
}

// True when the writer left a non-empty file; otherwise a partial file does not stay.
bool keptWhenWritten(const std::string& output, std::string* reason)
{
    std::error_code error;
    // Success is judged from the disk, since the writers are called without looking at a result.
    // The error_code overloads report through the variable instead of throwing, and removing a
    // file that was never created is not an error either.
    if (std::filesystem::is_regular_file(output, error) && std::filesystem::file_size(output, error) > 0)
        return true;
    std::filesystem::remove(output, error);
    setReason(reason, "The file could not be written:\n" + output);
    return false;
}

// A sample file object imports the source and writes itself; nothing is written for a source
// without audio, and a partial file does not stay.
bool importAndSave(CSampleFileBase& file, const std::string& source, const std::string& output, std::string* reason)
{
    file.importAudioFile(source.c_str());
    // Zero frames is the sign of a failed import here, and it is tested before saveToFile so that
    // no empty output appears.
    if (file.getNumFrames() == 0) {
        setReason(reason, "The file holds no audio that could be read:\n" + source);
        return false;
    }
    file.saveToFile(output.c_str());
    return keptWhenWritten(output, reason);
}

}  // namespace

bool CFileView::convert_to_shape(const std::string& source, const std::string& targetFolder, std::string* reason)
{
    const std::string output = outputPath(source, targetFolder, ".wt");
    sample_tune_t shape;
    shape.loadWavFile(source.c_str());
    if (!shape.data || shape.numSamples == 0) {
        setReason(reason, "The file holds no audio that could be read:\n" + source);
        return false;
    }
    // Set after the load and before both writers, so the wavetable file and the tune file are made
    // from the same values.
    shape.transpose = kShapeTranspose;
    shape.gainDb = kShapeGain;
    shape.subShift = 0;
    writeWavetableFile(shape, output.c_str());
    if (!keptWhenWritten(output, reason))
        return false;
    // Written last, so a conversion whose wavetable file did not stay returns without reaching the
    // tune file.
    shape.writeTuneFile();
    return true;
}

// The file object lives only for this call. The resampler version takes the same path through
// importAndSave and differs only in the file class and the extension.
bool CFileView::convert_to_granular(const std::string& source, const std::string& targetFolder, std::string* reason)
{
    CGranularFile file(1);
    return importAndSave(file, source, outputPath(source, targetFolder, ".grnlr"), reason);
}

bool CFileView::convert_to_resampler(const std::string& source, const std::string& targetFolder, std::string* reason)
{
    CResamplerFile file(1);
    return importAndSave(file, source, outputPath(source, targetFolder, ".rsmpl"), reason);
}

bool CFileView::convert_sfz_to_multi(const std::string& sfzPath, const std::string& targetFolder, std::string* reason)
{
    const std::string output = outputPath(sfzPath, targetFolder, ".qvms");
    auto multisample = std::make_unique<CMultiSample>();
    Core::CResult result;
    importSfzFile(*multisample, &result, sfzPath.c_str());
    // Any non-zero code ends the conversion before save, and the importer's own message becomes
    // the reason shown to the user.
    if (result.code != 0) {
        setReason(reason, result.message);
        return false;
    }
    multisample->save(output.c_str());
    return keptWhenWritten(output, reason);
}

void CFileView::create_context_menu(const CPoint&, int32_t row)
{
    const std::string file = filePathOfRow(row);
    // Leaving here, before the old menu is replaced, keeps contextFile_ and the existing menu
    // belonging to the same file.
    if (file.empty() || !Core::has_extension(file.c_str(), "wav|sfz"))
        return;
    freshContextMenu(contextMenu_, getFrame());
    // The path is kept because the choice arrives later through the callback, when the row may
    // already show another file.
    contextFile_ = file;
    contextMenu_->setSelectCallback([this](CMenuItem* item) { carryOutConversion(item); });
    // An ".sfz" file gets one group of targets and a ".wav" file gets three. Each list passed here
    // must be the one carryOutConversion pairs with the same kind, because an entry's tag is an
    // index into it.
    if (Core::has_extension(file.c_str(), "sfz")) {
        buildSampleConversionMenu(kMultisampleKind, contextMenu_, multisampleTargets_);
    } else {
        buildSampleConversionMenu(kShapeKind, contextMenu_, shapeTargets_);
        buildSampleConversionMenu(kGranularKind, contextMenu_, granularTargets_);
        buildSampleConversionMenu(kResamplerKind, contextMenu_, resamplerTargets_);
    }
    popUpAtMouse(contextMenu_, getFrame());
}

void CFileView::carryOutConversion(CMenuItem* item)
{
    if (!item)
        return;
    // The low 24 bits of the tag are the position in the target list: a value of 2 there picks the
    // third folder. A position past the end gives an empty target, which converts nothing.
    const size_t index = size_t(uint32_t(item->getTag()) & kTargetIndexMask);
    const auto targetOf = [index](const std::vector<std::string>& targets) {
        return index < targets.size() ? targets[index] : std::string();
    };
    using Converter = bool (*)(const std::string&, const std::string&, std::string*);
    // Each row ties a kind to its target list and converter. The converters are static members, so
    // plain function pointers are enough.
    const struct {
        int32_t kind;
        const std::vector<std::string>* targets;
        Converter convert;
    } conversions[] = {
        {kShapeKind, &shapeTargets_, &CFileView::convert_to_shape},
        {kGranularKind, &granularTargets_, &CFileView::convert_to_granular},
        {kResamplerKind, &resamplerTargets_, &CFileView::convert_to_resampler},
        {kMultisampleKind, &multisampleTargets_, &CFileView::convert_sfz_to_multi},
    };
    const int32_t kind = getViewTagKind(item);
    const auto chosen = std::find_if(std::begin(conversions), std::end(conversions),
                                     [kind](const auto& c) { return c.kind == kind; });
    if (chosen == std::end(conversions))
        return;
    const std::string target = targetOf(*chosen->targets);
    std::string reason;
    // An empty target skips the converter and leaves the reason empty, so the branch below returns
    // without a box.
    const bool wrote = !target.empty() && chosen->convert(contextFile_, target, &reason);
    if (!wrote) {
        // The reason is passed as an argument to "%s" because it can contain a file path, and a
        // '%' in a file name must not be read as a format.
        if (!reason.empty())
            showMessageBox(this, "OK", nullptr, 0, nullptr, "Error.", "%s", reason.c_str());
        return;
    }
    CFrame* frame = getFrame();
    if (frame)
        frame->lock();
    // The lists are refreshed before the notification so that its receivers find the new file, and
    // the frame stays locked across both steps. Without a frame the lists are still refreshed.
    CExpansionManager::getInstance().refreshContentLists();
    if (frame)
        frame->notify(this, Notify::ExpansionsChanged);
    if (frame)
        frame->unlock();
}

}  // namespace Merra
