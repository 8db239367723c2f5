// Fontconfig keeps its configuration and pattern caches for the life of the process and never
// frees them; under LeakSanitizer that would fail every run that lays out text (the game after
// any win, and every test that draws a label). Only the sanitizer build asks for this.
//
// libpqxx 6.4 leaves one libpq result unfreed when the database drops a connection under a
// statement (about 2 KiB per lost connection, in libpq's allocation). Our code calls libpq only
// through libpqxx, so a leak of ours (a connection object, say) still shows by its own frames.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpq.so\n";
}
