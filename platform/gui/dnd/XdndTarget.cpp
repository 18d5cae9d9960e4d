#include "platform/gui/dnd/XdndTarget.h"

#include <X11/Xatom.h>

#include <cctype>

#include "CORE/HttpCodecs.h"
#include "platform/gui/dnd/DropRegistry.h"

namespace gui {

namespace {

using Core::http::hex_digit_value;

constexpr long kVersion = 5;
constexpr long kMaxPropertyLongs = 1 << 20;  // 4 MB of dropped data at most

std::string percentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool escape =
            text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 && hex_digit_value(text[i + 2]) >= 0;
        if (escape) {
            out += char(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool read(Display* display, Window window, Atom property, std::vector<unsigned char>& bytes, Atom& type)
{
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, kMaxPropertyLongs, True, AnyPropertyType, &type, &format,
                           &count, &remaining, &data) != Success)
        return false;
    if (data) {
        const size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
        bytes.assign(data, data + count * unit);
        XFree(data);
    }
    return format != 0;
}

}  // namespace

std::vector<std::string> decodeUriList(const std::string& list)
{
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line.compare(0, 7, "file://") != 0)
            continue;
        // file:///path or file://host/path: the path begins at the host's end.
        const size_t slash = line.find('/', 7);
        if (slash == std::string::npos)
            continue;
        std::string path = percentDecoded(line.substr(slash));
        if (!path.empty() && path.find('\0') == std::string::npos)
            paths.push_back(path);
    }
    return paths;
}

XdndTarget::XdndTarget(Display* display) : display_(display)
{
    const char* names[] = {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop",
                           "XdndFinished", "XdndSelection", "XdndTypeList", "QUORVEL_XDND_DATA", "XdndActionCopy",
                           "XdndActionMove", "XdndActionLink", "text/uri-list", "UTF8_STRING",
                           "text/plain;charset=utf-8", "text/plain"};
    Atom atoms[17];
    XInternAtoms(display_, const_cast<char**>(names), 17, False, atoms);
    aware_ = atoms[0], enter_ = atoms[1], position_ = atoms[2], status_ = atoms[3], leave_ = atoms[4];
    drop_ = atoms[5], finished_ = atoms[6], selection_ = atoms[7], typeList_ = atoms[8], property_ = atoms[9];
    copy_ = atoms[10], move_ = atoms[11], link_ = atoms[12], uriList_ = atoms[13], utf8_ = atoms[14];
    textUtf8_ = atoms[15], textPlain_ = atoms[16];
}

void XdndTarget::makeAware(Window window)
{
    const long version = kVersion;
    XChangeProperty(display_, window, aware_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

bool XdndTarget::handle(const XEvent& event)
{
    if (event.type == SelectionNotify && event.xselection.property == property_) {
        onSelection(event.xselection);
        return true;
    }
    if (event.type != ClientMessage)
        return false;
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type == enter_)
        onEnter(message);
    else if (message.message_type == position_)
        onPosition(message);
    else if (message.message_type == leave_)
        onLeave(message);
    else if (message.message_type == drop_)
        onDrop(message);
    else
        return false;
    return true;
}

void XdndTarget::reset()
{
    drag_.data.clear();
    drag_ = Drag();
}

void XdndTarget::onEnter(const XClientMessageEvent& message)
{
    if (drag_.entered)
        if (const DropTargetCallbacks* target = findDropTargetByNative(drag_.target))
            target->leave();
    reset();
    if ((message.data.l[1] >> 24) > kVersion)
        return;
    drag_.source = Window(message.data.l[0]);
    drag_.target = message.window;
    std::vector<Atom> offered;
    if (message.data.l[1] & 1) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, drag_.source, typeList_, 0, 256, False, XA_ATOM, &type, &format, &count,
                               &remaining, &data) == Success &&
            data) {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            offered.assign(atoms, atoms + count);
            XFree(data);
        }
    } else {
        for (int i = 2; i < 5; ++i)
            if (message.data.l[i])
                offered.push_back(Atom(message.data.l[i]));
    }
    // Files before text, and among texts UTF-8 first.
    for (Atom wanted : {uriList_, utf8_, textUtf8_, textPlain_}) {
        for (Atom atom : offered)
            if (atom == wanted && drag_.type == None)
                drag_.type = atom;
    }
}

void XdndTarget::onPosition(const XClientMessageEvent& message)
{
    if (Window(message.data.l[0]) != drag_.source || !drag_.source)
        return;
    drag_.action = Atom(message.data.l[4]);
    drag_.time = Time(message.data.l[3]);
    const DropTargetCallbacks* target = findDropTargetByNative(drag_.target);
    if (!target || drag_.type == None) {
        sendStatus(0);
        return;
    }
    if (!drag_.fetched) {
        requestData();
        return;
    }
    uint32_t effect = effectOf(drag_.action);
    target->over(effect);
    sendStatus(effect);
}

void XdndTarget::requestData()
{
    if (drag_.fetching)
        return;
    drag_.fetching = true;
    XConvertSelection(display_, selection_, drag_.type, property_, drag_.target, drag_.time);
    XFlush(display_);
}

void XdndTarget::onSelection(const XSelectionEvent& selection)
{
    if (!drag_.fetching || selection.requestor != drag_.target)
        return;
    drag_.fetching = false;
    drag_.fetched = true;
    std::vector<unsigned char> bytes;
    Atom type = None;
    if (selection.property != None && read(display_, drag_.target, property_, bytes, type)) {
        if (drag_.type == uriList_) {
            for (std::string& path : decodeUriList(std::string(bytes.begin(), bytes.end())))
                drag_.data.addFile(std::move(path));
        } else if (!bytes.empty()) {
            drag_.data.setText(bytes.data(), bytes.size());
        }
    }
    deliverEnterAndStatus();
    if (drag_.dropPending)
        deliverDrop();
}

void XdndTarget::deliverEnterAndStatus()
{
    const DropTargetCallbacks* target = findDropTargetByNative(drag_.target);
    if (!target)
        return;
    uint32_t effect = effectOf(drag_.action);
    // Nothing usable in the data: the views get no container.
    const bool usable = drag_.data.hasFiles() || drag_.data.hasText();
    target->enter(usable ? &drag_.data : nullptr, effect);
    drag_.entered = usable;
    if (usable)
        target->over(effect);
    if (!drag_.dropPending)
        sendStatus(effect);
}

void XdndTarget::onLeave(const XClientMessageEvent& message)
{
    if (Window(message.data.l[0]) != drag_.source)
        return;
    if (drag_.entered)
        if (const DropTargetCallbacks* target = findDropTargetByNative(drag_.target))
            target->leave();
    reset();
}

void XdndTarget::onDrop(const XClientMessageEvent& message)
{
    if (Window(message.data.l[0]) != drag_.source || !drag_.source)
        return;
    drag_.time = Time(message.data.l[2]);
    drag_.dropPending = true;
    if (!drag_.fetched && drag_.type != None && findDropTargetByNative(drag_.target)) {
        requestData();
        return;
    }
    deliverDrop();
}

void XdndTarget::deliverDrop()
{
    uint32_t effect = 0;
    if (drag_.entered)
        if (const DropTargetCallbacks* target = findDropTargetByNative(drag_.target)) {
            effect = effectOf(drag_.action);
            target->drop(&drag_.data, effect);
        }
    sendFinished(effect);
    reset();
}

uint32_t XdndTarget::effectOf(Atom action) const
{
    if (action == copy_)
        return 1;
    if (action == move_)
        return 2;
    if (action == link_)
        return 4;
    // Other actions (ask, private) are taken as a copy.
    return action != None ? 1 : 0;
}

Atom XdndTarget::actionOf(uint32_t effect) const
{
    if (effect & 1)
        return copy_;
    if (effect & 2)
        return move_;
    if (effect & 4)
        return link_;
    return None;
}

void XdndTarget::sendStatus(uint32_t effect)
{
    const Atom action = actionOf(effect);
    // Accepting, and positions wanted everywhere over the window.
    send(status_, (action != None ? 1 : 0) | 2, 0, 0, long(action));
}

void XdndTarget::sendFinished(uint32_t effect)
{
    const Atom action = actionOf(effect);
    send(finished_, action != None ? 1 : 0, long(action), 0, 0);
}

void XdndTarget::send(Atom type, long data1, long data2, long data3, long data4)
{
    if (!drag_.source)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display_;
    event.xclient.window = drag_.source;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(drag_.target);
    event.xclient.data.l[1] = data1;
    event.xclient.data.l[2] = data2;
    event.xclient.data.l[3] = data3;
    event.xclient.data.l[4] = data4;
    XSendEvent(display_, drag_.source, False, NoEventMask, &event);
    XFlush(display_);
}

}  // namespace gui
