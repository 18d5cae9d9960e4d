#include "source/online/CExpansionImporter.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "CORE/CDirectoryIterator.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "source/content/CExpansionContainerFile.h"

namespace {

constexpr const char* kSettingsPrefix = ".settingsimport";
constexpr size_t kSettingsPrefixLength = 15;

void report(const CExpansionImporter::ProgressCallback& progress, float fraction)
{
    if (progress)
        progress(fraction);
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        const char x = (a[k] >= 'A' && a[k] <= 'Z') ? static_cast<char>(a[k] + 32) : a[k];
        const char y = (b[k] >= 'A' && b[k] <= 'Z') ? static_cast<char>(b[k] + 32) : b[k];
        if (x != y)
            return false;
    }
    return true;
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

CExpansionImporter::CExpansionImporter(std::string contentPath_) : contentPath(std::move(contentPath_)) {}

std::string CExpansionImporter::expansionsFolder() const
{
    std::string folder = contentPath;
    Core::add_trailing_slash(folder);
    return folder + "expansions/";
}

std::string CExpansionImporter::settingsFolder() const
{
    std::string folder = contentPath;
    Core::add_trailing_slash(folder);
    return folder + "settings/";
}

std::string CExpansionImporter::settingsFilePath(const std::string& entryName) const
{
    return settingsFolder() + entryName.substr(kSettingsPrefixLength);
}

bool CExpansionImporter::refuseUnsafeName(const std::string& relativeName, std::string& errorText)
{
    if (Core::is_contained_name(relativeName.c_str()))
        return false;
    errorText = CExpansionContainerFile::kCorruptedDataText;
    return true;
}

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
    const std::string folder = expansionsFolder();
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

bool CExpansionImporter::DoImportContent(CExpansionContainerFile& container, const ProgressCallback& progress,
                                         const DoneCallback& done, RunFlag runFlag, std::string& errorText)
{
    std::vector<std::string> names;
    container.getFileList(names, "");
    const size_t count = names.size();

    const std::string settings = settingsFolder();
    const std::string expansionFolder = expansionsFolder() + ReadExpansionName(container) + ".qvxp/";

    std::vector<std::string> existing;
    if (Core::directory_exists(expansionFolder.c_str()))
        Core::list_files(expansionFolder.c_str(), existing);
    Core::create_directories(expansionFolder.c_str());
    Core::create_directories(settings.c_str());
    CreateEntryFolders(expansionFolder, names, existing);

    for (size_t i = 1; i <= count; ++i) {
        const std::string& name = names[i - 1];
        const bool isSettings = name.compare(0, kSettingsPrefixLength, kSettingsPrefix) == 0;
        std::string relative;
        if (isSettings) {
            relative = name.substr(kSettingsPrefixLength);
            if (!relative.empty() && (relative[0] == '/' || relative[0] == '\\'))
                relative.erase(0, 1);
        } else {
            relative = existing.empty() ? name : MatchExistingFolderCase(name, existing);
        }
        const bool extracted =
            !refuseUnsafeName(relative, errorText) &&
            ExtractEntry(isSettings ? settingsFilePath(name) : expansionFolder + relative, container, name, errorText,
                         isSettings);
        if (!extracted) {
            // Half filled: it must not count as an installed expansion.
            RemoveInfoFile(expansionFolder);
            return false;
        }
        report(progress, static_cast<float>(i) / static_cast<float>(count));
        if (!keepGoing(runFlag)) {
            errorText = kAbortedText;
            RemoveInfoFile(expansionFolder);
            return false;
        }
    }
    if (done)
        done();
    return true;
}

bool CExpansionImporter::ImportSettings(CExpansionContainerFile& container, const ProgressCallback& progress,
                                        RunFlag runFlag, std::string& errorText)
{
    Core::create_directories(settingsFolder().c_str());
    std::vector<std::string> names;
    container.getFileList(names, "/.settingsimport");
    const size_t count = names.size();
    for (size_t i = 1; i <= count; ++i) {
        const std::string& name = names[i - 1];
        std::string relative = name.substr(kSettingsPrefixLength);
        if (!relative.empty() && (relative[0] == '/' || relative[0] == '\\'))
            relative.erase(0, 1);
        if (refuseUnsafeName(relative, errorText) ||
            !ExtractEntry(settingsFilePath(name), container, name, errorText, true))
            return false;
        report(progress, static_cast<float>(i) / static_cast<float>(count));
        if (!keepGoing(runFlag)) {
            errorText = kAbortedText;
            return false;
        }
    }
    return true;
}

bool CExpansionImporter::ExtractEntry(const std::string& destination, CExpansionContainerFile& container,
                                      const std::string& entryName, std::string& errorText, bool createFolders)
{
    if (createFolders)
        Core::create_directories(Core::get_file_directory_str(destination.c_str()).c_str());
    if (container.extractTo(entryName.c_str(), destination.c_str()))
        return true;
    errorText = container.errorText;
    return false;
}

void CExpansionImporter::RemoveInfoFile(const std::string& folder) { Core::remove_file((folder + ".info").c_str()); }

std::string CExpansionImporter::ReadExpansionName(CExpansionContainerFile& container)
{
    uint64_t size = 0;
    char* info = static_cast<char*>(container.readEntry(".info", &size));
    if (info == nullptr)
        return "some";
    const std::string_view text(info, static_cast<size_t>(size));
    const size_t key = text.find("Name=");
    std::string name = "some";
    if (key != std::string_view::npos) {
        const std::string_view rest = text.substr(key + 5);
        const std::string line(rest.substr(0, rest.find_first_of("\r\n")));
        name = Core::make_valid_file_name(line.c_str());
    }
    std::free(info);
    return name;
}

void CExpansionImporter::CreateEntryFolders(const std::string& expansionFolder, const std::vector<std::string>& entryNames,
                                            const std::vector<std::string>& existingNames)
{
    std::vector<std::string> parts;
    for (const std::string& name : entryNames) {
        if (name.empty() || name[0] == '.')
            continue;
        const std::string matched = existingNames.empty() ? name : MatchExistingFolderCase(name, existingNames);
        // Damaged names are refused when their entry comes up; no folder is made for them.
        if (!Core::is_contained_name(matched.c_str()))
            continue;
        const std::string part = Core::get_file_directory_str(matched.c_str());
        bool seen = false;
        for (const std::string& earlier : parts)
            seen = seen || earlier == part;
        if (!seen)
            parts.push_back(part);
    }
    for (const std::string& part : parts)
        Core::create_directories((expansionFolder + part).c_str());
}

std::string CExpansionImporter::MatchExistingFolderCase(const std::string& entryName,
                                                        const std::vector<std::string>& existingNames)
{
    std::string matched = entryName;
    const size_t slash = entryName.find('/');
    if (slash == std::string::npos)
        return matched;
    const std::string_view first(entryName.data(), slash);
    for (const std::string& existing : existingNames) {
        std::string_view candidate(existing);
        if (!candidate.empty() && candidate[0] == '/')
            candidate.remove_prefix(1);
        if (equalIgnoringAsciiCase(first, candidate)) {
            matched.replace(0, slash, candidate);
            break;
        }
    }
    return matched;
}
