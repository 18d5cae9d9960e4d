#include "source/game/engine/SceneControl.h"

#include <utility>

namespace core2D {

SceneControl& SceneControl::instance()
{
    static SceneControl control;
    return control;
}

SceneControl::~SceneControl() { clear(); }

void SceneControl::addScene(IScene2D* scene, std::string name)
{
    scenes[std::move(name)] = scene;
    ++sceneCount;
}

// stop and start run outside the child lock, so a scene may switch again from either.
void SceneControl::changeScene(std::string name)
{
    const auto found = scenes.find(name);
    if (found == scenes.end())
        return;
    if (currentScene) {
        currentScene->stop();
        removeChild(currentScene);
    }
    currentScene = found->second;
    addChild(currentScene);
    currentScene->start();
}

void SceneControl::clear()
{
    Object2D::clear();
    for (auto& [name, scene] : scenes)
        delete scene;
    scenes.clear();
    currentScene = nullptr;
    sceneCount = 0;
}

}  // namespace core2D
