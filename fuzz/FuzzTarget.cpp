// A libFuzzer entry point around one of the checks in FuzzChecks.h; the build names
// the check with TORVA_FUZZ_CHECK. A fault is printed and aborts the run, so the
// fuzzer keeps the input as a crash.

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzChecks.h"

// Undefined behaviour stops the run like a crash, with its stack.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor's parameter tree runs a timer, which needs the framework's message
    // thread; this thread becomes it, for the whole run. The runtime is never shut
    // down: libFuzzer ends the process with exit(), after the framework's own statics
    // may already be gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto faults = fuzzchecks::TORVA_FUZZ_CHECK (data, size);

    if (! faults.isEmpty())
    {
        std::fprintf (stderr, "%s\n", faults.joinIntoString ("\n").toRawUTF8());
        std::abort();
    }

    return 0;
}
