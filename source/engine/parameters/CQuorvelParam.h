#pragma once

#include <atomic>
#include <cstdint>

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
    ~CQuorvelParam() override = default;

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
    void setDrumSlot(int32_t slot) { drumSlot_ = slot; }
    int32_t getDrumSlot() const { return drumSlot_; }
    const param_descriptor_t* getDescriptor() const { return descriptor_; }
    int32_t getKind() const { return kind_; }
    // The module kind that owns a waveshaper parameter (7: the shaper page of an analogue
    // envelope); -1 when none was set.
    int32_t getOwnerKind() const { return ownerKind_; }
    void setOwnerKind(int32_t kind) { ownerKind_ = kind; }
    int32_t getInstance() const { return instance_; }
    int32_t getIndex() const { return index_; }
    CQuorvel* getCore() const { return core_; }
    float* getValueCell() const { return cell_; }
    int32_t getLastOrigin() const { return lastOrigin_.load(std::memory_order_relaxed); }

protected:
    struct FromTextOnly {};
    CQuorvelParam(FromTextOnly, const param_descriptor_t* descriptor, int32_t kind, int32_t instance, int32_t index,
                  CQuorvel* core, const char* text);

private:
    const param_descriptor_t* descriptor_;
    int32_t kind_;
    int32_t instance_;
    int32_t index_;
    CQuorvel* core_;
    float ownCell_ = 0.0f;
    float* cell_;
    int32_t flags_;
    int32_t drumSlot_ = 0;
    int32_t ownerKind_ = -1;
    // Any thread sets the parameter: the host, the editor, a load.
    std::atomic<int32_t> lastOrigin_{0};
    Core::CStringBufferd<64> identifier_;
    Core::CStringBufferd<64> name_;
};
