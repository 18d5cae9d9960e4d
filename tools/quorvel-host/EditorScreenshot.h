#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/quorvel-host/HostOptions.h"

namespace quorvelhost {

class Vst3Host;
class VstHost;

// Opens the plug-in's editor in a top-level window of its size (effEditOpen with the window's
// id), pumps effEditIdle until the picture holds still, and writes what the window shows as an
// 8-bit RGB PNG, then tells the editor window's size. The clicks are made first, each once the
// picture holds still. False with a message on any failure, and
// when closing the editor leaves a window in the host's; the editor is closed again either way.
bool takeEditorScreenshot(VstHost& host, const std::string& path, const std::vector<EditorClick>& clicks,
                          std::ostream& out, std::string& error);

// The same through the controller's editor view, as a Linux VST3 host shows it: the window is
// offered as "X11EmbedWindowID" with a plug-in frame whose run loop (descriptors and timers)
// drives the editor; after removed no window, descriptor handler or timer may be left.
bool takeVst3EditorScreenshot(Vst3Host& host, const std::string& path, const std::vector<EditorClick>& clicks,
                              std::ostream& out, std::string& error);

}  // namespace quorvelhost
