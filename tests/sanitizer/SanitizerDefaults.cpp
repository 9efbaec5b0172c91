// The sanitizers' settings, built into every program of a sanitized build so
// that a test, the binary an end-to-end test starts and a run by hand all stop
// on the first fault and check for leaks at exit. Options in the environment
// (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) still override these.

// Read by the run-time before it is set up, so not instrumented itself.
#define TUNNEL_SANITIZER_HOOK extern "C" __attribute__((used, visibility("default"), no_sanitize("address", "undefined")))

TUNNEL_SANITIZER_HOOK const char* __asan_default_options() {
    return "detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1";
}

TUNNEL_SANITIZER_HOOK const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

TUNNEL_SANITIZER_HOOK const char* __lsan_default_options() { return "suppressions=" TUNNEL_LSAN_SUPPRESSIONS ":print_suppressions=0"; }
