/*
 * Shows a fading text box beside the control under the mouse. setTarget finds the control, takes a
 * reference on it, reads its texts and registers for its parameter; later parameter changes come
 * back through updateFromParameter and refresh, which read the texts again. Those steps only mark
 * the layout as stale, since measuring needs a drawing context: draw places the box, works out the
 * fade level and paints. setTarget, refresh, updateFromParameter and draw each take the frame lock
 * and then the window's own lock, and they call one another while holding both, so that lock has
 * to be re-entrant.
 */
#include "source/editor/CToolTipWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/IPluginParameter.h"
#include "framework/ResourcePackAccess.h"
#include "framework/ResourceStore.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/parameters/CQuorvelParam.h"

using Merra::CColor;
using Merra::CRect;

// Shared by all windows. A non-empty file text doubles as the mark that loading is done.
std::string CToolTipWindow::toolTipFileText;
ToolTipTexts CToolTipWindow::toolTipTexts;

namespace {

const char* const kToolTipFile = "language/en/tooltip.txt";
constexpr int32_t kTipBlendValue = 10000;
constexpr int32_t kEnvelopeKind = 7;
// Room between a description and the box's frame line on every side: our text face stands taller
// than the line step, and its outer glyphs would otherwise touch the line.
constexpr double kDescriptionRim = 4.0;

// Turns a missing string object or a null text into "", so callers may read the first character
// unchecked. The pointer is borrowed from the string object.
const char* textOf(Core::IString* text)
{
    const char* held = text ? text->get() : nullptr;
    return held ? held : "";
}

int32_t skinLabelFontSize()
{
    const Merra::CSkinFile* skin = Merra::getSkinFile();
    return skin ? skin->labelFontSize : 0;
}

// Characters of the longest line; a line feed counts to the line it ends.
size_t longestLineLength(const std::string& text)
{
    size_t longest = 0, current = 0;
    for (const char c : text) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so a two-byte
        // letter counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++current;
        if (c == '\n') {
            longest = std::max(longest, current);
            current = 0;
        }
    }
    return std::max(longest, current);
}

// Blank lines are dropped: "a\n\nb" gives two entries, and an empty text gives none.
std::vector<std::string> nonEmptyLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further line feed, find returns npos; the cap at the text's size makes the
        // rest the last line.
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The control a view stands for: containers are descended at the mouse.
Merra::CView* controlUnderMouse(Merra::CView* view)
{
    Merra::CFrame* frame = view->getFrame();
    while (view && view->isTypeOf("CViewContainer") && frame) {
        // getViewAt takes points in the container's parent coordinates.
        CRect offset;
        // Yields where the container's origin lies in the frame, which is subtracted from the
        // mouse position below.
        Merra::convertRectToAncestor(frame, view, offset);
        Merra::CPoint where = frame->getCurrentMouseLocation();
        where.x -= offset.left;
        where.y -= offset.top;
        Merra::CView* child = static_cast<Merra::CViewContainer*>(view)->getViewAt(where, false);
        if (!child)
            break;
        view = child;
    }
    return view;
}

// A name starting with '@' gets no tip at all; an envelope parameter loses it on a press but keeps
// it while the mouse rests. The parameter must not be null.
bool isSuppressed(Ostra::IPluginParameter* parameter, bool byClick)
{
    if (textOf(parameter->getInternalName())[0] == '@')
        return true;
    const auto* product = dynamic_cast<const CQuorvelParam*>(parameter);
    return byClick && product && product->getKind() == kEnvelopeKind;
}

}  // namespace

// ---- Texts -------------------------------------------------------------------------------

void CToolTipWindow::loadToolTipTexts()
{
    // If the file was not found the text is still empty, so the next window tries again.
    if (!toolTipFileText.empty())
        return;
    Merra::beginResourcePackAccess();
    int32_t size = 0;
    if (void* data = Ostra::ResourceStore::getResource(kToolTipFile, &size)) {
        // A negative size is raised to 0 first; cast directly it would become a huge unsigned
        // length.
        toolTipFileText.append(static_cast<const char*>(data), static_cast<size_t>(std::max(size, 0)));
        Ostra::ResourceStore::releaseResource(data);
    }
    Merra::endResourcePackAccess();
    parseToolTipText(toolTipFileText, toolTipTexts);
}

// Returns a reference to the single cache entry, which the next call for a different parameter
// overwrites, so callers copy it if they need it longer.
const std::string& CToolTipWindow::buildDescription(Ostra::IPluginParameter* parameter)
{
    // Value changes of one control ask for the same parameter over and over; comparing the address
    // spares the lookup and formatting.
    if (parameter == cachedParameter)
        return cachedDescription;
    ++descriptionBuilds;
    const std::string internalName = textOf(parameter->getInternalName());
    std::string key = internalName;
    std::string group;
    if (const auto* product = dynamic_cast<const CQuorvelParam*>(parameter)) {
        // The unformatted identifier: every instance of a module parameter shares one text.
        const param_descriptor_t* descriptor = product->getDescriptor();
        key = descriptor && descriptor->idFormat ? descriptor->idFormat : "";
        group = descriptor && descriptor->longNameFormat ? descriptor->longNameFormat : "";
    }
    std::string built;
    // An empty or one-character key is not looked up, and the internal name serves as the
    // description. A longer key without an entry shows the group if there is one, then the key and
    // the parameter's name, each on its own line.
    if (key.size() > 1) {
        const auto found = toolTipTexts.find(key);
        if (found != toolTipTexts.end())
            built = formatToolTipText(found->second);
        else
            built = (group.empty() ? "" : group + "\n") + key + "\n" + textOf(parameter->getName());
    } else {
        built = internalName;
    }
    cachedDescription = cutToCharacters(built, kTextCapacity);
    cachedParameter = parameter;
    return cachedDescription;
}

// ---- Life --------------------------------------------------------------------------------

CToolTipWindow::CToolTipWindow() : CView(CRect(0, 0, 1, 1)), font(&Merra::kFontOswald)
{
    descriptionFontSize = skinLabelFontSize();
    Core::Threads::create_lock(lock);
    fadeTimer.duration = kFadeMs;
    fadeTimer.start();
    // Goes to the base class because showing is already false: the window's own setVisible would
    // return at once and hide nothing.
    CView::setVisible(false);
    loadToolTipTexts();
}

CToolTipWindow::CToolTipWindow(const CToolTipWindow& other)
    : CView(other),
      font(other.font),
      descriptionFontSize(other.descriptionFontSize),
      descriptionFontFace(other.descriptionFontFace),
      layoutDirty(other.layoutDirty),
      title(other.title),
      description(other.description),
      hintMode(other.hintMode),
      target(other.target),
      alpha(other.alpha),
      boundParameter(other.boundParameter),
      fadeTimer(other.fadeTimer),
      showing(other.showing),
      cachedDescription(other.cachedDescription),
      cachedParameter(other.cachedParameter)
{
    // The lock is created anew rather than copied. The measurement cache and the build counter
    // also start fresh in the copy.
    Core::Threads::create_lock(lock);
    // Each window holds its own reference on the target.
    if (target)
        target->remember();
}

CToolTipWindow::~CToolTipWindow()
{
    // A detached window has already let its parameter go in removed.
    if (isAttached())
        unbindParameter();
    if (target)
        target->forget();
    target = nullptr;
    Core::Threads::destroy_lock(lock);
}

bool CToolTipWindow::removed(Merra::CView* parent)
{
    // The editor must not call a window that left the tree.
    unbindParameter();
    return CView::removed(parent);
}

bool CToolTipWindow::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CToolTipWindow") == 0) || CView::isTypeOf(className);
}

// ---- Target ------------------------------------------------------------------------------

void CToolTipWindow::unbindParameter()
{
    if (boundParameter)
        unregisterForParameter(boundParameter);
    boundParameter = nullptr;
}

void CToolTipWindow::bindParameter(Ostra::IPluginParameter* parameter)
{
    // Releasing the old parameter first keeps the window registered for one parameter at a time.
    unbindParameter();
    boundParameter = parameter;
    registerForParameter(parameter);
}

void CToolTipWindow::clearTargetAndHide()
{
    if (target)
        target->forget();
    target = nullptr;
    if (isVisibleInHierarchy())
        setVisible(false);
}

void CToolTipWindow::showInFront()
{
    setVisible(true);
    if (Merra::CView* parent = getParentView()) {
        parent->setDirty(true);
        if (parent->isTypeOf("CViewContainer"))
            static_cast<Merra::CViewContainer*>(parent)->bringToFront(this);
    }
}

void CToolTipWindow::setTarget(Merra::CView* view, bool byClick)
{
    Merra::CFrameLock frameLock(this);
    Core::Threads::ScopedLock guard(&lock);
    // No view, or a window outside the tree, ends the tip. The texts stay, so the box fades out
    // with its last content.
    if (!view || !isAttached()) {
        if (!view && isAttached())
            unbindParameter();
        clearTargetAndHide();
        return;
    }
    Merra::CView* control = controlUnderMouse(view);
    // The same target keeps its tip, a hint tip too: a press on it must not blank the hint.
    if (!control || !control->isTypeOf("CControl") || control == target)
        return;
    // Must be cleared before readTargetTexts, which leaves the texts alone in hint mode.
    hintMode = false;
    Merra::CView* previous = target;
    control->remember();
    target = control;

    Ostra::IPluginParameter* parameter = static_cast<Merra::CControl*>(control)->getParameter();
    // Suppression covers the hint too: the hint branch below is reached only by controls without a
    // parameter.
    const bool suppressed = parameter && isSuppressed(parameter, byClick);
    const char* hint = static_cast<Merra::CControl*>(control)->getHintText();
    if (parameter && !suppressed) {
        title.clear();
        readTargetTexts();
        bindParameter(parameter);
        showInFront();
    } else if (!suppressed && hint && hint[0]) {
        layoutDirty = true;
        description.clear();
        title = cutToCharacters(hint, kTextCapacity);
        showInFront();
        hintMode = true;
    } else {
        // Nothing to show: the reference just taken is given back and the box fades out.
        target->forget();
        target = nullptr;
        setVisible(false);
    }
    // Released last, when no member points to the old control any more, since this may destroy it.
    if (previous)
        previous->forget();
}

void CToolTipWindow::readTargetTexts()
{
    Ostra::IPluginParameter* parameter = static_cast<Merra::CControl*>(target)->getParameter();
    // An earlier parameter can still be bound while a hint shows; its updates must not overwrite
    // the hint.
    if (!hintMode) {
        if (parameter) {
            // Room beyond the shown length, so that the cut falls between characters.
            Core::CStringBufferd<kValueTextCapacity * 2 + 2> value;
            parameter->getDisplayText(parameter->getNormalized(), &value);
            title = cutToCharacters(value.c_str(), kValueTextCapacity);
            description = buildDescription(parameter);
        } else {
            title.clear();
        }
    }
    // Placement waits for draw, which has the context needed for measuring.
    layoutDirty = true;
    setDirty(true);
}

void CToolTipWindow::refresh()
{
    Merra::CFrameLock frameLock(this);
    Core::Threads::ScopedLock guard(&lock);
    if (!target)
        return;
    if (!target->isVisibleInHierarchy()) {
        // Takes both locks a second time on this thread and starts the fade out.
        setTarget(nullptr, false);
        return;
    }
    readTargetTexts();
}

void CToolTipWindow::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    Merra::CFrameLock frameLock(this);
    Core::Threads::ScopedLock guard(&lock);
    if (parameter && parameter == boundParameter)
        refresh();
    else
        unregisterForParameter(parameter);
}

void CToolTipWindow::setVisible(bool visible)
{
    // Repeated calls for the same state must not restart the fade.
    if (visible == showing)
        return;
    showing = visible;
    // Showing makes the view visible at once so that it can be painted fading in. Hiding leaves it
    // visible until draw has finished the fade.
    if (visible)
        CView::setVisible(true);
    fadeTimer.start();
}

// ---- Layout and drawing ------------------------------------------------------------------

void CToolTipWindow::layout(Merra::CDrawContext* measure)
{
    Merra::CFrame* frame = getFrame();
    if (!frame)
        return;
    Merra::CFrameLock frameLock(frame);
    // The headline's width is estimated at 11 per character plus 22 for margins: "440 Hz" has 6
    // characters and gives 88.
    double width = 11.0 * double(longestLineLength(title)) + 22.0;
    double height = 25.0;
    if (!description.empty() && measure) {
        measureDescription(measure);
        width = std::max(width, std::trunc(double(measured.widest)) + 10.0 + 2.0 * kDescriptionRim);
        const auto headlineBreaks = std::count(title.begin(), title.end(), '\n');
        // A headline without breaks over three description lines gives 14 * 3 + 30 + 8 = 80. Blank
        // description lines are not counted.
        height = 14.0 * double(headlineBreaks + static_cast<std::ptrdiff_t>(measured.lines)) + 30.0 +
                 2.0 * kDescriptionRim;
    }

    CRect around = target->getViewSize();
    Merra::convertRectToAncestor(frame, target, around);
    // Centres the box under the control: one from 100 to 140 with a box width of 88 gives 100 + 20
    // - 44 = 76.
    const double left = around.left + around.getWidth() / 2.0 - width / 2.0;
    CRect box(std::floor(left), std::floor(around.bottom) + 4.0, std::floor(left + width) - 1.0,
              std::floor(around.bottom + height) + 3.0);

    box.moveInside(frame->getViewSize());
    // Moving the box into the frame may have pushed it up over the control. If its top is above
    // the control's middle, it goes above instead: for a control from 560 to 600 and a box of
    // height 79 now at 541, the new top is 560 - 2 - 79 = 479.
    if (around.top + around.getHeight() / 2.0 > box.top) {
        const double boxHeight = box.getHeight();
        box.top = around.top - 2.0 - boxHeight;
        box.bottom = box.top + boxHeight;
    }
    setViewSize(box, true);
    // Reached only with a frame; without one the flag stays set and the next draw tries again.
    layoutDirty = false;
}

void CToolTipWindow::measureDescription(Merra::CDrawContext* measure)
{
    // A knob's tip lays out again at every value change; its description rarely changes.
    if (measured.lines > 0 && measured.text == description && measured.font == font &&
        measured.fontSize == descriptionFontSize && measured.fontFace == descriptionFontFace)
        return;
    measure->setFont(font, descriptionFontSize, descriptionFontFace);
    const std::vector<std::string> lines = nonEmptyLines(description);
    float widest = 0.0f;
    for (const std::string& line : lines)
        widest = std::max(widest, measure->getStringWidth(line.c_str()));
    // The values follow the field order of MeasuredDescription. Text and font are kept as the key
    // that the next call compares.
    measured = {description, font, descriptionFontSize, descriptionFontFace, widest, lines.size()};
}

void CToolTipWindow::drawBox(Merra::CDrawContext* context)
{
    const CRect& size = getViewSize();
    // Insets the frame line by 2 and sets it on half coordinates, so a left edge of 76 gives 78.5
    // and a right edge of 163 gives 160.5.
    const CRect inner(std::floor(size.left + 2.0) + 0.5, std::floor(size.top + 2.0) + 0.5,
                      std::floor(size.right - 2.0) - 0.5, std::floor(size.bottom - 2.0) - 0.5);
    const auto a = static_cast<uint8_t>(alpha);
    // The box stays more transparent than its text: a full alpha of 255 gives 200, and 51 gives
    // 40.
    const auto a2 = static_cast<uint8_t>(alpha * 200 / 255);
    context->setLineWidth(2.0);
    context->setFillColor(CColor(44, 44, 48, a2));
    context->setFrameColor(CColor(0, 0, 0, a2));
    context->drawRoundRect(inner, 2.0f, Merra::kDrawFilledAndStroked);

    CRect headline = inner;
    headline.bottom = inner.top + 20.0;
    context->setFont(font, double(skinLabelFontSize()) * 1.5, 1);
    // A light headline on a dark halo.
    context->setLineWidth(2.5);
    context->setFontColor(CColor(0, 0, 0, a));
    context->drawString(title.c_str(), headline, true, Merra::kCenterText);
    context->setLineWidth(0.0);
    context->setFontColor(CColor(255, 255, 255, a));
    context->drawString(title.c_str(), headline, true, Merra::kCenterText);

    CRect text = inner;
    text.top = inner.top + 22.0;
    context->setFont(font, descriptionFontSize, descriptionFontFace);
    context->setFontColor(CColor(255, 255, 255, a));
    context->drawStringMultiLine(description.c_str(), text, true, Merra::kCenterText);
}

void CToolTipWindow::draw(Merra::CDrawContext* context)
{
    if (!context)
        return;
    Merra::CFrameLock frameLock(this);
    Core::Threads::ScopedLock guard(&lock);
    if (target && !target->isVisibleInHierarchy()) {
        setTarget(nullptr, false);
        return;
    }
    // Measured with the paint's own context: the box follows its text as drawn.
    if (layoutDirty && target)
        layout(context);
    // Set after layout, which may have moved and resized the view.
    context->setClipRect(getViewSize());
    context->setBlendMode(kTipBlendValue);
    const float progress = fadeTimer.getProgress();
    const int32_t level = static_cast<int32_t>(progress * 255.0f);
    // A quarter into the fade, 0.25 * 255 is cut to 63: fading in the alpha is 63, fading out it
    // is 255 - 63 = 192.
    alpha = std::clamp(showing ? level : 255 - level, 0, 255);
    drawBox(context);
    // The end of a hide begun in setVisible. Through the base class, since showing is already
    // false.
    if (!showing && alpha == 0 && fadeTimer.isFinished())
        CView::setVisible(false);
    context->setBlendMode(0);
    // Asks for the next paint, because the fade level is worked out only here.
    setDirty(true);
}
