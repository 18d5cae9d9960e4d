#pragma once

// The key-coverage registry: the editor's pages as the coverage test builds them, offscreen,
// with the built factory skin active and every skin lookup recorded. Each key a page reads must
// be answered by the factory skin, or be listed in kKeysLeftToLaterPages with its reason.
//
// Registering a page is one line at file scope of a file in tests/skin/coverage/:
//
//   QV_COVERAGE_PAGE("mixer", [](Merra::CDrawContext& canvas) { /* build the page, draw it */ });
//
// The builder runs on the test's thread with the process's skin model installed and a
// 1743 x 1118 software canvas; it builds the page as the editor does, draws it into the canvas
// and frees what it made. A page that brings its own keys adds them to the factory skin's text
// (an include file of its own) and drops its row from kKeysLeftToLaterPages.

#include <functional>
#include <string>
#include <vector>

namespace Merra {
class CDrawContext;
}

namespace keycoverage {

using PageBuilder = std::function<void(Merra::CDrawContext& canvas)>;

struct Page {
    std::string name;
    PageBuilder build;
};

// Through QV_COVERAGE_PAGE; always true.
bool registerPage(const char* name, PageBuilder build);
// In the order of registration.
const std::vector<Page>& registeredPages();

// Builds every registered page in turn, after calling beforeEach with it. The pages share one
// canvas, set back to its whole surface before each: which keys a page reads does not depend on
// what the one before drew, and a canvas of its own cost a page more than most of them draw.
void buildRegisteredPages(const std::function<void(const Page&)>& beforeEach);

// Keys a landed reader looks up whose page has not brought them into the factory skin yet.
struct LaterKeys {
    const char* prefix;
    const char* reason;
};
extern const std::vector<LaterKeys> kKeysLeftToLaterPages;

// The row of the table whose prefix begins the key; null for none.
const LaterKeys* leftToLaterPage(const std::string& key);

}  // namespace keycoverage

#define QV_COVERAGE_PAGE_JOIN2(a, b) a##b
#define QV_COVERAGE_PAGE_JOIN(a, b) QV_COVERAGE_PAGE_JOIN2(a, b)
#define QV_COVERAGE_PAGE(name, builder)                                                    \
    [[maybe_unused]] static const bool QV_COVERAGE_PAGE_JOIN(qvCoveragePage, __COUNTER__) = \
        keycoverage::registerPage(name, builder)
