#pragma once

#include <initializer_list>

namespace Merra {
class CView;
}

namespace Ostra {
class IPluginParameter;
}

// Registers the view with its editor for each parameter (on), or unregisters it, so that the
// view hears the parameters' changes; null parameters are skipped, and a view outside an editor
// changes nothing.
void followParameters(Merra::CView& view, std::initializer_list<Ostra::IPluginParameter*> parameters, bool on);
