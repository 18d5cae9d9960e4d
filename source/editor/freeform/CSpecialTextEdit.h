#pragma once

#include <cstdint>
#include <utility>

#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CSkinFile.h"

namespace Merra {

// A numeric text box whose integer value follows vertical drags (every 3 pixels up add 1,
// down subtract 1, slow movements adding up) and which opens text entry on a double click.
// Each changed value is written as its text and reported through the text callback. GUI thread.
class CSpecialTextEdit : public Merra_TextEdit {
public:
    // Pixels of vertical movement per unit, as the factor the drag applies.
    static constexpr double kUnitsPerPixel = 0.3333333432674408;

    CSpecialTextEdit(const CSkinFile::textbox_item_t& item, CFrame* frame, const char* text,
                     Ostra::IPluginParameter* parameter = nullptr);
    CSpecialTextEdit(const CSpecialTextEdit&) = delete;
    CSpecialTextEdit& operator=(const CSpecialTextEdit&) = delete;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // The text as given; the value becomes its leading integer (0 when none).
    void setText(const char* text) override;
    const char* getClassName() const override { return "CSpecialTextEdit"; }

    // Also kept here: the field calls it with each value a drag makes.
    void setTextCallback(TextCallback callback)
    {
        dragCallback_ = callback;
        Merra_TextEdit::setTextCallback(std::move(callback));
    }

    int32_t getIntValue() const { return value_; }
    bool isValueDragging() const { return valueDragging_; }

private:
    TextCallback dragCallback_;
    int32_t value_ = 0;
    bool valueDragging_ = false;
    double lastX_ = 0.0;
    double lastY_ = 0.0;
};

}  // namespace Merra
