// The number texts of the results panel.

#include "results/results_text.h"

#include <algorithm>
#include <cmath>

#include "app/numeric_text.h"

namespace rtext {

namespace {

constexpr const char* kLineBreak = "\n\r";

// The status's own text (its lines apart by a line break) and the note the fit's end adds to it.
struct Status {
    std::string text, note;
};

Status statusOf(int16_t ifitstat, const std::string& note) {
    if (ifitstat == 8) return {"", note};
    static const char* const kTexts[] = {"singular matrix",
                                         "the fit ends well\n\rall steps are small",
                                         "the fit is not finished",
                                         "khi2 decreased after \n\rthe increment was diminished",
                                         "the fit is not finished while\n\rthe increment was diminished",
                                         "fit stopped by end",
                                         "fit stopped"};
    if (ifitstat < 1 || ifitstat > 7) return {};
    return {kTexts[ifitstat - 1], ifitstat == 6 || ifitstat == 7 ? note : ""};
}

} // namespace

std::string statusText(int16_t ifitstat, const std::string& note) {
    const Status s = statusOf(ifitstat, note);
    if (s.text.empty() || s.note.empty()) return s.text + s.note;
    return s.text + kLineBreak + s.note;
}

std::string statusLine(int16_t ifitstat, const std::string& note) {
    const Status s = statusOf(ifitstat, note);
    if (ifitstat == 2 && s.note.empty()) return "ends well";
    std::string text;
    for (size_t at = 0; at < s.text.size();) {
        const size_t end = s.text.find(kLineBreak, at);
        std::string line = s.text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += (text.empty() ? "" : " ") + line;
        at = end == std::string::npos ? s.text.size() : end + 2;
    }
    if (text.empty() || s.note.empty()) return text + s.note;
    return text + "; " + s.note;
}

std::string khi2Field(double value) {
    return FD2column(value, 10, 3);
}

std::string ratioField(double value) {
    return FD2column(value, 9, 3);
}

namespace {

// Enough steps of 1000 to bring any finite single-precision value to 1 or more.
constexpr int kMaxSteps = 16;

Scaled withExponent(double s, double e, double factor, int n, int16_t places) {
    const std::string exponent = "E" + std::to_string(n);
    return {FD2(static_cast<float>(s), 4, places) + exponent,
            FD2(static_cast<float>(e), 4, places) + exponent, exponent, static_cast<float>(e), factor};
}

// Values of 1000 and more in thousands, millions, ...; `m`, the value that decides, already in thousands.
Scaled inThousands(double s, double e, double m, int16_t places) {
    s /= 1000.0;
    e /= 1000.0;
    double factor = 1e-3;
    int n = 1;
    while (m >= 1000 && n < kMaxSteps) {
        ++n;
        m /= 1000;
        s /= 1000;
        e /= 1000;
        factor /= 1000;
        places = m < 10 ? 3 : m < 100 ? 2 : 1;
    }
    return withExponent(s, e, factor, 3 * n, places);
}

Scaled plain(float start, float end, int16_t digits, int16_t places) {
    Scaled p{FD2(start, digits, places), FD2(end, digits, places), "", end, 1};
    // A value whose integer digits would run past the column (1E+11 and more, as a width over a Q near
    // 1E+30) goes to thousands, millions, ... as a large intensity does; the larger magnitude decides.
    const auto wide = [digits](const std::string& t) { return t.size() > static_cast<size_t>(digits) + 1; };
    if (wide(p.start) || wide(p.end))
        return inThousands(start, end, std::max(std::fabs(start), std::fabs(end)) / 1000.0, places);
    return p;
}

} // namespace

Scaled scaleFirst(float start, float end, int16_t places) {
    if (!(start >= 1000 || end >= 1000)) return plain(start, end, 10, places);
    // The larger value decides (the shown values: the intensity is never converted).
    return inThousands(start, end, (end > start ? end : start) / 1000.0, places);
}

Scaled scaleOther(float start, float end) {
    const bool small = (start > 0 && start < 0.01f) || (end > 0 && end < 0.01f);
    if (!small) return plain(start, end, 10, 3);
    // The smaller value decides, taken as shown (after a unit conversion), so that the exponent suits the
    // numbers written.
    double m = (end < start ? end : start) * 1000.0;
    double s = start * 1000.0, e = end * 1000.0, factor = 1e3;
    int n = 1;
    while (m > 0 && m < 1 && n < kMaxSteps) {
        ++n;
        m *= 1000;
        s *= 1000;
        e *= 1000;
        factor *= 1000;
    }
    return withExponent(s, e, factor, -3 * n, 3);
}

Scaled scaleBackground(float start, float end, bool first) {
    if (first && (std::fabs(start) < 0.1f || std::fabs(end) < 0.1f))
        return {FD2(1000 * start, 9, 1) + "E-3", FD2(1000 * end, 10, 2) + "E-3", "", end, 1};
    return plain(start, end, 10, 2);
}

Feedback feedback(double value, bool first) {
    const int32_t places = first && std::fabs(value) < 1 ? 7 : 3;
    const auto v = static_cast<float>(value);
    const float third = static_cast<float>(value / 3), triple = static_cast<float>(3 * value);
    // The next fit reads these boxes: each text reads back as the single it stands for.
    return {FD2exact(v, 10, places), FD2exact(std::min(third, triple), 10, places),
            FD2exact(std::max(third, triple), 10, places)};
}

} // namespace rtext
