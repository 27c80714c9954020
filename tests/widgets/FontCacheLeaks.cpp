// The widgets draw text: Fontconfig and Pango then keep process-wide font caches that
// LeakSanitizer reports at exit. They are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}
