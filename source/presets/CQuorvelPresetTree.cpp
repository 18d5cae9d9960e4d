// The preset tree: the writer and the reader of the whole instrument state.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "framework/IPluginEditor.h"
#include "framework/IPluginParameter.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/GlobalParameterTable.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/NPointEnvelopeBlock.h"
#include "source/presets/StoredValue.h"
#include "source/engine/CoreNotifications.h"

namespace {

// Module kinds for getModuleParameter. Parameter 0 of the mixer is the master volume, parameter 0
// of the global module the shuffle.
constexpr int32_t kKindMixer = 11;
constexpr int32_t kKindGlobal = 14;

// A store key with a number in it: Key("ID_%i", 3).text is "ID_3". As a temporary it lives until
// the end of the full expression, long enough for a call argument but not for a kept pointer.
// Longer text is cut at 63 characters.
struct Key {
    char text[64];
    Key(const char* format, int32_t n) { std::snprintf(text, sizeof text, format, n); }
};

// A fixed field written whole.
template <size_t N>
void putField(Core::CDataStore* store, const char* key, const char (&field)[N])
{
    // N counts the terminator and the padding too, so the entry has the same size whatever the
    // text. The tag_list reader relies on that size.
    store->set_data(key, field, N);
}

// A text into a fixed field: at most N - 1 characters, zero padding.
template <size_t N>
void copyText(char (&field)[N], const std::string& text)
{
    // A ten-character text in a field of 8 keeps 7 characters and a zero, so the field is
    // terminated in every case.
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, N - length);
}

int32_t readInt(Core::CDataStore* store, const char* key, int32_t fallback)
{
    // Starts as the fallback, which is what the caller gets when there is no value to read.
    int32_t value = fallback;
    getStoredInt(store, key, &value);
    return value;
}

// A block of bool32 flags; all off when the entry is missing or of another size.
void readFlags(Core::CDataStore* store, const char* key, bool* flags, int32_t count)
{
    // The size must match exactly: 8 flags need an entry of 32 bytes. Any other size switches all
    // of them off instead of reading a part.
    const Core::CDataStore::Entry* entry = store->find_entry_in(store->get_folder(), key, 4 * count);
    for (int32_t i = 0; i < count; ++i)
        flags[i] = entry && Core::read_le32(entry->data() + 4 * i) != 0;
}

void putFlags(Core::CDataStore* store, const char* key, const bool* flags, int32_t count)
{
    // Room for 128 flags, which is the largest count passed in this file. A longer block needs a
    // larger buffer.
    uint8_t bytes[4 * 128];
    for (int32_t i = 0; i < count; ++i)
        Core::write_le32(bytes + 4 * i, flags[i] ? 1u : 0u);
    store->set_data(key, bytes, static_cast<uint32_t>(4 * count));
}

// The "%i.%i.%i" parse with C integer syntax; parts that do not parse keep their defaults.
void parseVersion(const std::string& text, int32_t* major, int32_t* minor)
{
    *major = 1;
    *minor = 0;
    // A text without a dot is not taken for a version: "7" leaves 1.0.
    if (text.empty() || text.find('.') == std::string::npos)
        return;
    // Preset with the defaults because sscanf stops at the first part it cannot read. The %i
    // conversion also takes octal and hexadecimal, so "1.010.2" gives minor 8.
    int first = 1;
    int second = 0;
    // Parsed but not handed back, so the patch number plays no part in the comparison.
    int patch = 0;
    const int parsed = std::sscanf(text.c_str(), "%i.%i.%i", &first, &second, &patch);
    if (parsed >= 1)
        *major = first;
    if (parsed >= 2)
        *minor = second;
}

// Makes two versions comparable as one number: 1.5 gives 65536 + 1280 = 66816. The order holds
// while minor stays below 256, where it would equal one major step.
int64_t versionRank(int32_t major, int32_t minor)
{
    // Widened before the multiplication, so a huge number from a damaged version text cannot
    // overflow 32 bits.
    return static_cast<int64_t>(major) * 65536 + static_cast<int64_t>(minor) * 256;
}

}  // namespace

// ---- Writer -----------------------------------------------------------------------------------

void CQuorvelPreset::writePresetData(void** data, uint32_t* size)
{
    // The other overload does the work and reports a signed size; this one only converts it.
    int32_t written = 0;
    writePresetData(data, &written);
    if (size)
        *size = static_cast<uint32_t>(written);
}

void CQuorvelPreset::writePresetData(void** data, int32_t* size)
{
    // One store for every write: writes and loads take turns.
    Core::Threads::ScopedLock guard(&lock);
    // The store is a member used again for each write. Without the clearing, entries of an earlier
    // state would remain in the new blob.
    store.clear();
    // The loader sets the same two flags on its own store before reading, so a change here has to
    // be made there as well.
    store.set_scramble(true);
    store.set_compress(true);
    // This takes the same lock a second time on the same thread, so the lock has to be one that a
    // thread may enter again.
    writePresetTree(&store);
    void* blob = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&blob, &length);
    if (data)
        *data = blob;
    if (size)
        *size = static_cast<int32_t>(length);
}

// Writes the state section by section into the given store. The store has one current folder that
// puts go to, so each part sets its folder first and assumes nothing about where the part before
// it left off. The names of folders and keys are the format: a renamed one is not found in
// existing presets.
void CQuorvelPreset::writePresetTree(Core::CDataStore* s)
{
    Core::Threads::ScopedLock guard(&lock);
    IPresetModules* modules = getModuleSet();
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    s->set_folder("%s", "");

    // Row 1.
    putStoredString(s, "version_string", kProgramVersion);
    std::string origin = presetOrigin;
    // An origin that is already a reference is stored as it stands; anything else is converted
    // first, so the preset does not carry a plain path when the library knows the file.
    if (!ContentResolver::get().isContentReference(origin.c_str()))
        origin = ContentResolver::get().makeContentReference(origin.c_str());
    putStoredString(s, "preset_origin", origin);
    // Name and tags go in as whole fields with their padding, whereas artist and comment below are
    // stored as texts.
    putField(s, "preset_name", presetName);
    putField(s, "tag_list", tagList);
    putStoredString(s, "artist", artist);
    putStoredString(s, "comment", comment);
    putStoredInt(s, "voice_limit", voiceLimit);
    for (int32_t i = 0; i < 5; ++i)
        putStoredString(s, Key("macroname%i", i).text, macroNames[i]);

    modules->saveModuleStates(s);  // row 2
    writeGlobalSection(s);          // rows 3, 4

    // The header entries of each module section. The mix of spaces and underscores in the keys is
    // part of the stored format.
    const struct {
        const char* folder;
        const char* version;
        const char* perModule;
        int32_t params;
        const char* countKey;
        int32_t count;
    } kSections[] = {
        {"osc", "osc_version", "num_param_per_osc", 161, "num_osc", 8},
        {"amp", "amp_version", "num_params_per_amp", 8, "num_amps", 4},
        {"filter", "filter_version", "num_params_per_filter", 12, "num_filter", 4},
        {"analog env", "analog_version", "num_params_per_env", 8, "num_analog_env", 8},
        {"mmx lfo", "lfo version", "num_params_per_lfo", 15, "num_lfo", 4},
        {"shaper", "shaper version", "num_params_per_shaper", 8, "num_shaper", 4},
    };
    // Opens a section and writes its version, parameters per module and module count. It leaves
    // the section's folder current for what follows.
    auto section = [&](int32_t n) {
        s->set_folder("%s", kSections[n].folder);
        putStoredInt(s, kSections[n].version, 100);
        putStoredInt(s, kSections[n].perModule, kSections[n].params);
        putStoredInt(s, kSections[n].countKey, kSections[n].count);
    };
    // Saves modules 0 to count - 1 of one kind, each by its own index.
    auto each = [&](PresetModule module, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            modules->saveModule(module, i, s);
    };
    section(0);
    each(PresetModule::kOscillator, 8);
    section(1);
    each(PresetModule::kAmplifier, 4);
    section(2);
    each(PresetModule::kFilter, 4);
    modules->saveModule(PresetModule::kMasterFilter, 0, s);
    section(3);
    each(PresetModule::kAnalogEnvelope, 8);
    section(4);
    each(PresetModule::kLFO, 4);
    writeModMatrixSection(s);  // row 15

    // Back to the root, because the module writers before this may have left another folder
    // current.
    s->set_folder("%s", "");  // row 16
    // Without an owner the notes 31, 0 and 127 are written, the same values the reader falls back
    // to.
    putStoredInt(s, "mmx_keytrack_center_note", owner ? owner->getKeytrackCenterNote() : 31);
    putStoredInt(s, "mmx_keytrack_low_note", owner ? owner->getKeytrackLowNote() : 0);
    putStoredInt(s, "mmx_keytrack_high_note", owner ? owner->getKeytrackHighNote() : 127);

    writeArpSection(s);  // rows 17, 18
    each(PresetModule::kPitch, 8);
    section(5);
    each(PresetModule::kShaper, 4);

    // Effects hang on the dispatcher, so a holder without an owner writes no effects section.
    if (CFXManager* fx = dispatcher ? dispatcher->getFXManager() : nullptr)  // row 22
        fx->writePresetTree(s);
    modules->saveModule(PresetModule::kDrumKit, 0, s);
    each(PresetModule::kModEnvelope, 8);
    each(PresetModule::kTranceGate, 8);
    modules->saveModule(PresetModule::kMasterMixer, 0, s);
    modules->saveModule(PresetModule::kDrumSequencer, 0, s);

    // The num_shapes entry is written even when there is no shape to save. The reader takes its
    // absence as a sign to use the default shape.
    for (int32_t i = 0; i < 3; ++i) {  // row 28
        s->set_folder("custom_lfo_shape_%i", i);
        putStoredInt(s, "num_shapes", 3);
        if (CCustomLFOShape::envelope_t* shape = owner ? owner->getCustomLFOShape(i) : nullptr)
            saveNPointEnvelope(shape, s, false);
    }
    writeSoloMuteSection(s);  // row 29

    s->set_folder("mixer");  // rows 30, 31
    putStoredInt(s, "version", 100);
    putStoredInt(s, "num_params", CMasterMixer::kNumParams);
    s->set_folder("mixer/mixer%i/parameters", 0);
    // The same values are stored twice: here as one block of floats, and below through the
    // descriptor table.
    putStoredFloats(s, "quick_load", mixerParams, CMasterMixer::kNumParams);
    saveModuleParameters(s, mixerParams, CMasterMixer::descriptorTable(), CMasterMixer::kNumParams, 0, 1, 0);

    if (owner) {  // row 32
        owner->saveEditorStates(s);
        s->set_folder("EDITOR_STATES");
        bool flags[128];
        CMidiModSourceController* controller = owner->getModSourceController();
        // Aftertouch is no controller number from 0 to 127, so it gets an entry of its own after
        // the block.
        for (int32_t c = 0; c < 128; ++c)
            flags[c] = controller->isMappedToModWheel(c);
        putFlags(s, "controller_to_modwheel", flags, 128);
        putStoredInt(s, "aftertouched_to_modwheel",
                     controller->isMappedToModWheel(CMidiModSourceController::kAftertouchCode) ? 1 : 0);
    }
    // Collects from the names of the oscillators, the drum kit and the sequence.
    writeExpansionNames(s);  // row 33
    if (owner) {  // row 34
        s->set_folder("%s", "");
        owner->getMidiControllerMap()->saveToChunk(s);
    }
}

// Writes the macro mode and the count to one folder and the values to another. The reader has to
// take them from the same two places.
void CQuorvelPreset::writeGlobalSection(Core::CDataStore* s)
{
    s->set_folder("global_params");
    putStoredInt(s, "macro_button_special", owner && owner->getMacroButtonSpecial() ? 1 : 0);
    putStoredInt(s, "num_params", kNumGlobalParams);
    s->set_folder("global/parameters");
    putStoredFloats(s, "quick_load", globalParams, kNumGlobalParams);
    saveModuleParameters(s, globalParams, globalParameterTable(), kNumGlobalParams, 0, 1, 0);
    // The gain and the entry after it belong to "global/parameters", the folder that is current
    // when the reader asks for them.
    putStoredString(s, "MasterGain", masterGainText);
    putStoredInt(s, "DKMidiOffMode", drumKitMidiOffMode ? 1 : 0);
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    // The condition covers both terms: 1 is stored when there is no dispatcher or its flag is set,
    // 0 only when a dispatcher has it cleared.
    putStoredInt(s, "sustain_pedal_state", !dispatcher || dispatcher->getMidiSourceFlag() ? 1 : 0);
}

void CQuorvelPreset::writeModMatrixSection(Core::CDataStore* s)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    if (CModHandler* handler = dispatcher ? dispatcher->getModHandler() : nullptr)
        handler->writeStoredForm(s);
}

// The quantize value is shared by all eight arpeggiators, so it sits beside the header instead of
// in each module.
void CQuorvelPreset::writeArpSection(Core::CDataStore* s)
{
    s->set_folder("arp");
    putStoredInt(s, "arp version", 100);
    putStoredInt(s, "num_params_per_arp", 14);
    putStoredInt(s, "num_arp", 8);
    putStoredInt(s, "quantize", arpQuantize);
    for (int32_t i = 0; i < 8; ++i)
        getModuleSet()->saveModule(PresetModule::kArpeggiator, i, s);
}

void CQuorvelPreset::writeSoloMuteSection(Core::CDataStore* s)
{
    // All off to begin with, so a holder without an owner still writes four complete blocks.
    bool oscSolo[8] = {};
    bool oscMute[8] = {};
    bool kitSolo[12] = {};
    bool kitMute[12] = {};
    if (owner) {
        for (int32_t i = 0; i < 8; ++i) {
            oscSolo[i] = owner->oscSoloMute[i].solo;
            oscMute[i] = owner->oscSoloMute[i].mute;
        }
        for (int32_t i = 0; i < 12; ++i) {
            kitSolo[i] = owner->drumSoloMute[i].solo;
            kitMute[i] = owner->drumSoloMute[i].mute;
        }
    }
    s->set_folder("solo_mute_state");
    putFlags(s, "osc_solo", oscSolo, 8);
    putFlags(s, "osc_mute", oscMute, 8);
    putFlags(s, "dk_solo", kitSolo, 12);
    putFlags(s, "dk_mute", kitMute, 12);
}

// Stores id and name of the expansions the preset draws on. Names read at load stay in the map, so
// an expansion that is not installed here keeps its name through a load and a save.
void CQuorvelPreset::writeExpansionNames(Core::CDataStore* s)
{
    // Pointers to the holder's own strings, which do not change while this runs.
    std::vector<const std::string*> candidates;
    for (const auto& layers : oscFileName)
        for (const std::string& file : layers)
            if (file.size() > 1)
                candidates.push_back(&file);
    candidates.push_back(&drumKitName);
    candidates.push_back(&sequenceName);
    const IContentResolver& manager = ContentResolver::get();
    ContentExpansion expansion;
    // The record is reused for each candidate and read only after a successful lookup. emplace
    // keeps an existing entry, so two layers of the same expansion count once.
    for (const std::string* reference : candidates)
        if (manager.findExpansionOfReference(reference->c_str(), &expansion))
            expansionNames.emplace(static_cast<uint64_t>(expansion.id), expansion.name);

    s->set_folder("expansion names");
    putStoredInt(s, "num", static_cast<int32_t>(expansionNames.size()));
    int32_t k = 0;
    // The entries are numbered without gaps from 0 to num - 1, as the reader expects.
    for (const auto& [id, name] : expansionNames) {
        uint8_t bytes[8];
        // A 64-bit id is stored low half first: id 0x100000002 becomes the words 2 and 1.
        Core::write_le32(bytes, static_cast<uint32_t>(id));
        Core::write_le32(bytes + 4, static_cast<uint32_t>(id >> 32));
        s->set_data(Key("ID_%i", k).text, bytes, 8);
        putStoredString(s, Key("XPNAME_%i", k).text, name);
        ++k;
    }
}

// ---- Reader -----------------------------------------------------------------------------------

bool CQuorvelPreset::checkVersion(Core::CDataStore* s, std::string* version)
{
    // Says whether this program is new enough for the tree. A tree without a version counts as
    // 1.0, and patch numbers are ignored, so a program 1.4.0 accepts a preset from 1.4.9. The
    // version parameter receives the raw text, which may be empty.
    int32_t programMajor = 1;
    int32_t programMinor = 0;
    parseVersion(kProgramVersion, &programMajor, &programMinor);
    s->set_folder("%s", "");
    const std::string text = getStoredText(s, "version_string");
    if (version)
        *version = text;
    int32_t major = 1;
    int32_t minor = 0;
    parseVersion(text, &major, &minor);
    return versionRank(programMajor, programMinor) >= versionRank(major, minor);
}

void CQuorvelPreset::loadPresetData(PresetLoadRequest* request) { loadPresetTree(request); }

// Loads a whole preset from the request's blob: it resets the holder, decodes the blob, checks the
// version, applies the tree and informs the owner. The request is used up on all ways out except
// the null one. True means that the blob held a tree, even if its version was refused.
bool CQuorvelPreset::loadPresetTree(PresetLoadRequest* request)
{
    if (!request)
        return false;
    const LoadThreadMark mark(this);
    // Loads never overlap: the lock is held from here to the end.
    Core::Threads::lock(lock);
    // What the load draws (the voices' variation seeds) and the renders after it start from the
    // same states at every load.
    std::optional<InstanceRandomBinding> draws;
    // Optional, since there are generators to bind only with an owner. The binding lasts until the
    // function returns and so covers all draws of the load.
    if (owner) {
        owner->getRandomGenerators().restart();
        draws.emplace(owner->getRandomGenerators());
    }
    const int32_t kind = request->kind;
    // The former value is put back at the end, so a load started within another one does not
    // change the kind the outer one announced.
    const int32_t outerKind = requestKind_.exchange(kind);
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;

    // Step 1.
    loadRunning.store(true);
    // Has its counterpart in endSetChunk, which is called on both ways out below.
    if (owner)
        owner->beginSetChunk();
    if (dispatcher)
        dispatcher->setMidiSourceFlag(true);
    // Marks of the former preset would otherwise be taken for missing or custom content of the new
    // one.
    std::memset(contentMissing, 0, sizeof contentMissing);
    std::memset(customSample, 0, sizeof customSample);
    loadSteps.store(0);
    if (owner)
        owner->applyMacroButtonSpecial(false);
    drumSlotLockMask = 0;

    // Step 2.
    if (owner) {
        // Remembered before the tree overwrites them. Step 37 puts them back where the user has
        // locked the value.
        if (Ostra::IPluginParameter* p = owner->getModuleParameter(kKindMixer, 0, 0))
            masterVolumeBefore_ = static_cast<float>(p->getNormalized());
        if (Ostra::IPluginParameter* p = owner->getModuleParameter(kKindGlobal, 0, 0))
            shuffleBefore_ = static_cast<float>(p->getNormalized());
    }

    // Step 3. A render that began before the loading flag ends first. The dispatcher's voices
    // and notes were reset by beginSetChunk above (a dispatcher comes only with an owner), and
    // nothing since could start one.
    if (owner) {
        Core::Threads::ScopedLock render(owner->getProcessingLock());
        owner->notify(Notify::HideEQTab);
        owner->clearSoloMute(0);
    }
    std::memset(generatorBytes, 0, sizeof generatorBytes);

    // Step 4.
    auto* tree = new (std::nothrow) Core::CDataStore(0);
    // Becomes true as soon as the blob proves to be a tree, whether or not it could be applied.
    bool applied = false;
    if (tree) {
        tree->set_scramble(true);
        tree->set_compress(true);
        // A negative size becomes 0. The bare cast would turn -1 into 4294967295 bytes to read.
        tree->load_from_memory(request->data, static_cast<uint32_t>(std::max(request->size, 0)));
        tree->set_folder(nullptr);
        const bool hasEntries = tree->folder_entry_count() > 0;
        tree->set_folder("%s", "");
        step();

        std::string version;
        if (!hasEntries) {
            // Nothing to apply: the instance keeps what it had.
            loadSteps.store(0);
        } else if (!checkVersion(tree, &version)) {
            loadSteps.store(0);
            // The guard stops a chain: an init preset that is itself refused must not ask for the
            // init preset again.
            if (!initPresetLoading)
                loadInitPreset();
            // The message needs a number even if the tree names none.
            const std::string required = version.empty() ? std::string("1.0.0") : version;
            const std::string text = "This preset cannot be loaded with the current version of KDR Quorvel.\nVersion " +
                                     required + " or higher is required to load this preset!";
            if (IEditorServices* editor = owner ? owner->getEditorServices() : nullptr)
                editor->showMessageFromPreset("Error", text.c_str());
            applied = true;  // refused, but the blob was a tree
        } else {
            applyTree(tree, kind);
            applied = true;
            if (owner) {
                // Done before the refresh, so that it finds the final names and the voice limit in
                // place.
                resetInactiveOscNames();
                owner->setVoiceLimit(voiceLimit);
                if (!suppressRefresh)
                    owner->refreshAfterPresetChange(0);
            }
            checkForMissingContent();
            step();  // step 39
            if (owner) {
                // The load is closed before the parameters are reported, so the report follows the
                // finished state.
                owner->endSetChunk();
                owner->reportAllParameters();
                // Step 40: the mini-game key.
                tree->set_folder("%s", "");
                const std::string zap = getStoredText(tree, "ZAP_FIELD");
                Ostra::IPluginEditor* editor = owner->getEditor();
                // The entry has an effect only with an open editor; a load without a window passes
                // over it.
                if (zap == "START" && editor && editor->isOpen())
                    editor->notify(Notify::ToggleZF);
            }
            // Step 41.
            freeRequest(request);
            // Cleared while the lock is still held. After the unlock, a waiting load could already
            // have set the flag for itself, and this would wipe it.
            loadRunning.store(false);
            delete tree;
            requestKind_.store(outerKind);
            Core::Threads::unlock(lock);
            return true;
        }
    }
    // A refused or empty tree, or no store: the load ends here.
    loadRunning.store(false);
    // The counterpart of beginSetChunk for this way out, without the parameter report of the full
    // load.
    if (owner)
        owner->endSetChunk();
    freeRequest(request);
    delete tree;
    requestKind_.store(outerKind);
    Core::Threads::unlock(lock);
    return applied;
}

// Carries the tree over to the holder and its modules in a fixed order, since later steps ask what
// earlier ones set. The caller holds the lock and has checked the version. With kind 1 the name,
// origin, editor states and controller map come along; with kind 0 these stay, and locked values
// are kept.
void CQuorvelPreset::applyTree(Core::CDataStore* s, int32_t kind)
{
    IPresetModules* modules = getModuleSet();
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;

    // Step 6.
    s->set_folder("%s", "");
    // Taken only at the exact size of the field, because the copy below is as long as the field
    // itself.
    if (const Core::CDataStore::Entry* tags = s->find_entry_in("", "tag_list", sizeof tagList)) {
        std::memcpy(tagList, tags->data(), sizeof tagList);
        // The bytes come from outside and may lack a terminator.
        tagList[sizeof tagList - 1] = 0;
    } else {
        std::memset(tagList, 0, sizeof tagList);
    }
    // A missing limit gives 64, and so does a stored 0 or negative one, which would allow no
    // voices.
    voiceLimit = readInt(s, "voice_limit", 64);
    if (voiceLimit < 1)
        voiceLimit = 64;

    readExpansionNames(s);  // step 7

    // Step 8.
    std::memset(artist, 0, sizeof artist);
    std::memset(comment, 0, sizeof comment);
    const std::string storedArtist = getStoredText(s, "artist");
    const std::string storedComment = getStoredText(s, "comment");
    const std::string storedName = getStoredText(s, "preset_name");
    const std::string storedOrigin = getStoredText(s, "preset_origin");
    copyText(artist, storedArtist);
    copyText(comment, storedComment);
    // An empty stored text does not erase the present name or origin.
    if (kind == 1) {
        if (!storedName.empty())
            copyText(presetName, storedName);
        if (!storedOrigin.empty())
            presetOrigin = storedOrigin;
    }

    // Step 9.
    std::string names[kNumMacros];
    // Unnamed macros are numbered in two groups: entries 0 to 2 become "Macro 1" to "Macro 3",
    // entry 3 becomes "MacroBtn 1" and entry 4 "MacroBtn 2".
    for (int32_t i = 0; i < kNumMacros; ++i) {
        names[i] = getStoredText(s, Key("macroname%i", i).text);
        if (names[i].empty())
            names[i] = i < 3 ? "Macro " + std::to_string(i + 1) : "MacroBtn " + std::to_string(i - 2);
    }
    setMacroNames(names);
    step();

    readGlobalSection(s, kind);  // step 10
    step();
    // Has to come before the oscillators, since step 13 decides by their active state how much of
    // each is loaded.
    readModuleStates(s);  // step 11
    step();

    // All eight are unlinked before the first one loads, so no link of the former preset remains
    // while they are replaced one after the other.
    for (int32_t osc = 0; osc < 8; ++osc)  // step 12
        modules->unlinkModulator(osc);
    for (int32_t osc = 0; osc < 8; ++osc) {  // step 13
        if (modules->isOscillatorActive(osc)) {
            modules->loadModule(PresetModule::kOscillator, osc, s);
        } else {
            // An inactive oscillator gives its stack back and loads no content, which spares the
            // reading of samples that do not sound.
            modules->releaseStackSlots(osc);
            // Its values come back, so a session reopens with what the host set.
            modules->loadOscillatorParameters(osc, s);
        }
        // Counted for inactive oscillators too, so the number of steps is the same for each
        // preset.
        step();
    }
    step();

    auto each = [&](PresetModule module, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            modules->loadModule(module, i, s);
    };
    each(PresetModule::kAmplifier, 4);  // step 14
    step();
    each(PresetModule::kAnalogEnvelope, 8);  // step 15
    step();
    // Filter 0 starts with source 4 and filter 3 with source 7. This is set before the filters
    // load.
    for (int32_t i = 0; i < 4; ++i)  // step 16
        filterEnvelopeSource[i] = 4 + i;
    each(PresetModule::kFilter, 4);
    step();
    // The lock counts only for kind 0; with kind 1 the stored master filter is loaded regardless.
    if (!(kind == 0 && owner && owner->isMasterFilterLocked()))  // step 17
        modules->loadModule(PresetModule::kMasterFilter, 0, s);
    each(PresetModule::kLFO, 4);  // step 18
    step();
    readArpQuantize(s);  // step 19
    each(PresetModule::kArpeggiator, 8);
    step();
    each(PresetModule::kPitch, 8);  // step 20
    step();
    each(PresetModule::kShaper, 4);  // step 21
    step();

    if (CFXManager* fx = dispatcher ? dispatcher->getFXManager() : nullptr) {  // step 22
        // Cleared first, so a solo from the former preset does not silence effects of the new one.
        fx->setSoloMask(0);
        fx->readPresetTree(s);
    }
    step();
    modules->loadModule(PresetModule::kDrumKit, 0, s);  // step 23
    step();
    modules->loadModule(PresetModule::kDrumSequencer, 0, s);  // step 24
    step();
    each(PresetModule::kModEnvelope, 8);  // step 25
    step();
    for (int32_t i = 0; i < 8; ++i) {  // step 26
        modules->loadModule(PresetModule::kTranceGate, i, s);
        // Set after the module's load, which may have changed the folder, because the name is read
        // from the current one.
        s->set_folder("TG/presetName%i", i);
        tranceGatePresetName[i] = getStoredText(s, "preset_name");
    }
    step();
    modules->loadModule(PresetModule::kMasterMixer, 0, s);  // step 27
    step();
    modules->activateDrumKit();  // step 28
    step();

    for (int32_t i = 0; i < 3; ++i) {  // step 29
        CCustomLFOShape::envelope_t* shape = owner ? owner->getCustomLFOShape(i) : nullptr;
        if (!shape)
            continue;
        s->set_folder("custom_lfo_shape_%i", i);
        // A tree without the entry, or with points that do not load, gets the default shape. The
        // table below is rebuilt in either case.
        if (!s->has_key("num_shapes") || !loadNPointEnvelope(shape, s, false))
            shape->initDefaultShape();
        shape->updateShapeTable();
    }
    step();

    // Comes after the modules, so the connections are read when both their sources and their
    // targets have been loaded.
    readModMatrixSection(s);  // step 30

    s->set_folder("%s", "");  // step 31
    // The notes are clamped before they are narrowed to 8 bits; a stored 300 would otherwise wrap
    // to 44 instead of ending at 127.
    if (owner) {
        owner->setKeytrackCenterNote(static_cast<uint8_t>(std::clamp(readInt(s, "mmx_keytrack_center_note", 31), 0, 127)));
        owner->setKeytrackLowNote(static_cast<uint8_t>(std::clamp(readInt(s, "mmx_keytrack_low_note", 0), 0, 127)));
        owner->setKeytrackHighNote(static_cast<uint8_t>(std::clamp(readInt(s, "mmx_keytrack_high_note", 127), 0, 127)));
    }

    for (int32_t osc = 0; osc < 8; ++osc)  // step 32
        formatOscLabel(osc);
    step();
    readSoloMuteSection(s);  // step 33
    step();
    readMixerSection(s, kind);  // step 34
    step();

    if (kind == 1 && owner)  // step 35
        owner->loadEditorStates(s);
    // All arpeggiator key settings take the one trigger of the drum sequencer, which was loaded in
    // step 24.
    const int32_t trigger = modules->getDrumSyncTrigger();  // step 36
    for (ArpKeySetting& setting : arpKeySettings)
        setting.syncTrigger = trigger;

    // Has to follow the global and mixer sections, which would overwrite the restored values.
    // Shuffle and master volume have separate locks.
    if (kind == 0 && owner) {  // step 37
        if (owner->isShuffleLocked())
            if (Ostra::IPluginParameter* p = owner->getModuleParameter(kKindGlobal, 0, 0))
                p->setNormalized(shuffleBefore_, 1);
        if (owner->isMasterVolumeLocked())
            if (Ostra::IPluginParameter* p = owner->getModuleParameter(kKindMixer, 0, 0))
                p->setNormalized(masterVolumeBefore_, 1);
    }

    if (kind == 1 && owner) {  // step 38
        CMidiModSourceController* controller = owner->getModSourceController();
        void* data = nullptr;
        uint32_t size = 0;
        // Reads from the folder that loadEditorStates leaves current. The writer puts both entries
        // under EDITOR_STATES, so no step in between may change the folder.
        s->get_data("controller_to_modwheel", &data, &size);
        if (data && size >= 4) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            // A short block sets only the controllers it covers: 40 bytes set the first 10, and
            // the others keep their mapping. Anything beyond 128 is ignored.
            const uint32_t count = std::min<uint32_t>(128, size / 4);
            for (uint32_t c = 0; c < count; ++c)
                controller->setMappedToModWheel(static_cast<int32_t>(c), Core::read_le32(bytes + 4 * c) != 0);
        }
        controller->setMappedToModWheel(CMidiModSourceController::kAftertouchCode,
                                        readInt(s, "aftertouched_to_modwheel", 0) != 0);
        s->set_folder("%s", "");
        owner->getMidiControllerMap()->loadFromChunk(s);
    }
}

// Restores the macro mode and the global values, and for kind 1 also the master gain and the drum
// kit's MIDI-off mode.
void CQuorvelPreset::readGlobalSection(Core::CDataStore* s, int32_t kind)
{
    s->set_folder("global_params");
    const bool radio = readInt(s, "macro_button_special", 0) != 0;
    // Read here because the count lies in "global_params", which is left before the values are
    // loaded.
    const int32_t stored = readInt(s, "num_params", 0);
    if (owner)
        owner->applyMacroButtonSpecial(radio);
    s->set_folder("global/parameters");
    loadModuleParameters(globalParams, s, stored, globalParameterTable(), kNumGlobalParams, 0, 1, 0, nullptr, nullptr);
    // The values are applied only after the macro mode and all global parameters are in place.
    if (owner)
        for (int32_t g = 0; g < kNumGlobalParams; ++g)
            owner->applyMacroValue(g);
    if (kind != 1 || !owner)
        return;
    const Core::CDataStore::Entry* gain = s->find_entry_in(s->get_folder(), "MasterGain", -1);
    // Only a missing entry gives "-3dB"; an entry that is present is passed on as stored.
    owner->setMasterGain(gain ? getStoredText(s, "MasterGain").c_str() : "-3dB");
    // A missing entry counts as on, and a stored value other than 1 as off.
    owner->setDrumKitMidiOffStops(readInt(s, "DKMidiOffMode", 1) == 1);
}

void CQuorvelPreset::readModMatrixSection(Core::CDataStore* s)
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    if (CModHandler* handler = dispatcher ? dispatcher->getModHandler() : nullptr)
        handler->readStoredForm(s);
}

void CQuorvelPreset::readArpQuantize(Core::CDataStore* s)
{
    s->set_folder("arp");
    setArpQuantize(readInt(s, "quantize", 0));
}

// Restores solo and mute for oscillators and drum slots. A missing section clears them all, since
// readFlags fills the arrays with false.
void CQuorvelPreset::readSoloMuteSection(Core::CDataStore* s)
{
    s->set_folder("solo_mute_state");
    bool oscSolo[8];
    bool oscMute[8];
    bool kitSolo[12];
    bool kitMute[12];
    readFlags(s, "osc_solo", oscSolo, 8);
    readFlags(s, "osc_mute", oscMute, 8);
    readFlags(s, "dk_solo", kitSolo, 12);
    readFlags(s, "dk_mute", kitMute, 12);
    if (!owner)
        return;
    CModuleDispatcher* dispatcher = owner->getDispatcher();
    for (int32_t i = 0; i < 8; ++i) {
        // The third flag is not stored and starts out cleared.
        owner->oscSoloMute[i] = {oscSolo[i], oscMute[i], false};
        // Only the mute is passed on here; the solo stays in the owner's table.
        if (dispatcher)
            dispatcher->setGeneratorMuted(i, oscMute[i]);
    }
    for (int32_t i = 0; i < 12; ++i) {
        owner->drumSoloMute[i] = {kitSolo[i], kitMute[i], false};
        if (dispatcher)
            dispatcher->setDrumSlotMuted(i, kitMute[i]);
    }
}

// Loads the mixer values but can hold on to the master volume that was set before.
void CQuorvelPreset::readMixerSection(Core::CDataStore* s, int32_t kind)
{
    s->set_folder("mixer");
    const int32_t stored = readInt(s, "num_params", 0);
    // The live parameter is preferred to the holder's copy, which serves when there is no owner or
    // no such parameter.
    float remembered = mixerParams[0];
    if (Ostra::IPluginParameter* p = owner ? owner->getModuleParameter(kKindMixer, 0, 0) : nullptr)
        remembered = static_cast<float>(p->getNormalized());
    s->set_folder("mixer/mixer%i/parameters", 0);
    // Fills the whole array including entry 0, which is why the remembered volume is put back only
    // afterwards.
    loadModuleParameters(mixerParams, s, stored, CMasterMixer::descriptorTable(), CMasterMixer::kNumParams, 0, 1, 0,
                         nullptr, nullptr);
    // The request's kind, not the live value: a file load started meanwhile resets that.
    if (owner && owner->keepsMasterVolume() && kind != 1)
        mixerParams[0] = remembered;
}

void CQuorvelPreset::readExpansionNames(Core::CDataStore* s)
{
    // The names of the former preset go, since the writer adds to this map and would carry them
    // into the next save.
    expansionNames.clear();
    s->set_folder("expansion names");
    const int32_t num = readInt(s, "num", 0);
    // Each entry takes two keys of the folder: a count beyond them names nothing more.
    const int32_t limit = std::min(num, s->folder_entry_count());
    // With three pairs and the count the folder holds 7 entries, so a damaged count of a million
    // ends after 7 rounds. A negative count reads nothing.
    for (int32_t k = 0; k < limit; ++k) {
        // A missing or wrongly sized id counts as 0. Of several entries with the same id the first
        // one stays.
        uint64_t id = 0;
        if (const Core::CDataStore::Entry* entry = s->find_entry_in(s->get_folder(), Key("ID_%i", k).text, 8))
            id = static_cast<uint64_t>(Core::read_le32(entry->data())) |
                 (static_cast<uint64_t>(Core::read_le32(entry->data() + 4)) << 32);
        expansionNames.emplace(id, getStoredText(s, Key("XPNAME_%i", k).text));
    }
    // The caller goes on with artist, comment and name, which lie in the root.
    s->set_folder("%s", "");
}

// Loads the active states and reports only the oscillators whose state differs from before, so
// those that stay on or off are not disturbed.
void CQuorvelPreset::readModuleStates(Core::CDataStore* s)
{
    IPresetModules* modules = getModuleSet();
    // Taken before the load, which overwrites the states; afterwards a change could no longer be
    // told.
    bool before[8];
    for (int32_t osc = 0; osc < 8; ++osc)
        before[osc] = modules->isOscillatorActive(osc);
    modules->loadModuleStates(s);
    for (int32_t osc = 0; osc < 8; ++osc) {
        const bool now = modules->isOscillatorActive(osc);
        if (now != before[osc])
            modules->oscillatorActivityChanged(osc, now);
    }
}

// Gives unused oscillators their plain names back, "OSC 1" to "OSC 8", so no name of the former
// preset stays on them. It needs the active states of the new preset and therefore runs after
// applyTree.
void CQuorvelPreset::resetInactiveOscNames()
{
    IPresetModules* modules = getModuleSet();
    for (int32_t osc = 0; osc < 8; ++osc)
        if (!modules->isOscillatorActive(osc))
            oscName[osc] = "OSC " + std::to_string(osc + 1);
}
