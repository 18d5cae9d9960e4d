/*
 * Shows one LFO's shape as a curve and lets the user pick another from a menu or flip one-shot
 * with a click on the strip at the left. The shape is the menu's own parameter; offset, phase and
 * one-shot are further ones that the constructor registers with the editor. Their changes come in
 * through updateFromParameter, which stores them in the generator or the one-shot flag and marks
 * the view dirty. Each draw then computes the preview afresh, so no handler has to touch the
 * sample buffer.
 */
#include "source/editor/modmatrix/CLFOShapeSelector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/IPluginParameter.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/widgets/ShapeIconMenuHandlers.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CCustomLFOShape.h"

namespace Merra {

namespace {

constexpr int32_t kFirstSlowShapeId = 22;
constexpr float kSlowShapeCycles = 5.0f;
// A sample of 1 lies 0.45 of the area's height from the middle line: with height 100 and the line
// at 50.5, a sample of 1 lands at 5.5 and one of -1 at 95.5.
constexpr double kPreviewScale = 0.45;
constexpr double kOneShotFontSize = 13.0;
constexpr double kOneShotShift = 7.0;
constexpr double kQuarterTurn = 1.5707963267948966;
const CPoint kPopupOffset(5, -50);
constexpr int32_t kPopupLayout = 5;

Ostra::IPluginParameter* lfoParameter(CQuorvel* core, int32_t lfo, int32_t number)
{
    return core ? core->getModuleParameter(kParamKindLFO, lfo, number) : nullptr;
}

}  // namespace

CLFOShapeSelector::CLFOShapeSelector(const CRect& size, CFrame* frame, CQuorvel* core_, int32_t lfoIndex)
    : CCustomOptionMenu(size, frame, nullptr, nullptr, 0),
      core(core_),
      offsetParameter(lfoParameter(core_, lfoIndex, kOffsetParameter)),
      phaseParameter(lfoParameter(core_, lfoIndex, kPhaseParameter)),
      oneShotParameter(lfoParameter(core_, lfoIndex, kOneShotParameter)),
      generator(kMatrixLFOShapeMap, kMatrixLFOShapeCount)
{
    setParameter(lfoParameter(core_, lfoIndex, kShapeParameter));
    for (int32_t i = 0; i < kEntries; ++i)
        if (CMenuItem* item = addEntry(""))
            item->setTag(i);
    itemHandler = ContextHanlder::CLFOShapeHandler::create(this);
    setItemHandler(itemHandler);
    setPopupOffset(kPopupOffset);
    setOptionInt(kPopupLayout);
    setTransparency(true);
    registeredWith = frame ? frame->getEditor() : nullptr;
    // Only the three extra parameters are registered by hand; the shape parameter went in through
    // setParameter above.
    for (Ostra::IPluginParameter* p : {offsetParameter, phaseParameter, oneShotParameter})
        if (registeredWith && p)
            registeredWith->registerView(this, p);
    // Reads the present values once, so that the first draw does not start from the defaults.
    for (Ostra::IPluginParameter* p : {getParameter(), offsetParameter, phaseParameter, oneShotParameter})
        if (p)
            updateFromParameter(p);
    previewArea = CRect(size.left + kOneShotWidth, size.top, size.right, size.bottom);
    oneShotArea = CRect(size.left, size.top + 1, size.left + kOneShotWidth, size.bottom);
    // One sample per pixel column and one more for the right edge: a view 120 wide leaves 100 for
    // the preview and gets 101 samples. The limit at 0 matters for a view narrower than the strip,
    // whose negative width would turn into a huge size_t.
    previewBuffer.assign(size_t(std::max(0.0, previewArea.getWidth())) + 1, 0.0f);
    CSkinFile* skin = getSkinFile();
    lineColour = skin->kDisplayTextColor;
    oneShotOnColour = skin->kDisplayTextColor;
    oneShotOffColour = skin->kDisplayColor2;
}

CLFOShapeSelector::~CLFOShapeSelector()
{
    // The handler is detached before it is deleted, because the base class destructor still runs
    // after this body and must not find a dangling pointer.
    setItemHandler(nullptr);
    delete itemHandler;
    for (Ostra::IPluginParameter* p : {offsetParameter, phaseParameter, oneShotParameter})
        if (registeredWith && p)
            registeredWith->unregisterView(this, p);
}

bool CLFOShapeSelector::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CLFOShapeSelector") == 0 || CCustomOptionMenu::isTypeOf(className));
}

int32_t CLFOShapeSelector::shownEntry() const
{
    // A stored entry past the list draws the last shape: entry 20 would name a fourth custom shape.
    return std::clamp(currentEntry, 0, kEntries - 1);
}

// The shape is set first, since getShapeId depends on it. The random state is written after
// nextRandomTarget, so whatever that call leaves there is replaced and each render starts from the
// same state.
void CLFOShapeSelector::renderPreview()
{
    const int32_t entry = shownEntry();
    generator.setShape(entry);
    generator.nextRandomTarget(0.0f);
    LFOSampleState& state = generator.sampleState();
    state.randomState = kPreviewRandomState;
    state.randomMultiplier = kPreviewRandomMultiplier;
    // The test uses the generator's shape id, not the menu entry, which never gets past 19.
    float cycles = generator.getShapeId() >= kFirstSlowShapeId ? kSlowShapeCycles : 1.0f;
    if (generator.getShapeId() == kLFOCustomShapeId) {
        // Entries 17 to 19 map to custom shapes 0 to 2. They show exactly one cycle, whatever the
        // id test above chose.
        CCustomLFOShape::envelope_t* shape = core ? core->getCustomLFOShape(entry - kFirstCustomEntry) : nullptr;
        generator.setCustomTable(shape ? shape->getShapeTable() : nullptr, CCustomLFOShape::envelope_t::kLFOTableLength);
        cycles = 1.0f;
    }
    generator.renderPreview(previewBuffer.data(), int32_t(previewBuffer.size()), cycles);
}

void CLFOShapeSelector::draw(CDrawContext* context)
{
    if (!context) {
        setDirty(false);
        return;
    }
    renderPreview();
    // Rounding down and adding a half puts the thin line on the centre of a pixel row: a top of 0
    // and a bottom of 101 give 50.5.
    const double y = std::floor((previewArea.top + previewArea.bottom) * 0.5) + 0.5;
    context->setFrameColor(lineColour);
    context->setLineWidth(0.5);
    context->drawLine(previewArea.left, y, previewArea.right, y);
    context->setLineWidth(3.0);
    {
        CGraphicsPath path(context, true);
        const double height = previewArea.getHeight();
        for (size_t i = 0; i < previewBuffer.size(); ++i) {
            const auto px = float(previewArea.left + double(i));
            const auto py = float(y - double(previewBuffer[i]) * kPreviewScale * height);
            if (i == 0)
                path.moveTo(px, py);
            else
                path.lineTo(px, py);
        }
        path.drawPath(kDrawStroked, false, false);
    }
    context->setFont(&kFontOswald, kOneShotFontSize, 0);
    context->setFontColor(oneShot ? oneShotOnColour : oneShotOffColour);
    CRect label = oneShotArea;
    label.offset(CPoint(-kOneShotShift, 0));
    context->drawStringRotated("ONESHOT", label, -kQuarterTurn, kCenterText);
    setDirty(false);
}

// The strip's right edge is excluded, so a click at exactly left + 20 belongs to the menu, as does
// one in the view's topmost pixel row, which the strip leaves out.
CMouseEventResult CLFOShapeSelector::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (where.x >= oneShotArea.left && where.x < oneShotArea.right && where.y >= oneShotArea.top &&
        where.y < oneShotArea.bottom) {
        oneShot = !oneShot;
        if (oneShotParameter) {
            oneShotParameter->setNormalized(oneShotParameter->toNormalized(oneShot ? 1.0 : 0.0), kEditorOrigin);
            notifyParameterChanged(oneShotParameter);
        }
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return CCustomOptionMenu::onMouseDown(where, buttons);
}

void CLFOShapeSelector::valueChanged()
{
    // The entry is stored before the base class runs, so code called from there already sees the
    // new one.
    currentEntry = getCurrentIndex(false);
    CCustomOptionMenu::valueChanged();
}

void CLFOShapeSelector::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    // A change of one of the three reloads them all, which is harmless and spares telling them
    // apart. Without a one-shot parameter the switch reads as off.
    if (parameter == offsetParameter || parameter == phaseParameter || parameter == oneShotParameter) {
        if (offsetParameter)
            generator.setLevelOffset(float(offsetParameter->fromNormalized(offsetParameter->getNormalized())));
        if (phaseParameter)
            generator.setPhaseOffset(float(phaseParameter->fromNormalized(phaseParameter->getNormalized())));
        oneShot = oneShotParameter && oneShotParameter->getNormalized() > 0.5;
        setDirty(true);
        return;
    }
    CCustomOptionMenu::updateFromParameter(parameter);
    currentEntry = getCurrentIndex(false);
}

CMessageResult CLFOShapeSelector::notify(CBaseObject* sender, const char* message)
{
    // A redraw is enough for an edited custom shape, because renderPreview asks the core for its
    // table each time.
    if (message == Notify::CustomLFOPerformEdit)
        setDirty(true);
    return CCustomOptionMenu::notify(sender, message);
}

}  // namespace Merra
