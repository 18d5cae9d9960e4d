#include "source/game/engine/Object2D.h"

#include <algorithm>

namespace core2D {

using Core::Threads::ScopedLock;

Object2D::Object2D()
    : position{0.0f, 0.0f}, visible(true), attached(false), childCount(0), parent(nullptr), host(nullptr)
{
    Core::Threads::create_lock(lock);
}

Object2D::~Object2D()
{
    {
        ScopedLock held(&lock);
        childCount = 0;
        children.clear();
    }
    Core::Threads::destroy_lock(lock);
}

void Object2D::clear()
{
    ScopedLock held(&lock);
    childCount = 0;
    children.clear();
}

// Indexed walks: the list may grow (and move its storage) or shrink under a child's call.
void Object2D::onTimer(int ms)
{
    ScopedLock held(&lock);
    for (int i = 0; i < childCount; ++i)
        children[size_t(i)]->onTimer(ms);
}

void Object2D::draw(Zapfield::IDrawCallback* callback, int ms)
{
    ScopedLock held(&lock);
    for (int i = 0; i < childCount; ++i)
        children[size_t(i)]->draw(callback, ms);
}

Object2D* Object2D::addChild(Object2D* child)
{
    child->host = host;
    child->parent = this;
    ScopedLock held(&lock);
    children.push_back(child);
    child->attached = true;
    ++childCount;
    return child;
}

Object2D* Object2D::removeChild(Object2D* child)
{
    ScopedLock held(&lock);
    const auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end())
        return nullptr;
    --childCount;
    child->attached = false;
    children.erase(found);
    return child;
}

void Object2D::setHost(Zapfield::IZapfieldHost* newHost) { host = newHost; }

}  // namespace core2D
