#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CORE/CString.h"
#include "framework/IPluginParameter.h"
#include "source/engine/parameters/param_descriptor_t.h"
#include "source/modmatrix/ModRelaxed.h"

class CQuorvel;

// Module kinds of host parameters.
enum ParamKind : int32_t {
    kParamKindArpeggiator = 0,
    kParamKindDrumSequencer = 1,
    kParamKindPitch = 2,
    kParamKindOscillator = 3,
    kParamKindDrumKit = 4,
    kParamKindFilter = 5,
    kParamKindAmplifier = 6,
    kParamKindAnalogEnvelope = 7,
    kParamKindLFO = 8,
    kParamKindShaper = 9,
    kParamKindModEnvelope = 10,
    kParamKindMixer = 11,
    kParamKindTranceGate = 12,
    kParamKindMasterFilter = 13,
    kParamKindGlobal = 14,
    kParamKindSlotGain = 15,
};

// A parameter's identifier or name: its text where its owner placed it, the room it was made with
// in the byte before. A rewrite stays in place, cut to that room, so that a reader on another
// thread always holds a terminated text.
class ParamText final : public Core::IString {
public:
    ParamText() = default;  // empty, no room

    // Room for a text of up to 255 characters: its room byte, the text and its terminator.
    static constexpr size_t bytesFor(size_t room) { return room + 2; }
    // Places the text at `at` (bytesFor(its length) bytes) with the room of its length.
    void place(char* at, const char* text, size_t length);
    void set(const char* text) override;
    const char* get() override { return text_; }

private:
    static char noRoom_[2];
    char* text_ = noRoom_ + 1;
};

// Texts of many parameters in few blocks, each where the one before ended; kept until the pool
// goes.
class ParamTextPool {
public:
    char* take(size_t bytes);

private:
    static constexpr size_t kBlockBytes = 8192;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = kBlockBytes;
};

// A host parameter built from a descriptor of its module's table: its normalised value lives in
// one float cell of the core's value table, its texts come from the descriptor's callbacks, and
// every change is reported to the core. Without a core (tests, tools) the creator may hand the
// cell in, or the parameter keeps one of its own.
class CQuorvelParam : public Ostra::IPluginParameter {
public:
    // Identifier = idFormat with (instance, text), name = nameFormat with (instance + 1, text);
    // the cell is the core's (kind, instance, index) cell unless one is handed in; with
    // initialise the cell takes the normalised initial value.
    CQuorvelParam(const param_descriptor_t* descriptor, int32_t kind, int32_t instance, int32_t index, CQuorvel* core,
                  const char* text, bool initialise, float* valueCell = nullptr);
    // As above with the core's cell (or its own), its texts in the pool instead of a block of its own.
    CQuorvelParam(ParamTextPool& texts, const param_descriptor_t* descriptor, int32_t kind, int32_t instance,
                  int32_t index, CQuorvel* core, const char* text, bool initialise);
    // As CQuorvelParamFromDescriptor, its texts in the pool.
    struct FromText {};
    CQuorvelParam(FromText, ParamTextPool& texts, const param_descriptor_t* descriptor, int32_t kind,
                  int32_t instance, int32_t index, CQuorvel* core, const char* text);
    ~CQuorvelParam() override;

    // Identifier and name are the formats printed with the text alone ("DRUM_%s_transpose" with
    // "C#"); the cell is the core's (kind, 0, index) cell and always takes the initial value. The
    // caller owns the result.
    static CQuorvelParam* CQuorvelParamFromDescriptor(const param_descriptor_t* descriptor, int32_t kind,
                                                      int32_t instance, const char* text, int32_t index,
                                                      CQuorvel* core);

    CQuorvelParam(const CQuorvelParam&) = delete;
    CQuorvelParam& operator=(const CQuorvelParam&) = delete;

    Core::IString* getInternalName() override { return &identifier_; }
    Core::IString* getName() override { return &name_; }
    Core::IString* getUnit() override;
    double getNormalized() override { return loadRelaxed(*cell_); }
    // Stores the value as it is (no limit), a stepped one at its step, and tells the core.
    void setNormalized(double normalized, int32_t origin) override;
    double valueAfterSet(double normalized) override;
    void getDisplayText(double normalized, Core::IString* out) override;
    void setFromText(Core::IString* text) override;
    double toNormalized(double plain) override;
    double fromNormalized(double normalized) override;
    int32_t getFlags() override { return flags_; }
    int32_t getStepCount() override { return 0; }
    double getDefaultNormalized() override;
    void getDisplayTextEx(double normalized, Core::IString* out, int32_t flags) override;

    // The parameter's own host number, which it never has: the core's host index table numbers
    // the parameters it shows (hostIndex).
    virtual int32_t getHostIndex() const { return -1; }
    void setFlags(int32_t flags) { flags_ = flags; }
    // The creator of the drum-slot parameters moves them to their slot's cells.
    void setValueCell(float* cell) { cell_ = cell ? cell : &ownCell_; }
    void setDrumSlot(int32_t slot) { drumSlot_ = int16_t(slot); }
    int32_t getDrumSlot() const { return drumSlot_; }
    const param_descriptor_t* getDescriptor() const { return descriptor_; }
    int32_t getKind() const { return kind_; }
    // The module kind that owns a waveshaper parameter (7: the shaper page of an analogue
    // envelope); -1 when none was set.
    int32_t getOwnerKind() const { return ownerKind_; }
    void setOwnerKind(int32_t kind) { ownerKind_ = int16_t(kind); }
    int32_t getInstance() const { return instance_; }
    int32_t getIndex() const { return index_; }
    CQuorvel* getCore() const { return core_; }
    float* getValueCell() const { return cell_; }
    int32_t getLastOrigin() const { return lastOrigin_.load(std::memory_order_relaxed); }

private:
    CQuorvelParam(ParamTextPool* texts, const param_descriptor_t* descriptor, int32_t kind, int32_t instance,
                  int32_t index, CQuorvel* core, const char* text, bool initialise, float* valueCell);
    CQuorvelParam(FromText, ParamTextPool* texts, const param_descriptor_t* descriptor, int32_t kind,
                  int32_t instance, int32_t index, CQuorvel* core, const char* text);
    // Identifier and name as printed (at most 63 characters each), in the pool or, without one,
    // in a block of the parameter's own.
    void placeTexts(ParamTextPool* pool, const char* identifier, const char* name);

    // The 2,009 parameters of a core sit side by side: the record keeps to 96 bytes.
    int32_t flags_;
    const param_descriptor_t* descriptor_;
    CQuorvel* core_;
    float* cell_;
    float ownCell_ = 0.0f;
    // Any thread sets the parameter: the host, the editor, a load.
    std::atomic<int32_t> lastOrigin_{0};
    int16_t kind_;
    int16_t instance_;
    int16_t index_;
    int16_t drumSlot_ = 0;
    int16_t ownerKind_ = -1;
    bool ownsTexts_ = false;
    ParamText identifier_;
    ParamText name_;
};
