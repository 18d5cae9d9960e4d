#pragma once

// A root frame over a skin model of its own and a scratch configuration, with views that write
// down the drags they see, for the root frame's tests.

#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CViewContainer.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CFrameHack.h"
#include "source/presets/CConfigStore.h"
#include "support/EditorFixtures.h"
#include "support/ScratchConfig.h"

namespace framehacktest {

// The readout's box, in a 600 x 400 frame.
inline std::string readoutSkin()
{
    return "main.textbox.data_readout.pos=(10,370),(200,20)\n"
           "main.textbox.data_readout.font.color=(200,210,220,255)\n"
           "main.textbox.data_readout.font.size=11\n"
           "main.textbox.data_readout.font.face=1\n";
}

// Writes down what a view receives of a drag; takes drops when asked to.
class DropLoggingView : public Merra::CView {
public:
    DropLoggingView(const Merra::CRect& size, bool takesDrops) : CView(size), takesDrops_(takesDrops) {}
    bool onDrop(Merra::CDragContainer*, const Merra::CPoint&) override
    {
        log.push_back("drop");
        return takesDrops_;
    }
    void onDragEnter(Merra::CDragContainer*, const Merra::CPoint&) override { log.push_back("enter"); }
    void onDragMove(Merra::CDragContainer*, const Merra::CPoint&) override { log.push_back("move"); }
    void onDragLeave(Merra::CDragContainer*, const Merra::CPoint&) override { log.push_back("leave"); }

    std::vector<std::string> log;

private:
    bool takesDrops_;
};

// The setting "ShowToolTip" registered as the core registers it, then set to the value.
inline void setShowToolTip(const char* value)
{
    CConfigStore::registerSetting("ShowToolTip", "false", "Show Tooltip", 1, nullptr);
    CConfigStore::getValue("ShowToolTip") = value;
}

// A frame of the size over an editor that records hints and unhandled messages.
struct FrameWorld {
    explicit FrameWorld(const std::string& skinText = readoutSkin(), int width = 600, int height = 400)
        : skin(skinText), editor(nullptr, width, height)
    {
    }
    std::unique_ptr<CFrameHack> makeFrame()
    {
        const Merra::CRect size(0, 0, editor.getEditorRect().getWidth(), editor.getEditorRect().getHeight());
        return std::make_unique<CFrameHack>(size, nullptr, &editor);
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin;
    editortest::RecordingEditor editor;
};

}  // namespace framehacktest
