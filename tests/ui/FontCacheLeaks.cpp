// Fontconfig and Pango keep process-wide font caches for the life of the process (partly
// built on Pango's own worker thread); LeakSanitizer reports them at exit. They are not ours
// to free, so programs that draw text tell it to ignore allocations made inside those two.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}
