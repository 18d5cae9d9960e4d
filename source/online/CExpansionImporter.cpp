#include "source/online/CExpansionImporter.h"

#include <filesystem>
#include <utility>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "source/content/CExpansionContainerFile.h"

namespace {

void report(const CExpansionImporter::ProgressCallback& progress, float fraction)
{
    if (progress)
        progress(fraction);
}

// The same file under two spellings of its path counts as one.
bool isSameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code failed;
    return std::filesystem::equivalent(a, b, failed) && !failed;
}

}  // namespace

CExpansionImporter::CExpansionImporter(std::string contentPath_) : unpacker(std::move(contentPath_)) {}

bool CExpansionImporter::ImportContent(const char* filePath, const ProgressCallback& progress, const DoneCallback& done,
                                       const TargetCallback& target, RunFlag runFlag, std::string& errorText,
                                       bool removeSource)
{
    CExpansionContainerFile container;
    container.open(filePath);
    // A download that stopped early fails the header's size check.
    if (!container.checkMagic()) {
        errorText = kIncompleteText;
        return false;
    }
    if (container.reversedForm)
        return DoImportContent_encoded(container, progress, done, target, runFlag, errorText, removeSource);
    const bool imported = DoImportContent(container, progress, done, runFlag, errorText);
    if (imported && removeSource) {
        container.close();
        Core::remove_file(filePath);
    }
    return imported;
}

bool CExpansionImporter::DoImportContent_encoded(CExpansionContainerFile& container, const ProgressCallback& progress,
                                                 const DoneCallback& done, const TargetCallback& target,
                                                 RunFlag runFlag, std::string& errorText, bool removeSource)
{
    const std::string folder = unpacker.expansionsFolder();
    Core::create_directories(folder.c_str());
    // A failed settings step leaves its text but does not stop the import.
    (void)ImportSettings(container, progress, runFlag, errorText);

    const std::string source = container.getPath();
    const std::string installed = folder + Core::get_file_title_str(source.c_str()) + ".qvxp";
    if (target)
        target(installed);

    bool result = false;
    if (isSameFile(source, installed)) {
        // Already installed: moving or copying it onto itself could only lose it.
        report(progress, 1.0f);
        result = true;
    } else if (!removeSource) {
        result = Core::copy_file_with_progress(source.c_str(), installed.c_str(), [runFlag] { return keepGoing(runFlag); },
                                               progress, true);
    } else if (Core::get_file_directory_str(source.c_str()) == Core::get_file_directory_str(installed.c_str())) {
        container.close();
        result = Core::move_file(source, installed, true);
        if (result)
            report(progress, 1.0f);
    }
    if (done)
        done();
    return result;
}

PackageUnpacker::Hooks CExpansionImporter::unpackHooks(const ProgressCallback& progress, RunFlag runFlag)
{
    PackageUnpacker::Hooks hooks;
    hooks.progress = progress;
    hooks.keepGoing = [runFlag] { return keepGoing(runFlag); };
    return hooks;
}

bool CExpansionImporter::DoImportContent(CExpansionContainerFile& container, const ProgressCallback& progress,
                                         const DoneCallback& done, RunFlag runFlag, std::string& errorText)
{
    if (!unpacker.unpackPlain(container, ReadExpansionName(container), unpackHooks(progress, runFlag), errorText))
        return false;
    if (done)
        done();
    return true;
}

bool CExpansionImporter::ImportSettings(CExpansionContainerFile& container, const ProgressCallback& progress,
                                        RunFlag runFlag, std::string& errorText)
{
    return unpacker.unpackSettings(container, unpackHooks(progress, runFlag), errorText);
}

bool CExpansionImporter::ExtractEntry(const std::string& destination, CExpansionContainerFile& container,
                                      const std::string& entryName, std::string& errorText, bool createFolders)
{
    return PackageUnpacker::extractEntry(destination, container, entryName, errorText, createFolders);
}

void CExpansionImporter::RemoveInfoFile(const std::string& folder) { PackageUnpacker::removeInfoFile(folder); }

std::string CExpansionImporter::ReadExpansionName(CExpansionContainerFile& container)
{
    return PackageUnpacker::readExpansionName(container);
}

void CExpansionImporter::CreateEntryFolders(const std::string& expansionFolder, const std::vector<std::string>& entryNames,
                                            const std::vector<std::string>& existingNames)
{
    PackageUnpacker::createEntryFolders(expansionFolder, entryNames, existingNames);
}

std::string CExpansionImporter::MatchExistingFolderCase(const std::string& entryName,
                                                        const std::vector<std::string>& existingNames)
{
    return PackageUnpacker::matchExistingFolderCase(entryName, existingNames);
}
