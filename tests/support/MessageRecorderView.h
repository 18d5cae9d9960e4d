#pragma once

// A 1 x 1 view that writes down every message the frame's broadcast reaches it with, and the
// sender, in order; messages are told apart by address.

#include <vector>

#include "lib/Merra_CView.h"

namespace testsupport {

class MessageRecorderView : public Merra::CView {
public:
    MessageRecorderView() : CView(Merra::CRect(0, 0, 1, 1)) {}
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        messages.push_back(message);
        senders.push_back(sender);
        return CView::notify(sender, message);
    }
    int count(const char* message) const
    {
        int n = 0;
        for (const char* m : messages)
            n += m == message ? 1 : 0;
        return n;
    }
    std::vector<const char*> messages;
    std::vector<Merra::CBaseObject*> senders;
};

}  // namespace testsupport
