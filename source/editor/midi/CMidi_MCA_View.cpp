/*
 * Shows the MIDI controller assignments as a table with a controller number, a parameter name and
 * a delete icon per row. The view owns no assignment data: its model reads and edits the handler
 * obtained from the core, and each edit rebuilds the handler's table before the browser lays
 * itself out again. Deletions are armed on mouse down and carried out on mouse up, usually after a
 * confirmation. A context menu imports, exports or stores the default mapping, with paths and the
 * default kept in the config store.
 */
#include "source/editor/midi/CMidi_MCA_View.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/IconGlyph.h"
#include "source/editor/ViewMessageBox.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CConfigStore.h"

namespace Merra {

namespace {

// Shares of the width for number, name and delete icon; they add up to 1, so the columns fill the
// table.
constexpr double kColumnFractions[3] = {0.1, 0.8, 0.1};
constexpr double kScrollbarWidth = 8;
constexpr const char* kExtension = "quorvelMCA";

CColor labelColour()
{
    CSkinFile* skin = getSkinFile();
    return skin ? skin->getFont("center.system.display.label_font").color : CColor(255, 255, 255, 255);
}

bool endsWithExtension(const std::string& path)
{
    const std::string dotted = std::string(".") + kExtension;
    // The length check must come first, as the comparison walks back through as many characters of
    // the path as the extension has.
    if (path.size() < dotted.size())
        return false;
    // Case is ignored, so "a.QUORVELMCA" passes too. The cast to unsigned char is needed because
    // tolower is undefined for negative char values.
    return std::equal(dotted.rbegin(), dotted.rend(), path.rbegin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

bool fileExists(const std::string& path)
{
    struct stat info {};
    // Succeeds for anything that exists at the path, a folder included.
    return ::stat(path.c_str(), &info) == 0;
}

void prepareSelector(CFileSelector& selector, const char* title)
{
    selector.setTitle(title);
    selector.addFileType(CFileSelector::file_type_t::fromExtension("Quorvel MIDI controller assignment", kExtension, nullptr));
    const std::string& last = CConfigStore::getValue("LastMCAFile");
    if (!last.empty()) {
        const size_t slash = last.find_last_of('/');
        // Keeps the trailing slash: "/maps/a.quorvelMCA" opens the dialog in "/maps/". With no
        // stored path or no slash, the initial folder is left unset.
        if (slash != std::string::npos)
            selector.setInitialPath(last.substr(0, slash + 1).c_str(), true);
    }
}

}  // namespace

// Model ---------------------------------------------------------------------------------------

CMidiCCLinkDBQrvl::CMidiCCLinkDBQrvl(CMidi2ParameterHandler* handler)
    : handler_(handler), contextMenu_(new CCustomOptionMenu(CRect(), nullptr, nullptr, nullptr, 0))
{
    if (handler_)
        handler_->rebuildAssignmentTable();
}

CMidiCCLinkDBQrvl::~CMidiCCLinkDBQrvl()
{
    // The callback captures this model, so it is cleared before the menu is released; a menu still
    // referenced elsewhere must not call into a destroyed model.
    contextMenu_->setSelectCallback(nullptr);
    contextMenu_->forget();
}

// Pads to three digits so the numbers line up: 7 gives "007", 64 gives "064" and 127 stays as it
// is.
std::string CMidiCCLinkDBQrvl::controllerText(int32_t controller)
{
    if (controller < 10)
        return "00" + std::to_string(controller);
    if (controller < 100)
        return "0" + std::to_string(controller);
    return std::to_string(controller);
}

int32_t CMidiCCLinkDBQrvl::dbGetNumRows(CDataBrowser*) { return handler_ ? handler_->getAssignmentCount() : 0; }

bool CMidiCCLinkDBQrvl::dbGetColumnDescription(int32_t column, double& minWidth, double& maxWidth,
                                               CDataBrowser* browser)
{
    if (column < 0 || column > 2)
        return false;
    // Equal minimum and maximum give the column a fixed width.
    minWidth = maxWidth = kColumnFractions[column] * browser->getViewSize().getWidth();
    return true;
}

double CMidiCCLinkDBQrvl::dbGetCurrentColumnWidth(int32_t column, CDataBrowser* browser)
{
    if (column < 0 || column > 2)
        return 0;
    // Leaves room for the scrollbar and 3 more pixels: a view 311 wide has 300 to share, giving
    // columns of 30, 240 and 30.
    return kColumnFractions[column] * (browser->getViewSize().getWidth() - kScrollbarWidth - 3);
}

bool CMidiCCLinkDBQrvl::dbGetLineWidthAndColor(double& width, CColor& colour, CDataBrowser*)
{
    width = 1.0;
    CSkinFile* skin = getSkinFile();
    colour = skin ? skin->kDisplayColor2 : CColor(128, 128, 128, 255);
    return true;
}

void CMidiCCLinkDBQrvl::dbDrawHeader(CDrawContext* context, const CRect& rect, int32_t column, int32_t,
                                     CDataBrowser*)
{
    context->setFontColor(labelColour());
    context->setFont(&kFontOswald, 12, 1);
    if (column == 0) {
        context->drawString("CC", rect, true, kCenterText);
    } else if (column == 1) {
        context->drawString("Parameter Name", rect, true, kCenterText);
    } else if (column == 2) {
        // The icon in the header is the button for deleting all rows; the header mouse methods act
        // on it.
        const CRect icon(rect.left + 10, rect.top + 2, rect.left + 24, rect.top + 18);
        drawIconGlyph(context, icon, 24, kDeleteGlyph, true);
    }
}

void CMidiCCLinkDBQrvl::dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t column, int32_t,
                                   CDataBrowser*)
{
    // The hovered row gets its own fill, the others alternate by even and odd index. The fill goes
    // down first so that text and icon lie on top.
    if (row == hoverRow_)
        context->setFillColor(CColor(48, 52, 79, 180));
    else
        context->setFillColor(row % 2 == 0 ? CColor(22, 24, 39, 160) : CColor(27, 29, 44, 160));
    context->drawRect(rect, kDrawFilled);
    if (!handler_)
        return;
    CColor colour = labelColour();
    context->setFontColor(colour);
    context->setFont(&kFontOswald, 12, 0);
    if (column == 0) {
        context->drawString(controllerText(handler_->getAssignmentController(row)).c_str(), rect, true, kCenterText);
    } else if (column == 1) {
        context->drawString(handler_->getAssignmentName(row).c_str(), rect, true, kCenterText);
    } else if (column == 2) {
        // Full strength on the row being pointed at or pressed.
        colour.alpha = (row == hoverRow_ || row == pressedRow_) ? 255 : 128;
        context->setFontColor(colour);
        const CRect icon(rect.left + 9, rect.top + 2, rect.left + 23, rect.top + 18);
        drawIconGlyph(context, icon, 24, kDeleteGlyph, true);
    }
}

CMouseEventResult CMidiCCLinkDBQrvl::dbOnMouseDown(const CPoint&, const CButtonState& buttons, int32_t row,
                                                   int32_t column, CDataBrowser* browser)
{
    if (buttons == kRButton) {
        CFrame* frame = browser->getFrame();
        // The menu was created without a frame, so it takes the browser's current one each time it
        // opens. Its zero-size rectangle at the pointer sets where it pops up.
        contextMenu_->setFrame(frame);
        const CPoint at = frame ? frame->getCurrentMouseLocation() : CPoint();
        contextMenu_->setViewSize(CRect(at.x, at.y, at.x, at.y), false);
        // One menu object serves every opening, so the old entries must go or they would pile up.
        contextMenu_->removeAllEntries();
        contextMenu_->addEntry("import settings")->setTag(kImportTag);
        contextMenu_->addEntry("export settings")->setTag(kExportTag);
        contextMenu_->addEntry("-");
        contextMenu_->addEntry("set as default")->setTag(kDefaultTag);
        contextMenu_->setSelectCallback([this, browser](CMenuItem* item) { menuChosen(item, browser); });
        contextMenu_->popup();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Only a press in the icon column arms a row deletion; the release handler does nothing to the
    // rows while pressedRow_ is -1.
    if (column == 2) {
        pressedRow_ = row;
        browser->setDirty(true);
    }
    return kMouseEventHandled;
}

CMouseEventResult CMidiCCLinkDBQrvl::dbOnMouseMoved(const CPoint&, const CButtonState&, int32_t row, int32_t,
                                                    CDataBrowser* browser)
{
    // Redraws only when the pointer enters another row, not on every move within it.
    if (row != hoverRow_)
        browser->setDirty(true);
    hoverRow_ = row;
    return kMouseEventHandled;
}

CMouseEventResult CMidiCCLinkDBQrvl::dbOnMouseUp(const CPoint&, const CButtonState& buttons, int32_t row, int32_t,
                                                 CDataBrowser* browser)
{
    if (pressedRow_ >= 0 && row >= 0) {
        // Shift skips the question and deletes at once. Otherwise the row goes only when the first
        // button, OK, is chosen.
        if (buttons & kShift) {
            deleteRow(row, browser);
        } else {
            auto handler = [this, row, browser](int32_t button) {
                if (button == 0)
                    deleteRow(row, browser);
            };
            showMessageBox(browser, "OK|CANCEL", handler, 0, nullptr, "Warning", "%s",
                           "Do you want to delete the selected row?");
        }
    }
    // Disarmed on every release, including one outside the rows, so a later release cannot delete
    // anything without a new press.
    pressedRow_ = -1;
    return kMouseEventHandled;
}

CMouseEventResult CMidiCCLinkDBQrvl::dbOnMouseExited(const CPoint&, const CButtonState&, CDataBrowser* browser)
{
    // No row has index -1, so this removes the highlight.
    hoverRow_ = -1;
    browser->setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CMidiCCLinkDBQrvl::dbOnHeaderMouseDown(const CPoint&, const CButtonState&, int32_t column,
                                                         CDataBrowser* browser)
{
    // An empty table never arms the deletion, so no pointless warning appears.
    if (column == 2 && dbGetNumRows(browser) > 0) {
        deleteAllArmed_ = true;
        browser->setDirty(true);
    }
    return kMouseEventHandled;
}

CMouseEventResult CMidiCCLinkDBQrvl::dbOnHeaderMouseUp(const CPoint&, const CButtonState&, int32_t,
                                                       CDataBrowser* browser)
{
    if (deleteAllArmed_) {
        // Cleared before the question is shown, so another release does not ask twice.
        deleteAllArmed_ = false;
        deleteAllRows(browser);
    }
    return kMouseEventNotHandled;
}

void CMidiCCLinkDBQrvl::deleteRow(int32_t row, CDataBrowser* browser)
{
    if (!handler_)
        return;
    // The lock spans removal, rebuild and layout, so code holding the frame lock does not meet a
    // half-updated table. The layout comes last because it depends on the new row count.
    CFrameLock lock(browser->getFrame());
    handler_->removeAssignment(row);
    handler_->rebuildAssignmentTable();
    browser->recalculateLayout();
    browser->setDirty(true);
}

void CMidiCCLinkDBQrvl::deleteAllRows(CDataBrowser* browser)
{
    if (handler_ && dbGetNumRows(browser) > 0) {
        auto handler = [this, browser](int32_t button) {
            // The handler is tested again because this runs on the user's answer, not when the box
            // is set up.
            if (button == 0 && handler_) {
                CFrameLock lock(browser->getFrame());
                handler_->clearAssignments();
                handler_->rebuildAssignmentTable();
                browser->recalculateLayout();
                browser->setDirty(true);
            }
        };
        showMessageBox(browser, "OK|CANCEL", handler, 0, nullptr, "Warning", "%s",
                       "This will delete all assignments. Are you sure?");
    }
    browser->recalculateLayout();
    browser->setDirty(true);
}

void CMidiCCLinkDBQrvl::exportTo(std::string path, CDataBrowser* browser)
{
    // The extension is added before the existence test, so choosing "map" checks for, and asks
    // about, "map.quorvelMCA". The caller must have made sure that the handler is not null.
    if (!endsWithExtension(path))
        path += std::string(".") + kExtension;
    CConfigStore::getValue("LastMCAFile") = path;
    if (!fileExists(path)) {
        handler_->saveToFile(path.c_str());
        return;
    }
    // Holds its own copy of the path, which stays valid however late the answer comes.
    auto handler = [this, path](int32_t button) {
        if (button == 0 && handler_)
            handler_->saveToFile(path.c_str());
    };
    showMessageBox(browser, "OK|CANCEL", handler, 0, nullptr, "Warning",
                   "This will overwrite the existing file\n%s\nAre you sure?", path.c_str());
}

void CMidiCCLinkDBQrvl::menuChosen(CMenuItem* item, CDataBrowser* browser)
{
    if (!item || !handler_)
        return;
    const int32_t tag = item->getTag();
    CFileSelector selector(browser->getFrame());
    std::vector<std::string> paths;
    if (tag == kImportTag) {
        prepareSelector(selector, "Import Settings");
        if (selector.run(1)) {
            selector.getSelectedPaths(paths);
            // The lock's inner block ends before the path is remembered, so it covers only the
            // load, the rebuild and the layout.
            if (!paths.empty()) {
                {
                    CFrameLock lock(browser->getFrame());
                    handler_->loadFromFile(paths.front().c_str());
                    handler_->rebuildAssignmentTable();
                    browser->recalculateLayout();
                }
                browser->setDirty(true);
                CConfigStore::getValue("LastMCAFile") = paths.front();
            }
        }
    } else if (tag == kExportTag) {
        prepareSelector(selector, "Export Settings");
        if (selector.run(0)) {
            selector.getSelectedPaths(paths);
            if (!paths.empty())
                exportTo(paths.front(), browser);
        }
    } else if (tag == kDefaultTag) {
        // Stores the current mapping itself as XML text in the config, so the default does not
        // depend on an exported file.
        CConfigStore::getValue("DefaultMCA") = handler_->buildMapXml();
    }
    // Reached after every menu choice, cancelled dialogs included; this is what writes the
    // remembered path or the default to the config.
    CConfigStore::save();
}

// View ----------------------------------------------------------------------------------------

CMidi_MCA_View::CMidi_MCA_View(const CRect& size, CFrame* frame, CQuorvel* core)
    : CDataBrowser(size, frame, nullptr, 772, kScrollbarWidth, nullptr),
      core_(core),
      handler_(core ? core->getMidiControllerMap() : nullptr)
{
    auto* model = new CMidiCCLinkDBQrvl(handler_);
    setDataBrowser(model);
    if (CScrollViewScrollbar* bar = getVerticalScrollbar()) {
        CRect r = bar->getViewSize();
        r.top += 2;
        // The visible bar and its mouse area are set to the same rectangle, 2 pixels lower at the
        // top, so clicks match what is drawn.
        bar->setViewSize(r, true);
        bar->setMouseableArea(r);
        bar->setDrawer(getBrowserScrollBarDrawer());
        bar->setWheelSpeed(0.2f);
    }
    if (handler_)
        handler_->rebuildAssignmentTable();
    recalculateLayout();
    // Gives up the reference from construction; the browser's own reference keeps the model alive
    // from here.
    model->forget();
}

// Gives null when the data source is missing or of another type, so callers must test the result.
CMidiCCLinkDBQrvl* CMidi_MCA_View::getModel() const { return dynamic_cast<CMidiCCLinkDBQrvl*>(getDataSource()); }

CMouseEventResult CMidi_MCA_View::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Handled before the browser looks for a row, so the menu also opens over empty space. The
    // zeros for row and column are placeholders that the right-button branch does not read.
    if (buttons == kRButton) {
        if (CMidiCCLinkDBQrvl* model = getModel())
            return model->dbOnMouseDown(where, kRButton, 0, 0, this);
    }
    return CDataBrowser::onMouseDown(where, buttons);
}

CMessageResult CMidi_MCA_View::notify(CBaseObject* sender, const char* message)
{
    // Assignments can also change from outside this table, by loading a preset for example, so the
    // rows are rebuilt here. The message still goes on to the base class afterwards.
    if (message == Notify::PresetChanged || message == Notify::MIDI_AssignmentChanged) {
        CFrameLock lock(getFrame());
        if (handler_)
            handler_->rebuildAssignmentTable();
        recalculateLayout();
        setDirty(true);
    }
    return CDataBrowser::notify(sender, message);
}

}  // namespace Merra
