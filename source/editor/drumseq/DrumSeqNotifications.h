#pragma once

// The messages that stay between the views of the drum sequencer page. Compared by address,
// like every message.
namespace DrumSeqMessage {
extern const char SelectedEventChanged[];  // "@SelectedEventChanged"
extern const char EventVelocityChanged[];  // "@EventVelocityChanged"
extern const char VeloRangeChanged[];      // "@VeloRangeChanged"
extern const char ForceEdit[];             // "@ForceEdit"
extern const char ForceSelect[];           // "@ForceSelect"
extern const char ResetEditSelect[];       // "@ResetEditSelect"
extern const char MouseEditModeChanged[];  // "@MouseEditModeChanged"
}  // namespace DrumSeqMessage
