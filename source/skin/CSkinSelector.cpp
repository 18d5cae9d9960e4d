#include "source/skin/CSkinSelector.h"

#include <algorithm>
#include <cmath>

#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/ResourcePackAccess.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/ViewMessageBox.h"
#include "source/editor/widgets/CQuorvelLookAndFeel.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CConfigStore.h"
#include "source/skin/CSkinFileContainers.h"
#include "source/skin/SkinFileWriter.h"
#include "source/skin/SkinOpening.h"

namespace Merra {

namespace {

constexpr char kSkinSetting[] = "SkinFile";
constexpr char kPreviewFile[] = "editor/preview.png";
// While nothing is stored, a skin of this name counts as the active one.
constexpr char kDefaultSkinName[] = "DEFAULT";
constexpr int32_t kPublishTag = 1;
// The mirror image: 90 rows from row 206 down, fading from half to no opacity.
constexpr int32_t kMirrorTop = 206;
constexpr int32_t kMirrorRows = 90;
constexpr double kArrowWidth = 25.0;
constexpr double kArrowHeight = 50.0;
const double kLeftArrow[] = {1.0, 0.0, 0.0, 0.5, 1.0, 1.0};
const double kRightArrow[] = {0.0, 0.0, 1.0, 0.5, 0.0, 1.0};

bool isActiveSkin(const std::string& containerName, const std::string& setting)
{
    return containerName == setting || (setting.empty() && containerName == kDefaultSkinName);
}

// Edges count as inside.
bool contains(const CRect& rect, const CPoint& point)
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

CRect moved(const CRect& rect, double x, double y)
{
    return CRect(rect.left + x, rect.top + y, rect.right + x, rect.bottom + y);
}

// The factory cards first, the others by their file titles in natural order.
bool cardComesFirst(const CSkinSelector::entry_t* a, const CSkinSelector::entry_t* b)
{
    const std::string titleA = Core::get_file_title_str(a->container_name.c_str());
    const std::string titleB = Core::get_file_title_str(b->container_name.c_str());
    const bool factoryA = titleA == "factory", factoryB = titleB == "factory";
    if (factoryA != factoryB)
        return factoryA;
    if (factoryA)
        return false;
    return Core::compare_natural(titleA.c_str(), titleB.c_str()) < 0;
}

}  // namespace

CSkinSelector::entry_t::entry_t()
{
    pulse.duration = 1000;
    pulse.loop = true;
    pulse.start();
}

CSkinSelector::entry_t::~entry_t()
{
    if (canvas)
        canvas->forget();
    if (preview)
        preview->forget();
}

CSkinSelector::CSkinSelector(const CRect& size, CFrame* frame) : CView(size, frame)
{
    buildList();
    innerRect = CRect(size.left + 40.0, size.top + 5.0, size.right - 40.0, size.bottom - 5.0);
    selected = 0;
    selectStoredSkin();
    // Clicks before the first paint find the cards where that paint will put them.
    layoutCards();
}

CSkinSelector::~CSkinSelector()
{
    // The menu lives on with an open pop-up; its entry must not reach this selector any more.
    if (CCustomOptionMenu* menu = getContextMenu())
        menu->setSelectCallback(nullptr);
    CFrameLock lock(getFrame());
    deleteEntries();
}

void CSkinSelector::deleteEntries()
{
    for (entry_t* entry : entries)
        delete entry;
    entries.clear();
}

void CSkinSelector::buildList()
{
    CFrameLock lock(getFrame());
    deleteEntries();
    std::vector<std::string> names;
    fillSkinList(names);
    // One opening of the pack for every built-in skin.
    beginResourcePackAccess();
    for (const std::string& name : names) {
        auto* entry = new entry_t;
        ISkinFileContainer* container = openSkinContainer(name.c_str(), false, false);
        if (container) {
            fillEntry(*entry, container, name);
            container->release();
        } else {
            entry->list_name = name;
        }
        entries.push_back(entry);
    }
    endResourcePackAccess();
    std::stable_sort(entries.begin(), entries.end(), cardComesFirst);
}

void CSkinSelector::fillEntry(entry_t& entry, ISkinFileContainer* container, const std::string& listName)
{
    entry.list_name = listName;
    entry.container_name = container->getName();
    const CSkinFile::skin_info_t description = readSkinDescription(container);
    entry.display_name = description.name;
    entry.author_line = "AUTHOR: " + description.author;
    entry.info_line = "INFO: " + description.link;
    entry.preview = loadBitmap(container, kPreviewFile);
    entry.canvas = new CBitmap;
    entry.canvas->setSize(kCanvasWidth, kCanvasHeight);
    entry.active = isActiveSkin(entry.container_name, CConfigStore::getValue(kSkinSetting));
}

void CSkinSelector::selectStoredSkin()
{
    for (entry_t* entry : entries)
        entry->focused = false;
    const std::string& stored = CConfigStore::getValue(kSkinSetting);
    for (size_t index = 0; index < entries.size(); ++index) {
        if (entries[index]->container_name == stored) {
            entries[index]->focused = true;
            selected = int32_t(index);
            targetScroll = scroll = double(index) * kCardStep;
            return;
        }
    }
}

void CSkinSelector::updateActive()
{
    const std::string& stored = CConfigStore::getValue(kSkinSetting);
    for (entry_t* entry : entries)
        entry->active = isActiveSkin(entry->container_name, stored);
}

CMessageResult CSkinSelector::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::ConfigChanged)
        selectStoredSkin();
    return CView::notify(sender, message);
}

void CSkinSelector::layoutCards()
{
    for (size_t index = 0; index < entries.size(); ++index)
        entries[index]->bounds = CRect(innerRect.left + 170.0 + kCardStep * double(index) - scroll, innerRect.top,
                                       innerRect.left + 170.0 + kCardStep * double(index) - scroll + kCardWidth,
                                       innerRect.top + kCardHeight);
}

void CSkinSelector::paintCanvas(entry_t& entry)
{
    CBitmap* canvas = entry.canvas;
    CBitmap* preview = entry.preview;
    entry.preview = nullptr;
    if (!canvas) {
        preview->forget();
        return;
    }
    CDrawContext_AGG& ctx = canvas->ctx;
    if (preview->getWidth() > 0 && preview->getHeight() > 0)
        preview->drawStretched(&ctx, CRect(0, 0, preview->getWidth(), preview->getHeight()),
                               CRect(0, 0, kCanvasWidth, kPreviewHeight), 255);
    preview->forget();
    mirrorPreview(*canvas);
    ctx.fillRectGradientStyle(CRect(0, 204, kCanvasWidth, kCanvasHeight), 2.0f, 2.0f, 0);
    canvas->pixelsChanged = true;
}

void CSkinSelector::mirrorPreview(CBitmap& canvas)
{
    CDrawContext_AGG& ctx = canvas.ctx;
    for (int32_t r = 0; r < kMirrorRows; ++r) {
        const auto alpha = uint8_t(float(kMirrorRows - r) / float(kMirrorRows) * 0.5f * 255.0f);
        for (int32_t c = 0; c < kCanvasWidth; ++c) {
            CColor colour = ctx.getPointColour(c, kPreviewHeight - r);
            colour.alpha = alpha;
            // A point lands in the row above its y.
            ctx.drawPointXY(c, kMirrorTop + r + 1, colour);
        }
    }
}

void CSkinSelector::drawCard(CDrawContext* context, entry_t& entry)
{
    const double left = entry.bounds.left, top = entry.bounds.top;
    if (entry.preview)
        paintCanvas(entry);
    if (!entry.focused)
        context->setGlobalAlpha(0.2f);
    if (entry.canvas)
        entry.canvas->draw(context, CRect(left + 20.0, top + 30.0, left + 20.0 + kCanvasWidth,
                                          top + 30.0 + kCanvasHeight));

    context->setFont(&kFontOswald, 20.0, 1);
    const struct {
        const std::string& text;
        const CRect& rect;
    } lines[] = {{entry.display_name, entry.name_rect}, {entry.author_line, entry.author_rect},
                 {entry.info_line, entry.info_rect}};
    for (const auto& line : lines) {
        const CRect rect = moved(line.rect, left, top);
        // A black halo under the white text keeps it legible over any preview.
        context->setFontBlur(3.0f);
        context->setFontColor(CColor(0, 0, 0, 255));
        context->drawStringMultiLine(line.text.c_str(), rect, true, kCenterText);
        context->setFontBlur(0.0f);
        context->setFontColor(CColor(255, 255, 255, 255));
        context->drawStringMultiLine(line.text.c_str(), rect, true, kCenterText);
    }

    if (entry.focused && !entry.active) {
        const double progress = entry.pulse.getProgress();
        const auto alpha = uint8_t(int32_t((std::sin(2.0 * M_PI * progress) + 1.0) * 50.0 + 100.0));
        const CRect button = moved(entry.activate_rect, left, top);
        context->setFillColor(CColor(0, 255, 0, alpha));
        context->drawRect(CRect(button.left - 2.0, button.top - 2.0, button.right + 2.0, button.bottom + 2.0),
                          kDrawFilled);
        gQuorvelLookAndFeel->drawButton(context, "ACTIVATE", button, 0);
    }
    context->setGlobalAlpha(1.0f);
}

void CSkinSelector::drawArrows(CDrawContext* context)
{
    const CRect& size = getViewSize();
    const float middle = float(size.top + size.bottom) / 2.0f;
    const double top = double(middle) - kArrowHeight / 2.0;
    leftArrowRect = CRect(size.left + 20.0, top, size.left + 20.0 + kArrowWidth, top + kArrowHeight);
    rightArrowRect = CRect(size.right - 45.0, top, size.right - 45.0 + kArrowWidth, top + kArrowHeight);
    leftArrowShown = selected > 0;
    rightArrowShown = selected < int32_t(entries.size()) - 1;
    const struct {
        bool shown;
        const double* points;
        const CRect& rect;
    } arrows[] = {{leftArrowShown, kLeftArrow, leftArrowRect}, {rightArrowShown, kRightArrow, rightArrowRect}};
    for (const auto& arrow : arrows) {
        if (!arrow.shown)
            continue;
        context->setLineWidth(6.0);
        context->setFrameColor(CColor(0, 0, 0, 255));
        context->drawPolygonInRect(arrow.points, 3, false, arrow.rect, kDrawStroked, false);
        context->setLineWidth(4.0);
        context->setFrameColor(CColor(255, 255, 255, 255));
        context->drawPolygonInRect(arrow.points, 3, false, arrow.rect, kDrawStroked, false);
    }
}

void CSkinSelector::draw(CDrawContext* context)
{
    if (!context)
        return;
    scroll += (targetScroll - scroll) * 0.3;
    if (std::fabs(targetScroll - scroll) < 1.0)
        scroll = targetScroll;
    layoutCards();
    // The strip runs on past both edges: only the cards' part inside the view shows.
    CRect inView = getViewSize();
    inView.bound(context->getClipRectLocal());
    const CRect kept = context->getClipRect(inView);
    bool pulsing = false;
    for (entry_t* entry : entries) {
        drawCard(context, *entry);
        pulsing = pulsing || (entry->focused && !entry->active);
    }
    drawArrows(context);
    context->setClipRect(kept);
    // The strip still moving or a button pulsing asks for the next paint.
    setDirty(pulsing || scroll != targetScroll);
}

CMouseEventResult CSkinSelector::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    for (entry_t* entry : entries) {
        if (!contains(entry->bounds, where))
            continue;
        if (buttons & kLButton) {
            if (entry->focused) {
                activateSelected();
                return kMouseEventHandled;
            }
            continue;
        }
        if (!(buttons & kRButton))
            continue;
        // Built-in skins and product skin files are published already.
        if (entry->container_name.find("internal@skins") != std::string::npos ||
            !Core::has_extension(entry->list_name.c_str(), "zip"))
            return kMouseEventHandled;
        openPublishMenu(where, entry->list_name);
        return kMouseEventHandled;
    }

    const int32_t count = int32_t(entries.size());
    const double lastScroll = std::max(0.0, double(count - 1) * kCardStep);
    CPoint centre;
    const bool back = getViewSize().getCenter(centre).x > where.x;
    targetScroll = std::clamp(std::trunc(targetScroll) + (back ? -kCardStep : kCardStep), 0.0, lastScroll);
    selected = std::clamp(selected + (back ? -1 : 1), 0, std::max(0, count - 1));
    for (int32_t index = 0; index < count; ++index)
        entries[size_t(index)]->focused = index == selected;
    setDirty(true);
    return kMouseEventHandled;
}

void CSkinSelector::openPublishMenu(const CPoint& where, const std::string& listName)
{
    if (!getContextMenu())
        setContextMenu(new CCustomOptionMenu(CRect(), getFrame(), nullptr, nullptr, 0));
    CCustomOptionMenu* menu = getContextMenu();
    menu->removeAllEntries();
    if (CMenuItem* item = menu->addEntry("Publish skinfile...", -1, 0))
        item->setTag(kPublishTag);
    menu->setSelectCallback([this, listName](CMenuItem*) { publishSkinFile(this, listName); });
    CPoint at = where;
    popupContextMenu(at);
}

void CSkinSelector::activateSelected()
{
    if (selected < 0 || selected >= int32_t(entries.size()))
        return;
    std::string& stored = CConfigStore::getValue(kSkinSetting);
    const std::string& chosen = entries[size_t(selected)]->container_name;
    if (stored == chosen)
        return;
    stored = chosen;
    CConfigStore::save();
    updateActive();
    setDirty(true);
    showMessageBoxWithHandler(this, "OK", nullptr, 0, nullptr, "Information",
                              "Close and reopen the editor to activate changes!");
}

void CSkinSelector::publishSkinFile(CSkinSelector* selector, const std::string& listName)
{
    if (!selector)
        return;
    CFileSelector dialog(selector->getFrame());
    dialog.setTitle("Publish Skin-File...");
    dialog.addFileType(CFileSelector::file_type_t::fromExtension("Quorvel Skin", "qv_skin", nullptr));
    if (!dialog.run(0))
        return;
    std::vector<std::string> paths;
    dialog.getSelectedPaths(paths);
    if (paths.empty())
        return;
    std::string destination = paths[0];
    if (!Core::has_extension(destination.c_str(), "qv_skin"))
        destination += ".qv_skin";
    std::string source = CQuorvel::getContentPath(kSkinsContentKind);
    Core::add_trailing_slash(source);
    source += listName;
    const Core::CResult result = ConvertZipToSkinFile(source.c_str(), destination.c_str());
    if (result.code != 0)
        showMessageBox(selector, "OK", nullptr, 0, nullptr, "Error", "%s", result.message.c_str());
    else
        showMessageBox(selector, "OK", nullptr, 0, nullptr, "Done", "File can be found at:\n%s", destination.c_str());
}

}  // namespace Merra
