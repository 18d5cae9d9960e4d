#include "Controls/Merra_BeatTimeEdit.h"

#include <string>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

namespace {

struct Division {
    const char* label;
    float factor;  // of a whole note, four beats
};

// By code, from 1.
constexpr Division kDivisions[Merra_BeatTimeEdit::kDivisionCount] = {
    {"4/1", 4.0f},        {"2/1", 2.0f},         {"1/1", 1.0f},         {"1/2", 0.5f},
    {"1/4", 0.25f},       {"1/8", 0.125f},       {"1/16", 0.0625f},     {"1/32", 0.03125f},
    {"1/64", 0.015625f},  {"1/128", 0.0078125f}, {"1/256", 0.00390625f},
};

float straightLength(int32_t code, float tempo)
{
    if (tempo == 0.0f)
        return 0.0f;
    const float factor = code >= 1 && code <= Merra_BeatTimeEdit::kDivisionCount ? kDivisions[code - 1].factor : 1.0f;
    return 60.0f / tempo * 4000.0f * factor;
}

}  // namespace

Merra_BeatTimeEdit::Merra_BeatTimeEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text,
                                       Ostra::IPluginParameter* parameter)
    : Merra_TextEdit(size, tag, text, nullptr, 0, parameter),
      divisionMenu_(new CCustomOptionMenu(size, nullptr, nullptr, nullptr, 0))
{
    setListener(listener);
}

Merra_BeatTimeEdit::~Merra_BeatTimeEdit()
{
    // An open pop-up would show and choose from a menu that is gone. While the frame tears its
    // whole tree down, the pop-up's container is no longer its child and goes with the tree.
    if (CMenuContainer* open = divisionMenu_->getOpenContainer())
        if (CFrame* frame = open->getFrame(); frame && frame->isChild(open))
            divisionMenu_->closePopup();
    delete divisionMenu_;
}

const char* Merra_BeatTimeEdit::divisionLabel(int32_t code)
{
    return code >= 1 && code <= kDivisionCount ? kDivisions[code - 1].label : nullptr;
}

float Merra_BeatTimeEdit::divisionLength(int32_t tag, float tempo)
{
    if (tag < kDottedTag)
        return straightLength(tag, tempo);
    if (tag < kTripletTag)
        return straightLength(tag - kDottedTag, tempo) * 1.5f;
    if (tag < 300)
        return straightLength(tag - kTripletTag, tempo) * 2.0f / 3.0f;
    return 1.0f;
}

float Merra_BeatTimeEdit::tempo() const
{
    CFrame* frame = getCallbackFrame();
    return frame ? frame->getHostTempo() : kDefaultTempo;
}

CMouseEventResult Merra_BeatTimeEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Without a parameter there is no range to offer divisions in: the field's own click.
    if (buttons == kRButton && getParameter()) {
        openDivisionMenu();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return Merra_TextEdit::onMouseDown(where, buttons);
}

void Merra_BeatTimeEdit::openDivisionMenu()
{
    Ostra::IPluginParameter* parameter = getParameter();
    CFrame* frame = getCallbackFrame();
    CRect rect = getViewSize();
    convertRectToAncestor(frame, this, rect);
    divisionMenu_->setFrame(frame);
    divisionMenu_->removeAllEntries();
    divisionMenu_->setViewSize(rect, true);

    const float t = tempo();
    const double maximum = parameter->fromNormalized(1.0);
    const double minimum = parameter->fromNormalized(0.0);
    const auto addGroup = [&](int32_t offset, const char* suffix) {
        for (int32_t code = kDivisionCount; code >= 1; --code) {
            const float length = divisionLength(code + offset, t);
            if (minimum <= length && length <= maximum) {
                const std::string label = std::string(divisionLabel(code)) + suffix;
                if (CMenuItem* item = divisionMenu_->addEntry(label.c_str(), -1, 0))
                    item->setTag(code + offset);
            }
        }
    };
    addGroup(0, "");
    divisionMenu_->addSeparator();
    addGroup(kDottedTag, "D");
    divisionMenu_->addSeparator();
    addGroup(kTripletTag, "T");

    // The same callable each time; it runs when an entry of the open pop-up is chosen.
    divisionMenu_->setSelectCallback([this](CMenuItem* item) { chooseDivision(item); });
    divisionMenu_->popup();
    divisionMenu_->setFrame(nullptr);
}

void Merra_BeatTimeEdit::chooseDivision(const CMenuItem* item)
{
    if (!item)
        return;
    const float length = divisionLength(item->getTag(), tempo());
    Ostra::IPluginParameter* parameter = getParameter();
    if (!parameter)
        return;
    // One gesture: the parameter takes the value, the host hears it, and its views follow.
    beginEdit();
    parameter->setNormalized(parameter->toNormalized(length), kEditorOrigin);
    performEditParam(parameter);
    notifyParameterChanged(parameter);
    updateFromParameter(parameter);
    endEdit();
}

}  // namespace Merra
