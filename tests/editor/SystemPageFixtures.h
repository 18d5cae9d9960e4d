#pragma once

// The system page from the built factory skin in a core's open editor, over a fresh
// configuration in a scratch data root: the page's rows by tab, and the config file's text.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TopBarFixtures.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CSystemPage.h"
#include "source/editor/CTabContainer.h"
#include "source/presets/CConfigStore.h"
#include "support/ScratchConfig.h"

namespace systempagetest {

enum Tab : int32_t { kSettingsTab, kContentTab, kMidiTab, kSkinTab };

// The rows a container holds, in child order.
inline std::vector<Merra::CSystemPageItem*> rowsOf(Merra::CViewContainer* container)
{
    std::vector<Merra::CSystemPageItem*> rows;
    for (int32_t i = 0; i < container->getNbViews(); ++i)
        if (auto* row = dynamic_cast<Merra::CSystemPageItem*>(container->getView(i)))
            rows.push_back(row);
    return rows;
}

// A view's rectangle and centre in frame coordinates.
inline Merra::CRect frameRect(const Merra::CView* view)
{
    const Merra::CRect& size = view->getViewSize();
    Merra::CPoint topLeft(size.left, size.top);
    view->getParentView()->localToFrame(topLeft);
    return Merra::CRect(topLeft.x, topLeft.y, topLeft.x + size.getWidth(), topLeft.y + size.getHeight());
}

inline Merra::CPoint centreInFrame(const Merra::CView* view)
{
    const Merra::CRect r = frameRect(view);
    return Merra::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

inline std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A built page inside an open editor's frame.
class SystemPageWorld {
public:
    SystemPageWorld()
    {
        frame = world.open();
        outer = createSystemPage(frame, &world.core());
        frame->addView(outer);
        page = dynamic_cast<Merra::CSystemPage*>(outer->getView(0));
    }
    ~SystemPageWorld() { world.close(); }

    CQuorvel& core() { return world.core(); }
    CDynamicTabView* tabs() const { return page->getTabView(); }
    CTabContainer* tab(Tab which) const { return tabs()->getTabPage(which); }
    std::vector<Merra::CSystemPageItem*> rows(Tab which) const { return rowsOf(tab(which)); }
    // The row showing the display name, on any tab; null when none does.
    Merra::CSystemPageItem* row(const std::string& name) const
    {
        for (Tab which : {kSettingsTab, kContentTab})
            for (Merra::CSystemPageItem* r : rows(which))
                if (r->getEntry()->displayName == name)
                    return r;
        return nullptr;
    }
    std::string configText() const { return fileText(config.configFile()); }
    // config.xml holds the setting with this value.
    bool fileHolds(const std::string& key, const std::string& value) const
    {
        return configText().find("<" + key + " value=\"" + value + "\"") != std::string::npos;
    }

    // First: the core registers its settings in the fresh store.
    testsupport::ScratchConfig config;
    topbartest::FactorySkinEditor world;
    Merra::CFrame* frame = nullptr;
    Merra::CViewContainer* outer = nullptr;
    Merra::CSystemPage* page = nullptr;
};

}  // namespace systempagetest
