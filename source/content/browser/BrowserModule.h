#pragma once

// The editor's browser page: a tab view with CONTENT (the editor's expansion browser page, its
// search panel in the frame), INFO (the current preset's tags, comment and artist and a button
// that opens the search) and FILES (the folder list and the file list of the computer's drives,
// opened at the last browser path). Built at every opening of the window; GUI thread.

class CDynamicTabView;
class CQuorvel;

namespace Merra {
class CFrame;
class CViewContainer;
class Merra_ActionButton;
}  // namespace Merra

// The INFO tab's search button: back to CONTENT with the search panel open.
struct showSearchFromInfoPage {
    CDynamicTabView* tabs;
    Merra::Merra_ActionButton* button;
    void operator()() const;
};

// Returns the page's tab view, which the frame holds.
Merra::CViewContainer* createBrowserModule(Merra::CFrame* frame, CQuorvel* core);
