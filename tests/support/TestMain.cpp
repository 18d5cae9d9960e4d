// Test entry: every test process gets its own data and registry folders and its own OpenGL
// error log under /tmp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const std::filesystem::path root = testsupport::makeTemporaryFolder("quorvel-test");
    setenv("QUORVEL_DATA_ROOT", (root / "data").c_str(), 1);
    setenv("QUORVEL_REGISTRY_ROOT", (root / "registry").c_str(), 1);
    setenv("QUORVEL_GL_ERROR_LOG", (root / "QuorvelErrorLog.txt").c_str(), 1);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}
