// Waiting for something to happen: the tests never rely on a pause alone, they poll for
// the event (a console line, a window, a colour on screen) up to a generous limit.
#pragma once

#include <chrono>
#include <thread>

using Milliseconds = std::chrono::milliseconds;

// Generous, because parallel test runs on a small machine can slow the program and the
// software renderer down a great deal; a passing wait returns as soon as it can.
inline constexpr Milliseconds eventTimeout{15000};

template <typename Condition>
bool waitUntil(Condition condition, Milliseconds timeout = eventTimeout, Milliseconds interval = Milliseconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(interval);
    }
}
