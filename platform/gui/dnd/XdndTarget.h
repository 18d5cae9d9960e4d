#pragma once

// Drops from other X clients onto our windows over XDND (version 5): the windows carry
// XdndAware, and the protocol's messages go to the window's registered drop target. The data
// is fetched on the first position message, so enter already sees the files or text.

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/dnd/DragData.h"

namespace gui {

// The file paths of a text/uri-list: file URIs only, %XX decoded, comments skipped.
std::vector<std::string> decodeUriList(const std::string& list);

class XdndTarget {
public:
    explicit XdndTarget(Display* display);

    // Marks the window as a drop site.
    void makeAware(Window window);
    // True when the event was the protocol's and was handled.
    bool handle(const XEvent& event);

private:
    struct Drag {
        Window source = 0;
        Window target = 0;
        Atom type = None;  // the chosen data type
        bool fetching = false, fetched = false, entered = false, dropPending = false;
        Atom action = None;
        Time time = CurrentTime;
        MemoryDragData data;
    };

    void onEnter(const XClientMessageEvent& message);
    void onPosition(const XClientMessageEvent& message);
    void onLeave(const XClientMessageEvent& message);
    void onDrop(const XClientMessageEvent& message);
    void onSelection(const XSelectionEvent& selection);
    void requestData();
    void sendStatus(uint32_t effect);
    void sendFinished(uint32_t effect);
    void send(Atom type, long data1, long data2, long data3, long data4);
    void deliverEnterAndStatus();
    void deliverDrop();
    void reset();
    uint32_t effectOf(Atom action) const;
    Atom actionOf(uint32_t effect) const;

    Display* display_;
    Atom aware_, enter_, position_, status_, leave_, drop_, finished_, selection_, typeList_, property_;
    Atom copy_, move_, link_, uriList_, utf8_, textUtf8_, textPlain_;
    Drag drag_;
};

}  // namespace gui
