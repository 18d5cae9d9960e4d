/*
 * Builds a twelve-entry shape menu from one table and paints the picture of the current entry.
 * Built-in shapes take their pictures from the skin at construction; custom ones come from the
 * frame's editor, which draw asks again while the first custom slot is empty. Each view owns the
 * item handler it gives to the base menu, so construction, copying and destruction all have to
 * keep that pointer in step.
 */
#include "source/editor/osc/CUnisonLFOShapeSelector.h"

#include <cstring>

#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/ShapeIconMenuHandlers.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

namespace {

struct ShapeEntry {
    const char* title;
    int32_t element;  // the skin element of the picture; -1 for a custom shape
};
// "icon_sine", "icon_triangle", "icon_ramp_up", "icon_ramp_down", "icon_square",
// "icon_random_sqr", "icon_random_tri", "icon_sine_abs_double", "icon_square_trapaze".
constexpr ShapeEntry kShapeEntries[CUnisonLFOShapeSelector::kShapes] = {
    {"Sine", 35},       {"Tri", 38},        {"Ramp Up", 39},    {"Ramp Down", 42},
    {"Sqr", 45},        {"Random SQR", 50}, {"Random Tri", 51}, {"AbsDblSine", 37},
    {"Trapeze", 46},    {"Cus1", -1},       {"Cus2", -1},       {"Cus3", -1},
};
// The editor keeps two pictures per custom shape; the first of each pair is the 67 x 42 one.
constexpr int32_t kCustomPictureStride = 2;

}  // namespace

CUnisonLFOShapeSelector::CUnisonLFOShapeSelector(const CRect& rect, CFrame* frame)
    : CCustomOptionMenu(rect, frame, nullptr, nullptr, 0)
{
    CSkinFile* skin = getSkinFile();
    for (int32_t i = 0; i < kShapes; ++i) {
        // The tag equals the table row, which is also the index into images_, so the order of
        // kShapeEntries must match all three.
        addEntry(kShapeEntries[i].title)->setTag(i);
        if (skin && kShapeEntries[i].element >= 0)
            images_[i] = skin->getElementBitmap(kShapeEntries[i].element);
    }
    fillCustomImages();
    handler_.reset(ContextHanlder::CUnisonVibtratoHandler::create(this));
    setItemHandler(handler_.get());
    setOptionInt(kEntriesPerColumn);
}

CUnisonLFOShapeSelector::CUnisonLFOShapeSelector(const CUnisonLFOShapeSelector& other) : CCustomOptionMenu(other)
{
    std::memcpy(images_, other.images_, sizeof(images_));
    // The copy gets a handler bound to itself, so it does not depend on how long the other view
    // lives.
    handler_.reset(ContextHanlder::CUnisonVibtratoHandler::create(this));
    setItemHandler(handler_.get());
}

CUnisonLFOShapeSelector::~CUnisonLFOShapeSelector()
{
    // An open pop-up draws through the handler, which goes with this view.
    closePopup();
    // handler_ is destroyed before the base class destructor runs, so the base must let go of the
    // pointer here.
    setItemHandler(nullptr);
}

// Does nothing until the frame leads to a CQuorvelEditor, and a null picture leaves the slot as it
// was. For k = 1 the editor's icon 2 goes into images_[10].
void CUnisonLFOShapeSelector::fillCustomImages()
{
    CFrame* frame = getFrame();
    auto* editor = frame ? dynamic_cast<CQuorvelEditor*>(frame->getEditor()) : nullptr;
    for (int32_t k = 0; editor && k < kShapes - kFirstCustomShape; ++k)
        if (CBitmap* picture = editor->getCustomShapeIcon(kCustomPictureStride * k))
            images_[kFirstCustomShape + k] = picture;
}

CBitmap* CUnisonLFOShapeSelector::getImage(int32_t entry) const
{
    // An index outside 0 to 11 gives null, and draw then paints no picture.
    return entry >= 0 && entry < kShapes ? images_[entry] : nullptr;
}

bool CUnisonLFOShapeSelector::isTypeOf(const char* className) const
{
    return className &&
           (std::strcmp(className, "CUnisonLFOShapeSelector") == 0 || CCustomOptionMenu::isTypeOf(className));
}

CMessageResult CUnisonLFOShapeSelector::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::CustomLFOShapeChanged || message == Notify::PresetChanged)
        setDirty(true);
    return CCustomOptionMenu::notify(sender, message);
}

void CUnisonLFOShapeSelector::draw(CDrawContext* context)
{
    if (!images_[kFirstCustomShape])
        fillCustomImages();
    if (CBitmap* image = getImage(getCurrentIndex(false)))
        image->drawTransparent(context, getViewSize(), CPoint(0, 0));
    setDirty(false);
}

}  // namespace Merra
