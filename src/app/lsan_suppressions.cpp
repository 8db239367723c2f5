// Fontconfig keeps its configuration and pattern caches for the life of the process and never
// frees them; under LeakSanitizer that would fail every run that lays out text (the game after
// any win, and every test that draws a label). Only the sanitizer build asks for this.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
