/*
 * Shows what the additional value does for the filter's current type and, where the type offers a
 * choice, edits the additional mode. A report of the type parameter rebuilds entries and text for
 * the type's kind, while a pick in the menu goes straight to the core. Drawing uses only the
 * cached text, so both paths update it before they mark the menu dirty. Core and filter index have
 * to be set before the view is attached, because attaching already runs the first rebuild.
 */
#include "source/editor/panels/CFilterAddittionalModeSelector.h"

#include "Controls/Merra_CMenuItem.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/panels/CFilterTypeSelector.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/filters/FilterTypeTable.h"

namespace {

// What the additional value means for a type without a choice, by the table's kind.
const char* fixedText(int32_t kind)
{
    switch (kind) {
    case 1: return "DRIVE";
    case 2: return "BAND";
    case 3: return "POLARITY";
    case 4: return "VOWEL";
    // Kind 0 is handled by rebuildForType before it asks here; for any other kind without a text,
    // null makes it keep the text it had.
    default: return nullptr;
    }
}

}  // namespace

CFilterAddittionalModeSelector::CFilterAddittionalModeSelector(const Merra::CRect& size, Merra::CFrame* frame,
                                                               Ostra::IPluginParameter* typeParameter)
    : Merra::CCustomOptionMenu(size, frame, nullptr, nullptr, 0), typeParameter_(typeParameter)
{
    setFont(&Merra::kFontOswald, 9);
    setTextFace(1);
    // The menu listens to itself, so a pick arrives in valueChanged below.
    Merra::CCustomOptionMenu::setListener(this);
}

CFilterAddittionalModeSelector::~CFilterAddittionalModeSelector() = default;

bool CFilterAddittionalModeSelector::attached(Merra::CView* parent)
{
    if (!Merra::CControl::attached(parent))
        return false;
    followTypeParameter(*this, typeParameter_);
    return true;
}

bool CFilterAddittionalModeSelector::removed(Merra::CView* parent)
{
    stopFollowingTypeParameter(*this, typeParameter_);
    return Merra::CCustomOptionMenu::removed(parent);
}

void CFilterAddittionalModeSelector::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter != typeParameter_)
        return;
    rebuildForType(filterTypeOfParameter(parameter));
    setDirty(true);
}

void CFilterAddittionalModeSelector::rebuildForType(int32_t type)
{
    kind_ = getFilterType(type).additionalKind;
    // Cleared for every kind, so a type with a fixed text is left with no entries to pick.
    removeAllEntries();
    if (kind_ == 0) {
        // The tag is the mode number handed to the core: DRIVE 0, oversampled 1, COMB 2. It equals
        // the entry's position, which lets the mode serve as the index for setCurrent below.
        int32_t tag = 0;
        for (const char* text : {"DRIVE", "DRIVE (oversampled)\nDRIVE-O", "COMB"})
            if (Merra::CMenuItem* entry = addEntry(text))
                entry->setTag(tag++);
        // No parameter holds the mode, so it is read from the core at each rebuild; without a core
        // it falls back to 0.
        currentMode_ = core_ ? core_->getFilterAdditionalMode(filterIndex_) : 0;
        setCurrent(currentMode_, false);
        if (Merra::CMenuItem* current = getCurrent())
            displayText_ = current->getTitle();
    } else if (const char* text = fixedText(kind_)) {
        displayText_ = text;
    }
}

void CFilterAddittionalModeSelector::valueChanged(Merra::CControl* control)
{
    auto* menu = dynamic_cast<Merra::COptionMenu*>(control);
    Merra::CMenuItem* entry = menu ? menu->getCurrent() : nullptr;
    if (!entry)
        return;
    displayText_ = entry->getTitle();
    setDirty(true);
    if (core_)
        core_->setFilterAdditionalMode(filterIndex_, entry->getTag());
    currentMode_ = entry->getTag();
}

void CFilterAddittionalModeSelector::draw(Merra::CDrawContext* context)
{
    drawMenuTextOnly(*this, context, displayText_.c_str());
    setDirty(false);
}
