#include "source/editor/CQuorvelEditor.h"

#include <cstdio>
#include <cstring>

#include "framework/IPluginParameter.h"
#include "CORE/CDataStore.h"
#include "lib/Merra_CFrame.h"
#include "source/presets/StoredValue.h"
#include "source/engine/chords/CChord.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CFrameHack.h"
#include "source/fx/CFXManager.h"
#include "source/presets/CConfigStore.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/SkinOpening.h"

CQuorvelEditor::CQuorvelEditor(CQuorvel* core)
    : Merra::CMerrabelEditor(core, core ? core->getHostCallback() : nullptr), core_(core)
{
    applySkinSetting();
    init_dmy_params();
    setEditorSize(CQuorvel::kEditorWidth, CQuorvel::kEditorHeight);
    // The main background is decoded once up front.
    Merra::clearBitmapCache();
    Merra::getSkinFile()->getElementBitmap(0);
}

void CQuorvelEditor::applySkinSetting()
{
    const std::string configured = CConfigStore::getValue("SkinFile");
    if (configured == loadedSkinName_)
        return;
    Merra::clearBitmapCache();
    loadedSkinName_ = configured;
    Merra::ISkinFileContainer* container = Merra::openSkinContainer(configured.c_str(), true, true);
    Merra::getSkinFile()->loadSkin(container);
    container->release();
    // The core builds its editor before its effect host exists.
    if (core_ && core_->getDispatcher())
        core_->getFXManager()->refreshEditors();
}

CQuorvelEditor::~CQuorvelEditor() { deleteDummyParameters(); }

Merra::CFrame* CQuorvelEditor::createFrame(const Merra::CRect& size, void* parentWindow, Merra::CMerrabelEditor* editor)
{
    return new CFrameHack(size, parentWindow, editor);
}

void CQuorvelEditor::storeOscSampleEditorState(bool visible, int32_t oscillatorIndex)
{
    const int32_t shown = visible ? 1 : 0;
    Merra::storeEditorState(this, &shown, "OSC_SAMPLE_EDITOR_VISIBLE");
    Merra::storeEditorState(this, &oscillatorIndex, "OSC_SAMPLE_EDITOR_OSC_IDX");
}

void CQuorvelEditor::setEditorState(const void* data, int32_t length, const char* name)
{
    editorStates_.set(data, length, name);
}

const CEditorStateList::Entry* CQuorvelEditor::getEditorState(void* output, const char* name) const
{
    const CEditorStateList::Entry* entry = editorStates_.find(name);
    if (entry && output && !entry->data.empty())
        std::memcpy(output, entry->data.data(), entry->data.size());
    return entry;
}

// The open frame hears the step; with no frame and no preset browser page the message is dropped.
void CQuorvelEditor::init_dmy_params()
{
    dummyParameters_[0] = new CPrevNextDummyParameter("@NextPreset", "NextPreset", [this] { notify(Notify::NextPreset); });
    dummyParameters_[1] =
        new CPrevNextDummyParameter("@PrevPreset", "Previous Preset", [this] { notify(Notify::PreviousPreset); });
}

void CQuorvelEditor::deleteDummyParameters()
{
    for (CPrevNextDummyParameter*& parameter : dummyParameters_) {
        delete parameter;
        parameter = nullptr;
    }
}

CPrevNextDummyParameter* CQuorvelEditor::getDummyParameter(int32_t index)
{
    return index >= 0 && index < 2 ? dummyParameters_[index] : nullptr;
}

CPrevNextDummyParameter* CQuorvelEditor::findDummyParameterById(const char* id)
{
    if (!id)
        return nullptr;
    for (CPrevNextDummyParameter* parameter : dummyParameters_)
        if (parameter && std::strcmp(parameter->getInternalName()->get(), id) == 0)
            return parameter;
    return nullptr;
}

void CQuorvelEditor::setModWheelDisplay(float value)
{
    modWheel_.store(value);
    calls_.record("setModWheelDisplay", static_cast<int32_t>(value * 1000.0f + 0.5f));
}

void CQuorvelEditor::setPitchBendDisplay(float value)
{
    const float shown = (value + 1.0f) * 0.5f;
    pitchWheel_.store(shown);
    calls_.record("setPitchBendDisplay", static_cast<int32_t>(shown * 1000.0f + 0.5f));
}

void CQuorvelEditor::parameterChanged(Ostra::IPluginParameter* parameter, Merra::CView* source)
{
    lastParameter_.store(parameter);
    calls_.record("parameterChanged", parameter ? parameter->hostIndex : -1);
    if (RefreshObserver observer = observer_.load())
        observer(observerContext_.load(), parameter);
    Merra::CMerrabelEditor::parameterChanged(parameter, source);
}

void CQuorvelEditor::updateAllParameters()
{
    calls_.record("updateAllParameters");
    Merra::CMerrabelEditor::updateAllParameters();
}

void CQuorvelEditor::setRefreshObserver(RefreshObserver observer, void* context)
{
    observerContext_.store(context);
    observer_.store(observer);
}

int32_t CQuorvelEditor::onFrameNotify(Merra::CBaseObject* sender, const char* message)
{
    lastSender_.store(sender);
    lastMessage_.store(message);
    calls_.record(message);
    return 0;
}

void CQuorvelEditor::postMidiStateChanged()
{
    midiStatePending_.store(true);
    calls_.record("postMidiStateChanged");
}

void CQuorvelEditor::onIdle()
{
    if (midiStatePending_.exchange(false) && getFrame())
        getFrame()->notify(static_cast<Merra::IMidiNotificationSender*>(core_), Notify::MidiStateChanged);
}

void CQuorvelEditor::saveEditorStates(Core::CDataStore* store)
{
    store->set_folder("EDITOR_STATES");
    putStoredString(store, "page_state", pageState);
}

void CQuorvelEditor::loadEditorStates(Core::CDataStore* store)
{
    store->set_folder("EDITOR_STATES");
    pageState = getStoredText(store, "page_state");
}

void CQuorvelEditor::showMessageFromPreset(const char* title, const char* text)
{
    lastMessageTitle = title ? title : "";
    lastMessageText = text ? text : "";
    calls_.record("showMessageFromPreset");
}

void CQuorvelEditor::showDetectedChord(const CChord* chord)
{
    std::snprintf(detectedChord_, sizeof(detectedChord_), "%s", chord ? chord->getFullName() : "");
    calls_.record("showDetectedChord", chord ? chord->getNoteCount() : -1);
}

void CQuorvelEditor::openMessageBox(Merra::MessageBoxRequest request)
{
    {
        std::lock_guard<std::mutex> guard(messageBoxLock_);
        messageBoxes_.push_back(std::move(request));
    }
    calls_.record("showMessageBox");
}

std::vector<Merra::MessageBoxRequest> CQuorvelEditor::getMessageBoxes() const
{
    std::lock_guard<std::mutex> guard(messageBoxLock_);
    return messageBoxes_;
}

void CQuorvelEditor::clearMessageBoxes()
{
    std::lock_guard<std::mutex> guard(messageBoxLock_);
    messageBoxes_.clear();
}
