/*
 * Gives each message its one definition, and so the single address by which senders and receivers
 * recognise it; a copied string would not match.
 */
#include "source/editor/drumseq/DrumSeqNotifications.h"

namespace DrumSeqMessage {
const char SelectedEventChanged[] = "@SelectedEventChanged";
const char EventVelocityChanged[] = "@EventVelocityChanged";
const char VeloRangeChanged[] = "@VeloRangeChanged";
const char ForceEdit[] = "@ForceEdit";
const char ForceSelect[] = "@ForceSelect";
const char ResetEditSelect[] = "@ResetEditSelect";
const char MouseEditModeChanged[] = "@MouseEditModeChanged";
}  // namespace DrumSeqMessage
