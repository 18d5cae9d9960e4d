// The editor shell's small services: the product's default text-field look and the shared
// expansion browser page handed out with a reference.
#include <gtest/gtest.h>

#include <memory>

#include "Controls/Merra_TextEdit.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorFonts.h"
#include "support/ScratchConfig.h"

namespace shellservicestest {

TEST(ShellServices, TheDefaultTextEditLookIsTransparentOswaldAtNineInAmber)
{
    auto* edit = new Merra::Merra_TextEdit(Merra::CRect(0, 0, 80, 16), 0, "text");
    // Switched off first, so the check after applyDefaultStyle passes only if the style itself
    // turns transparency on.
    edit->setTransparency(false);
    Merra::Merra_TextEdit::applyDefaultStyle(edit);
    EXPECT_TRUE(edit->getTransparency());
    EXPECT_EQ(edit->getFont(), &Merra::kFontOswald);
    EXPECT_EQ(edit->getFontSize(), 9);
    const Merra::CColor colour = edit->getFontColor();
    EXPECT_EQ(colour.red, 250);
    EXPECT_EQ(colour.green, 200);
    EXPECT_EQ(colour.blue, 60);
    EXPECT_EQ(colour.alpha, 255);
    // The view was never added to a container, so the test gives up the reference it got from new.
    edit->forget();
    Merra::Merra_TextEdit::applyDefaultStyle(nullptr);  // nothing to style
}

TEST(ShellServices, TheSharedExpansionBrowserComesWithAReferenceOrIsNull)
{
    testsupport::ScratchConfig config;
    auto editor = std::make_unique<CQuorvelEditor>(nullptr);
    EXPECT_EQ(editor->getSharedObject(), nullptr) << "before the page exists";
    editor->createExpansionBrowser_2(nullptr);
    Merra::CExpansionBrowser* page = editor->getExpansionBrowser();
    ASSERT_NE(page, nullptr);
    // The count is read before the page is handed out, so the checks compare against it and need
    // not know how many references the editor holds.
    const int32_t held = page->getReferenceCount();
    Merra::CExpansionBrowser* shared = editor->getSharedObject();
    EXPECT_EQ(shared, page);
    EXPECT_EQ(page->getReferenceCount(), held + 1);
    // Each non-null result of getSharedObject carries one extra reference that its caller must
    // forget; here that brings the count from held + 1 back to held.
    shared->forget();
    EXPECT_EQ(page->getReferenceCount(), held);
}

}  // namespace shellservicestest
