// The font configuration library keeps caches for the life of the process;
// the leak checker of sanitizer builds is told about it here.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
