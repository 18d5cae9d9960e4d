#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/AutomatableParameterList.h"
#include "framework/CNChannelBuffer.h"
#include "framework/HostNotices.h"
#include "framework/IPluginBase.h"
#include "framework/MidiRecord.h"
#include "framework/OstraCallback.h"
#include "framework/PluginInfo.h"
#include "platform/vst2/AudioEffectX.h"

namespace Ostra {

class COstraVST2_Editor;

// A host channel's bytes for one block, for the check that channels keep apart.
struct ChannelSpan {
    uintptr_t start;
    uintptr_t end;
    bool sidechain;
};

// The VST2 wrapper: presents one plug-in of the info list to a VST2 host, owns its core, its
// editor window, the host-visible parameter list and the channel buffers, and serves as the
// core's host callback. With several plug-ins in the list it is a shell that enumerates them.
class OstraVST : public AudioEffectX, public OstraCallback {
public:
    static constexpr int32_t kShellCategory = kPlugCategShell;
    static constexpr int32_t kSynthCategory = kPlugCategSynth;
    // Time information requested per block: musical position, tempo, bars, time signature.
    static constexpr int32_t kBlockTimeRequest = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;

    explicit OstraVST(audioMasterCallback audioMaster);
    ~OstraVST() override;

    // AudioEffect and AudioEffectX (the host's dispatcher calls). The notices the core raised
    // go out when the outermost call on the host's thread ends (effEditIdle included).
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    int32_t processEvents(VstEvents* events) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t size, bool isPreset) override;
    AEffEditor* getEditor() override;
    bool getParameterProperties(int32_t index, VstParameterProperties* properties) override;
    bool getInputProperties(int32_t index, VstPinProperties* properties) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;
    bool setBypass(bool onOff) override;
    int32_t getNumMidiInputChannels() override;
    int32_t getNumMidiOutputChannels() override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    int32_t canDo(const char* text) override;
    int32_t getPlugCategory() override;
    int32_t getNextShellPlugin(char* name) override;

    // OstraCallback (the core's calls to the host).
    void hostIdle() override;
    int32_t sendMidiEvent(MidiRecord* record) override;
    int32_t getHostVendor(char* text) override;
    int32_t getHostProduct(char* text) override;
    int32_t getHostVersion() override;
    int32_t updateDisplay() override;
    int32_t ioChanged() override;
    int32_t setNumInputPairs(int32_t pairs) override;
    int32_t setNumOutputPairs(int32_t pairs) override;
    int32_t setLatency(int32_t frames) override;
    int32_t beginEdit(int32_t hostIndex) override;
    int32_t endEdit(int32_t hostIndex) override;
    void automate(int32_t hostIndex, float normalized) override;
    float getHostTempo() override;
    int32_t resizeWindow(int32_t width, int32_t height) override;
    int32_t getWrapperKind() override { return kWrapperVST2; }
    void parametersChanged() override;

    IPluginBase* getCore() const { return core; }
    const AutomatableParameterList& getParameterList() const { return parameters; }

private:
    void hostRecord(const PluginInfo& record);
    void allocateBuffers();
    float** chooseRenderTargets(float** outputs, float* const* sidechain, int32_t frames);
    bool isParameter(int32_t index) const { return core && index >= 0 && index < parameters.count(); }
    bool hasMidi() const;
    void destroy();
    // On the host's thread: the latency and one notice of each kind raised since the last.
    void deliverNotices();

    IPluginBase* core = nullptr;
    COstraVST2_Editor* editorWindow = nullptr;
    AutomatableParameterList parameters;
    VstTimeInfo defaultTimeInfo{};
    int32_t inputPairs = 1;
    int32_t outputPairs = 1;
    int32_t shellIndex = 0;
    int32_t category = kShellCategory;
    PluginInfo info{};
    PluginInfoList infoList;
    MidiList pendingMidi;
    int32_t inputChannels = 2;
    int32_t outputChannels = 2;
    CNChannelBuffer inputBuffer;
    CNChannelBuffer outputBuffer;
    // The channels the core renders into: the host's where it can, the buffer's for the rest.
    std::vector<float*> renderTargets;
    std::vector<ChannelSpan> channelSpans;
    // The host's channels of the last block and whether they were apart.
    std::vector<float*> lastHostOutputs;
    float* lastSidechain[2] = {nullptr, nullptr};
    int32_t lastFrames = -1;
    int32_t lastHostChannels = -1;
    bool lastRenderedDirect = false;
    // Bound to the thread that made the wrapper: the host's main thread.
    HostNotices notices;
    // The core's latency as it last told it, for the host's record at the next notice.
    std::atomic<int32_t> reportedLatency{0};
};

}  // namespace Ostra
