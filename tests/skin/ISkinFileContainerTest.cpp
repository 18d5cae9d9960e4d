// The container interface's reference count, as holders of a container use it.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"

namespace skincontainertest {

class WatchedContainer : public skintest::MemorySkinContainer {
public:
    explicit WatchedContainer(bool& gone_) : gone(gone_) {}
    ~WatchedContainer() override { gone = true; }
    bool& gone;
};

TEST(ISkinFileContainer, TheLastReleaseThroughTheInterfaceDeletesTheContainer)
{
    bool gone = false;
    Merra::ISkinFileContainer* container = new WatchedContainer(gone);
    container->remember();
    EXPECT_EQ(container->getReferenceCount(), 2);
    EXPECT_FALSE(container->release());
    EXPECT_FALSE(gone);
    EXPECT_TRUE(container->release());
    EXPECT_TRUE(gone);
}

}  // namespace skincontainertest
