#pragma once

// What the content-manager view tests share: a 600 x 900 frame on the fake window system with
// scripted text fields and an editor that records the frame's messages, the account server's
// scratch setup with a credential store in memory and a throw-away CA, a content-manager window
// in a parent container, and helpers to type, click, pump and paint.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "CORE/HttpClient.h"
#include "CORE/TickCount.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_CTextLabel.h"
#include "online/AccountTestSupport.h"
#include "support/FakeTextField.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/online/StoredCredentials.h"
#include "source/online/views/CMGRBase.h"
#include "support/DisplayCanvas.h"
#include "support/FakeGuiTick.h"
#include "support/ScratchConfig.h"
#include "support/TextEditFixtures.h"

namespace cmgrtest {

constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkBackspace = 0x08;

// Within a few ms on a quiet machine; generous for a loaded one.
constexpr auto kWorkerTimeout = std::chrono::seconds(10);

inline bool near(const Merra::CColor& a, const Merra::CColor& b, int tolerance = 3)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

inline std::string text(const Merra::CColor& c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ", " +
           std::to_string(c.alpha) + ")";
}

// a over b with a's alpha, as the canvas blends an opaque background.
inline Merra::CColor over(const Merra::CColor& a, const Merra::CColor& b)
{
    auto channel = [&](int x, int y) { return uint8_t((x * a.alpha + y * (255 - a.alpha) + 127) / 255); };
    return Merra::CColor(channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue), 255);
}

class FrameFixture : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::fakeTick = 100000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        auto system = std::make_unique<gui::FakeWindowSystem>();
        windowSystem = system.get();
        gui::installWindowSystem(std::move(system));
        auto owned = std::make_unique<gui::FakeTextFields>();
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        frame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 600, 900), &hostWindow, &editor);
    }
    void TearDown() override
    {
        frame.reset();
        // Work posted for views that are gone must do nothing.
        windowSystem->pump();
        gui::installTextFieldMaker(nullptr);
        gui::installWindowSystem(nullptr);
        Merra::installTickCountSource(nullptr);
    }

    // Pumps the GUI loop until the condition holds; false on the time-out.
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kWorkerTimeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            windowSystem->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    void press(const Merra::CPoint& at, Merra::CButtonState buttons = Merra::kLButton)
    {
        Merra::CPoint where = at;
        frame->onMouseDown(where, buttons);
        where = at;
        frame->onMouseUp(where, buttons);
    }
    void click(Merra::CView* view)
    {
        Merra::CPoint centre;
        Merra::CRect r = view->getViewSize();
        Merra::convertRectToAncestor(frame.get(), view, r);
        r.getCenter(centre);
        press(centre);
    }
    // Opens the field's edit with a click, replaces its text by typing and commits with Return.
    void type(Merra::Merra_TextEdit* field, const std::string& typed)
    {
        click(field);
        ASSERT_TRUE(field->isEditing());
        if (typed.empty())
            fields->press(kVkBackspace);
        else
            fields->type(typed);
        fields->press(kVkReturn);
    }
    std::unique_ptr<displaytest::Canvas> paint()
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 600, 900);
        canvas->context()->setClipRect(Merra::CRect(0, 0, 600, 900));
        frame->setDirty(true);
        frame->draw(canvas->context());
        canvas->finish();
        return canvas;
    }
    bool notified(const char* message) const
    {
        for (const std::string& m : editor.notified)
            if (m == message)
                return true;
        return false;
    }

    int hostWindow = 0;
    texteditfixtures::ChoosingEditor editor{nullptr, 600, 900};
    gui::FakeWindowSystem* windowSystem = nullptr;
    gui::FakeTextFields* fields = nullptr;
    std::unique_ptr<Merra::CFrame> frame;
};

// The window in a parent container of the frame, against an account server of the test's.
class WindowFixture : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        certificates = std::make_unique<testsupport::TestCertificateAuthority>(account.folder());
        Core::http::setTrustedCertificates(certificates->ca_file());
        server = std::make_unique<accounttest::AccountServer>(certificates->loopback());
        account.setServer(server->baseUrl(), accounttest::testLoginPath());
        parent = new Merra::CViewContainer(Merra::CRect(0, 0, 600, 900), frame.get());
        frame->addView(parent);
    }
    void TearDown() override
    {
        frame.reset();
        server.reset();
        Core::http::setTrustedCertificates("");
        FrameFixture::TearDown();
    }

    Merra::CMGRBase* openWindow()
    {
        window = new Merra::CMGRBase(Merra::CRect(0, 0, 600, 900), parent);
        parent->addView(window);
        return window;
    }
    void closeWindow()
    {
        parent->removeView(window);
        window = nullptr;
    }
    Merra::CView* page(int32_t tag) const
    {
        for (Merra::CView* p : window->getPages())
            if (p->getTag() == tag)
                return p;
        return nullptr;
    }
    bool showing(int32_t tag) const
    {
        for (Merra::CView* p : window->getPages())
            if (p->isVisible() != (p->getTag() == tag))
                return false;
        return true;
    }

    testsupport::ScratchConfig config;
    accounttest::ScratchAccountSetup account;
    accounttest::FakeCredentialStore store;
    std::unique_ptr<testsupport::TestCertificateAuthority> certificates;
    std::unique_ptr<accounttest::AccountServer> server;
    Merra::CViewContainer* parent = nullptr;
    Merra::CMGRBase* window = nullptr;
};

}  // namespace cmgrtest
