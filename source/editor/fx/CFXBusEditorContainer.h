#pragma once

#include <cstdint>

#include "lib/Merra_CViewContainer.h"
#include "source/editor/presets/CPresetInterface.h"

class CQuorvel;

namespace Merra {
class CFXListView;
class Merra_ActionButton;
}  // namespace Merra
class CFXBusRouteControl;

// One tab of the effect page: the bus's slot list, the area the selected slot's editor shows
// in, the bus enable button, the bus-chain preset browser (not in the send rack) and the route
// menu (not on the master bus). It is the bus-chain preset kind of its bus as well. GUI thread.
class CFXBusEditorContainer : public Merra::CViewContainer, public CPresetInterface {
public:
    static constexpr int32_t kSendRack = 7;
    // The content kind of the effect settings ("settings/FX").
    static constexpr int32_t kFXContentKind = 6;

    CFXBusEditorContainer(const Merra::CRect& size, CQuorvel* core, Merra::CFrame* parent, int32_t bus);
    // The editors in the area belong to their effects: the area is emptied without releasing them.
    ~CFXBusEditorContainer() override;

    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;

    // The bus-chain kind.
    const Merra::CFileSelector::file_type_t* getFileType() override;
    // The chains of the built-in archive into the kind's folder; a missing or empty archive
    // writes none.
    void restoreFactoryPresets(Merra::CView* owner) override;
    // False for a null path.
    bool savePresetFile(const char* path) override;
    // The chain's effects into the bus; route, enable state and shown editor stay.
    bool loadPresetFile(const char* path) override;

    int32_t getBus() const { return bus_; }
    Merra::CViewContainer* getEditorArea() const { return editorArea_; }
    Merra::CFXListView* getListView() const { return list_; }
    Merra::Merra_ActionButton* getEnableButton() const { return enable_; }
    CFXBusRouteControl* getRouteControl() const { return route_; }
    Merra::CView* getBrowser() const { return browser_; }

private:
    void showBusState();

    CQuorvel* core_;
    int32_t bus_;
    Merra::CViewContainer* editorArea_ = nullptr;
    Merra::CFXListView* list_ = nullptr;
    Merra::Merra_ActionButton* enable_ = nullptr;
    CFXBusRouteControl* route_ = nullptr;
    Merra::CView* browser_ = nullptr;
};
