#include <gtest/gtest.h>

#include <cstdint>

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/EffectTable.h"
#include "support/FXEditorOf.h"

namespace {

// The names the makers are filed under are the effects' own type names: a row whose effect
// found no maker would open an empty FX page.
TEST(FXEditorInstall, EveryEffectOfTheTableGetsAnEditorOverItself)
{
    CQuorvel core(nullptr);  // its editor's start-up installs the makers
    CFXManager* manager = core.getDispatcher()->getFXManager();
    int32_t made = 0;
    for (const EffectTableRow& row : manager->getEffectTableCopy()) {
        if (row.id < 0)
            continue;
        SCOPED_TRACE(row.menuName);
        CInsertFX* effect = manager->createEffect(uint32_t(row.id));
        ASSERT_NE(effect, nullptr);
        effect->createEditor();
        CFXGenericEditor* editor = testsupport::fxEditorOf(effect);
        EXPECT_NE(editor, nullptr);
        if (editor) {
            EXPECT_EQ(editor->getEffect(), effect);
            ++made;
        }
        effect->createEditor();
        EXPECT_EQ(testsupport::fxEditorOf(effect), editor) << "one editor per effect";
        effect->forget();
    }
    EXPECT_EQ(made, 35);
}

}  // namespace
