#pragma once

// Installs one content package (a container file) into the content location: a plain package
// becomes the folder "expansions/<Name>.qvxp/", an encoded one is kept whole as
// "expansions/<title>.qvxp"; the entries under ".settingsimport" go to "settings/".

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "source/content/PackageUnpacker.h"

class CExpansionContainerFile;

// Lives for one import and runs on the caller's thread; every callback may be empty.
class CExpansionImporter {
public:
    using ProgressCallback = std::function<void(float)>;  // fraction of the current step
    using DoneCallback = std::function<void()>;
    using TargetCallback = std::function<void(const std::string&)>;  // path of the installed container
    // The import goes on while the flag is absent or not 0; another thread may clear it.
    using RunFlag = const std::atomic<int>*;

    static constexpr const char* kIncompleteText = PackageUnpacker::kIncompleteText;
    static constexpr const char* kAbortedText = PackageUnpacker::kAbortedText;

    explicit CExpansionImporter(std::string contentPath);

    // With removeSource the file is a temporary download that the import may consume. The error
    // text is only written on failure.
    bool ImportContent(const char* filePath, const ProgressCallback& progress, const DoneCallback& done,
                       const TargetCallback& target, RunFlag runFlag, std::string& errorText, bool removeSource);
    bool DoImportContent_encoded(CExpansionContainerFile& container, const ProgressCallback& progress,
                                 const DoneCallback& done, const TargetCallback& target, RunFlag runFlag,
                                 std::string& errorText, bool removeSource);
    bool DoImportContent(CExpansionContainerFile& container, const ProgressCallback& progress,
                         const DoneCallback& done, RunFlag runFlag, std::string& errorText);
    bool ImportSettings(CExpansionContainerFile& container, const ProgressCallback& progress, RunFlag runFlag,
                        std::string& errorText);
    bool ExtractEntry(const std::string& destination, CExpansionContainerFile& container, const std::string& entryName,
                      std::string& errorText, bool createFolders);
    // The folder ends in a separator.
    void RemoveInfoFile(const std::string& folder);
    // "some" without a "Name=" value; the value without the bytes a file name may not hold.
    std::string ReadExpansionName(CExpansionContainerFile& container);
    void CreateEntryFolders(const std::string& expansionFolder, const std::vector<std::string>& entryNames,
                            const std::vector<std::string>& existingNames);
    // The entry name with its first folder in the letter case of a same-named one on disk.
    std::string MatchExistingFolderCase(const std::string& entryName, const std::vector<std::string>& existingNames);

private:
    static bool keepGoing(RunFlag runFlag) { return runFlag == nullptr || runFlag->load() != 0; }
    static PackageUnpacker::Hooks unpackHooks(const ProgressCallback& progress, RunFlag runFlag);

    PackageUnpacker unpacker;
};
