#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "libFX/CMultiSlotSamplePlayer.h"

#include "source/engine/modules/CBasicModule.h"
#include "source/engine/parameters/param_descriptor_t.h"

class CDrumKitSequencer;
class CModHandler;
class CQuorvel;
class CQuorvelParam;
struct mod_target_t;
struct SamplePoolEntry;
struct voice_t;

// One slot's sample as the kit keeps it; the player borrows the buffers.
struct DrumKitSlot {
    bool pooled = false;      // the buffers belong to a pool entry under location, owner "DRUMKIT"
    // That entry: slots load their own copy of a file, so a release by name could free another
    // slot's copy of the same file while it plays.
    SamplePoolEntry* poolEntry = nullptr;
    bool userSample = false;  // not described by the current kit file: stored with its data
    std::string location;
    float* left = nullptr;
    float* right = nullptr;
    int32_t length = 0;
    float sampleRate = 0.0f;
};

// The instrument's drum kit: twelve sample slots played by note (note mod 12), ten sound
// parameters each, folded together with their modulation into the player's slot settings.
class CDrumKitModule : public CBasicModule, public libFX::CMultiSlotSamplePlayer {
public:
    static constexpr int32_t kNumSlots = 12;
    static constexpr int32_t kNumSlotParams = 10;
    static constexpr int32_t kAllGroup = 12;

    explicit CDrumKitModule(CQuorvel* core = nullptr);
    ~CDrumKitModule() override;

    // Set-up by the dispatcher, before any parameter is applied.
    void setSequencer(CDrumKitSequencer* sequencer) { sequencer_ = sequencer; }
    CDrumKitSequencer* getSequencer() const { return sequencer_; }
    // 120 normalised values, slot x 10 + parameter.
    void setParamValues(const float* values) { paramValues_ = values; }
    // Twelve left/right pairs the voices add their block peaks into.
    void setSlotMeters(float* meters) { slotMeters_ = meters; }

    // Recomputes one slot parameter from its host value and modulation and hands it on.
    void applyModulatedParameter(int32_t slot, int32_t param);
    void applyAllParameters();
    // Modulation of a slot parameter (slot 0..11) or of all slots (kAllGroup); the values take
    // effect with the next apply.
    void setModulation(int32_t group, int32_t param, float scaled, float added);
    // The folded value of a parameter as the player receives it (after gain and delay steps).
    float computeParameter(int32_t slot, int32_t param) const;

    // ---- State and kit files ----------------------------------------------------------------
    // Flags of loadSlots and loadKitFile.
    static constexpr int32_t kSkipParameters = 1;  // also skips the final parameter apply
    static constexpr int32_t kKeepSlots = 2;       // no emptying; stored data only for mask slots
    static constexpr int32_t kSkipEnvelopes = 4;
    static constexpr int32_t kNumStoredRoutes = 100;
    static constexpr int32_t kStoredRouteSize = 16;

    // The kit's section of the preset tree: the slot folders, the user samples, the lock mask,
    // the filled slots and the route tables. Takes no lock.
    void saveState(Core::CDataStore* store) override;
    // Reopens the stored kit file into all slots, then lays the preset's parameters, envelopes,
    // voice modes, locked slots' data, user samples and routes over it. A missing kit file
    // leaves the kit's slots empty; nothing is reported.
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    // The sections of a kit file: every slot with its sample data, voice mode, parameters and
    // envelope, so that the file sounds without the files the samples came from. Takes no lock.
    void saveKitFile(Core::CDataStore* store);
    // Opens a kit file (a path or content reference) into the unlocked slots; they are emptied
    // even when it does not resolve. The browser passes flags 8 and then names the kit.
    void loadKitFile(const char* reference, int32_t flags);
    // Reads the "drumkit0" slot sections of a kit file or preset, under the processing lock.
    void loadSlots(Core::CDataStore* store, int32_t flags, int32_t mask);

    // Stops every voice and empties the slots not locked in the preset holder's lock mask, then
    // sets all 120 host parameters back to their defaults and applies them.
    void resetToDefaults() override;

    // 130 targets: ten per slot in "Drums|<slot>", ten more in "Drums|ALL" acting on all slots.
    // One value pair per target, not per voice.
    void registerAtModMatrix(CModHandler* handler) override;
    // The matrix wrote the target's values: its callback argument is group x 10 + parameter.
    static void onModTargetChanged(mod_target_t* target);

    // The ten host parameters of every slot; the formats take the slot's note name ("C" .. "B")
    // for %s. auxCode is a target's position in its modulation group, numericId the sample
    // player's setting kind that receives the value.
    static const param_descriptor_t* descriptorTable();

    // Slot 0..11 (note mod 12); the short names also cover 12, "ALL".
    static const char* getDrumSlotName(int32_t slot);
    static const char* getDrumSlotShortName(int32_t slot);
    static const char* getDrumSlotDisplayName(int32_t slot);
    // Fills the id format's %s with the slot's display name and the name format's with its short
    // name; the group is "Drums|" and the display name.
    static void makeModName(std::string& idFormat, std::string& nameFormat, std::string& group, int32_t slot);

    // Voices (audio thread, under the processing lock): no allocation, no lock.
    bool slotHasSample(int32_t note) const;
    int32_t triggerVoice(voice_t* voice, float gain, float panOffset, float pitchOffset, float gateFactor,
                         int32_t startFrame);
    void renderVoice(voice_t* voice, float* const buffers[2], int32_t frames);
    bool isVoiceFinished(voice_t* voice) const;
    void releaseVoice(voice_t* voice, int32_t frame);

    // Slot editing (editor thread): each holds the processing lock for its whole duration.
    // A file that cannot be loaded, or has no zone at note 60, leaves the slot empty.
    void loadDroppedFile(int32_t slot, const char* path);
    void clearSlot(int32_t slot);
    void swapSlots(int32_t a, int32_t b);
    // The target gets its own copy; a copy onto the same slot keeps the sample as it is.
    void copySlot(int32_t source, int32_t target);

    // Empties the slot, then takes the record: buffers that are not pooled become the kit's own
    // (allocated with new[]) and are freed when the slot is emptied.
    void setSlotSample(int32_t slot, const DrumKitSlot& record);
    const DrumKitSlot& getSlot(int32_t slot) const { return slots_[slot]; }
    // Frames of the slot's sample; 0 when empty or out of range.
    int32_t getSlotLength(int32_t slot) const;

    // The player the slots play through (the kit itself).
    libFX::CMultiSlotSamplePlayer& getSamplePlayer() { return *this; }

private:
    static int32_t playerKindOf(int32_t param);
    // Slots set in the mask are written with their sample data.
    void saveSlots(Core::CDataStore* store, int32_t sampleDataMask);
    void writeSlotSampleData(Core::CDataStore* store, int32_t slot);
    void saveUserSamples(Core::CDataStore* store);
    void saveRoutes(Core::CDataStore* store);
    // Sample data of the current folder into the slot; false when nothing was loaded.
    bool readSlotSampleData(Core::CDataStore* store, int32_t slot);
    void loadUserSamples(Core::CDataStore* store);
    void restoreRoutes(Core::CDataStore* store);
    int32_t lockMask() const;
    // Stops every voice and empties the slots that the holder's lock mask leaves open.
    void emptyUnlockedSlots();
    // Detaches the player, releases or frees the sample and resets the record.
    void emptySlot(int32_t slot);
    void attachSlot(int32_t slot);

    CQuorvel* core_;
    CDrumKitSequencer* sequencer_ = nullptr;
    const float* paramValues_ = nullptr;
    float* slotMeters_ = nullptr;
    DrumKitSlot slots_[kNumSlots];
    bool hasSample_[kNumSlots] = {};
    float scaledMod_[kNumSlots][kNumSlotParams] = {};
    float addedMod_[kNumSlots][kNumSlotParams] = {};
    float allScaledMod_[kNumSlotParams] = {};
    float allAddedMod_[kNumSlotParams] = {};
};

// Display texts and parser of the pitch, volume and sample start/end rows.
void formatDrumPitch(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatDrumVolume(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatDrumSamplePosition(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
float parseDrumSamplePosition(const char* text, CQuorvelParam* parameter, const param_descriptor_t* descriptor);

// The kit reference of a preset's drum kit section ("preset_file_id" of "drumkit0"); "" when the
// key is missing.
void readDrumKitPresetFileId(Core::CDataStore* store, std::string* id);
