#pragma once

#include <memory>

#include "lib/Merra_GuiHandOver.h"
#include "source/engine/IEditorServices.h"

class CQuorvel;
class CQuorvelEditor;

// The product editor behind the core's editor services: it owns the editor and hands the
// core's messages to its frame, on the GUI thread.
class CoreEditorServices : public IEditorServices {
public:
    explicit CoreEditorServices(CQuorvel& core);
    // With an editor of the core made by the caller.
    CoreEditorServices(CQuorvel& core, std::unique_ptr<CQuorvelEditor> editor);
    ~CoreEditorServices() override;

    CQuorvelEditor* getEditor() const { return editor_.get(); }

    Ostra::IPluginEditor* getPluginEditor() override;
    bool isOpen() override;
    void close() override;
    void notify(const char* message) override;
    void parameterChanged(Ostra::IPluginParameter* parameter) override;
    void updateAllParameters() override;
    void coreNotified(const char* message) override;
    void coreClosing() override { frameHandOver_.revoke(); }
    void showDetectedChord(const CChord* chord) override;
    void setModWheelDisplay(float value) override;
    void setPitchBendDisplay(float value) override;
    void saveEditorStates(Core::CDataStore* store) override;
    void loadEditorStates(Core::CDataStore* store) override;
    int32_t getCurrentOscTab() override;
    int32_t getOscTabState(int32_t index) override;
    Ostra::IPluginParameter* findEditorParameter(const char* id) override;
    void showMessageFromPreset(const char* title, const char* text) override;
    void showWarning(const char* title, const char* text) override;

private:
    void tellFrame(const char* message);

    CQuorvel& core_;
    std::unique_ptr<CQuorvelEditor> editor_;
    // Frame messages told off the GUI thread wait for the loop, and die with the core.
    Merra::GuiHandOver frameHandOver_;
};
