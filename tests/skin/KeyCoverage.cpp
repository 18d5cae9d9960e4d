#include "KeyCoverage.h"

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"

namespace keycoverage {

namespace {

// Made on first use: pages register from static initialisers of other files.
std::vector<Page>& pages()
{
    static std::vector<Page> registered;
    return registered;
}

}  // namespace

const std::vector<LaterKeys> kKeysLeftToLaterPages = {
    {"editor.granular.sample_overlay.display_switch", "the skin load reads it; the overlay's switch is the resampler overlay's item"},
    {"editor.granular.sample_overlay.controller.btn_normalize", "the skin load reads the resampler overlay's buttons under the granular overlay's name; no granular view has them"},
    {"editor.granular.sample_overlay.controller.btn_reverse", "the skin load reads the resampler overlay's buttons under the granular overlay's name; no granular view has them"},
    {"editor.granular.sample_overlay.controller.btn_resample", "the skin load reads the resampler overlay's buttons under the granular overlay's name; no granular view has them"},
    {"editor.granular.sample_overlay.controller.btn_export", "the skin load reads the resampler overlay's buttons under the granular overlay's name; no granular view has them"},
    {"editor.resampler.wavetable_overlay.controller.btn_export", "the skin load reads it; no resampler view has an export button"},
    {"fx.insertfx.baseprobe.", "each effect editor writes its controls' keys; the base's coverage editor builds its controls from these in their place"},
    {"drumkit.slot.overlay.", "an optional picture over the drum slots: the factory skin draws none, the panel only asks whether a skin has one"},
};

bool registerPage(const char* name, PageBuilder build)
{
    pages().push_back({name, std::move(build)});
    return true;
}

const std::vector<Page>& registeredPages() { return pages(); }

void buildRegisteredPages(const std::function<void(const Page&)>& beforeEach)
{
    Merra::CBitmap canvas;
    canvas.setSize(1743, 1118);
    for (const Page& page : pages()) {
        beforeEach(page);
        canvas.ctx.offset = Merra::CPoint(0, 0);
        canvas.ctx.setClipRect(Merra::CRect(0, 0, canvas.getWidth(), canvas.getHeight()));
        page.build(canvas.ctx);
    }
}

const LaterKeys* leftToLaterPage(const std::string& key)
{
    for (const LaterKeys& row : kKeysLeftToLaterPages)
        if (key.rfind(row.prefix, 0) == 0)
            return &row;
    return nullptr;
}

}  // namespace keycoverage
