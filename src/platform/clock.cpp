/*
 * Gives the local time as a DateTime, from a stored replacement function when one is set, else
 * from the system.
 */
#include "platform/clock.h"

#include <ctime>

namespace {
std::function<DateTime()>& testClock() {
    static std::function<DateTime()> clock;
    return clock;
}
} // namespace

DateTime clockNow() {
    if (testClock()) return testClock()();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void setClock(std::function<DateTime()> clock) {
    testClock() = std::move(clock);
}
