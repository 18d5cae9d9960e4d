/*
 * Checks that the registry picks an effect's editor maker by the effect's kind. A small test
 * effect reports whatever name it was built with and passes itself to the registry when asked for
 * an editor. The makers registered by the tests either build a generic editor and count it, or
 * return null. Registration has to come before the effect's request, and the count is shared by
 * the tests, so each one resets it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// An effect of a kind named by the test that asks the registry for its editor, as every
// effect does.
class RegistryProbe : public CInsertFX {
public:
    explicit RegistryProbe(const char* kind) : kind_(kind) {}
    IFXEditor* getEditor() override { return editor_; }
    void createEditor() override
    {
        // Only a null pointer leads to a request, so an editor once made is kept, while an effect
        // that got none asks again on the next call.
        if (!editor_)
            editor_ = FXEditorRegistry::createEditor(*this);
    }
    const char* getName() override { return kind_.c_str(); }
    float* getParameter(int32_t /*index*/) override { return nullptr; }
    void setLock(Core::Threads::Lock* /*lock*/) override {}

protected:
    // Being protected, it rules out stack objects and a plain delete in the tests; probes are made
    // with new and given up with forget().
    ~RegistryProbe() override
    {
        if (editor_)
            editor_->forget();
    }

private:
    std::string kind_;
    IFXEditor* editor_ = nullptr;
};

int probeEditorsMade = 0;

IFXEditor* makePlainProbeEditor(CInsertFX& effect)
{
    ++probeEditorsMade;
    return new CFXGenericEditor(&effect);
}

// Leaves the counter alone, so a count of 0 shows that the counting maker did not run.
IFXEditor* refuseProbeEditor(CInsertFX& /*effect*/) { return nullptr; }

TEST(FXEditorRegistry, TheMakerOfAKindMakesTheEditorOfEachEffectOfIt)
{
    FXEditorRegistry::add("REGISTRY PROBE", makePlainProbeEditor);
    probeEditorsMade = 0;
    RegistryProbe* first = new RegistryProbe("REGISTRY PROBE");
    RegistryProbe* second = new RegistryProbe("REGISTRY PROBE");
    RegistryProbe* stranger = new RegistryProbe("REGISTRY PROBE WITHOUT MAKER");

    first->createEditor();
    // The repeat must not reach the maker: the count goes to 1 for the first probe, stays there,
    // and becomes 2 with the second.
    first->createEditor();
    second->createEditor();
    stranger->createEditor();

    auto* firstEditor = dynamic_cast<CFXGenericEditor*>(first->getEditor());
    auto* secondEditor = dynamic_cast<CFXGenericEditor*>(second->getEditor());
    ASSERT_NE(firstEditor, nullptr);
    ASSERT_NE(secondEditor, nullptr);
    EXPECT_NE(firstEditor, secondEditor);
    EXPECT_EQ(firstEditor->getEffect(), first);
    EXPECT_EQ(secondEditor->getEffect(), second);
    EXPECT_EQ(probeEditorsMade, 2) << "an effect keeps the first editor made for it";
    EXPECT_EQ(stranger->getEditor(), nullptr) << "a kind without a maker gets no editor";

    // Nothing else shows the editor: the effect's release takes it along.
    first->forget();
    second->forget();
    stranger->forget();
}

TEST(FXEditorRegistry, ALaterMakerForTheKindReplacesTheFirst)
{
    FXEditorRegistry::add("REGISTRY PROBE REPLACED", makePlainProbeEditor);
    FXEditorRegistry::add("REGISTRY PROBE REPLACED", refuseProbeEditor);
    probeEditorsMade = 0;
    RegistryProbe* probe = new RegistryProbe("REGISTRY PROBE REPLACED");
    probe->createEditor();
    EXPECT_EQ(probe->getEditor(), nullptr);
    // A null editor alone would not prove the replacement; the zero also rules out that the first
    // maker ran and its editor was dropped.
    EXPECT_EQ(probeEditorsMade, 0);
    probe->forget();
}

}  // namespace
