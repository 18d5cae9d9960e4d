/*
 * Copies the entries of a package container to disk, either the whole package or its settings
 * entries alone. Both runs take each entry in list order through the same steps: announce it,
 * check its name, extract it, report progress, ask whether to go on. The first refusal, failure or
 * stop ends the run with false and an error text. Folders have to exist before extraction, so the
 * full run makes those of the plain entries up front. The object itself holds just the content
 * folder; container, hooks and error text come in as arguments.
 */
#include "source/content/PackageUnpacker.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "CORE/CDirectoryIterator.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "source/content/CExpansionContainerFile.h"

namespace {

// Folds just A to Z, by adding 32 ('A' 65 becomes 'a' 97). Other bytes, UTF-8 sequences among
// them, must match exactly, and the result does not depend on the locale.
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

bool keepGoing(const PackageUnpacker::Hooks& hooks) { return !hooks.keepGoing || hooks.keepGoing(); }

void entryStarts(const PackageUnpacker::Hooks& hooks, size_t number, size_t count)
{
    if (hooks.entryStarts)
        hooks.entryStarts(number, count);
}

void reportDone(const PackageUnpacker::Hooks& hooks, size_t number, size_t count)
{
    // The callers count from 1 to count inside a loop, so count is never 0 here; entry 1 of 4
    // reports 0.25 and the last one 1.0.
    if (hooks.progress)
        hooks.progress(static_cast<float>(number) / static_cast<float>(count));
}

}  // namespace

PackageUnpacker::PackageUnpacker(std::string contentFolder_) : contentFolder(std::move(contentFolder_))
{
    // The folder getters append to this text directly, so it has to end in a separator.
    Core::add_trailing_slash(contentFolder);
}

std::string PackageUnpacker::expansionsFolder() const { return contentFolder + "expansions/"; }

std::string PackageUnpacker::settingsFolder() const { return contentFolder + "settings/"; }

std::string PackageUnpacker::settingsFilePath(const std::string& entryName) const
{
    return settingsFolder() + entryName.substr(kSettingsPrefixLength);
}

// This is the form that refuseUnsafeName checks: ".settingsimport/a/b.txt" gives "a/b.txt". One
// separator is removed at most; a second one stays in the name.
std::string PackageUnpacker::settingsRelativeName(const std::string& entryName)
{
    std::string relative = entryName.substr(kSettingsPrefixLength);
    if (!relative.empty() && (relative[0] == '/' || relative[0] == '\\'))
        relative.erase(0, 1);
    return relative;
}

bool PackageUnpacker::refuseUnsafeName(const std::string& relativeName, std::string& errorText)
{
    if (Core::is_contained_name(relativeName.c_str()))
        return false;
    errorText = CExpansionContainerFile::kCorruptedDataText;
    return true;
}

bool PackageUnpacker::unpackPlain(CExpansionContainerFile& container, const std::string& expansionName,
                                  const Hooks& hooks, std::string& errorText) const
{
    std::vector<std::string> names;
    container.getFileList(names, "");
    const size_t count = names.size();

    const std::string settings = settingsFolder();
    const std::string expansionFolder = expansionsFolder() + expansionName + ".qvxp/";

    // Listed before the folder is created. The list is empty for a missing folder as for an empty
    // one, and entry names are then used as they stand.
    std::vector<std::string> existing;
    if (Core::directory_exists(expansionFolder.c_str()))
        Core::list_files(expansionFolder.c_str(), existing);
    Core::create_directories(expansionFolder.c_str());
    Core::create_directories(settings.c_str());
    // Plain entries are extracted with createFolders false, so their folders must be there before
    // the loop starts. createEntryFolders and the loop match names against the same list, which
    // keeps the folder made and the destination alike.
    createEntryFolders(expansionFolder, names, existing);

    for (size_t i = 1; i <= count; ++i) {
        const std::string& name = names[i - 1];
        entryStarts(hooks, i, count);
        // Any letter case, as the settings step reads them: in another case the entry would go
        // into the expansion folder under a folder never made for it.
        const bool isSettings = name.size() >= kSettingsPrefixLength &&
                                equalIgnoringAsciiCase(std::string_view(name).substr(0, kSettingsPrefixLength),
                                                       kSettingsPrefix);
        const std::string relative = isSettings            ? settingsRelativeName(name)
                                     : existing.empty()    ? name
                                                           : matchExistingFolderCase(name, existing);
        // The name check comes first, and the && keeps extractEntry from running on a refused
        // name; whichever step fails has filled errorText.
        const bool extracted =
            !refuseUnsafeName(relative, errorText) &&
            extractEntry(isSettings ? settingsFilePath(name) : expansionFolder + relative, container, name, errorText,
                         isSettings);
        if (!extracted) {
            removeInfoFile(expansionFolder);
            return false;
        }
        reportDone(hooks, i, count);
        // Asked after the last entry too: a stop there still returns false and removes the info
        // file.
        if (!keepGoing(hooks)) {
            errorText = kAbortedText;
            removeInfoFile(expansionFolder);
            return false;
        }
    }
    return true;
}

bool PackageUnpacker::unpackSettings(CExpansionContainerFile& container, const Hooks& hooks,
                                     std::string& errorText) const
{
    Core::create_directories(settingsFolder().c_str());
    std::vector<std::string> names;
    // The container ignores the case and one leading '/' of a prefix.
    container.getFileList(names, kSettingsPrefix);
    const size_t count = names.size();
    for (size_t i = 1; i <= count; ++i) {
        const std::string& name = names[i - 1];
        entryStarts(hooks, i, count);
        // No info file is removed on failure, because this run writes to the settings folder
        // alone; entries extracted before the failure stay.
        if (refuseUnsafeName(settingsRelativeName(name), errorText) ||
            !extractEntry(settingsFilePath(name), container, name, errorText, true))
            return false;
        reportDone(hooks, i, count);
        if (!keepGoing(hooks)) {
            errorText = kAbortedText;
            return false;
        }
    }
    return true;
}

bool PackageUnpacker::extractEntry(const std::string& destination, CExpansionContainerFile& container,
                                   const std::string& entryName, std::string& errorText, bool createFolders)
{
    // Settings entries need this, since createEntryFolders works below the expansion folder and
    // skips names that start with a dot.
    if (createFolders)
        Core::create_directories(Core::get_file_directory_str(destination.c_str()).c_str());
    if (container.extractTo(entryName.c_str(), destination.c_str()))
        return true;
    errorText = container.errorText;
    return false;
}

void PackageUnpacker::removeInfoFile(const std::string& folder) { Core::remove_file((folder + ".info").c_str()); }

std::string PackageUnpacker::readExpansionName(CExpansionContainerFile& container)
{
    uint64_t size = 0;
    char* info = static_cast<char*>(container.readEntry(".info", &size));
    if (info == nullptr)
        return "some";
    // A view into the buffer with an explicit length, so no terminating zero is needed. It must
    // not be used after the free below; name is a copy of its own.
    const std::string_view text(info, static_cast<size_t>(size));
    const size_t key = text.find("Name=");
    std::string name = "some";
    if (key != std::string_view::npos) {
        // Skips the 5 characters of "Name=". The value runs to the first CR or LF, or to the end
        // of the text when neither follows: "Name=Pads\r\nVersion=2" gives "Pads".
        const std::string_view rest = text.substr(key + 5);
        const std::string line(rest.substr(0, rest.find_first_of("\r\n")));
        name = Core::make_valid_file_name(line.c_str());
    }
    std::free(info);
    // ".qvxp" alone would be a hidden folder that no scan lists.
    return name.empty() ? "some" : name;
}

void PackageUnpacker::createEntryFolders(const std::string& expansionFolder, const std::vector<std::string>& entryNames,
                                         const std::vector<std::string>& existingNames)
{
    std::vector<std::string> parts;
    for (const std::string& name : entryNames) {
        if (name.empty() || name[0] == '.')
            continue;
        const std::string matched = existingNames.empty() ? name : matchExistingFolderCase(name, existingNames);
        // Damaged names are refused when their entry comes up; no folder is made for them.
        if (!Core::is_contained_name(matched.c_str()))
            continue;
        const std::string part = Core::get_file_directory_str(matched.c_str());
        bool seen = false;
        // Many entries can share a folder; each distinct one is kept once, so create_directories
        // is not repeated for it.
        for (const std::string& earlier : parts)
            seen = seen || earlier == part;
        if (!seen)
            parts.push_back(part);
    }
    for (const std::string& part : parts)
        Core::create_directories((expansionFolder + part).c_str());
}

// Compares just the first folder, and a listed name must equal it as a whole: with "/Samples" on
// disk, "samples/kick.wav" becomes "Samples/kick.wav". Both spellings have the same length, so the
// rest of the name is unaffected. The first match wins, and a name without '/' comes back
// unchanged.
std::string PackageUnpacker::matchExistingFolderCase(const std::string& entryName,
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
