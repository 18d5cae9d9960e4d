#pragma once

// The pages of the centre tabs whose own builders are not written yet: the drum sequencer page.
// Its builder makes an
// empty, transparent page of the tab's page size that keeps what it was built with, and writes
// "<builder> <arguments>" to Merra::editorPageCalls(). GUI thread.

#include <cstdint>
#include <string>

#include "lib/Merra_CViewContainer.h"

class CQuorvel;

namespace Merra {

class CCenterTabPageStandIn : public CViewContainer {
public:
    CCenterTabPageStandIn(const char* builder, const CRect& size, CViewContainer* container, CQuorvel* core);
    const char* getBuilder() const { return builder_; }
    CViewContainer* getBuiltInto() const { return builtInto_; }
    CQuorvel* getBuiltFor() const { return builtFor_; }

private:
    const char* builder_;
    CViewContainer* builtInto_;
    CQuorvel* builtFor_;
};

}  // namespace Merra

Merra::CViewContainer* CreateDrumSequencerGUIModule(const Merra::CRect& pageRect, Merra::CViewContainer* container,
                                                    CQuorvel* core);
