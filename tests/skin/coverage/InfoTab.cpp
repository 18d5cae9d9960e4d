// The INFO tab's views as the browser page builds them: the tag grid and the comment and artist
// edits read the skin, then draw once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "source/content/browser/CInfoViews.h"

namespace {

void buildInfoTab(Merra::CDrawContext& canvas)
{
    Merra::CTagView tags("browser.info.tags", nullptr, nullptr);
    Merra::CCommentView comment("browser.info.comment", nullptr, nullptr, Merra::CCommentView::kComment);
    Merra::CCommentView artist("browser.info.artist", nullptr, nullptr, Merra::CCommentView::kArtist);
    tags.draw(&canvas);
    comment.draw(&canvas);
    artist.draw(&canvas);
}

}  // namespace

QV_COVERAGE_PAGE("info tab", buildInfoTab);
