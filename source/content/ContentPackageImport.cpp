// Content packages: a plain one is unpacked into an expansion folder, a masked one is copied
// whole as a single-file expansion; both put their ".settingsimport" entries into "settings/".
#include "source/content/ContentImport.h"

#include <string>
#include <utility>
#include <vector>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "platform/os/OsFileSystem.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentImportProgress.h"
#include "source/content/PackageUnpacker.h"

namespace Merra {

namespace {

bool keepRunning(ImportRunFlag running) { return running == nullptr || running->load() != 0; }

// The bar follows each entry, the hint names it before it is unpacked.
PackageUnpacker::Hooks entryHooks(ContentImportProgress& progress, ImportRunFlag running, const char* hintFormat)
{
    PackageUnpacker::Hooks hooks;
    hooks.entryStarts = [&progress, hintFormat](size_t number, size_t count) {
        progress.setHint(Core::format(hintFormat, static_cast<int>(number), static_cast<int>(count)));
    };
    hooks.progress = [&progress](float fraction) { progress.moveBar(fraction); };
    hooks.keepGoing = [running] { return keepRunning(running); };
    return hooks;
}

}  // namespace

bool importContentFile(const char* path, CFrame* frame, CView* view, const CRect& rect, ImportRunFlag running,
                       std::string& message, const void* data, uint64_t size)
{
    if (data != nullptr && size != 0)
        return importContentZipFromPack(data, size, frame, view, rect, running, message);
    if (path != nullptr && Core::has_extension(path, "zip"))
        return importContentZip(path, frame, view, rect, running, message);
    CExpansionContainerFile container;
    if (path != nullptr)
        container.open(path);
    if (path == nullptr || !container.checkMagic()) {
        message = PackageUnpacker::kIncompleteText;
        return false;
    }
    if (container.reversedForm)
        return DoImportContent_encoded(container, frame, view, rect, running, message);
    return importContentPackage(container, frame, view, rect, running, message);
}

bool DoImportContent_encoded(CExpansionContainerFile& container, CFrame* frame, CView* view, const CRect& rect,
                             ImportRunFlag running, std::string& message)
{
    std::string location;
    if (!getImportContentLocation(location, message))
        return false;
    const PackageUnpacker unpacker(location);
    const std::string folder = unpacker.expansionsFolder();
    Core::create_directories(folder.c_str());
    // A failed settings step leaves its message; the copy decides the result.
    (void)importPackageSettings(container, frame, view, rect, running, message);

    ContentImportProgress progress(frame, view, rect);
    progress.resetBar();
    const std::string source = container.getPath();
    const std::string target = folder + Core::get_file_title_str(source.c_str()) + ".qvxp";
    // The installed file itself, picked again: it is in place already.
    if (os::sameFile(source.c_str(), target.c_str()))
        return true;
    // An installed expansion of that title keeps its file open; it lets go before the copy.
    CExpansionManager::getInstance().releaseContainerFile(target.c_str());

    // The copy reports every 512 bytes; the views only hear of whole percents.
    std::string shownHint;
    const bool copied = Core::copy_file_with_progress(
        source.c_str(), target.c_str(), [running] { return keepRunning(running); },
        [&progress, &shownHint](float fraction) {
            std::string hint = Core::format("importing content file %.f%%", static_cast<double>(fraction) * 100.0);
            if (hint == shownHint)
                return;
            progress.moveBar(fraction);
            progress.setHint(hint);
            shownHint = std::move(hint);
        },
        true);
    // A stopped copy keeps the message it has.
    if (!copied && keepRunning(running))
        message = CExpansionContainerFile::kCannotWriteText;
    return copied;
}

namespace {

// Unpacks into the import content location, with the progress bar shown from empty.
template <typename Unpack>
bool unpackWithProgress(CFrame* frame, CView* view, const CRect& rect, std::string& message, Unpack unpack)
{
    std::string location;
    if (!getImportContentLocation(location, message))
        return false;
    ContentImportProgress progress(frame, view, rect);
    progress.resetBar();
    const PackageUnpacker unpacker(location);
    return unpack(unpacker, progress);
}

}  // namespace

bool importContentPackage(CExpansionContainerFile& container, CFrame* frame, CView* view, const CRect& rect,
                          ImportRunFlag running, std::string& message)
{
    const auto unpack = [&](const PackageUnpacker& unpacker, ContentImportProgress& progress) {
        return unpacker.unpackPlain(container, getPackageExpansionName(container),
                                    entryHooks(progress, running, "importing file %i / %i"), message);
    };
    return unpackWithProgress(frame, view, rect, message, unpack);
}

bool importPackageSettings(CExpansionContainerFile& container, CFrame* frame, CView* view, const CRect& rect,
                           ImportRunFlag running, std::string& message)
{
    const auto unpack = [&](const PackageUnpacker& unpacker, ContentImportProgress& progress) {
        return unpacker.unpackSettings(container, entryHooks(progress, running, "importing settings file %i / %i"),
                                       message);
    };
    return unpackWithProgress(frame, view, rect, message, unpack);
}

bool extractPackageEntry(const std::string& destination, CExpansionContainerFile& container,
                         const std::string& entryName, std::string& message, bool createFolder)
{
    return PackageUnpacker::extractEntry(destination, container, entryName, message, createFolder);
}

std::string getPackageExpansionName(CExpansionContainerFile& container)
{
    const std::string name = PackageUnpacker::readExpansionName(container);
    // ".qvxp" alone would be a hidden folder that no scan lists.
    return name.empty() ? "some" : name;
}

void createEntryFolders(const std::string& expansionFolder, const std::vector<std::string>& entryNames,
                        const std::vector<std::string>& existingNames)
{
    PackageUnpacker::createEntryFolders(expansionFolder, entryNames, existingNames);
}

std::string matchExistingCase(const std::string& entryName, const std::vector<std::string>& existingNames)
{
    return PackageUnpacker::matchExistingFolderCase(entryName, existingNames);
}

void removeInfoFile(const std::string& folder) { PackageUnpacker::removeInfoFile(folder); }

}  // namespace Merra
