// Linked into each program that draws text with the toolkit. Fontconfig and Pango keep
// process-wide font caches for the life of the process, which LeakSanitizer reports at exit.
// They are not ours to free, so allocations made inside those two libraries are not counted.
// (The hooks only take effect when defined in the executable itself.)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}

// Keeps a program's stderr to its own messages under LeakSanitizer.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
