#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "CORE/CDataStore.h"
#include "CORE/RelaxedAtomic.h"
#include "CORE/CResult.h"
#include "CORE/Lock.h"
#include "source/engine/routing/RouteTable.h"
#include "source/presets/ArpKeySetting.h"
#include "source/presets/IPresetModules.h"

class CModHandler;
class CQuorvel;
class IContentFile;
struct mod_target_t;
struct sample_zone_t;

namespace Core::Threads {
struct CTaskThread;
}


// One state blob on its way to the tree reader, which frees it with its blob copy.
struct PresetLoadRequest {
    int32_t kind = 1;  // the holder's loadKind when the request was made
    uint8_t* data = nullptr;
    int32_t size = 0;
    Core::Threads::CTaskThread* job = nullptr;
    class CQuorvelPreset* holder = nullptr;  // the background job's way back
    // Set once the starting thread is done with the task record, which the job frees.
    std::atomic<bool> handedOver{false};
};

// The preset holder: every module parameter value (the host parameters and the modules keep
// pointers into its tables), the preset's metadata and side information, and the entry point of
// whole-state loads. The tree writer and reader live in CQuorvelPresetTree.cpp.
class CQuorvelPreset {
public:
    static constexpr const char* kProgramVersion = "1.4.2";
    static constexpr int32_t kLoadSteps = 32;

    explicit CQuorvelPreset(CQuorvel* owner);
    ~CQuorvelPreset();
    CQuorvelPreset(const CQuorvelPreset&) = delete;
    CQuorvelPreset& operator=(const CQuorvelPreset&) = delete;

    // ---- Whole state ----------------------------------------------------------------------------
    // Builds the tree in the holder's store and serialises it; the blob stays the store's until
    // the next write.
    void writePresetData(void** data, int32_t* size);
    void writePresetData(void** data, uint32_t* size);
    // The tree itself, added to the store (the blob is the holder's store so filled, then packed).
    void writePresetTree(Core::CDataStore* store);
    // Applies the request's blob and frees the request and its task record.
    void loadPresetData(PresetLoadRequest* request);
    // Copies the blob and loads it: at once, or on a background job when asynchronous and
    // loadKind is not 1. False only when the blob gives the store no entries (nothing applied) or
    // the copy failed; a size of 0 loads nothing and is true.
    bool setDataChunk(const void* data, int32_t size, bool asynchronous);
    // Returns when no load holds the preset lock and no started job is still on its way to it.
    void waitForPendingLoad();
    // True on the thread that runs one of this holder's loads, while it runs it: what the load
    // calls must not wait for it.
    bool isLoadingOnThisThread() const;
    void notifyChanged();
    static bool checkVersion(Core::CDataStore* store, std::string* version);
    // The load progress of the running or last load, 0..1; any thread, without a lock.
    float getLoadProgress() const { return static_cast<float>(loadSteps.load()) / kLoadSteps; }
    void resetLoadProgress() { loadSteps.store(0); }
    // The kind of the load in progress (its request's), else the live loadKind.
    int32_t getEffectiveLoadKind() const;

    // ---- Preset files (editor thread) -----------------------------------------------------------
    // Writes the current state as a ".qrvl" file (the extension is added when missing); a
    // content reference is written only into an installed folder expansion. True when the whole
    // file was written: only then do the name and origin follow the file and "Notify:PresetSaved"
    // (and, for a new path with reveal, "Notify:RevealPresetInBrowser") go out.
    bool savePresetFile(const char* path, bool reveal);
    // Reads the file (a plain path or a content reference) and starts its load on a background
    // job; false, with nothing changed, when a load runs or the file cannot be read whole.
    bool loadPresetFile(const char* path);
    // Lists the oscillator layers whose content could not be loaded and, with the editor open,
    // shows them in a message box; the reader calls it near the end of every load.
    void checkForMissingContent();
    // "Sample", "Shape", "Wavetable", "Drumkit" by the file's extension, else "".
    static const char* classifyContentReference(const char* path);

    // ---- Oscillator content (preset-load or editor thread) ----------------------------------------
    // A layer's content name: "#WT_PRESET:<id>" a basic shape, "#ID#<n>/<path>" a file of an
    // installed expansion (samples only in this form), a plain path for "wt" and "table" files.
    // The layer's sample is released first. An empty name or an unknown extension is the generic
    // error; missing content is "missing file <title>.<ext>" or "missing or unknown expansion", a
    // missing sample or wavetable falling back to basic shape 0 so that the oscillator sounds.
    [[nodiscard]] Core::CResult assignOscillatorSampleByPath(int32_t osc, const char* name, int32_t layer,
                                                             int32_t kind);
    // A file picked in a browser (none: the layer's name is emptied, ok).
    [[nodiscard]] Core::CResult assignOscillatorSample(int32_t osc, IContentFile* file, int32_t layer, int32_t kind);
    // A "wt" wavetable into the oscillator's table; a name not installed is also looked for in
    // expansion 100 under its file title.
    [[nodiscard]] Core::CResult loadOscWavetableReference(int32_t osc, const char* name);
    // A "table" file through the wavetable processor; missing content leaves the table generator
    // without a loaded table.
    [[nodiscard]] Core::CResult loadOscTableReference(int32_t osc, const char* name, int32_t layer);
    // A sample file named by a content reference.
    [[nodiscard]] Core::CResult loadOscWavetablePresetReference(const char* name, int32_t osc, int32_t layer,
                                                                int32_t kind);
    [[nodiscard]] Core::CResult assignOscillatorSampleFile(int32_t osc, IContentFile* file, int32_t layer,
                                                           int32_t kind);
    // Basic shape index into the oscillator; an index without a row changes nothing.
    void assignWavetablePreset(int32_t osc, int32_t shape);
    // A file the user dropped: outside every installed folder expansion it becomes a custom
    // sample, whose data the preset carries.
    [[nodiscard]] Core::CResult loadOscillatorSample(int32_t osc, const char* path, int32_t layer, int32_t rangeFrom,
                                                     int32_t rangeTo, int32_t kind);
    // A user sample held in memory (read from a state) into a layer, with its name recorded;
    // takeOwnership hands the zone's channel buffers over.
    [[nodiscard]] Core::CResult assignUserSample(int32_t osc, int32_t layer, const sample_zone_t* sample,
                                                 const char* name, bool takeOwnership, int32_t kind);

    // ---- Side files (editor thread) --------------------------------------------------------------
    // A chorder preset: the four voices of oscillator osc as 65 little-endian bytes tagged "CHRD".
    // True when the bytes were written.
    bool saveChordFile(const char* path, int32_t osc);
    // Applies what a "CHRD" file holds (a short or unreadable file reads as zeros) and tells the
    // editor; a file with another tag changes nothing and tells nobody.
    void loadChordFile(const char* path, int32_t osc);
    // Arpeggiator arp's state as a scrambled, compressed data store; the store's save result.
    bool saveArpPresetFile(const char* path, int32_t arp);
    // Reads an "ARP2"/"ARPC" chunk, a settings block holding one as "ARP_PRESET", or a data
    // store, under the processing lock with the voices of that arpeggiator's generators stopped.
    // False when the file yields no bytes (nothing changes).
    bool loadArpPreset(const char* path, int32_t arp);
    // The drum sequencer's state as a scrambled, compressed data store. True when the file was
    // written; only then does the path become the sequence name.
    bool saveSequenceFile(const char* path);
    // The drum kit with every slot's sample data as a scrambled, compressed data store. True when
    // the file was written; only then does the path become the kit name.
    bool saveDrumKitFile(const char* path);

    // ---- Sections -------------------------------------------------------------------------------
    void writeGlobalSection(Core::CDataStore* store);
    void readGlobalSection(Core::CDataStore* store, int32_t kind);
    void writeModMatrixSection(Core::CDataStore* store);
    void readModMatrixSection(Core::CDataStore* store);
    void writeArpSection(Core::CDataStore* store);
    void readArpQuantize(Core::CDataStore* store);
    void writeSoloMuteSection(Core::CDataStore* store);
    void readSoloMuteSection(Core::CDataStore* store);
    void readMixerSection(Core::CDataStore* store, int32_t kind);
    void writeExpansionNames(Core::CDataStore* store);
    void readExpansionNames(Core::CDataStore* store);
    void readModuleStates(Core::CDataStore* store);
    void resetInactiveOscNames();

    // ---- Setters and getters --------------------------------------------------------------------
    static constexpr int32_t kNumMacros = 5;
    void setMacroName(int32_t index, const char* text);
    // All five, as setMacroName of each in turn.
    void setMacroNames(const std::string (&names)[kNumMacros]);
    void setVoiceLimit(int32_t n) { voiceLimit = n; }
    const std::string& getMasterGainText() const { return masterGainText; }
    void setMasterGainText(const char* text) { masterGainText = text ? text : ""; }
    void setPresetName(const char* text);
    void setTagList(const char* text);
    void setComment(const char* text);
    void setArtist(const char* text);
    void setOscFlag(uint8_t value, int32_t osc, int32_t layer);
    bool getOscFlag(int32_t osc, int32_t layer) const;
    void setOscSampleName(int32_t osc, const char* text);
    void clearOscFileName(int32_t osc, int32_t layer);
    void setOscName(int32_t osc, const char* text);
    void formatOscLabel(int32_t osc);
    uint8_t getGeneratorByte(int32_t index) const;
    void setGeneratorByte(int32_t index, uint8_t value);
    bool hasCustomSample(int32_t osc, int32_t layer) const;
    void setDrumKitState(int32_t mask) { drumSlotLockMask = mask; }
    void setArpQuantize(int32_t value);
    const char* getDrumKitName() const { return drumKitName.c_str(); }
    const char* getSequenceName() const { return sequenceName.c_str(); }
    void setDrumKitName(const char* text) { drumKitName = text ? text : ""; }
    void setSequenceName(const char* text) { sequenceName = text ? text : ""; }
    // The editor names a shaper's curve here; the text is cut to 127 characters.
    void setShaperCurveName(int32_t shaper, const char* name);

    // Bit 2: the fields, with the default route tables (the modulation envelopes', trance
    // gates' and drum sequencer's cells keep their values); bit 4: one flat point in every pitch
    // envelope; bit 8: an empty modulation matrix. presetOrigin is emptied in every case.
    void reset(int32_t flags);
    void initRouteTable(int32_t oscillator);
    void resetDrumSlotRouteTable(int32_t slot);
    // Loads the init preset as the whole state at once on the calling thread, named
    // "Init Preset", with the default MIDI controller map, then refreshes the instance.
    void loadInitPreset();
    // A new buffer (delete[]) with the init preset's data, null with size 0 when there is none:
    // the "DefaultPreset" file when it exists (unless built-in only), else the built-in entry.
    // Shared by every instance through a cache that expires 5 s after its last use.
    static uint8_t* buildInitPresetData(uint64_t* size, bool builtInOnly);
    // Frees the cache: at module unload, and for tests that need a cold start.
    static void releaseInitPresetCache();
    // Frees only the decoded tree, which every module of a new instance resets from; the data
    // stays for its 5 s, and a later reset decodes it again.
    static void releaseInitPresetTree();
    static bool holdsInitPresetTree();
    // The decoded init preset copied into the store, decoded once and kept as a module's reset
    // keeps it; false when there is no init preset.
    static bool copyInitPresetTree(Core::CDataStore* store);
    // Only the entries under the named folders of that tree, appended in their order.
    static bool copyInitPresetFolders(Core::CDataStore* store, std::initializer_list<const char*> folders);

    // The modules the writer and reader reach; the core's own when none is set.
    void setModuleSet(IPresetModules* modules) { modules_ = modules; }
    IPresetModules* getModuleSet();

    // ---- Fields ---------------------------------------------------------------------------------
    std::map<uint64_t, std::string> expansionNames;
    Core::Threads::Lock lock{};
    bool initPresetLoading = false;
    std::atomic<int32_t> loadSteps{0};
    std::atomic<bool> loadRunning{false};
    char presetName[255] = {};
    char tagList[2048] = {};
    char comment[1024] = {};
    char artist[128] = {};
    char macroNames[kNumMacros][255] = {};
    int32_t voiceLimit = 64;
    std::string masterGainText;
    Core::RelaxedAtomic<bool> drumKitMidiOffMode = false;
    float oscParams[8][161] = {};
    route_t oscRouteTable[8][kRouteTableCapacity] = {};
    std::string oscFileName[8][4];
    std::string oscSampleName[8];
    bool customSample[8][4] = {};
    std::string customSampleSource[8][4];
    uint8_t generatorBytes[16] = {};
    std::string chorderPresetName[8];
    std::string granularEnvelopePresetName[8];
    uint8_t granularGridSize[8] = {};
    std::string oscName[8];
    bool contentMissing[8][4] = {};
    std::string presetOrigin;
    bool suppressRefresh = false;
    float globalParams[6] = {};
    float ampParams[4][8] = {};
    // Written by a load's job while the editor's selectors and the render read them.
    Core::RelaxedAtomic<int32_t> ampEnvelopeSource[4] = {0, 1, 2, 3};
    std::string ampLabel[4];
    float filterParams[4][12] = {};
    Core::RelaxedAtomic<int32_t> filterEnvelopeSource[4] = {4, 5, 6, 7};
    float masterFilterParams[8] = {};
    float analogEnvParams[8][8] = {};
    float arpParams[8][14] = {};
    ArpKeySetting arpKeySettings[8];
    std::string arpPresetName[8];
    int32_t arpQuantize = 0;
    float pitchParams[8][13] = {};
    std::string pitchPresetName[8];
    float lfoParams[4][15] = {};
    float shaperParams[4][8] = {};
    // The waveshapers' model-name slots: the id text of each one's curve.
    char shaperModelNames[4][128] = {};
    float drumKitParams[12][10] = {};  // slot x 10 + parameter
    route_t drumRouteTable[12][kRouteTableCapacity] = {};
    std::string drumKitName;
    std::string sequenceName;
    int32_t drumSlotLockMask = 0;
    float drumSeqParams[4] = {};
    float modEnvParams[8][5] = {};
    std::string modEnvPresetName[8];
    float mixerParams[3] = {0.5f, 0.5f, 0.5f};
    float tranceGateParams[8][11] = {};
    std::string tranceGatePresetName[8];
    CQuorvel* owner;
    Core::CDataStore store;
    std::atomic<int32_t> loadKind{1};

private:
    static constexpr int32_t kPendingLoadPollMs = 50;

    // The whole read; false when the blob gave the store no entries (nothing applied).
    bool loadPresetTree(PresetLoadRequest* request);
    void resetFields();
    // Loads the request on a background job when asked (else, or when no thread can be made,
    // at once); prepared runs on this thread before the load can begin.
    bool runLoadRequest(PresetLoadRequest* request, bool background, const std::function<void()>& prepared);
    // The expansion name shown for a layer's content reference.
    std::string missingContentExpansionName(const std::string& reference) const;
    void applyTree(Core::CDataStore* tree, int32_t kind);
    static void freeRequest(PresetLoadRequest* request);
    void oscLabelParts(int32_t osc, std::string* label, std::string* suffix) const;
    void step() { loadSteps.fetch_add(1); }
    CModHandler* getModHandler() const;
    // The name and the display names of the macro's source and of its target (when given).
    void storeMacroName(int32_t index, const char* text, CModHandler* handler, mod_target_t* target);
    // The basic shape in layer 0's name and the oscillator: table generator, no stacked samples.
    void selectBasicShape(int32_t osc, int32_t index);
    // What a loader reports for a name whose content is not there.
    static Core::CResult missingContentResult(const char* name);

    // Marks the calling thread as running a load of the holder for one scope.
    class LoadThreadMark {
    public:
        explicit LoadThreadMark(const CQuorvelPreset* holder);
        ~LoadThreadMark();
        LoadThreadMark(const LoadThreadMark&) = delete;
        LoadThreadMark& operator=(const LoadThreadMark&) = delete;

    private:
        const CQuorvelPreset* previous_;
    };

    IPresetModules* modules_ = nullptr;
    std::unique_ptr<IPresetModules> coreModules_;
    std::atomic<int32_t> requestKind_{-1};  // the running load's request kind, -1 between loads
    std::atomic<int32_t> startedJobs_{0};   // background loads started and not yet finished
    float masterVolumeBefore_ = 0.0f;  // the values of before the running load
    float shuffleBefore_ = 0.0f;
};

// The wavetable browser's test: the name begins with "#WT_PRESET:".
bool isWavetablePresetName(const char* name);
