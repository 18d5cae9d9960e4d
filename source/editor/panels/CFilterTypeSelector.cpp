/*
 * Offers the filter types as a pop-up of groups and keeps it in step with the type parameter.
 * Entries are built once from the type table and tagged with their type index; that tag is the
 * link between an entry and a parameter value in both directions. Picks and wheel steps end in one
 * write routine that brackets the change as a single edit, while changes from elsewhere move the
 * check marks and the text. The free functions let other views that depend on a type follow, read
 * and draw it in the same way.
 */
#include "source/editor/panels/CFilterTypeSelector.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "source/engine/filters/FilterTypeTable.h"

namespace {

// The parameter origin of an edit made in the editor.
constexpr int32_t kEditorOrigin = 4;

double plainOf(Ostra::IPluginParameter* parameter)
{
    return parameter->fromNormalized(parameter->getNormalized());
}

}  // namespace

void followTypeParameter(Merra::CView& view, Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    view.registerForParameter(parameter);
    // Brings the view up to date at once instead of leaving it stale until the next change.
    view.updateFromParameter(parameter);
}

void stopFollowingTypeParameter(Merra::CView& view, Ostra::IPluginParameter* parameter)
{
    if (parameter)
        view.unregisterForParameter(parameter);
}

// The 0.02 makes up for rounding in the normalized value: 5.99 becomes 6.01 and reads as type 6. A
// missing, non-finite or huge value gives -1, which matches no entry's tag.
int32_t filterTypeOfParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return -1;
    const double v = plainOf(parameter) + 0.02;
    return std::isfinite(v) && std::fabs(v) < 1.0e9 ? int32_t(v) : -1;
}

// Sets every text attribute it relies on, since the context may still hold another view's, and
// paints no background, so what lies beneath the view stays visible.
void drawMenuTextOnly(Merra::COptionMenu& menu, Merra::CDrawContext* context, const char* text)
{
    context->setDrawMode(Merra::kNormalDrawMode);
    context->setFont(menu.getFont(), menu.getFontSize(), menu.getTextFace());
    context->setFontColor(menu.getFontColor());
    context->drawString(text, menu.getViewSize(), true, Merra::kCenterText);
}

CFilterTypeSelector::CFilterTypeSelector(const Merra::CRect& size, Merra::CFrame* frame,
                                         Ostra::IPluginParameter* typeParameter)
    : Merra::CCustomOptionMenu(size, frame, nullptr, nullptr, 0), typeParameter_(typeParameter)
{
    buildMenu();
    Merra::CCustomOptionMenu::setListener(this);
}

CFilterTypeSelector::~CFilterTypeSelector() = default;

// Sorts copies of the table's rows for the menu. The type index travels with each row and becomes
// the tag, because after sorting an entry's position no longer tells its type.
void CFilterTypeSelector::buildMenu()
{
    struct Row {
        const char* text;
        int32_t type;
        int32_t order;
    };
    const filter_type_t* table = getFilterTypeTable();
    std::vector<Row> rows;
    for (int32_t t = 0; t < getNumFilterTypes(); ++t)
        rows.push_back({table[t].menuPath, t, table[t].menuOrder});
    // Stable, so rows with equal menuOrder keep their order in the table.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.order < b.order; });
    // Used only to find the first text; the check marks wait for updateFromParameter, which runs
    // when the view is attached.
    const int32_t current = typeParameter_ ? int32_t(plainOf(typeParameter_)) : -1;
    for (const Row& row : rows) {
        Merra::CMenuItem* entry = addEntryByPath(row.text);
        if (!entry)
            continue;
        entry->setTag(row.type);
        if (row.type == current)
            displayText_ = entry->getTitleText();
    }
}

bool CFilterTypeSelector::attached(Merra::CView* parent)
{
    if (!Merra::CControl::attached(parent))
        return false;
    followTypeParameter(*this, typeParameter_);
    return true;
}

bool CFilterTypeSelector::removed(Merra::CView* parent)
{
    stopFollowingTypeParameter(*this, typeParameter_);
    return Merra::CCustomOptionMenu::removed(parent);
}

// Looks for the type one level down, in the submenus of the groups. If no entry carries the tag,
// all marks stay cleared and the previous text remains.
void CFilterTypeSelector::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    const int32_t d = filterTypeOfParameter(parameter);
    Merra::CMenuItem* found = nullptr;
    Merra::CMenuItem* group = nullptr;
    checkEntryAlone(-1);
    for (int32_t i = 0; i < getNbEntries(); ++i) {
        Merra::CMenuItem* top = getEntry(i);
        Merra::COptionMenu* sub = top ? top->getSubmenu() : nullptr;
        if (!sub)
            continue;
        sub->checkEntryAlone(-1);
        // The search goes on after a match, because the old check mark may sit in a later group,
        // whose submenu must be cleared too.
        for (int32_t j = 0; j < sub->getNbEntries(); ++j)
            if (Merra::CMenuItem* entry = sub->getEntry(j); entry && entry->getTag() == d) {
                found = entry;
                group = top;
            }
    }
    if (group) {
        // The group is marked along with the entry, so the top level already shows where the
        // current type is found.
        group->setChecked(true);
        if (Merra::COptionMenu* sub = group->getSubmenu())
            sub->setCurrentItem(found);
    }
    if (found) {
        found->setChecked(true);
        displayText_ = found->getTitle();
    }
    setDirty(true);
}

// The base class keeps this object as its listener whatever is passed; otherwise picks would
// bypass valueChanged and never reach the parameter. Passing null clears the remembered listener.
void CFilterTypeSelector::setListener(CControlListener* listener)
{
    if (listener != static_cast<CControlListener*>(this))
        forwardListener_ = listener;
    Merra::CCustomOptionMenu::setListener(this);
}

// The value is set between begin and perform, so the edit that is reported already carries the new
// type. A caller passes refresh when the menu itself has not yet taken on the type, as after a
// wheel step.
void CFilterTypeSelector::writeType(int32_t type, bool refresh)
{
    beginEditParam(typeParameter_);
    if (typeParameter_)
        typeParameter_->setNormalized(typeParameter_->toNormalized(double(type)), kEditorOrigin);
    if (refresh)
        updateFromParameter(typeParameter_);
    performEditParam(typeParameter_);
    endEditParam(typeParameter_);
}

void CFilterTypeSelector::valueChanged(Merra::CControl* control)
{
    auto* menu = dynamic_cast<Merra::COptionMenu*>(control);
    // The entry is taken from the control that reports, not from this menu, since the type entries
    // live in the submenus.
    Merra::CMenuItem* entry = menu ? menu->getCurrent() : nullptr;
    if (!entry)
        return;
    displayText_ = entry->getTitle();
    writeType(entry->getTag(), false);
    setDirty(true);
}

// Steps through type indices, not through the menu's order. A positive distance lowers the index:
// type 10 with distance 1 gives 9, and type 0 stays at 0. The event counts as handled even without
// a parameter.
bool CFilterTypeSelector::onWheel(const Merra::CPoint& /*where*/, float distance,
                                  const Merra::CButtonState& /*buttons*/)
{
    if (!typeParameter_)
        return true;
    const double v = plainOf(typeParameter_);
    // The plain value at normalized 1.0 is the highest type index, so the upper limit follows the
    // parameter's range: from type 47 with distance -1, 48 is cut back to 47.
    const double m = typeParameter_->fromNormalized(1.0);
    const int32_t n = int32_t(float(int32_t(v + 0.02)) - distance);
    const int32_t type = n <= 0 ? 0 : std::min(n, int32_t(m));
    writeType(type, true);
    return true;
}

void CFilterTypeSelector::draw(Merra::CDrawContext* context)
{
    drawMenuTextOnly(*this, context, displayText_.c_str());
    setDirty(false);
}
