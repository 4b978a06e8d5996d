// The libFuzzer entry: every input is an event sequence; a broken rule is a crash, and
// libFuzzer keeps the input that caused it.
#include <cstdio>
#include <cstdlib>

#include "event_sequence.h"

extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/)
{
    // The echo and trace lines would drown libFuzzer's own report; the rules are what is checked.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (const auto broken = playEvents(decodeEvents(data, size))) {
        std::fprintf(stderr, "Event %zu (%s) broke a rule: %s\n", broken->eventIndex, broken->event.c_str(),
                     broken->rule.c_str());
        std::abort();
    }
    return 0;
}
