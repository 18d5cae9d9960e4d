#pragma once

// The MIDI controller assignment table of the system page's "MIDI" tab: one row per
// assignment (controller, parameter name, delete button); rows are deleted one by one or all at
// once, and a right click offers import, export and "set as default" of the whole set. The
// table keeps no copy: every count and cell reads the core's controller map. GUI thread; row
// changes run under the frame lock because the MIDI side reads the map's lists.

#include <cstdint>

#include "CORE/CBaseObject.h"
#include "lib/Merra_CDataBrowser.h"
#include "lib/Merra_IDataBrowser.h"

class CMidi2ParameterHandler;
class CQuorvel;

namespace Merra {

class CCustomOptionMenu;
class CMenuItem;

class CMidiCCLinkDBQrvl : public IDataBrowser, public CBaseObject {
public:
    static constexpr int32_t kImportTag = 0x494D5054;   // 'IMPT'
    static constexpr int32_t kExportTag = 0x45585054;   // 'EXPT'
    static constexpr int32_t kDefaultTag = 0x44464C54;  // 'DFLT'
    static constexpr uint32_t kDeleteGlyph = 59177;

    explicit CMidiCCLinkDBQrvl(CMidi2ParameterHandler* handler);
    ~CMidiCCLinkDBQrvl() override;

    int32_t dbGetNumRows(CDataBrowser* browser) override;
    int32_t dbGetNumColumns(CDataBrowser*) override { return 3; }
    bool dbGetColumnDescription(int32_t column, double& minWidth, double& maxWidth, CDataBrowser* browser) override;
    double dbGetCurrentColumnWidth(int32_t column, CDataBrowser* browser) override;
    double dbGetDefaultRowHeight(CDataBrowser*) override { return 21; }
    double dbGetHeaderHeight(CDataBrowser*) override { return 16; }
    bool dbGetLineWidthAndColor(double& width, CColor& colour, CDataBrowser* browser) override;
    void dbDrawHeader(CDrawContext* context, const CRect& rect, int32_t column, int32_t flags,
                      CDataBrowser* browser) override;
    void dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t column, int32_t flags,
                    CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                    CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseMoved(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                     CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseUp(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                  CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseExited(const CPoint& where, const CButtonState& buttons, CDataBrowser* browser) override;
    bool dbWantsHeaderMouseEvents(int32_t) override { return true; }
    CMouseEventResult dbOnHeaderMouseDown(const CPoint& where, const CButtonState& buttons, int32_t column,
                                          CDataBrowser* browser) override;
    CMouseEventResult dbOnHeaderMouseUp(const CPoint& where, const CButtonState& buttons, int32_t column,
                                        CDataBrowser* browser) override;

    // The context menu's choice.
    void menuChosen(CMenuItem* item, CDataBrowser* browser);
    // "007" for 7: at least three digits.
    static std::string controllerText(int32_t controller);

    int32_t getHoverRow() const { return hoverRow_; }
    int32_t getPressedRow() const { return pressedRow_; }
    CCustomOptionMenu* getContextMenu() const { return contextMenu_; }

private:
    void deleteRow(int32_t row, CDataBrowser* browser);
    void deleteAllRows(CDataBrowser* browser);
    void exportTo(std::string path, CDataBrowser* browser);

    CMidi2ParameterHandler* handler_;
    int32_t pressedRow_ = -1;
    int32_t hoverRow_ = -1;
    CCustomOptionMenu* contextMenu_;
    bool deleteAllArmed_ = false;
};

// The data browser is already a control listener (through its scroll view).
class CMidi_MCA_View : public CDataBrowser {
public:
    CMidi_MCA_View(const CRect& size, CFrame* frame, CQuorvel* core);

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void setVisible(bool visible) override { CDataBrowser::setVisible(visible); }

    CQuorvel* getCore() const { return core_; }
    CMidi2ParameterHandler* getHandler() const { return handler_; }
    CMidiCCLinkDBQrvl* getModel() const;

private:
    CQuorvel* core_;
    CMidi2ParameterHandler* handler_;
};

}  // namespace Merra
