/*
 * Finds the program directory, derives the window scale and font heights from the screen, and
 * picks an unused history name. windowScale only calculates; takeWindowScale feeds it the screen's
 * metrics and copies the result into the shared state g. nameRunHistory joins its paths to
 * g.CurrentDir, which must already be set and end in a separator.
 */
#include "app/startup.h"

#include <cmath>
#include <filesystem>

#include <QCoreApplication>

#include "app/logs.h"
#include "platform/forms/screen.h"
#include "state/program_state.h"

namespace {
std::string& programDirectoryOverride() {
    static std::string dir;
    return dir;
}
} // namespace

void setProgramDirectory(const std::string& dir) {
    programDirectoryOverride() = dir;
}

// Qt knows the executable's folder only once the application object exists; before that the
// working directory stands in.
std::string programDirectory() {
    if (!programDirectoryOverride().empty()) return programDirectoryOverride();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString();
    return std::filesystem::current_path().string();
}

WindowScale windowScale(int screenHeightTwips, int twipsPerPixelX) {
    WindowScale s{};
    s.form3ratio = std::min(static_cast<float>(screenHeightTwips) / 16200.0f, 1.0f);
    s.screenratio = 12.0f / static_cast<float>(twipsPerPixelX);
    // Each product is formed in single precision in this order, then cut to the integer below it.
    auto height = [&](float points) {
        const float product = s.form3ratio * points * s.screenratio;
        return static_cast<int16_t>(std::floor(product));
    };
    // With 15 twips per pixel and a height of 16200 twips, the factors are 1 and 0.8: 5.6, 8.8 and
    // 11.2 are cut to 5, 8 and 11.
    s.fonth_small = height(7.0f);
    s.fonth_normal = height(11.0f);
    s.fonth_large = height(14.0f);
    return s;
}

WindowScale takeWindowScale() {
    const forms::ScreenMetrics screen = forms::Screen();
    const WindowScale scale = windowScale(screen.heightTwips, screen.twipsPerPixelX);
    g.form3ratio = scale.form3ratio;
    g.screenratio = scale.screenratio;
    g.fonth_small = scale.fonth_small;
    g.fonth_normal = scale.fonth_normal;
    g.fonth_large = scale.fonth_large;
    return scale;
}

void nameRunHistory() {
    timeStamp();
    std::string name = g.histoName;
    const std::string stem = name.substr(0, name.size() - 4);
    // Each try starts from the stem, so suffixes do not pile up: _2, then _3.
    for (int k = 2; std::filesystem::exists(g.CurrentDir + "tmp/" + name); ++k)
        name = stem + "_" + std::to_string(k) + ".txt";
    g.histoName = name;
    g.histoRunName = name;
    g.histoPath = g.CurrentDir + "tmp/" + name;
    g.fastPath = g.CurrentDir + "datv/FastStart.txt";
}
