// Fontconfig keeps its configuration and pattern caches for the life of the process and never
// frees them; under LeakSanitizer that would fail every run that lays out text (the game after
// any win, and every test that draws a label). Only the sanitizer build asks for this.
//
// libpqxx 6.4 leaves one libpq result unfreed when the database drops a connection under a
// statement (about 2 KiB per lost connection, in libpq's allocation). Our code calls libpq only
// through libpqxx, so a leak of ours (a connection object, say) still shows by its own frames.
//
// libdbus, which SDL's video start-up loads on a desktop, keeps its connection data until the
// process ends (about 1 KiB); without this the sanitizer build run in a real window exits 1.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpq.so\n"
           "leak:libdbus-1.so\n";
}
