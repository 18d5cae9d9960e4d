/*
 * Builds the drum sequencer page as a bare container: the global builder turns the page rect into
 * text, logs the call through buildStandIn and returns the new page. The page is not added to the
 * container passed in; placing it is left to the caller.
 */
#include "source/editor/CenterTabPageStandIns.h"

#include <cstdio>

#include "source/editor/EditorPageStandIns.h"

namespace Merra {

namespace {

// The page area of the centre tab view below its bar.
const CRect kCenterPageRect(0, 0, 782, 353);

std::string rectText(const CRect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
    return text;
}

CViewContainer* buildStandIn(const char* builder, const CRect& size, CViewContainer* container, CQuorvel* core,
                             const std::string& arguments)
{
    editorPageCalls().push_back(std::string(builder) + (arguments.empty() ? "" : " " + arguments));
    return new CCenterTabPageStandIn(builder, size, container, core);
}

}  // namespace

// Keeps the builder pointer, not a copy of the text, so the name must outlive the page; the string
// literal passed below does.
CCenterTabPageStandIn::CCenterTabPageStandIn(const char* builder, const CRect& size, CViewContainer* container,
                                             CQuorvel* core)
    : CViewContainer(size, nullptr, nullptr), builder_(builder), builtInto_(container), builtFor_(core)
{
    setTransparency(true);
}

}  // namespace Merra

Merra::CViewContainer* CreateDrumSequencerGUIModule(const Merra::CRect& pageRect, Merra::CViewContainer* container,
                                                    CQuorvel* core)
{
    return Merra::buildStandIn("CreateDrumSequencerGUIModule", pageRect, container, core, Merra::rectText(pageRect));
}

