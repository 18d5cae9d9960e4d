#include "source/online/views/CMGRMain.h"

#include "lib/Merra_CBitmap.h"
#include "source/online/views/ContentManagerBitmaps.h"

namespace Merra {

namespace {

constexpr int32_t kPageBlendMode = 2000;

}  // namespace

CMGRMain::CMGRMain(const CRect& size, CFrame* frame, CMGRBase* window) : CViewContainer(size, frame), window_(window)
{
    setBlendMode(kPageBlendMode);
    if (CBitmap* background = loadContentManagerBitmap("main_internal.png")) {
        setBackground(background);
        background->forget();
    }
}

void CMGRMain::setVisible(bool visible)
{
    setVisibleRecursive(visible, false);
}

}  // namespace Merra
