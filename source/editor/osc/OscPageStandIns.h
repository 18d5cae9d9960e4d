#pragma once

// The view the oscillator page holds whose own page comes later: the sound browser. It keeps
// what the page hands it and draws a plain panel with its title so the page reads as laid out.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CViewContainer.h"
#include "source/editor/osc/COscDisplayContainer.h"

class CDynamicTabView;
class CInvertButton;
class COscFilterSlider;
class COscScopeDisplay;
class CQuorvel;
class CWaveTableBrowser;

namespace Merra {

class CSoundBrowserContainer;

// A dark rounded panel with a title at its top-left, under its children.
class COscStandInPanel : public CViewContainer {
public:
    COscStandInPanel(const CRect& rect, CFrame* frame, const char* title);
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;
    const std::string& getTitle() const { return title_; }

private:
    std::string title_;
};

// Records the messages the wavetable browsers send it; a click on the panel hides it again.
class CSoundBrowserContainer : public COscStandInPanel {
public:
    struct Message {
        CBaseObject* sender;
        std::string text;
    };

    CSoundBrowserContainer(const CRect& rect, CFrame* frame, int32_t oscillator, CQuorvel* core);
    int32_t getOscillator() const { return oscillator_; }
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    const std::vector<Message>& getMessages() const { return messages_; }
    void clearMessages() { messages_.clear(); }
    // The browser of the last "Notify:SoundBrowserStackerSetup" (null for the display's) and
    // the slot it edits.
    ::CWaveTableBrowser* getStackerSlotBrowser() const { return slotBrowser_; }
    int32_t getStackerSlot() const { return slot_; }

private:
    int32_t oscillator_;
    std::vector<Message> messages_;
    ::CWaveTableBrowser* slotBrowser_ = nullptr;
    int32_t slot_ = 0;
};

}  // namespace Merra
