// The browser's content, loading, previews, stepping and synchronisation; the content work fills it.
#include "source/content/soundbrowser/CSoundBrowserContainer.h"

namespace Merra {

void CSoundBrowserContainer::fillCategories() {}

void CSoundBrowserContainer::buildItems(int32_t /*kinds*/) {}

void CSoundBrowserContainer::addContentItems(int32_t /*kind*/, ContentList& /*list*/, CExpansion* /*expansion*/) {}

void CSoundBrowserContainer::addGroup(CExpansion* /*expansion*/, const char* /*name*/, int32_t /*key*/) {}

void CSoundBrowserContainer::onSynthesisClicked(Merra_ListView* /*list*/, int32_t /*row*/, CRect /*rect*/,
                                                CPoint /*point*/, long /*buttons*/)
{
}

void CSoundBrowserContainer::switchOscillatorMode(int32_t /*category*/) {}

void CSoundBrowserContainer::onGroupClicked(Merra_ListView* /*list*/, int32_t /*row*/, CRect /*rect*/,
                                            CPoint /*point*/, long /*buttons*/)
{
}

void CSoundBrowserContainer::fillFiles(int64_t /*groupKey*/) {}

void CSoundBrowserContainer::loadItem(int32_t /*index*/, int32_t /*slot*/) {}

void CSoundBrowserContainer::preview_item(browser_item_info_t* /*item*/) {}

void CSoundBrowserContainer::stepItem(int32_t /*direction*/) {}

void CSoundBrowserContainer::syncToOscillator(int32_t /*slot*/) {}

void CSoundBrowserContainer::rebuildGroups(int32_t /*category*/) {}

}  // namespace Merra
