// Linked into every test of a sanitizer build. LeakSanitizer asks for these at exit: leaks of
// libraries below the program (the font cache Qt fills once per process) are not the program's.
// Everything the program allocates is still checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
