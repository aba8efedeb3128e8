#pragma once
// The wall clock, replaceable so that tests can fix the time.

#include <functional>

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Local date and time now (or what the test clock says).
DateTime clockNow();
// Replaces the clock; an empty function gives the real clock back.
void setClock(std::function<DateTime()> clock);
