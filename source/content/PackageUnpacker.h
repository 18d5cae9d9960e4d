#pragma once

// The steps that unpack a content package (a container file) into a content location: a plain
// package becomes the folder "expansions/<Name>.qvxp/", and the entries under ".settingsimport"
// go to "settings/". The editor's content import and the content manager's downloads share them
// and differ only in how they report progress.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CExpansionContainerFile;

// Unpacks into one content location; runs on the caller's thread and holds no lock.
class PackageUnpacker {
public:
    static constexpr const char* kSettingsPrefix = ".settingsimport";
    static constexpr size_t kSettingsPrefixLength = 15;
    static constexpr const char* kAbortedText = "Import aborted";
    // A package that fails the container's completeness check.
    static constexpr const char* kIncompleteText = "File seems to be corrupted or incomplete.\nPlease download it again";

    // Every member may be empty.
    struct Hooks {
        std::function<void(size_t number, size_t count)> entryStarts;  // before each entry, from 1
        std::function<void(float)> progress;                           // the fraction done after each entry
        std::function<bool()> keepGoing;                               // asked after each entry: false stops
    };

    explicit PackageUnpacker(std::string contentFolder);

    // Both end in '/'.
    std::string expansionsFolder() const;
    std::string settingsFolder() const;

    // Every entry with data into expansions folder + name + ".qvxp/", the settings entries (any
    // case) into the settings folder. Files already in the expansion folder stay unless an entry
    // overwrites them. A failed or stopped run removes the expansion folder's ".info", so that
    // the half-filled folder is not taken for an installed expansion.
    bool unpackPlain(CExpansionContainerFile& container, const std::string& expansionName, const Hooks& hooks,
                     std::string& errorText) const;
    // The settings entries (any case) into the settings folder.
    bool unpackSettings(CExpansionContainerFile& container, const Hooks& hooks, std::string& errorText) const;

    // The error text is the container's on failure.
    static bool extractEntry(const std::string& destination, CExpansionContainerFile& container,
                             const std::string& entryName, std::string& errorText, bool createFolders);
    // The folder ends in a separator.
    static void removeInfoFile(const std::string& folder);
    // The value of "Name=" without the bytes a file name may not hold; "some" without a ".info",
    // without the key or when nothing is left of the value.
    static std::string readExpansionName(CExpansionContainerFile& container);
    static void createEntryFolders(const std::string& expansionFolder, const std::vector<std::string>& entryNames,
                                   const std::vector<std::string>& existingNames);
    // The entry name with its first folder in the letter case of a same-named one on disk.
    static std::string matchExistingFolderCase(const std::string& entryName,
                                               const std::vector<std::string>& existingNames);

private:
    std::string settingsFilePath(const std::string& entryName) const;
    // A name that would leave its folder counts as damaged data; true after setting the text.
    static bool refuseUnsafeName(const std::string& relativeName, std::string& errorText);
    // The settings entry's path below the settings folder, without the prefix's separator.
    static std::string settingsRelativeName(const std::string& entryName);

    std::string contentFolder;
};
