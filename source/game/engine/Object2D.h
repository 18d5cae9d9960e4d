#pragma once

// The node of the game's object tree and the base of every game object: a position, a child
// list guarded by the node's own lock, and the host that the node carries from its parent.
// The tree does not own its children: whoever creates a node deletes it, after removing it from
// every list it is in.

#include <vector>

#include "CORE/Lock.h"
#include "source/game/engine/ZapfieldTypes.h"

namespace Zapfield {
class IDrawCallback;
class IZapfieldHost;
}  // namespace Zapfield

namespace core2D {

class Object2D {
public:
    Object2D();
    Object2D(const Object2D&) = delete;
    Object2D& operator=(const Object2D&) = delete;

    // Empties the child list; the children keep their attached flag, parent and host.
    virtual void clear();
    // ms since the previous update. The base updates the children in list order; an override
    // calls it where it wants its children updated.
    virtual void onTimer(int ms);
    // ms since the previous paint. The base draws the children in list order, so a later child
    // covers an earlier one; an override draws itself and then calls it.
    virtual void draw(Zapfield::IDrawCallback* callback, int ms);
    // Virtual so that deleting through a base pointer is defined; the children are not told.
    virtual ~Object2D();

    // Gives the child this node's host and this node as parent, then appends it. A node may sit
    // in several lists; parent names the last.
    Object2D* addChild(Object2D* child);
    // The first entry equal to child, taken out of the list (later ones move up), or null when
    // there is none. The child keeps its parent and host.
    Object2D* removeChild(Object2D* child);
    // Children already in the list keep theirs.
    void setHost(Zapfield::IZapfieldHost* newHost);

    Zapfield::CPoint position;
    // Honoured by the classes that draw; the tree ignores it.
    bool visible;
    bool attached;
    std::vector<Object2D*> children;
    // Equal to children's size; the walks read it anew before each step, so a child added
    // during a walk is reached in it and one removed makes its next sibling wait a pass.
    int childCount;
    Object2D* parent;
    Zapfield::IZapfieldHost* host;
    // Over children and childCount; re-entrant, so a walk's children may change this list on
    // the walking thread.
    Core::Threads::Lock lock;
};

}  // namespace core2D
