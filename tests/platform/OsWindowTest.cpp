#include "platform/os/OsWindow.h"

#include <gtest/gtest.h>

namespace {

int moduleStandIn = 0;
os::ModuleHandle const kModule = &moduleStandIn;

os::WindowClass classNamed(const char16_t* name)
{
    os::WindowClass windowClass;
    windowClass.className = name;
    windowClass.instance = kModule;
    return windowClass;
}

}  // namespace

TEST(OsWindow, ClassNamesAreUniquePerModule)
{
    ASSERT_TRUE(os::registerWindowClass(classNamed(u"OsWindowTestClass")));
    EXPECT_FALSE(os::registerWindowClass(classNamed(u"OsWindowTestClass")));
    EXPECT_EQ(os::lastError(), os::kErrorClassAlreadyExists);
    os::WindowClass otherModule = classNamed(u"OsWindowTestClass");
    otherModule.instance = nullptr;
    EXPECT_TRUE(os::registerWindowClass(otherModule));
    EXPECT_TRUE(os::unregisterWindowClass(u"OsWindowTestClass", nullptr));
    EXPECT_TRUE(os::unregisterWindowClass(u"OsWindowTestClass", kModule));
    EXPECT_FALSE(os::unregisterWindowClass(u"OsWindowTestClass", kModule));
    EXPECT_EQ(os::lastError(), os::kErrorClassDoesNotExist);
}

TEST(OsWindow, CreationNeedsARegisteredClassAndAChildNeedsAParent)
{
    EXPECT_EQ(os::createWindow(0, u"NoSuchClass", u"", os::kWindowStyleChild, 0, 0, 1, 1, &moduleStandIn, kModule),
              nullptr);
    EXPECT_EQ(os::lastError(), os::kErrorCannotFindWindowClass);
    ASSERT_TRUE(os::registerWindowClass(classNamed(u"OsWindowTestChild")));
    EXPECT_EQ(os::createWindow(0, u"OsWindowTestChild", u"", os::kWindowStyleChild, 0, 0, 1, 1, nullptr, kModule),
              nullptr);
    EXPECT_EQ(os::lastError(), os::kErrorInvalidWindowHandle);
    os::unregisterWindowClass(u"OsWindowTestChild", kModule);
}

TEST(OsWindow, DestroyedWindowIsGone)
{
    ASSERT_TRUE(os::registerWindowClass(classNamed(u"OsWindowTestGone")));
    os::WindowHandle window = os::createWindow(0, u"OsWindowTestGone", u"t", 0, 1, 2, 3, 4, nullptr, kModule);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(os::isWindow(window));
    EXPECT_TRUE(os::destroyWindow(window));
    EXPECT_FALSE(os::isWindow(window));
    EXPECT_FALSE(os::destroyWindow(window));
    EXPECT_FALSE(os::invalidateWindow(window));
    os::WindowInfo info;
    EXPECT_FALSE(os::getWindowInfo(window, info));
    os::unregisterWindowClass(u"OsWindowTestGone", kModule);
}

TEST(OsWindow, DestroyingAParentDestroysItsChildren)
{
    ASSERT_TRUE(os::registerWindowClass(classNamed(u"OsWindowTestFamily")));
    os::WindowHandle parent = os::createWindow(0, u"OsWindowTestFamily", u"", 0, 0, 0, 10, 10, nullptr, kModule);
    os::WindowHandle child =
        os::createWindow(0, u"OsWindowTestFamily", u"", os::kWindowStyleChild, 0, 0, 5, 5, parent, kModule);
    os::WindowHandle grandchild =
        os::createWindow(0, u"OsWindowTestFamily", u"", os::kWindowStyleChild, 0, 0, 2, 2, child, kModule);
    os::WindowHandle other = os::createWindow(0, u"OsWindowTestFamily", u"", 0, 0, 0, 3, 3, nullptr, kModule);
    ASSERT_NE(grandchild, nullptr);
    os::WindowInfo info;
    ASSERT_TRUE(os::getWindowInfo(child, info));
    EXPECT_EQ(info.nativeId, 0u) << "headless: records only";
    EXPECT_EQ(os::nativeWindow(child), nullptr);
    EXPECT_TRUE(os::destroyWindow(parent));
    EXPECT_FALSE(os::isWindow(child));
    EXPECT_FALSE(os::isWindow(grandchild));
    EXPECT_TRUE(os::isWindow(other));
    EXPECT_TRUE(os::destroyWindow(other));
    os::unregisterWindowClass(u"OsWindowTestFamily", kModule);
}
