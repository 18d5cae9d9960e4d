#include "KeyCoverage.h"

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
    {"osc.soundbrowser.", "the sound browser's issue writes its layout keys; the skin load reads them already"},
    {"editor.sample.", "the sample editor's page writes its layout keys and pictures; the skin load reads them already"},
    {"editor.freeform.", "the freeform wave editor writes its layout keys; the skin load reads them already"},
    {"editor.resampler.", "the resampler view writes its layout keys; the skin load reads them already"},
    {"editor.granular.", "the granular page writes its layout keys; the skin load reads them already"},
    {"fx.insertfx.baseprobe.", "each effect editor writes its controls' keys; the base's coverage editor builds its controls from these in their place"},
};

bool registerPage(const char* name, PageBuilder build)
{
    pages().push_back({name, std::move(build)});
    return true;
}

const std::vector<Page>& registeredPages() { return pages(); }

const LaterKeys* leftToLaterPage(const std::string& key)
{
    for (const LaterKeys& row : kKeysLeftToLaterPages)
        if (key.rfind(row.prefix, 0) == 0)
            return &row;
    return nullptr;
}

}  // namespace keycoverage
