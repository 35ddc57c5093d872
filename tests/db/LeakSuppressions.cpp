// sys::toAnsi keeps one iconv converter per thread and code page for the thread's life and
// never closes it; LeakSanitizer reports those at exit. They are not this layer's leaks.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:iconv_open\nleak:__gconv_lookup_cache\n";
}
