#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "source/content/ContentMask.h"

class CExpansionContainerFile;
class CExpansionManager;
class CInfoFileReader;

namespace Merra {
class CBitmap;
struct CColor;
}  // namespace Merra

// Appends the text to the used list of a verification unless an equal one is there.
void addUsedFile(const std::string& text, std::vector<std::string>& used);

// One installed expansion: a ".qvxp" folder or a single ".qvxp" container file, with the fields
// of its ".info" and the content folders it registered with the manager's lists. Owned by the
// manager through shared ownership, so that a file being read keeps its expansion alive across
// a rescan.
class CExpansion : public std::enable_shared_from_this<CExpansion> {
public:
    enum Kind { kFolder = 0, kContainer = 1 };

    static constexpr size_t kNameCapacity = 65;
    static constexpr size_t kDescriptionCapacity = 1025;
    static constexpr size_t kShortTextCapacity = 255;
    static constexpr size_t kVersionCapacity = 64;
    static constexpr size_t kFolderCapacity = 1024;
    static constexpr size_t kReferenceCapacity = 2048;
    // The content kinds' bits in contentFlags, in the order the folder keys are read.
    static constexpr uint32_t kAllContentFlags = 0x1FF;
    // Files of these kinds are content; anything else in a folder expansion is left out.
    static constexpr const char* kContentExtensions = "qrvl|qvms|qvdk|wt|tune|qvsq|wav|table|grnlr|rsmpl|qvmg|gtr";

    // Kind 1 opens the container file at once; one that does not open has no entries, so its
    // ".info" is not found.
    CExpansion(const char* rootFolder, int kind, const char* containerFilePath);
    // Subclasses are deleted through this type.
    virtual ~CExpansion();
    CExpansion(const CExpansion&) = delete;
    CExpansion& operator=(const CExpansion&) = delete;

    // Appends the content files of a folder (relative to the root, beginning with '/') as paths
    // relative to the root.
    virtual void collectContentFiles(std::vector<std::string>& out, const char* folder, bool recurse);
    virtual int64_t getId() const { return expansionId; }
    // The icon from the bitmap cache, or null; GUI thread.
    virtual Merra::CBitmap* loadIcon();
    // The deferred pass visits every expansion once; nothing to do here.
    virtual void deferredWork() {}

    // Reads the ".info" and registers the content folders with the manager's lists; false when
    // there is no ".info" (nothing else changes then).
    bool readInfo(CExpansionManager* manager);
    // A path relative to the root, or a content reference (tested in the expansion it names).
    bool containsFile(const char* path);
    // Preset categories: the sub-folders of the Presets folder.
    void getPresetFolders(std::vector<std::string>& out);
    void getPresetFolderList(std::vector<std::string>& out) { getPresetFolders(out); }
    // The file names of one preset category.
    void getPresetFiles(const char* folder, std::vector<std::string>& out);
    void getFolderContents(const char* folder, std::vector<std::string>& out) { getPresetFiles(folder, out); }
    // The content references of every preset of every category.
    void collectPresets(std::vector<std::string>& out);
    // The picture of that name under the active skin, or, when it does not load, a 500 x 500
    // picture of the name's category tag in the colour; always a bitmap. GUI thread.
    Merra::CBitmap* loadBitmap(const char* name, const Merra::CColor& colour);

    // "#ID#", the id and the relative path; into the buffer (2048 bytes), else into a scratch
    // text of the calling thread, valid until its next such call. Empty when it would not fit.
    const char* makeContentReference(const char* relativePath, char* buffer = nullptr) const;

    const char* getShapesFolder() const { return shapesPath.c_str(); }
    const char* getSamplesFolder() const { return samplesPath.c_str(); }
    const char* getGranularFolder() const { return granularPath; }
    const char* getResamplerFolder() const { return resamplerPath; }

    // ---- Verification (editor thread; changes nothing on disk or in the manager) ----

    // Verifies every preset and appends the report: one entry per failing preset, CR LF, a
    // dashed line and its title, then the unused sound files under their section headers.
    void writeUnusedContentReport(std::vector<std::string>& report);
    // Loads one preset and checks the content it names; the problems are appended to the text
    // (which starts with the reference and ": "); every named text goes to the used list.
    bool verifyPreset(const char* presetReference, std::string& problems, std::vector<std::string>& used);
    // Whether a content text that a preset names is fine here; the problem's line is appended
    // to the label otherwise. Texts that are no references pass.
    bool checkContentReference(const std::string& text, std::string& label);
    // Appends the references of the folder's files (five levels deep) of one extension.
    void collectContentReferences(const std::string& folder, std::vector<std::string>& list, const char* extension);

    // A container entry by name (no leading '/'), unmasked when the container is masked; null
    // when absent or cut off. Safe beside other readers and beside releaseContainer.
    void* readContainerEntry(const char* name, uint64_t* size);
    // Closes the container file; the expansion stays, with no entries.
    void releaseContainer();
    // The container file's path as it was opened; empty for a folder expansion.
    std::string getContainerFilePath();

    // A masked ("TCVQ") container switches the content mask on with the fixed mask table, so
    // entries read through the expansion come back as they were before packing.
    void setContainerForm(bool reversedForm);

    // The ".info" fields and paths; read directly by the lists and the browsers.
    CExpansionManager* manager = nullptr;
    char infoName[kNameCapacity] = {};
    char infoDescription[kDescriptionCapacity] = {};
    char infoArtist[kShortTextCapacity] = {};
    char infoRoot[kFolderCapacity] = {};
    char iconReference[kShortTextCapacity] = {};
    char presetsFolder[kFolderCapacity] = {};
    char requiredVersion[kVersionCapacity] = {};
    char drumKitsFolder[kFolderCapacity] = {};
    char sequencesFolder[kFolderCapacity] = {};
    char waveTablesFolder[kFolderCapacity] = {};
    char granularPath[kFolderCapacity] = {};
    char resamplerPath[kFolderCapacity] = {};
    char chordDetectPath[kFolderCapacity] = {};
    int64_t expansionId = 0;
    uint8_t reversedContainer = 0;
    uint64_t contentMaskOn = 0;
    uint8_t contentMask[kContentMaskLength] = {};
    std::string containerPath;
    std::string samplesPath;
    std::string waveTablesPath;
    std::string specialSamplesPath;
    std::string shapesPath;
    std::string rootPath;
    int32_t kind = kFolder;
    uint32_t contentFlags = 0;
    std::unique_ptr<CExpansionContainerFile> container;

private:
    void registerContentFolders(CInfoFileReader& reader);
    void collectPresetFolder(const std::string& folder, std::vector<std::string>& out);
    // The container's entry names, in container order.
    std::vector<std::string> containerEntryNames();
    // The Presets folder as container entries name it: without its leading character.
    std::string containerPresetsPrefix() const;

    // Reading a container moves its file position: one reader at a time.
    std::mutex containerLock;
};
