// Sanitizer settings of this test program only.
//
// umockdev-wrapper preloads umockdev's library ahead of the address
// sanitizer's runtime, which the runtime refuses by default; the order is
// harmless here (the preload only redirects file system calls). Compiled in,
// so the test listing ctest makes before each run works too.
//
// GLib and umockdev are not built with the thread sanitizer, which therefore
// cannot see the locks inside them (the testbed's worker thread and its
// handlers): their internal accesses are left out. The program's own code is
// still checked in full.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "verify_asan_link_order=0"; }
#endif

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libumockdev.so\n"
           "called_from_lib:libumockdev-preload.so\n"
           "called_from_lib:libglib-2.0.so\n"
           "called_from_lib:libgobject-2.0.so\n"
           "called_from_lib:libgio-2.0.so\n";
}
#endif
