#pragma once

// A table data source for the data browser tests: rows and columns of chosen sizes, cells drawn
// in chosen colours, and a log of every event it receives with its row, column and point.

#include <cstdio>
#include <string>
#include <vector>

#include "lib/Merra_CDataBrowser.h"
#include "lib/Merra_CDrawContext.h"

namespace databrowsertest {

using Log = std::vector<std::string>;

// Printable forms, so that rectangles, points and colours compare with their values shown.
inline std::string str(const Merra::CRect& r)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
    return text;
}
inline std::string str(const Merra::CPoint& p)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%g, %g)", p.x, p.y);
    return text;
}
inline std::string str(const Merra::CColor& c)
{
    char text[64];
    std::snprintf(text, sizeof(text), "rgba(%d, %d, %d, %d)", int(c.red), int(c.green), int(c.blue), int(c.alpha));
    return text;
}

class TableSource : public Merra::IDataBrowser {
public:
    int32_t dbGetNumRows(Merra::CDataBrowser*) override { return int32_t(heights.size()); }
    int32_t dbGetNumColumns(Merra::CDataBrowser*) override { return int32_t(widths.size()); }
    bool dbGetColumnDescription(int32_t column, double& minimum, double& maximum, Merra::CDataBrowser*) override
    {
        if (!describe || column < 0 || column >= int32_t(limits.size()))
            return false;
        minimum = limits[size_t(column)].first;
        maximum = limits[size_t(column)].second;
        return true;
    }
    double dbGetCurrentColumnWidth(int32_t column, Merra::CDataBrowser*) override
    {
        return column >= 0 && column < int32_t(widths.size()) ? widths[size_t(column)] : 0.0;
    }
    void dbSetCurrentColumnWidth(int32_t column, const double& width, Merra::CDataBrowser*) override
    {
        record("setWidth", column, width);
        widths[size_t(column)] = width;
    }
    double dbGetRowHeight(Merra::CDataBrowser*, int32_t row) override { return heights[size_t(row)]; }
    double dbGetDefaultRowHeight(Merra::CDataBrowser*) override { return defaultHeight; }
    bool dbGetLineWidthAndColor(double& width, Merra::CColor& colour, Merra::CDataBrowser*) override
    {
        if (!lines)
            return false;
        width = lineWidth;
        colour = lineColour;
        return true;
    }
    void dbDrawHeader(Merra::CDrawContext* context, const Merra::CRect& rect, int32_t column, int32_t flags,
                      Merra::CDataBrowser*) override
    {
        headerCells.push_back(rect);
        record("header", column, flags);
        context->setFillColor(headerColour);
        context->drawRect(rect, Merra::kDrawFilled);
    }
    void dbDrawCell(Merra::CDrawContext* context, const Merra::CRect& rect, int32_t row, int32_t column,
                    int32_t flags, Merra::CDataBrowser*) override
    {
        cells.push_back(rect);
        char text[64];
        std::snprintf(text, sizeof(text), "cell %d %d flags %d", row, column, flags);
        log.push_back(text);
        if (fillCells) {
            context->setFillColor(flags ? selectedColour : cellColour);
            context->drawRect(rect, Merra::kDrawFilled);
        }
    }
    Merra::CMouseEventResult dbOnMouseDownOutside(const Merra::CPoint& p, const Merra::CButtonState&,
                                                  Merra::CDataBrowser*) override
    {
        at("outside", -1, -1, p);
        return outsideAnswer;
    }
    Merra::CMouseEventResult dbOnMouseDown(const Merra::CPoint& p, const Merra::CButtonState&, int32_t row,
                                           int32_t column, Merra::CDataBrowser*) override
    {
        at("down", row, column, p);
        return downAnswer;
    }
    Merra::CMouseEventResult dbOnMouseMoved(const Merra::CPoint& p, const Merra::CButtonState&, int32_t row,
                                            int32_t column, Merra::CDataBrowser*) override
    {
        at("moved", row, column, p);
        return Merra::kMouseEventHandled;
    }
    Merra::CMouseEventResult dbOnMouseUp(const Merra::CPoint& p, const Merra::CButtonState&, int32_t row,
                                         int32_t column, Merra::CDataBrowser*) override
    {
        at("up", row, column, p);
        return Merra::kMouseEventHandled;
    }
    bool dbOnDrop(Merra::CDragContainer*, const Merra::CPoint& p, int32_t row, int32_t column,
                  Merra::CDataBrowser*) override
    {
        at("drop", row, column, p);
        return true;
    }
    void dbOnDragLeave(Merra::CDragContainer*, const Merra::CPoint& p, int32_t row, int32_t column,
                       Merra::CDataBrowser*) override
    {
        at("dragLeave", row, column, p);
    }
    void dbSelectionChanged(Merra::CDataBrowser* browser) override
    {
        ++selectionChanges;
        record("selection", browser->getSelectedRow(), 0);
    }
    void dbCellTextChanged(int32_t row, int32_t column, const char* text, Merra::CDataBrowser*) override
    {
        char line[128];
        std::snprintf(line, sizeof(line), "text %d %d %s", row, column, text);
        log.push_back(line);
    }
    void dbCellSetupTextEdit(int32_t row, int32_t column, Merra::Merra_TextEdit*, Merra::CDataBrowser*) override
    {
        record("setup", row, column);
    }

    std::vector<double> heights{20, 30, 40};
    std::vector<double> widths{50, 60};
    std::vector<std::pair<double, double>> limits{{10, 200}, {60, 60}};
    bool describe = true;
    double defaultHeight = 16;
    bool lines = true;
    double lineWidth = 1;
    Merra::CColor lineColour{255, 0, 0, 255};
    Merra::CColor cellColour{0, 0, 255, 255};
    Merra::CColor selectedColour{0, 255, 0, 255};
    Merra::CColor headerColour{255, 255, 0, 255};
    bool fillCells = false;
    Merra::CMouseEventResult downAnswer = Merra::kMouseEventHandled;
    Merra::CMouseEventResult outsideAnswer = Merra::kMouseEventHandled;
    int selectionChanges = 0;
    std::vector<Merra::CRect> cells;
    std::vector<Merra::CRect> headerCells;
    Log log;

private:
    void record(const char* what, int a, double b)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%s %d %g", what, a, b);
        log.push_back(text);
    }
    void at(const char* what, int row, int column, const Merra::CPoint& p)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "%s %d %d (%g, %g)", what, row, column, p.x, p.y);
        log.push_back(text);
    }
};

}  // namespace databrowsertest
