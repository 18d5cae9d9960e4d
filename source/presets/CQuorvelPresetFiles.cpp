// Preset files: saving the tree as a ".qrvl" file, loading one on a background job, and the
// report of content a load could not find.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/IStreamInterface.h"
#include "CORE/PathUtils.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/engine/CoreNotifications.h"

namespace {

constexpr const char* kPresetExtension = "qrvl";

// Replaces the file only once the whole blob is on disk beside it, so that a failed write
// leaves the earlier file as it was. A write-protected file stays protected.
bool writeWholeFile(const std::string& target, const std::vector<uint8_t>& bytes)
{
    uint32_t rights = 0;
    Core::query_file_access_path(&rights, target.c_str());
    if (rights != 0 && (rights & 2) == 0)
        return false;
    const std::string part = target + ".saving";
    Core::CFastFile file;
    const uint64_t written =
        file.write_all_path(part.c_str(), const_cast<uint8_t*>(bytes.data()), bytes.size(), 0);
    if (written != bytes.size() || !Core::move_file(part, target, true)) {
        Core::remove_file(part.c_str());
        return false;
    }
    return true;
}

// Where a save may write: a plain path as it is; a content reference only when it resolves to a
// file inside an installed folder expansion (a container's path is no place on disk). Empty when
// there is no such place.
std::string saveTarget(const std::string& path)
{
    if (!ContentResolver::get().isContentReference(path.c_str()))
        return path;
    const IContentResolver& manager = ContentResolver::get();
    const std::string resolved = manager.resolvePath(path.c_str());
    if (resolved.empty() || manager.makeContentReference(resolved.c_str()).size() <= 1)
        return {};
    return resolved;
}

}  // namespace

bool CQuorvelPreset::savePresetFile(const char* path, bool reveal)
{
    if (!path || !*path)
        return false;
    std::string file = path;
    if (!Core::has_extension(path, kPresetExtension))
        file += ".qrvl";
    const std::string target = saveTarget(file);
    if (target.empty())
        return false;

    // The tree carries the new name and origin; they stay only when the file is written.
    std::vector<uint8_t> blob;
    std::string formerOrigin;
    char formerName[sizeof presetName];
    bool newPath = false;
    {
        Core::Threads::ScopedLock guard(&lock);
        newPath = file != presetOrigin;
        formerOrigin = presetOrigin;
        std::memcpy(formerName, presetName, sizeof presetName);
        presetOrigin = file;
        setPresetName(Core::get_file_title_str(file.c_str()).c_str());
        void* data = nullptr;
        int32_t size = 0;
        writePresetData(&data, &size);
        if (data && size > 0)
            blob.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    if (blob.empty() || !writeWholeFile(target, blob)) {
        Core::Threads::ScopedLock guard(&lock);
        presetOrigin = formerOrigin;
        std::memcpy(presetName, formerName, sizeof presetName);
        return false;
    }

    if (owner)
        owner->notify(Notify::PresetSaved);
    if (newPath && reveal) {
        if (!ContentResolver::get().isContentReference(file.c_str())) {
            const std::string reference = ContentResolver::get().makeContentReference(file.c_str());
            if (reference.size() > 1) {
                Core::Threads::ScopedLock guard(&lock);
                presetOrigin = reference;
            }
        }
        if (owner)
            owner->notify(Notify::RevealPresetInBrowser);
    }
    return true;
}

bool CQuorvelPreset::loadPresetFile(const char* path)
{
    if (!path || loadRunning.load())
        return false;
    // Every exit puts the live kind back.
    struct FileLoadKind {
        std::atomic<int32_t>& kind;
        explicit FileLoadKind(std::atomic<int32_t>& k) : kind(k) { kind.store(0); }
        ~FileLoadKind() { kind.store(1); }
    } fileLoadKind(loadKind);

    // A content reference through its expansion (a container's entry from memory), a plain
    // path as a file.
    std::unique_ptr<Core::IStreamInterface> stream(ContentResolver::get().openContentStream(path));
    if (!stream)
        return false;
    const int32_t size = stream->size();
    if (size <= 0)
        return false;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!bytes)
        return false;
    int32_t got = 0;
    while (got < size) {
        const int32_t n = stream->read(bytes.get() + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    stream.reset();
    if (got != size)
        return false;

    auto* request = new (std::nothrow) PresetLoadRequest;
    if (!request)
        return false;
    // The fields a load on another thread reads change under the preset lock.
    {
        Core::Threads::ScopedLock guard(&lock);
        suppressRefresh = true;
        request->kind = loadKind.load();
        request->holder = this;
        request->data = bytes.release();  // the read copy is the request's own
        request->size = size;
    }
    // Name and origin are the file's before the job may read anything.
    const std::string origin = path;
    runLoadRequest(request, true, [this, &origin] {
        Core::Threads::ScopedLock guard(&lock);
        setPresetName(Core::get_file_title_str(origin.c_str()).c_str());
        suppressRefresh = false;
        presetOrigin = origin;
    });
    return true;
}

const char* CQuorvelPreset::classifyContentReference(const char* path)
{
    if (!path)
        return "";
    static const struct {
        const char* extension;
        const char* kind;
    } kKinds[] = {{"qvms", "Sample"}, {"wt", "Shape"}, {"table", "Wavetable"}, {"qvdk", "Drumkit"}};
    for (const auto& row : kKinds)
        if (Core::has_extension(path, row.extension))
            return row.kind;
    return "";
}

std::string CQuorvelPreset::missingContentExpansionName(const std::string& reference) const
{
    const IContentResolver& manager = ContentResolver::get();
    ContentExpansion expansion;
    if (manager.findExpansionOfReference(reference.c_str(), &expansion))
        return expansion.name;
    const int64_t id = manager.getReferenceId(reference.c_str());
    const auto named = expansionNames.find(static_cast<uint64_t>(id));
    if (named != expansionNames.end())
        return named->second;
    return manager.getExpansionName(id);
}

void CQuorvelPreset::checkForMissingContent()
{
    std::string lines;
    for (int32_t t = 0; t < 8; ++t) {
        for (int32_t i = 0; i < 4; ++i) {
            if (!contentMissing[t][i])
                continue;
            const std::string& p = oscFileName[t][i];
            if (!lines.empty())
                lines += '\n';
            lines += "OSC" + std::to_string(t + 1) + ": ";
            const char* kind = classifyContentReference(p.c_str());
            if (*kind)
                lines += std::string("(") + kind + "): ";
            lines += missingContentExpansionName(p) + "/";
            lines += Core::get_file_title_str(p.c_str());
        }
    }
    IEditorServices* editor = owner ? owner->getEditorServices() : nullptr;
    if (lines.empty() || !editor || !editor->isOpen())
        return;
    editor->showWarning("Warning!", ("Missing Content:\n" + lines).c_str());
}
