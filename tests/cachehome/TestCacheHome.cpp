// Linked into every test program: the art cache of a test run lives in the
// build tree, never in the user's own cache folder, whether the program runs
// under ctest or by hand; the programs a test starts inherit it.
#include <cstdlib>

#ifndef TUNNEL_TEST_CACHE_HOME
#error "TUNNEL_TEST_CACHE_HOME: the test runs' cache folder (CMakeLists.txt)"
#endif

namespace {

const bool cacheHomeSet = [] { return ::setenv("XDG_CACHE_HOME", TUNNEL_TEST_CACHE_HOME, 1) == 0; }();

}  // namespace
