/*
 * Builds an oscillator's routing panel by putting a header and a route list, both for owner kind 3
 * and the same slot, into one transparent container.
 */
#include "source/editor/routing/CreateOscRoutingView.h"

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/routing/CGenericModuleRouteView.h"
#include "source/editor/routing/CRouteHeader.h"

namespace Merra {

CViewContainer* CreateOscRoutingView(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t slot)
{
    CSkinFile* skin = getSkinFile();
    // Without a skin both views get a default rectangle and the panel is still built, so the
    // caller receives a container either way.
    const CRect headerRect = skin ? skin->getRect("osc.routing.header.pos") : CRect();
    const CRect listRect = skin ? skin->getRect("osc.routing.pos") : CRect();
    auto* header = new CRouteHeader(headerRect, frame, core, 3, slot);
    auto* container = new CViewContainer(rect, frame);
    if (skin && skin->hasKey("osc.routing.container.bitmap_path"))
        if (CBitmap* background = skin->getBitmap("osc.routing.container.bitmap_path"))
            container->setBackground(background);
    container->setTransparency(true);
    container->addView(header);
    container->addView(new CGenericModuleRouteView(listRect, frame, core, 3, slot));
    return container;
}

}  // namespace Merra
