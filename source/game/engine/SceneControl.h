#pragma once

// The process-wide list of the game's screens by name. It shows one of them at a time as its
// only child, so its update and draw (those of every node) reach the current screen alone. It
// outlives every game: a later game registers fresh screens in the same, emptied list.

#include <string>
#include <unordered_map>

#include "source/game/engine/IScene2D.h"
#include "source/game/engine/Object2D.h"

namespace core2D {

class SceneControl : public Object2D {
public:
    // Made on first use, destroyed at process exit.
    static SceneControl& instance();

    // Takes the scene over; a second scene under a name replaces the first without deleting it.
    void addScene(IScene2D* scene, std::string name);
    // Stops and detaches the current scene, then attaches and starts the named one. A name
    // that was never added leaves the current scene as it is.
    void changeScene(std::string name);
    // Deletes every scene: no current scene, an empty list and a count of 0.
    void clear() override;

    std::unordered_map<std::string, IScene2D*> scenes;
    IScene2D* currentScene = nullptr;
    // Scenes added since the last clear.
    int sceneCount = 0;

private:
    SceneControl() = default;
    ~SceneControl() override;
};

}  // namespace core2D
