/*
 * Shows and changes the output route of one effect bus. A press rebuilds the entries from the
 * buses active at that moment, and each entry carries its route number as its tag. A choice
 * arrives through the select callback or through valueChanged(), and both end in routeChosen(),
 * which hands the tag to the effect manager and then reads the route back for the shown text.
 * offers() keeps buses out of the list that would close a loop.
 */
#include "source/editor/fx/CFXBusRouteControl.h"

#include <cstring>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CFrame.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/fx/CFXManager.h"

namespace {

// Route numbers 0 to 7 are buses; a number outside that range is an output and ends a chain.
constexpr int32_t kNumBuses = 8;
constexpr int32_t kMainOutput = -1;

CFXManager* effectsOf(CQuorvel* core) { return core ? core->getFXManager() : nullptr; }

}  // namespace

CFXBusRouteControl::CFXBusRouteControl(const Merra::CRect& size, Merra::CFrame* frame, CQuorvel* core, int32_t bus)
    : Merra::CCustomOptionMenu(size, frame, nullptr, nullptr, 0),
      CModuleListener(nullptr),
      bus_(bus),
      core_(core)
{
    setListener(this);
    setSelectCallback([this](Merra::CMenuItem* item) { routeChosen(item); });
    showRoute();
    // Last: another thread may call it from here on.
    startListening(core_ ? core_->getModuleKeeper() : nullptr);
}

// The listener and the callback are set anew with this object's pointer, since otherwise a choice
// in the copy would go to the original. The module listener base starts empty and is registered
// separately for the same reason.
CFXBusRouteControl::CFXBusRouteControl(const CFXBusRouteControl& other)
    : Merra::CCustomOptionMenu(other),
      CControlListener(other),
      CModuleListener(nullptr),
      bus_(other.bus_),
      core_(other.core_)
{
    std::memcpy(text_, other.text_, sizeof(text_));
    setListener(this);
    setSelectCallback([this](Merra::CMenuItem* item) { routeChosen(item); });
    // Last: another thread may call it from here on.
    startListening(core_ ? core_->getModuleKeeper() : nullptr);
}

bool CFXBusRouteControl::isTypeOf(const char* className) const
{
    return std::strcmp(className, "CFXBusRouteControl") == 0 || Merra::CCustomOptionMenu::isTypeOf(className);
}

void CFXBusRouteControl::draw(Merra::CDrawContext* context)
{
    drawText(context, text_);
    setDirty(false);
}

// Follows the routes from bus b until they leave the buses. With this bus as 2 and the routes 3 to
// 1 and 1 to 2, the walk for b = 3 visits 3, 1 and 2 and answers false. A bus 4 routed to -1
// leaves after one step and answers true. A chain that never leaves within kMaxChainSteps, such as
// a loop among other buses, also answers false.
bool CFXBusRouteControl::offers(int32_t b) const
{
    CFXManager* effects = effectsOf(core_);
    if (!effects || b == bus_ || effects->getBusRoute(b) == bus_)
        return false;
    int32_t t = b;
    for (int32_t step = 0; step < kMaxChainSteps; ++step) {
        if (t == bus_)
            return false;
        t = effects->getBusRoute(t);
        // Only a bus routes on; the main output and the auxiliary outputs end the chain there.
        if (t < 0 || t >= kNumBuses)
            return true;
    }
    return false;
}

void CFXBusRouteControl::fillEntries()
{
    removeAllEntries();
    std::vector<CBasicModule*> buses;
    if (CModuleKeeper* keeper = core_ ? core_->getModuleKeeper() : nullptr)
        keeper->getActiveModules(kModuleFX, buses);
    bool added = false;
    for (CBasicModule* module : buses) {
        const int32_t b = module->getIndex();
        if (!offers(b))
            continue;
        char name[kTextCapacity];
        CFXManager::getRouteTargetName(b, name, sizeof(name));
        addEntry(name)->setTag(b);
        added = true;
    }
    // The separator is added only below at least one bus, so the menu never starts with one.
    if (added)
        addSeparator();
    // These tags are the route values themselves and go to setBusRoute() unchanged.
    for (const int32_t target : {kMainOutput, 10, 20, 30, 40}) {
        char name[kTextCapacity];
        CFXManager::getRouteTargetName(target, name, sizeof(name));
        addEntry(name)->setTag(target);
    }
}

Merra::CMouseEventResult CFXBusRouteControl::onMouseDown(Merra::CPoint& /*where*/,
                                                         const Merra::CButtonState& /*buttons*/)
{
    fillEntries();
    // The pop-up opens under the menu, in the frame's coordinates.
    Merra::CPoint at(getViewSize().left, getViewSize().bottom);
    localToFrame(at);
    popupAt(at);
    return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CFXBusRouteControl::valueChanged(Merra::CControl* /*control*/) { routeChosen(getCurrent()); }

void CFXBusRouteControl::routeChosen(Merra::CMenuItem* item)
{
    CFXManager* effects = effectsOf(core_);
    // Separators and titles carry no route, so they must not reach setBusRoute() with their tag.
    if (!item || item->isSeparator() || item->isTitle() || !effects)
        return;
    effects->setBusRoute(bus_, item->getTag());
    // The text comes from the manager's route and not from the chosen entry, so it shows what is
    // in force.
    showRoute();
}

void CFXBusRouteControl::showRoute()
{
    CFXManager* effects = effectsOf(core_);
    CFXManager::getRouteTargetName(effects ? effects->getBusRoute(bus_) : kMainOutput, text_, sizeof(text_));
    setDirty(true);
}

Merra::CMessageResult CFXBusRouteControl::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged)
        showRoute();
    return Merra::CCustomOptionMenu::notify(sender, message);
}
