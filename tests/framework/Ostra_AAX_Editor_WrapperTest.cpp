#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AAXWrapperFixture.h"
#include "framework/aax/Ostra_AAX_Editor_Wrapper.h"
#include "platform/aax/AAX_IViewContainer.h"

namespace {

using Ostra::Ostra_AAX_Editor_Wrapper;

// A host view that records the sizes pushed to it.
class FakeViewContainer : public AAX_IViewContainer {
public:
    FakeViewContainer(int32_t type_, void* view_) : type(type_), view(view_) {}
    int32_t GetType() const override { return type; }
    void* GetPtr() const override { return view; }
    AAX_Result SetViewSize(const AAX_Point& size) override
    {
        sizes.push_back(size);
        return kAAX_Success;
    }
    int32_t type;
    void* view;
    std::vector<AAX_Point> sizes;
};

int windowStandIn = 0;

struct Ostra_AAX_Editor_WrapperTest : AAXWrapperFixture {
    std::unique_ptr<Instance> effect;
    std::unique_ptr<AAX_CEffectGUI> gui;
    Ostra_AAX_Editor_Wrapper* editorWrapper = nullptr;
    FakeViewContainer window{kAAX_ViewContainer_Window, &windowStandIn};

    void SetUp() override
    {
        AAXWrapperFixture::SetUp();
        effect = makeInstance();
        gui.reset(Ostra_AAX_Editor_Wrapper::create());
        editorWrapper = dynamic_cast<Ostra_AAX_Editor_Wrapper*>(gui.get());
        ASSERT_NE(editorWrapper, nullptr);
        ASSERT_EQ(gui->Initialize(&effect->controller, effect->wrapper.get()), kAAX_Success);
    }
    AAXFakeEditor& editor() { return effect->core->editor; }
};

TEST_F(Ostra_AAX_Editor_WrapperTest, StartsClosedWithTheCoreOfItsInstance)
{
    auto fresh = std::unique_ptr<AAX_CEffectGUI>(Ostra_AAX_Editor_Wrapper::create());
    auto* wrapper = dynamic_cast<Ostra_AAX_Editor_Wrapper*>(fresh.get());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getCore(), nullptr);
    EXPECT_EQ(wrapper->getEditor(), nullptr);
    EXPECT_TRUE(wrapper->isSizePending());
    EXPECT_EQ(editorWrapper->getCore(), effect->core);
}

TEST_F(Ostra_AAX_Editor_WrapperTest, AWindowContainerOpensTheEditorAndGetsItsSizeOnce)
{
    ASSERT_EQ(gui->SetViewContainer(&window), kAAX_Success);
    EXPECT_EQ(editorWrapper->getEditor(), &editor());
    EXPECT_EQ(editor().openModes, std::vector<int32_t>{0});
    EXPECT_TRUE(editor().isOpen());
    EXPECT_EQ(editor().getParentWindow(), &windowStandIn);

    AAX_Point size;
    EXPECT_EQ(gui->GetViewSize(&size), kAAX_Success);
    EXPECT_EQ(size.horz, 640.0f);
    EXPECT_EQ(size.vert, 480.0f);
    EXPECT_EQ(gui->Draw(nullptr), kAAX_Success);

    EXPECT_TRUE(window.sizes.empty()) << "the size waits for the host's timer";
    EXPECT_EQ(gui->TimerWakeup(), kAAX_Success);
    ASSERT_EQ(window.sizes.size(), 1u);
    EXPECT_EQ(window.sizes[0].horz, 640.0f);
    EXPECT_EQ(window.sizes[0].vert, 480.0f);

    // A later resize by the user is the editor's own business.
    editor().setSize(800, 600);
    gui->TimerWakeup();
    EXPECT_EQ(window.sizes.size(), 1u);
}

TEST_F(Ostra_AAX_Editor_WrapperTest, OpeningAgainReusesTheEditorAndPushesItsSizeAgain)
{
    gui->SetViewContainer(&window);
    gui->TimerWakeup();
    ASSERT_EQ(gui->SetViewContainer(nullptr), kAAX_Success);
    EXPECT_FALSE(editor().isOpen());
    EXPECT_EQ(editorWrapper->getEditor(), nullptr);
    EXPECT_TRUE(editorWrapper->isSizePending());

    FakeViewContainer second(kAAX_ViewContainer_Window, &windowStandIn);
    gui->SetViewContainer(&second);
    EXPECT_EQ(editorWrapper->getEditor(), &editor());
    EXPECT_EQ(editor().opens, 2);
    gui->TimerWakeup();
    EXPECT_EQ(window.sizes.size(), 1u);
    EXPECT_EQ(second.sizes.size(), 1u);
}

TEST_F(Ostra_AAX_Editor_WrapperTest, OtherViewKindsGetNoEditor)
{
    for (int32_t type : {int32_t(kAAX_ViewContainer_Null), 1, 2, 4}) {
        SCOPED_TRACE(type);
        FakeViewContainer foreign(type, &windowStandIn);
        gui->SetViewContainer(&foreign);
        EXPECT_EQ(editorWrapper->getEditor(), nullptr);
        EXPECT_EQ(editor().opens, 0);
        AAX_Point size;
        size.vert = 123.0f;
        size.horz = 456.0f;
        gui->GetViewSize(&size);
        EXPECT_EQ(size.vert, 123.0f) << "the size stays as it was";
        EXPECT_EQ(size.horz, 456.0f);
        gui->SetViewContainer(nullptr);
    }
}

TEST_F(Ostra_AAX_Editor_WrapperTest, WithoutOurEffectThereIsNoCoreAndNoEditor)
{
    AAX_CEffectParameters foreignEffect;
    auto orphan = std::unique_ptr<AAX_CEffectGUI>(Ostra_AAX_Editor_Wrapper::create());
    ASSERT_EQ(orphan->Initialize(&effect->controller, &foreignEffect), kAAX_Success);
    orphan->SetViewContainer(&window);
    EXPECT_EQ(dynamic_cast<Ostra_AAX_Editor_Wrapper*>(orphan.get())->getEditor(), nullptr);
    EXPECT_EQ(editor().opens, 0);
    // The pending size push of a view without an editor is 0 x 0.
    orphan->TimerWakeup();
    ASSERT_EQ(window.sizes.size(), 1u);
    EXPECT_EQ(window.sizes[0].horz, 0.0f);
    EXPECT_EQ(window.sizes[0].vert, 0.0f);
    orphan->SetViewContainer(nullptr);
}

TEST_F(Ostra_AAX_Editor_WrapperTest, DestroyingTheGuiClosesAnOpenEditor)
{
    gui->SetViewContainer(&window);
    ASSERT_TRUE(editor().isOpen());
    gui.reset();
    EXPECT_FALSE(editor().isOpen());
}

}  // namespace
