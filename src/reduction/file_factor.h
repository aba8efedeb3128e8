#pragma once
// The factor F of a file (transmission, monitor, thickness and distance), by which the correction brings
// each file to the first and scales the reference, and by which a stored curve is normalised; and what the
// messages say of it when a ratio of two factors leaves the single floats.

#include <optional>
#include <string>

namespace correction {

// What the per-file context table holds for one slot.
struct SlotContext {
    float Monit = 0, Trans = 0, Thick = 0, Dist = 0;
};

// F = |Trans| * Monit * Thick / Dist^2; nothing for a zero distance (or a factor out of range).
std::optional<double> fileFactor(const SlotContext& s);

// F's make-up as the messages give it.
inline constexpr const char* kFactorText = "(transmission x monitor x thickness / distance^2)";

// A slot a message names: its context and its name ("data file 2", "the reference (empty cell)").
struct NamedSlot {
    SlotContext context;
    std::string name;
};

// Of the values that make up the factors F of a and b, the one whose ratio takes Fa / Fb furthest up (or,
// without `up`, down), where a ratio went out of the single floats' reach: "Their monitors lie furthest
// apart: 1E-37 for data file 1, 150000 for the reference (empty cell)."
std::string furthestApart(const NamedSlot& a, const NamedSlot& b, bool up);

} // namespace correction
