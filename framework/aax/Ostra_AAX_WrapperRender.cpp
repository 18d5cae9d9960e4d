// The render callbacks of Ostra_AAX_Wrapper: on the host's real-time thread, each treats the
// instance contexts of one host call in turn.

#include <algorithm>

#include "framework/IProcessContext.h"
#include "framework/aax/Ostra_AAX_Wrapper.h"
#include "platform/aax/AAX_IMIDINode.h"

namespace Ostra {

namespace {

// The initial values are what the core sees for anything the transport does not report.
struct TransportState {
    float tempo = Ostra_AAX_Wrapper::kDefaultTempo;
    bool playing = false;
    int64_t sampleLocation = 0;
};

// Each query can fail on its own and then leaves its default in place; a tempo is still used when
// the position is missing.
TransportState readTransport(const AAX_ITransport* transport)
{
    TransportState state;
    if (!transport)
        return state;
    double tempo = 0.0;
    if (transport->GetCurrentTempo(&tempo) == kAAX_Success)
        state.tempo = static_cast<float>(tempo);
    bool playing = false;
    if (transport->IsTransportPlaying(&playing) == kAAX_Success)
        state.playing = playing;
    int64_t location = 0;
    // A negative location, as before the start of the timeline, is reported as 0.
    if (transport->GetCurrentNativeSampleLocation(&location) == kAAX_Success)
        state.sampleLocation = std::max<int64_t>(location, 0);
    return state;
}

// A rate of 0 would turn the position into infinity or NaN.
double ppqPosition(int64_t sampleLocation, float sampleRate, float tempo)
{
    if (sampleRate <= 0.0f)
        return 0.0;
    // The divisor is the number of samples per quarter note. At 48000 Hz and 120 BPM it is 24000,
    // so sample 96000 lies at position 4.0.
    return static_cast<double>(sampleLocation) / (static_cast<double>(sampleRate) * 60.0 / static_cast<double>(tempo));
}

// Each host channel stands for both channels of its pair.
void spreadMono(float* const* host, float** pairs, int32_t pairCount)
{
    // Two host channels h0 and h1 become h0, h0, h1, h1. pairs needs 2 * pairCount entries; with a
    // count of 0 host is not read and may be null.
    for (int32_t k = 0; k < pairCount; ++k)
        pairs[2 * k] = pairs[2 * k + 1] = host[k];
}

// An unchecked cast: T has to fit what describeComponent declared at this index. A null field
// stays null, which the callers test.
template <typename T>
T* field(void* const* fields, int32_t index)
{
    return static_cast<T*>(fields[index]);
}

}  // namespace

// The host's callback signature has no place for the layout, so each layout has its own entry
// point that adds it.
void Ostra_AAX_Wrapper::renderStereo(void* const begin[], const void* end) { renderContexts(begin, end, kStereoToStereo); }

void Ostra_AAX_Wrapper::renderMonoToStereo(void* const begin[], const void* end)
{
    renderContexts(begin, end, kMonoToStereo);
}

void Ostra_AAX_Wrapper::renderMono(void* const begin[], const void* end) { renderContexts(begin, end, kMonoToMono); }

void Ostra_AAX_Wrapper::renderContexts(void* const begin[], const void* end, Layout layout)
{
    if (!begin)
        return;
    // begin and end bound an array with one entry per instance, each pointing to that instance's
    // fields.
    for (void* const* context = begin; context < static_cast<void* const*>(end); ++context) {
        void* const* fields = static_cast<void* const*>(*context);
        // The field's memory contains the wrapper's address, hence the extra level of pointer.
        // Entries without one are skipped.
        Ostra_AAX_Wrapper* const* instance = fields ? field<Ostra_AAX_Wrapper* const>(fields, kFieldInstance) : nullptr;
        if (instance && *instance)
            (*instance)->renderContext(fields, layout);
    }
}

int32_t Ostra_AAX_Wrapper::hostOutputPairs(Layout layout) const
{
    // Only the first component of the description carries the auxiliary stems: mono to stereo
    // for an instrument, mono to mono otherwise.
    const Layout first = info.kind == PluginInfo::kInstrument ? kMonoToStereo : kMonoToMono;
    // An effect with four output pairs gets 1 + 3 in mono to mono and 1 in the other layouts.
    const int32_t auxiliaryPairs = layout == first ? std::max(info.outputPairs - 1, 0) : 0;
    return 1 + auxiliaryPairs;
}

// Appends to renderMidi, which the caller has cleared before.
void Ostra_AAX_Wrapper::gatherMidi(void* midiField)
{
    const auto* node = static_cast<const AAX_IMIDINode*>(midiField);
    const AAX_MidiStream* stream = node ? node->GetNodeBuffer() : nullptr;
    if (!stream || !stream->packets)
        return;
    for (uint32_t i = 0; i < stream->packetCount; ++i) {
        const AAX_MidiPacket& packet = stream->packets[i];
        MidiRecord record;
        record.frameOffset = static_cast<int32_t>(packet.timeStamp);
        for (int b = 0; b < 4; ++b)
            record.bytes[b] = packet.data[b];
        // Drops the channel from the status byte: 0x93 becomes 0x90. The channel can still be read
        // from bytes[0].
        record.kind = record.bytes[0] & 0xF0;
        renderMidi.push_back(record);
    }
}

void Ostra_AAX_Wrapper::renderContext(void* const* fields, Layout layout)
{
    const auto* transportNode = field<const AAX_IMIDINode>(fields, kFieldTransport);
    const AAX_ITransport* transport = transportNode ? transportNode->GetTransport() : nullptr;
    const int32_t* framesField = field<const int32_t>(fields, kFieldFrames);
    const int32_t frames = framesField ? *framesField : 0;

    renderMidi.clear();
    // For other kinds the field is a placeholder and must not be read as a node.
    if (takesMidi)
        gatherMidi(fields[kFieldMidiIn]);
    float* const* hostOutputs = field<float* const>(fields, kFieldOutputs);
    if (!core || !hostOutputs) {
        renderMidi.clear();
        return;
    }
    // Comes before process, so that the core knows the events of this block when it renders the
    // audio they belong to.
    if (!renderMidi.empty())
        core->processMidi(renderMidi);

    float* const* hostInputs = field<float* const>(fields, kFieldInputs);
    float* sidechain[2] = {nullptr, nullptr};
    const int32_t* sidechainField = field<const int32_t>(fields, kFieldSidechain);
    // The field is a channel index into the host's inputs, and 0 counts as no side chain. The
    // single channel serves as both left and right.
    if (info.hasSidechain && hostInputs && sidechainField && *sidechainField > 0)
        sidechain[0] = sidechain[1] = hostInputs[*sidechainField];

    // The host gives one main input stem; the outputs as far as the layout's stems reach.
    const int32_t inputPairs = hostInputs ? std::clamp(info.inputPairs, 0, 1) : 0;
    // Four pairs in a stereo to stereo component are cut to 1, as that component has no auxiliary
    // stems. The upper limit protects the fixed array below.
    const int32_t outputPairs = std::clamp(std::min(info.outputPairs, hostOutputPairs(layout)), 0, kMaxPairs);
    float* inputs[2] = {nullptr, nullptr};
    // On the stack, so that the render thread does not allocate.
    float* outputs[2 * kMaxPairs] = {};
    if (layout == kStereoToStereo) {
        // Without host inputs inputPairs is 0 and nothing is copied.
        std::copy(hostInputs, hostInputs + 2 * inputPairs, inputs);
    } else {
        spreadMono(hostInputs, inputs, inputPairs);
    }
    if (layout == kMonoToMono) {
        spreadMono(hostOutputs, outputs, outputPairs);
    } else {
        std::copy(hostOutputs, hostOutputs + 2 * outputPairs, outputs);
    }

    const TransportState state = readTransport(transport);
    const float* sampleRate = field<const float>(fields, kFieldSampleRate);

    // Takes channel counts, so the pairs are doubled.
    CProcessContext context(inputs, 2 * inputPairs, outputs, 2 * outputPairs, sidechain, frames);
    context.tempo = state.tempo;
    context.playing = state.playing ? 1 : 0;
    context.samplePosition = static_cast<double>(state.sampleLocation);
    // A missing rate is passed as 0, which gives position 0.
    context.ppqPosition = ppqPosition(state.sampleLocation, sampleRate ? *sampleRate : 0.0f, state.tempo);
    core->process(&context);
    renderMidi.clear();
}

}  // namespace Ostra
