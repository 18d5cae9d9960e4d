#pragma once

// The B-Saw and Voicing pages of the oscillator area built into an open editor (see
// OscAreaFixtures.h), and their parameters by number.

#include <string>

#include "OscAreaFixtures.h"
#include "framework/IPluginParameter.h"
#include "source/editor/osc/CChorderModule.h"
#include "source/editor/osc/COscContainer.h"
#include "source/editor/osc/CUnisonContainer.h"
#include "source/editor/osc/OscMenus.h"

namespace voicingpagetest {

class VoicingPageTest : public oscareatest::OscAreaTest {
protected:
    Merra::CBSawVoicing* voicingSwitch(int32_t position)
    {
        Merra::COscContainer* page = panel(position);
        return page ? dynamic_cast<Merra::CBSawVoicing*>(page->getVoicingSwitch()) : nullptr;
    }
    template <class Page>
    Page* subPage(int32_t position, int32_t tab)
    {
        Merra::CBSawVoicing* voicing = voicingSwitch(position);
        Merra::CViewContainer* container = voicing ? voicing->getTabPage(tab) : nullptr;
        for (int32_t i = 0; container && i < container->getNbViews(); ++i)
            if (auto* page = dynamic_cast<Page*>(container->getView(i)))
                return page;
        return nullptr;
    }
    Merra::CUnisonContainer* unison(int32_t position) { return subPage<Merra::CUnisonContainer>(position, 0); }
    Merra::CChorderModule* chorder(int32_t position) { return subPage<Merra::CChorderModule>(position, 1); }
    Ostra::IPluginParameter* oscParameter(int32_t oscillator, int32_t number)
    {
        return core().getModuleParameter(3, oscillator, number);
    }
    // The editor hands the change to the views that follow the parameter on its GUI loop.
    void setPlainValue(Ostra::IPluginParameter* parameter, double plain)
    {
        parameter->setNormalized(parameter->toNormalized(plain), 4);
        fake->pump();
    }
};

}  // namespace voicingpagetest
