// Fontconfig keeps its configuration and pattern caches for the life of the process and never
// frees them; under LeakSanitizer that would fail every test that lays out text.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
