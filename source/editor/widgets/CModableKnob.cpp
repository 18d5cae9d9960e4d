#include "source/editor/widgets/CModableKnob.h"

#include <cstring>

#include "lib/Merra_CControl.h"
#include "source/editor/widgets/CBitmapShadowDial.h"
#include "source/editor/widgets/CMakroDial.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/skin/CBitmapCache.h"

namespace Merra {

namespace {

CRect grown(const CRect& rect, double amount)
{
    return CRect(rect.left - amount, rect.top - amount, rect.right + amount, rect.bottom + amount);
}

}  // namespace

CModableKnob::CModableKnob(const CSkinFile::dialinfo_item_t& item, CFrame* frame, CQuorvel* core,
                           CQuorvelParam* parameter, CQuorvelParam* secondParameter, CControl* readyDial)
    : CViewContainer(grown(item.pos, kContainerMargin), frame),
      item_(item),
      core_(core),
      secondParameter_(secondParameter)
{
    setTransparency(true);
    // The dial sits in the container's own coordinates.
    const CRect local(kContainerMargin, kContainerMargin, kContainerMargin + item.pos.getWidth(),
                      kContainerMargin + item.pos.getHeight());
    dial = readyDial ? readyDial : createPlainDial(item, local, frame, parameter);
    addView(dial);
    setParameter(parameter);
}

CControl* CModableKnob::createPlainDial(const CSkinFile::dialinfo_item_t& item, const CRect& pos, CFrame* frame,
                                       Ostra::IPluginParameter* parameter)
{
    if (item.use_macro_dial == 0) {
        if (CBitmap* strip = getCachedBitmap(item.bitmap_path.c_str()))
            return new CBitmapShadowDial(pos, frame, parameter, strip, item.num_bitmaps, item.height_of_one);
    }
    return new CMakroDial(grown(pos, kMacroDialGrowth), frame, dynamic_cast<CQuorvelParam*>(parameter));
}

void CModableKnob::setParameter(Ostra::IPluginParameter* parameter)
{
    if (dial)
        dial->setParameter(parameter);
    modTarget_ = nullptr;
    auto* quorvelParameter = dynamic_cast<CQuorvelParam*>(parameter);
    CQuorvel* owner = quorvelParameter && quorvelParameter->getCore() ? quorvelParameter->getCore() : core_;
    if (quorvelParameter && owner && owner->getModHandler())
        modTarget_ = owner->getModHandler()->findTarget(quorvelParameter->getKind(), quorvelParameter->getInstance(),
                                                        quorvelParameter->getIndex());
}

bool CModableKnob::isTypeOf(const char* className) const
{
    return std::strcmp(className, "CModableKnob") == 0 || CViewContainer::isTypeOf(className);
}

}  // namespace Merra
