// What ThreadSanitizer runs with in the build with PLIMBO_SANITIZE=thread, built into each of
// its programs that run threads (the platform's tests, and the sound library maker that the
// build runs), so that they run alike under CTest, by hand and in the build: the first report
// ends the program with a failure. Only what lies inside a system library is suppressed, each
// with its reason.

extern "C" const char* __tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1";
}

extern "C" const char* __tsan_default_suppressions() {
    // OpenMP's runtime, with which FluidSynth renders the scores at build time, synchronises
    // its threads through futexes that ThreadSanitizer does not see; so do GLib's mutexes,
    // which FluidSynth takes around the sample cache its synthesisers share (the sound library
    // maker renders the scores side by side).
    return "called_from_lib:libgomp.so.1\n"
           "race:libfluidsynth.so.3\n";
}
