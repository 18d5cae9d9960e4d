#pragma once

#include <cstdint>

#include "CORE/CTaskThread.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"
#include "source/presets/CConfigStore.h"

class CDynamicTabView;
class CQuorvel;

namespace Merra {

class CTextLabel;

// One global setting on the system page: its name and a control chosen by the setting's type,
// showing the stored value (or the preset's, for the settings a preset carries). A change is
// stored, applied to the instance, saved to config.xml and, for most settings, told to every
// instance. GUI thread.
class CSystemPageItem : public CViewContainer, public CControlListener {
public:
    // Where the label ends and the control begins, in row coordinates.
    static constexpr double kLabelWidth = 220.0;
    static constexpr double kControlRight = 290.0;

    CSystemPageItem(const CRect& size, CFrame* frame, CQuorvel* core, ConfigEntry* entry);
    CSystemPageItem(const CSystemPageItem&) = delete;
    CSystemPageItem& operator=(const CSystemPageItem&) = delete;
    // Waits for a content rescan it started.
    ~CSystemPageItem() override;

    // "Notify:ConfigChanged" and "Notify:PresetChanged" show the current value again.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // The whole new rectangle takes the mouse.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void valueChanged(CControl* control) override;

    // Shows the current value in the control.
    void updateFromConfig();
    // The file or folder dialog of a path row; a confirmed choice is stored and saved.
    void selectPath();
    // The installed expansions scanned again on a worker, after one started before has ended:
    // a scan reads the whole content folder. What it changes reaches the open editors through
    // the GUI loop ("Notify:ExpansionsChanged" from a worker is posted there).
    void startContentRescan();
    // Waits for the rescan started last, if any.
    void finishContentRescan();

    ConfigEntry* getEntry() const { return entry; }
    CControl* getControl() const { return control; }
    CTextLabel* getNameLabel() const { return nameLabel; }
    CTextLabel* getPathLabel() const { return pathLabel; }

private:
    // False when the text holds no usable number: the field shows the stored value again.
    bool applyTuning();

    ConfigEntry* entry;  // the store's or the page's
    CControl* control = nullptr;
    CTextLabel* nameLabel = nullptr;
    CTextLabel* pathLabel = nullptr;
    CQuorvel* core;
    Core::Threads::CTaskThread* rescanTask = nullptr;
};

// The system page: the SETTINGS, CONTENT, MIDI and SKIN tabs under a plain tab bar. It owns the
// records of its two arpeggiator rows, whose values live in the current preset.
class CSystemPage : public CViewContainer {
public:
    static constexpr const char* kVersionText = "KDR Quorvel v1.4.2";
    static constexpr const char* kContentExtension = "quorvelcontent";

    CSystemPage(const CRect& size, CFrame* frame, CQuorvel* core);
    ~CSystemPage() override;

    // The settings rows, column by column, then the arpeggiator rows and the version label.
    void buildSettingsTab(CViewContainer* tab);
    // The import button and the two path rows.
    void buildContentTab(CViewContainer* tab);
    // The import button's press: asks for a content file and opens the import dialog for it.
    void onImportContent(long value);

    CDynamicTabView* getTabView() const { return tabView; }
    void setTabView(CDynamicTabView* view) { tabView = view; }

    ConfigEntry arpSyncEntry;
    ConfigEntry arpQuantizeEntry;

private:
    CQuorvel* core;
    CDynamicTabView* tabView = nullptr;  // a child
};

}  // namespace Merra

// The outer container with the page's background and the page itself, for the editor's "SYS"
// centre tab.
Merra::CViewContainer* createSystemPage(Merra::CFrame* frame, CQuorvel* core);
