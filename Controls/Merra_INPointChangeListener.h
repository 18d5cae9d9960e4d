#pragma once

namespace Merra {

class Merra_NPointEnvelopeDisplay;

// Told by an envelope editor of the edits the user makes; owners of editors implement it.
class INPointChangeListener {
public:
    virtual void beginChange(Merra_NPointEnvelopeDisplay* /*editor*/) {}
    virtual void endChange(Merra_NPointEnvelopeDisplay* /*editor*/) {}
    virtual void pointsChanged(Merra_NPointEnvelopeDisplay* /*editor*/) {}
    virtual void pointRemoved(Merra_NPointEnvelopeDisplay* /*editor*/) {}
    // Called with a null editor.
    virtual void pointAdded(Merra_NPointEnvelopeDisplay* /*editor*/) {}

protected:
    ~INPointChangeListener() = default;
};

}  // namespace Merra
