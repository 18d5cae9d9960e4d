#pragma once

// Skin texts for the reader's tests and the seeds of its fuzz target, and a container that
// serves include files from memory and notes what it was asked for.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"
#include "source/skin/CSkinReader.h"
#include "source/skin/ISkinFileContainer.h"

namespace skintest {

// A reader over the text, without a container.
inline Merra::CSkinReader readerOf(const std::string& text)
{
    return Merra::CSkinReader(text.data(), static_cast<int32_t>(text.size()), nullptr);
}

// Values as text, so that a failed comparison shows them.
inline std::string colourText(const Merra::CColor& c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ", " +
           std::to_string(c.alpha) + ")";
}

inline std::string rectText(const Merra::CRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

inline std::string pointText(const Merra::CPoint& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

using Files = std::map<std::string, std::string>;

// Files by their full name ("editor/inc.txt"), bytes kept exactly (NUL included).
class MemorySkinContainer : public Merra::ISkinFileContainer {
public:
    MemorySkinContainer() = default;
    explicit MemorySkinContainer(std::map<std::string, std::string> files_) : files(std::move(files_)) {}

    bool readFile(const char* name, void** buffer, int32_t* length) override
    {
        requests.emplace_back(name);
        *buffer = nullptr;
        if (length)
            *length = 0;
        const auto found = files.find(name);
        if (found == files.end())
            return false;
        const std::string& bytes = found->second;
        *buffer = std::malloc(bytes.size() ? bytes.size() : 1);
        if (!bytes.empty())
            std::memcpy(*buffer, bytes.data(), bytes.size());
        if (length)
            *length = static_cast<int32_t>(bytes.size());
        ++buffersOut;
        return !bytes.empty();
    }
    void freeBuffer(void* buffer) override
    {
        if (buffer)
            --buffersOut;
        std::free(buffer);
    }
    const char* getName() const override { return "memory"; }
    bool isValid() const override { return true; }
    bool isInternal() const override { return false; }

    std::map<std::string, std::string> files;
    std::vector<std::string> requests;
    int buffersOut = 0;  // handed out and not yet given back
};

// Five lines in the editor's main text with Windows line ends: tabs and spaces around "=", a
// note, an include after the first definition of c, a quoted web address followed by a note.
inline std::string fiveLineSkin()
{
    return "a.pos\t=\t(353, 34),(74, 74)\r\n"
           "b = 7\r\n"
           "c=12 // twelve\r\n"
           "#include \"inc.txt\"\r\n"
           "link=\"http://x.y/z\" // home\r\n";
}
inline std::string fiveLineInclude() { return "c=99\ne=5\n"; }

// Frame styles and colours with references between them.
inline std::string frameStyleSkin()
{
    return "base.type=2\n"
           "base.frame_color=(9,9,9,255)\n"
           "base.frame_width=2\n"
           "base.border_radius=4\n"
           "base.fill_color=(1,2,3,255)\n"
           "panel=@base\n"
           "panel.fill_color=@accent\n"
           "accent=@accent.dark\n"
           "accent.dark=(10,20,30,255)\n"
           "loop=@loop\n"
           "loop.type=1\n"
           "ring=@panel\n"
           "ring.type=3\n";
}

// Items of every kind, with references, nested items and loops, for the fuzz target's seeds.
inline std::string itemSkin()
{
    return "kLabelColor=(200,200,200,255)\n"
           "shape.base.pos=(1,2),(30,20)\nshape.base.fill=@accent\nshape.base.font.size=11\n"
           "shape=@shape.base\nshape.frame_on=(1,2,3,4)\nshape.loop=@shape.loop\n"
           "tabs.tab_selected=@shape\ntabs.tab_normal.fill=(9,9,9,9)\ntabs.default_tab_width=75\n"
           "browser.font.size=12.5\nbrowser.left_icon_path=\"l.png\"\nbrowser.arrow_offset=(2,3)\n"
           "dial.bitmap_path=\"editor/knob.png\";\ndial.inner.size=2.5\ndial.corona_color=(1,1,1,1)\ndial.a=@dial.b\n"
           "dial.b=@dial\nmini.pos=(5,6)\nmini.color=(3,3,3,3)\nfx.grid.pos=(1,1),(2,2)\nfx=@mini\n"
           "#include \"items.txt\"\n"
           "slot.pos=(10,20),(60,400)\nslot.labels.a=(10,20,\"A, B\")\nslot.labels.COLOR=(1,1,1,1)\n"
           "slot.dial1=@dial\nslot.dial2.inner.color=(2,2,2,2)\nslot.textbox.pos=(5,5),(40,10)\n"
           "slot.route_box.font.color=(1,2,3,4)\nother=@slot\nslot=@other\n";
}
inline std::string itemInclude() { return "accent=(7,8,9,255)\nlabels.a=(86,284,\"MIX\",1)\nlabels.b=(1,2,\"\")\n"; }

// A main text that includes the first of count files, each including the next.
inline std::map<std::string, std::string> includeChainFiles(int count)
{
    std::map<std::string, std::string> files;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        files["editor/f" + n + ".txt"] = "k" + n + "=" + n + "\n#include \"f" + std::to_string(i + 1) + ".txt\"\nafter" + n + "=" + n + "\n";
    }
    return files;
}

// The fuzz target's input: the main text, then per include file a separator byte, its name
// (below "editor/"), a line feed and its bytes.
constexpr char kFuzzFileSeparator = '\x1e';

inline std::string fuzzInput(const std::string& text, const std::map<std::string, std::string>& files)
{
    std::string input = text;
    for (const auto& [name, bytes] : files) {
        input.push_back(kFuzzFileSeparator);
        input += name.rfind("editor/", 0) == 0 ? name.substr(7) : name;
        input += "\n" + bytes;
    }
    return input;
}

struct FuzzParts {
    std::string text;
    std::map<std::string, std::string> files;
};

inline FuzzParts splitFuzzInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    FuzzParts parts;
    size_t start = 0;
    bool first = true;
    while (start <= input.size()) {
        size_t end = input.find(kFuzzFileSeparator, start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view piece = input.substr(start, end - start);
        if (first) {
            parts.text = std::string(piece);
            first = false;
        } else {
            const size_t nameEnd = piece.find('\n');
            const std::string_view name = piece.substr(0, nameEnd);
            const std::string_view bytes = nameEnd == std::string_view::npos ? std::string_view() : piece.substr(nameEnd + 1);
            parts.files.emplace("editor/" + std::string(name), std::string(bytes));
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace skintest
