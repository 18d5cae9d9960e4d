// What the VST3 wrapper offers the core as its host callback, and the editor views.

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/vst3/OstraVST3Parameter.h"
#include "framework/vst3/Ostra_VST3.h"
#include "framework/vst3/Ostra_VST3_EditorView.h"
#include "platform/vst3/IPlugView.h"

namespace {

// The restart request of each notice.
constexpr std::pair<uint32_t, int32_t> kRestartFlags[] = {
    {Ostra::HostNotices::kIoChanged, vst3::kIoChanged},
    {Ostra::HostNotices::kLatencyChanged, vst3::kLatencyChanged},
    {Ostra::HostNotices::kValuesChanged, vst3::kParamValuesChanged},
    {Ostra::HostNotices::kTitlesChanged, vst3::kParamTitlesChanged},
};
// Every program of the list may have changed.
constexpr int32_t kAllPrograms = -1;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Views

vst3::IPlugView* Ostra_VST3::createView(vst3::FIDString name)
{
    if (!name || std::strcmp(name, "editor") != 0)
        return nullptr;
    int32_t width = 0;
    int32_t height = 0;
    if (Ostra::IPluginEditor* editor = getEditor())
        editor->getSize(width, height);
    return new Ostra_VST3_EditorView(this, vst3::ViewRect{0, 0, width, height});
}

void Ostra_VST3::addOpenView(Ostra_VST3_EditorView* view) { openViews.push_back(view); }

void Ostra_VST3::removeOpenView(Ostra_VST3_EditorView* view)
{
    const auto found = std::find(openViews.begin(), openViews.end(), view);
    if (found != openViews.end())
        openViews.erase(found);
}

int32_t Ostra_VST3::resizeWindow(int32_t width, int32_t height)
{
    for (Ostra_VST3_EditorView* view : openViews) {
        view->noteRequestedSize(width, height);
        if (vst3::IPlugFrame* frame = view->getFrame()) {
            vst3::ViewRect size{0, 0, width, height};
            frame->resizeView(view, &size);
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Edits: the host index is the parameter's id and its position in the container.

int32_t Ostra_VST3::beginEdit(int32_t hostIndex) { return reportEdit(hostIndex, true); }

int32_t Ostra_VST3::endEdit(int32_t hostIndex) { return reportEdit(hostIndex, false); }

// While the flag is set, host values for the parameter that arrive through process are ignored.
int32_t Ostra_VST3::reportEdit(int32_t hostIndex, bool editing)
{
    if (hostIndex < 0 || hostIndex >= parameters.getParameterCount())
        return 0;
    if (OstraVST3Parameter* adapter = getAdapter(hostIndex))
        adapter->setEditing(editing);
    const auto id = static_cast<vst3::ParamID>(hostIndex);
    const vst3::tresult answer = editing ? SingleComponentEffect::beginEdit(id) : SingleComponentEffect::endEdit(id);
    return answer == vst3::kResultOk ? 1 : 0;
}

thread_local int32_t Ostra_VST3::parameterFromHost = Ostra_VST3::kNoParameterFromHost;

// The value is already the core's and the adapter's. The host hears a performEdit only inside a
// begin/end pair of the user's: the editor's gesture, or one made here for an edit without one
// (a click). What the user did not edit (loads, the host's own values, the audio thread, the
// core's start-up) reaches the host as a request to read the values again.
void Ostra_VST3::automate(int32_t hostIndex, float normalized)
{
    if (hostIndex < 0)
        return;
    OstraVST3Parameter* adapter = getAdapter(hostIndex);
    if (adapter)
        adapter->storeValue(static_cast<double>(normalized));
    if (hostIndex == parameterFromHost)
        return;
    if (!adapter || !notices.onHostThread() || notices.inHostCall()) {
        notices.raise(Ostra::HostNotices::kValuesChanged);
        return;
    }
    const auto id = static_cast<vst3::ParamID>(hostIndex);
    if (adapter->isEditing()) {
        performEdit(id, static_cast<double>(normalized));
        return;
    }
    SingleComponentEffect::beginEdit(id);
    performEdit(id, static_cast<double>(normalized));
    SingleComponentEffect::endEdit(id);
}

vst3::tresult Ostra_VST3::getParamValueByString(vst3::ParamID id, vst3::TChar* text, vst3::ParamValue& normalized)
{
    return asHostCall([&] { return SingleComponentEffect::getParamValueByString(id, text, normalized); });
}

// ---------------------------------------------------------------------------------------------
// Host questions and notices

int32_t Ostra_VST3::sendMidiEvent(Ostra::MidiRecord* record)
{
    return record && outgoingMidi.push(*record) ? 1 : 0;
}

int32_t Ostra_VST3::getHostVendor(char* /*text*/) { return 0; }

int32_t Ostra_VST3::getHostProduct(char* text)
{
    if (!text)
        return 0;
    Ostra::copyHostText(text, hostName);
    return 1;
}

float Ostra_VST3::getHostTempo() { return hostTempo.load(std::memory_order_relaxed); }

int32_t Ostra_VST3::setLatency(int32_t samples)
{
    latency.store(samples);
    return 1;
}

int32_t Ostra_VST3::updateDisplay()
{
    notices.raise(Ostra::HostNotices::kDisplayChanged);
    return 1;
}

int32_t Ostra_VST3::ioChanged()
{
    notices.raise(Ostra::HostNotices::kIoChanged | Ostra::HostNotices::kLatencyChanged |
                  Ostra::HostNotices::kTitlesChanged);
    return 1;
}

void Ostra_VST3::parametersChanged()
{
    notices.raise(Ostra::HostNotices::kValuesChanged | Ostra::HostNotices::kTitlesChanged);
}

void Ostra_VST3::deliverNotices()
{
    vst3::IComponentHandler* handler = getComponentHandler();
    // Kept until the host has given a handler to tell.
    if (!notices.onHostThread() || !handler)
        return;
    const uint32_t due = notices.take();
    int32_t flags = 0;
    for (const auto& [notice, flag] : kRestartFlags)
        if (due & notice)
            flags |= flag;
    if (flags)
        handler->restartComponent(flags);
    if (due & Ostra::HostNotices::kDisplayChanged)
        notifyProgramListChange();
}

// Tells the host that the programs of the list may have changed.
void Ostra_VST3::notifyProgramListChange()
{
    if (!unitHandler) {
        unitHandler = vst3::queryInterfaceOf<vst3::IUnitHandler>(getComponentHandler());
        if (!unitHandler)
            return;
    }
    unitHandler->notifyUnitSelection(vst3::kRootUnitId);
    unitHandler->notifyProgramListChange(kProgramListId, kAllPrograms);
    unitHandler->release();
    unitHandler = nullptr;
}
