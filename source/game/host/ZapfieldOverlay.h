#pragma once

// The game's overlay over the editor: a transparent root over the whole frame holding the game
// window (782 x 372 at (481, 477)) with the game view and its close button. The editor keeps
// the root while the game is open and removes it to close the game.

class CQuorvel;

namespace Merra {
class CFrame;
class CView;
}  // namespace Merra

// Builds the overlay (over 800 x 600 without a frame), attaches the game view to the core
// when there is one, and adds the root to the frame when there is one.
Merra::CView* createZapfield(Merra::CFrame* frame, CQuorvel* core);
