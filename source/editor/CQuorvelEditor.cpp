#include "source/editor/CQuorvelEditor.h"

#include <cstdio>

#include "framework/IPluginParameter.h"
#include "CORE/CDataStore.h"
#include "source/presets/StoredValue.h"
#include "source/engine/chords/CChord.h"
#include "source/engine/CQuorvel.h"

CQuorvelEditor::CQuorvelEditor(CQuorvel* core)
    : Merra::CMerrabelEditor(CQuorvel::kEditorWidth, CQuorvel::kEditorHeight), core_(core)
{
}

void CQuorvelEditor::parameterChanged(Ostra::IPluginParameter* parameter, int32_t flags)
{
    lastParameter_.store(parameter);
    calls_.record("parameterChanged", parameter ? parameter->hostIndex : -1, flags);
    if (RefreshObserver observer = observer_.load())
        observer(observerContext_.load(), parameter);
}

void CQuorvelEditor::updateAllParameters() { calls_.record("updateAllParameters"); }

void CQuorvelEditor::setRefreshObserver(RefreshObserver observer, void* context)
{
    observerContext_.store(context);
    observer_.store(observer);
}

void CQuorvelEditor::onNotify(const char* message) { calls_.record(message); }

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
