#include "source/game/host/ZapfieldOverlay.h"

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "source/content/soundbrowser/CLambdaButton.h"
#include "source/engine/CQuorvel.h"
#include "source/game/host/CZapfieldWrapper.h"

using Merra::CColor;
using Merra::CRect;

namespace {

constexpr int32_t kRootBlendMode = 1001;
constexpr int32_t kGameAreaBlendMode = 2000;
const CRect kGameWindowRect(481, 477, 481 + 782, 477 + 372);
// Reaches 42 pixels below the window, which clips it.
const CRect kGameAreaRect(1, 20, 1 + 779, 20 + 394);
const CRect kGameViewRect(0, 0, 779, 394);
const CRect kCloseButtonRect(700, 0, 700 + 60, 16);
constexpr const char* kCloseText = " [ CLOSE ]";
constexpr double kCloseFontSize = 16.0;
constexpr int32_t kCloseFontStyle = 1;

CLambdaButton* makeCloseButton(Merra::CZapfieldWrapper* gameView)
{
    auto* button = new CLambdaButton(kCloseButtonRect, nullptr);
    button->drawCallback = [](Merra::CDrawContext* context, CLambdaButton* self) {
        context->setFont(&Merra::standardFont, kCloseFontSize, kCloseFontStyle);
        context->setFontColor(CColor(255, 255, 255, 255));
        context->drawString(kCloseText, self->getViewSize(), true, Merra::kCenterText);
    };
    // The game view outlives its button: both go with the overlay's root.
    button->mouseDownCallback = [gameView](Merra::CPoint&, Merra::CButtonState) {
        gameView->postToggle();
        return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    };
    return button;
}

}  // namespace

Merra::CView* createZapfield(Merra::CFrame* frame, CQuorvel* core)
{
    const CRect rootRect = frame ? frame->getViewSize() : CRect(0, 0, 800, 600);
    auto* root = new Merra::CViewContainer(rootRect, nullptr, nullptr);
    root->setBackgroundColor(CColor(0, 0, 0, 0));
    root->setBlendMode(kRootBlendMode);

    // Black: the back ends give the blend modes no meaning, so nothing shows through.
    auto* gameWindow = new Merra::CViewContainer(kGameWindowRect, nullptr, nullptr);
    gameWindow->setBackgroundColor(CColor(0, 0, 0, 255));
    auto* gameArea = new Merra::CViewContainer(kGameAreaRect, nullptr, nullptr);
    gameArea->setBackgroundColor(CColor(0, 0, 0, 255));
    gameArea->setBlendMode(kGameAreaBlendMode);
    gameWindow->addView(gameArea);

    auto* gameView = new Merra::CZapfieldWrapper(kGameViewRect, core);
    gameArea->addView(gameView);
    if (core)
        core->setMiniGameWrapper(gameView);

    gameWindow->addView(makeCloseButton(gameView));
    if (frame)
        frame->addView(root);
    root->addView(gameWindow);
    return root;
}
