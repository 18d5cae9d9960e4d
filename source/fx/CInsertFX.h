#pragma once

#include <atomic>
#include <cstdint>

#include "CORE/CReferencedObject.h"
#include "CORE/Lock.h"
#include "framework/CPropertyManager.h"
#include "framework/MidiRecord.h"

class IFXEditor;
class CQuorvel;

namespace Merra {
class CViewContainer;
}

// What the effect host tells every effect about the song before each process call.
struct FXTransport {
    double samplePosition = 0.0;  // song position in samples at 44,100 Hz
    double beatPosition = 0.0;    // song position in beats as the host reported it
    float tempo = 0.0f;           // beats per minute
    uint8_t playing = 0;          // the host's transport runs
    int32_t blockOffset = 0;      // where this call's frames start in the engine sub-block
};

// Base of every insert effect: the state all effects share (rate, block size, bypass, tempo,
// place in the host, preset name, send mode, tail counter), the effect's parameter properties
// and their chunk, and the effect's editor. The effect host holds effects only through this
// interface and owns them through the reference count. The virtual operations keep their
// order: remember, forget and the destructor come from the base, then process to
// loadDefaultPreset.
class CInsertFX : public Core::CReferencedObject {
public:
    // Maps the parameter keys of older chunks to the current ones.
    class CInserFXPPIDConverter : public Ostra::CPropertyManager::IIDConverter {
    public:
        explicit CInserFXPPIDConverter(Ostra::CPropertyManager* manager) : manager_(manager) { data_[0] = 0; }
        virtual ~CInserFXPPIDConverter() = default;

        // The current key of a stored key: a property key equal to it, else the first key the
        // stored key ends with; the stored key itself when none fits.
        const char* convertName(const char* recordKey) override;
        float convertValue(Ostra::ParameterProperty* property, float storedValue, float storedMin,
                           float storedMax) override;

    protected:
        uint8_t data_[128];  // the first byte is cleared here; derived converters keep flags in it
        Ostra::CPropertyManager* manager_;
    };

    // What a change of one of the effect's properties does to the fields the render reads:
    // done at once when no block is under way (the processing lock is taken for it, only if
    // free) or on the thread that renders; during another thread's block it is marked instead,
    // and applyDeferredChanges redoes it at the start of the effect's next block. An effect's
    // listener opens with one and returns when the change is deferred.
    class RenderChange {
    public:
        RenderChange(CInsertFX& effect, Ostra::ParameterProperty* property, Ostra::ParameterChangeListener* listener);
        ~RenderChange();
        RenderChange(const RenderChange&) = delete;
        RenderChange& operator=(const RenderChange&) = delete;
        bool deferred() const { return deferred_; }

    private:
        Core::Threads::Lock* held_ = nullptr;
        bool deferred_ = false;
    };

    static constexpr int32_t kPresetNameBytes = 260;
    static constexpr const char* kDefaultPresetName = "Default Preset";

    CInsertFX();

    // 4: inputs and outputs are (left, right) pairs; the host zeroes the outputs first and
    // never passes the same buffers in and out; frames <= the block size.
    virtual void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames);
    virtual bool isTailActive();
    virtual void resetTail();
    virtual void setTailLength(int32_t frames);
    virtual void setSampleRate(float rate);
    virtual float getSampleRate();
    virtual void setBlockSize(int32_t frames);
    virtual int32_t getBlockSize();
    // Processing delay in samples.
    virtual int32_t getLatency();
    virtual void attachEditorContext(Merra::CViewContainer* container);
    virtual IFXEditor* getEditor();
    virtual void detachEditor();
    // When the editor window opens: rebuilds the editor's views from the skin.
    virtual void rebuildEditor();
    // Asks FXEditorRegistry for an editor of the effect's kind and keeps the first one made;
    // without a maker the effect stays without an editor.
    virtual void createEditor() = 0;
    // Switching on also resets the effect.
    virtual void setBypass(bool bypassed);
    virtual bool getBypass();
    virtual void reset();
    virtual int32_t getParameterCount();
    virtual Ostra::ParameterProperty* getProperty(int32_t index);
    // The type name that preset files carry.
    virtual const char* getName() = 0;
    virtual void setTempo(float bpm);
    // Address of the parameter's modulation pair {depth, offset}.
    virtual float* getParameter(int32_t index) = 0;
    virtual Ostra::CPropertyManager::IIDConverter* getIDConverter();
    virtual void sideChainHook();
    // At the frame of a retriggering note-on, on every effect of an active bus.
    virtual void sideChainTrigger();
    // When the first drum slot triggers, with the trigger's frame offset in the block.
    virtual void sideChainSetValue(int32_t frameOffset);
    // Asked once at creation: true joins the host's side-chain list.
    virtual bool usesSideChain();
    virtual void onNoteGate(bool on, int32_t key, float velocity, uint64_t sourceMask, int32_t frameOffset);
    // Set by the host before every onMidiEvent.
    virtual void setNoteSourceMask(uint64_t mask);
    // Kind 4: oscillators (mask against the lowest byte), 7: arpeggiators (second byte),
    // 14: bit 16 with bit 0 of the mask; other kinds never match.
    virtual bool isNoteFromSource(int32_t kind, uint64_t mask);
    virtual void onMidiEvent(const Ostra::MidiRecord* record);
    // The default preset, or every property at its default when there is none.
    virtual void loadInitialPreset();
    // The property manager's chunk, kept by the manager until the next call; returns its size.
    virtual int32_t getChunk(void** data, int32_t* size);
    // Defaults first, so that what the chunk lacks ends at its default; every listener hears
    // every property once afterwards, then the effect resets.
    virtual void setChunk(const void* data, int32_t size);
    virtual const char* getDefaultPresetName();
    // After the host wrote busIndex, and again after slotIndex.
    virtual void refreshView();
    virtual bool matchesName(const char* name);
    // The plug-in core's processing lock; effects with work off the audio thread keep it.
    virtual void setLock(Core::Threads::Lock* lock) = 0;
    virtual void setSendMode(bool sendMode);
    virtual bool isSendMode();
    // Right before every process when overridden: the drum sequencer's run state and beats.
    virtual void setPlayState(uint8_t runState, double beatPosition);
    // The default preset file of the effect type; false when there is none.
    virtual bool loadDefaultPreset();

    // Applies a preset file; true only when a chunk was applied. Otherwise presetName stays.
    static bool loadPresetFile(CInsertFX* effect, const char* path);
    // Writes the current chunk as a preset file; true only when the whole file was written.
    // Otherwise presetName stays.
    static bool savePresetFile(CInsertFX* effect, const char* path);

    // Copies at most 259 bytes and shows the name in the editor.
    void setPresetName(const char* name);
    const char* getPresetName() const { return presetName_; }

    void setBusIndex(int32_t bus) { busIndex_ = bus; }
    int32_t getBusIndex() const { return busIndex_; }
    void setSlotIndex(int32_t slot) { slotIndex_ = slot; }
    int32_t getSlotIndex() const { return slotIndex_; }
    void setOwner(CQuorvel* owner) { owner_ = owner; }
    CQuorvel* getOwner() const { return owner_; }
    // The lock the render holds for a block; null for an effect that renders alone.
    void setRenderLock(Core::Threads::Lock* lock) { renderLock_ = lock; }
    // On the audio thread before the effect's block: the changes marked during the last one.
    void applyDeferredChanges();
    float getTempo() const { return tempo_; }
    bool isBusy() const { return busy_; }
    uint64_t getNoteSourceMask() const { return noteSourceMask_; }
    int32_t getTailLength() const { return tailLength_; }
    int32_t getTailCounter() const { return tailCounter_; }
    Ostra::CPropertyManager& getPropertyManager() { return propertyManager_; }

protected:
    // Destroyed through forget only.
    ~CInsertFX() override;

    // The value a parameter takes with its modulation pair {depth, offset} applied: the
    // offset moves the normalised position, the depth scales the share of the range towards
    // the maximum (positive) or the minimum (negative). Both 0 give the property's value.
    static float modulatedValue(Ostra::ParameterProperty* property, const float* pair);
    // Counts the leading silent frames of a block into the tail counter; a louder frame ends
    // the walk and the count.
    void trackTail(float* const* outputs, int32_t frames);
    void showPresetInEditor(const char* name);
    Core::Threads::Lock* getRenderLock() const { return renderLock_; }
    void refreshEditorDisplay();

    CInserFXPPIDConverter idConverter_;
    float sampleRate_ = 44100.0f;
    int32_t blockSize_ = 512;
    bool bypass_ = false;
    float tempo_ = 70.11f;
    int32_t busIndex_ = 0;
    int32_t slotIndex_ = 0;
    char presetName_[kPresetNameBytes] = {};
    uint64_t noteSourceMask_ = 0;
    bool sendMode_ = false;
    bool busy_ = false;
    Ostra::CPropertyManager propertyManager_;
    int32_t tailLength_ = 100;
    int32_t tailCounter_ = 0;
    float tailState_[2] = {0.0f, 0.0f};
    CQuorvel* owner_ = nullptr;

private:
    // Property ids below this are marked; a change of a higher id waits for the lock instead.
    static constexpr int32_t kDeferrableIds = 128;

    Core::Threads::Lock* renderLock_ = nullptr;
    std::atomic<Ostra::ParameterChangeListener*> deferredListener_{nullptr};
    std::atomic<uint64_t> deferredIds_[kDeferrableIds / 64] = {};
};
