#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CORE/IStreamInterface.h"
#include "source/content/CRatingDatabase.h"
#include "source/content/ContentList.h"
#include "source/content/SharedContentLock.h"

class CExpansion;
class CQuorvel;
class DeferredPassClock;
class ExpansionFile;

namespace Merra {
class CDrawContext;
struct CColor;
struct CRect;
}  // namespace Merra

// The expansion id of a content reference: after "#ID#" an optional '-' and the decimal digits up
// to the first other character (no digits give 0); 0 for a text that is no reference.
int64_t parseReferenceId(const char* text);

// The catalogue of installed expansions for the whole process: the expansions of the content
// location's expansions folder in list order, the ten per-kind content lists they fill, the
// rating database and the cores to tell when the set changes. Content references resolve
// through it.
//
// Threads: scans run on the cores' start-up jobs and on the editor (rescan); lookups, resolves
// and list reads run anywhere. They meet on one reader-writer lock: readers share it, scans,
// refreshes and unlisting hold it alone. A scan reads the expansions aside and swaps them in, so
// readers wait only for the swap. Lists are read directly on the GUI thread; other threads take
// a copy (ContentList::copyEntries).
class CExpansionManager {
public:
    static constexpr int64_t kFactoryExpansionId = 763165;
    // The factory's older id, still carried by old references to its shapes.
    static constexpr int64_t kOldFactoryExpansionId = 100;

    static CExpansionManager& getInstance();
    ~CExpansionManager();
    CExpansionManager(const CExpansionManager&) = delete;
    CExpansionManager& operator=(const CExpansionManager&) = delete;

    // ---- Scan and listing ----

    // Scans the expansions folder unless a scan has completed.
    void initialize();
    // Scans again on the calling thread, then tells every listening core "Notify:ExpansionsChanged".
    void rescan();
    // Rescans since the process started (the settings page's path rows ask for them).
    int32_t getRescanCount() const { return rescans.load(); }
    // Reads the expansion of that folder or file name inside the expansions folder and keeps it
    // when its ".info" reads.
    void addExpansion(const char* name, bool isFile);
    // Takes the expansion out of the list and of every content list; the caller gets the
    // ownership (the expansion is not deleted while the result lives).
    std::shared_ptr<CExpansion> unlistExpansion(CExpansion* expansion);
    // Closes the container files whose file title (case ignored) is the path's.
    void releaseContainerFile(const char* path);

    void addListener(CQuorvel* core);
    void removeListener(CQuorvel* core);
    bool hasListener(const CQuorvel* core) const;

    void getExpansionList(std::vector<CExpansion*>& list) const;
    CExpansion* findExpansionById(int64_t id) const;
    // "unknown expansion" when no listed expansion has the id.
    std::string getExpansionName(int64_t id) const;
    static int64_t getFactoryExpansionId() { return kFactoryExpansionId; }
    // An expansion with the factory id is listed.
    bool isFactoryLibraryInstalled() const;
    // Appends every expansion's preset references and sorts the whole vector (natural order).
    static void getPresetListVector(std::vector<std::string>& list);
    // List order: the factory expansion first, then by name (natural order, case ignored).
    static bool compareExpansions(const CExpansion* a, const CExpansion* b);
    static bool compareExpansionNames(const CExpansion* a, const CExpansion* b);

    // The two-letter tag of a sound category; valid on the calling thread until its next
    // fallback.
    static const char* getCategoryTag(const char* name);
    static const char* getExpansionTag(const char* name) { return getCategoryTag(name); }
    // The tag centred in the rectangle, in the editor's bold tag font at 0.8 of its width.
    static void drawCategoryTag(Merra::CDrawContext* context, const Merra::CRect& rect, const char* name,
                                const Merra::CColor& colour);

    // ---- Customer expansions (editor thread) ----

    // "Custom %i": one more than the highest number of an expansions sub-folder named
    // "custom..." (case ignored), at least 1.
    void makeCustomExpansionName(std::string& name) const;
    // Makes "<name>.qvxp" in the expansions folder (the name without the characters a file name
    // may not hold; none: the proposed name) with its content folders, icon and ".info", and
    // lists it. False with lastError set when the name cleans to nothing, the folder exists
    // already or a folder cannot be made.
    bool createCustomerExpansion(const char* name);
    // Moves a folder expansion to "<cleaned name>.qvxp", writes the name as typed into its
    // ".info" and lists it anew with its id; the old object is deleted. False, with nothing
    // changed, for a container, an unlisted object, a name that cleans to nothing, a target
    // that exists or a move or ".info" read that fails.
    bool renameExpansion(CExpansion* expansion, const char* newName);
    // Deletes a folder expansion's folder (a container keeps its file), unlists and deletes it.
    void removeExpansion(CExpansion* expansion);
    // The clock of new customer ids, in seconds since 1970; null: the system clock.
    void setSecondsClock(int64_t (*clock)());

    // ---- Content lists ----

    // Register one content folder of an expansion; the entry count's change.
    int32_t addShapesFolder(CExpansion* expansion, const char* folder);
    int32_t addSamplesFolder(CExpansion* expansion, const char* folder);
    int32_t addSpecialSamplesFolder(CExpansion* expansion, const char* folder);
    int32_t addDrumKitsFolder(CExpansion* expansion, const char* folder);
    int32_t addSequencesFolder(CExpansion* expansion, const char* folder);
    int32_t addWaveTablesFolder(CExpansion* expansion, const char* folder);
    int32_t addResamplerFolder(CExpansion* expansion, const char* folder);
    int32_t addGranularFolder(CExpansion* expansion, const char* folder);
    int32_t addChordDetectFolder(CExpansion* expansion, const char* folder);
    // Empties all ten lists and lets every expansion register again.
    void refreshContentLists();
    void rebuildPresetFolderList();
    // Full: the preset-folder list rebuilt; otherwise its known folders listed again.
    void updateExpansionNameList(bool full);
    // A new file (the caller deletes it) of the first entry titled so (case ignored), preferring
    // the hint's expansion; null when none.
    ExpansionFile* findFileByTitle(const char* title, const ContentList& list, bool sameExpansion,
                                   const char* hint) const;

    // ---- Content references ----

    static bool isContentReference(const char* path);
    // The absolute path (a container's file: its relative path); a plain path unchanged; empty
    // when a reference does not resolve. In the calling thread's scratch path, valid until its
    // next resolvePath or resolvePathChecked.
    const std::string& resolvePath(const char* path) const;
    // resolvePath, then whether the result names an existing file or folder.
    bool resolvePathChecked(const char* path) const;
    // The calling thread's last result of resolvePath or resolvePathChecked.
    const std::string& getScratchPath() const;
    // A new stream for reading (the caller deletes it), or null when nothing is found. A
    // container's entry is read whole; a contained name without bytes of its own reads empty.
    Core::IStreamInterface* openContentStream(const char* path) const;
    // A new file object (the caller deletes it), or null when it cannot be resolved. A text
    // that starts with "#ID#" or with an id is a reference: it needs a listed expansion with
    // its (non-zero) id; id 100 looks for the factory's shape of that title first; a file the
    // expansion lacks is looked for by title in the content list of its kind. Any other text is
    // a plain file. Texts of 2048 characters or more are refused.
    ExpansionFile* resolveContentReference(const char* path, bool flag) const;
    // Whether the "#ID#" reference's expansion is listed and holds its relative path.
    bool referenceExists(const char* reference) const;
    // The first listed expansion with the id a "#ID#" text names (letters read as id 0); null
    // for a text without the prefix.
    CExpansion* findExpansionOfReference(const char* reference) const;
    // The reference of a path inside a listed folder expansion; empty otherwise, and for a
    // path with a ".." segment.
    std::string makeContentReference(const char* path) const;

    // ---- Deferred pass ----

    // The clock of deferred passes started from now on, replaceable so that a pass can run on
    // time of the caller's own; null: the system clock.
    void setDeferredPassClock(DeferredPassClock* clock);
    // Whether a deferred-pass thread object is held (running, or stopped and not yet joined).
    bool hasDeferredPassThread() const;
    // Stops and joins the deferred pass as the last listener's removal does.
    void stopDeferredPass();

    // ---- State read directly ----

    std::string contentFolder;
    std::string lastError;
    std::atomic<bool> initialised{false};
    std::atomic<int32_t> rescans{0};
    // Taken shared by readers, alone by writers; ContentList::copyEntries takes it too.
    mutable SharedContentLock lock;
    ContentList shapesList{&lock};
    ContentList samplesList{&lock};
    ContentList specialSamplesList{&lock};
    ContentList drumKitsList{&lock};
    ContentList sequencesList{&lock};
    ContentList presetFolderList{&lock};
    ContentList waveTablesList{&lock};
    ContentList resamplerList{&lock};
    ContentList granularList{&lock};
    ContentList chordDetectList{&lock};
    std::atomic<bool> deferredPassRunning{false};
    CRatingDatabase ratingDatabase;

    // Set once a deferred pass has visited every expansion; the pass never runs again.
    static std::atomic<bool> deferredPassDone;

private:
    // The expansions and lists a scan builds before it swaps them in.
    struct Catalogue;

    CExpansionManager();

    // The ten lists in member order.
    std::array<ContentList*, 10> allLists();
    // The list a registration goes to: a scan's own while it builds, the member otherwise.
    ContentList& registrationList(ContentList& member);
    int32_t addFolderTo(ContentList& member, CExpansion* expansion, const char* folder);
    // Builds and keeps one expansion at the path; null when its ".info" does not read.
    std::shared_ptr<CExpansion> adoptExpansion(const std::string& path, bool isFile);
    void scan();
    void startDeferredPass();
    void runDeferredPass(DeferredPassClock& clock);
    void removeFromAllLists(const CExpansion* expansion);
    // "Notify:ExpansionsChanged" to every listening core, once each.
    void notifyListeners();
    // The expansions folder with a trailing '/' (the configured one before any scan).
    std::string expansionsFolderWithSlash() const;
    void releaseExpansions();
    ExpansionFile* resolveLocked(const char* path) const;
    const ContentListEntry* findFactoryShape(const std::string& title) const;
    // A file of the relative path's title elsewhere, in the lists of its kind.
    ExpansionFile* findSameTitleLocked(const std::string& relative, const std::string& hint) const;
    static std::string& threadScratchPath();
    CExpansion* findExpansionByIdLocked(int64_t id) const;

    std::vector<std::shared_ptr<CExpansion>> expansions;
    // Scans read and swap one after the other.
    std::mutex scanLock;

    mutable std::mutex listenersLock;
    std::vector<CQuorvel*> listeners;

    int64_t (*secondsClock)() = nullptr;

    mutable std::mutex passLock;
    std::unique_ptr<std::thread> deferredPassThread;
    DeferredPassClock* passClock = nullptr;
};
