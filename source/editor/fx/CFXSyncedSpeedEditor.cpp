/*
 * Keeps a speed section in step with the effect's sync switch by listening to that parameter and
 * passing its changes on in updateControlsOf. Derived editors build their controls first and then
 * call followSync, since the listener is told at once.
 */
#include "source/editor/fx/CFXSyncedSpeedEditor.h"

#include "source/fx/CInsertFX.h"

namespace Merra {

CFXSyncedSpeedEditor::CFXSyncedSpeedEditor(CInsertFX* effect, int32_t freeSpeedId, int32_t syncedSpeedId)
    : CFXGenericEditor(effect), speed_{freeSpeedId, syncedSpeedId}
{
}

// listening_ keeps its default of false, so the copy's destructor won't remove a listener that was
// never added.
CFXSyncedSpeedEditor::CFXSyncedSpeedEditor(const CFXSyncedSpeedEditor& other)
    : CFXGenericEditor(other), speed_(other.speed_), mix_(other.mix_), sync_(other.sync_)
{
}

CFXSyncedSpeedEditor::~CFXSyncedSpeedEditor()
{
    if (listening_ && sync_)
        sync_->removeListener(this);
}

void CFXSyncedSpeedEditor::followSync(int32_t syncId)
{
    sync_ = getEffect() ? getEffect()->getProperty(syncId) : nullptr;
    if (sync_) {
        // Told at once: the speed section starts in step with the sync value.
        sync_->addListener(this, true);
        listening_ = true;
    }
}

void CFXSyncedSpeedEditor::followSyncNow()
{
    if (sync_)
        speed_.follow(getEffect(), sync_);
}

// Other parameters skip the speed section, but the base sees them all.
void CFXSyncedSpeedEditor::updateControlsOf(Ostra::ParameterProperty* property)
{
    if (property && property == sync_)
        followSyncNow();
    CFXGenericEditor::updateControlsOf(property);
}

void CFXSyncedSpeedEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    buildControls();
    followSyncNow();
}

bool CFXSyncedSpeedEditor::attached(CView* parent)
{
    const bool done = CFXGenericEditor::attached(parent);
    // Detached, the editor heard no sync change.
    followSyncNow();
    return done;
}

void CFXSyncedSpeedEditor::setSendMode(bool sendMode)
{
    tellListener(sendMode ? "setSendMode:1" : "setSendMode:0");
    applyMixPairSendMode(*this, mix_);
}

// Both groups hold pointers to child views, so they are cleared before the base removes those.
bool CFXSyncedSpeedEditor::removeAll(bool withForget)
{
    speed_.clear();
    mix_.clear();
    return CFXGenericEditor::removeAll(withForget);
}

}  // namespace Merra
