#include "masking/fhole.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "app/history.h"
#include "app/logs.h"
#include "app/utilities.h"
#include "graphics/graph_renderer.h"
#include "graphics/map_layout.h"
#include "graphics/map_renderer.h"
#include "masking/ffilter.h"
#include "masking/removed_pixels.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"

namespace {

const char* const kNewLine = "\n\r";
constexpr std::size_t kMaxHoleFile = 64 * 1024; // one short line is expected
constexpr int kSlots = 10;
constexpr int kMaxPoints = 6; // values 2 to 13 of a row

// Shape codes.
constexpr int16_t kCircle = 1, kRectangle = 2, kEllipse = 3, kOblique = 4, kSingle = 10;

struct Shape {
    const char* text;
    int16_t code, points;
};
// The shapes the list offers, in list order (its fifth entry is empty).
constexpr Shape kShapes[] = {{"single_pixel", kSingle, 1},
                             {"circle", kCircle, 2},
                             {"rectangle", kRectangle, 2},
                             {"ellipse", kEllipse, 3}};

const Shape* shapeOf(const std::string& text) {
    for (const Shape& s : kShapes)
        if (text == s.text) return &s;
    return nullptr;
}

// The prompt for point p of a shape: typed, then clicked.
struct Prompt {
    int16_t code, point;
    const char *typed, *clicked;
};
constexpr Prompt kPrompts[] = {
    {kSingle, 1, "Enter the pixel coordinates", "Click the pixel"},
    {kCircle, 1, "Enter the centre coordinates", "Click on the centre"},
    {kCircle, 2, "Enter a circle border pixel coordinates", "Click on the circle border"},
    {kRectangle, 1, "Enter the lower left corner coordinates", "Click on the lower left corner"},
    {kRectangle, 2, "Enter the higher right corner coordinates", "Click on the higher right corner"},
    {kEllipse, 1, "Enter the centre coordinates", "Click on the centre"},
    {kEllipse, 2, "Enter the long axis end coordinates ", "Click on the long axis end"},
    {kEllipse, 3, "Enter the short axis end coordinates ", "Click on the short axis end"},
};

std::string promptFor(int16_t code, int16_t point, bool typed) {
    for (const Prompt& p : kPrompts)
        if (p.code == code && p.point == point) return typed ? p.typed : p.clicked;
    return "";
}

void log(const std::string& text) {
    g.istat = writeLog(text);
}

// Value v (1..20) of hole slot h (1..10).
int16_t& hole(int h, int v) {
    return g.holeTab((h - 1) + (v - 1) * 10);
}

bool slotInRange(int h) {
    return h >= 1 && h <= kSlots;
}

bool mouseMode() {
    return g.holeMode == "M";
}

int32_t nearest(double v) {
    const double r = std::nearbyint(v);
    return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// A scan box clamped to the detector; it may be empty (first above last).
void setScanBox(int h, double xmin, double xmax, double ymin, double ymax) {
    const double nx = g.nx, ny = g.ny;
    g.holeScanBox(h, 1) = static_cast<int16_t>(std::clamp(std::max(xmin, 1.0), -32768.0, 32767.0));
    g.holeScanBox(h, 2) = static_cast<int16_t>(std::clamp(std::min(xmax, nx), -32768.0, 32767.0));
    g.holeScanBox(h, 3) = static_cast<int16_t>(std::clamp(std::max(ymin, 1.0), -32768.0, 32767.0));
    g.holeScanBox(h, 4) = static_cast<int16_t>(std::clamp(std::min(ymax, ny), -32768.0, 32767.0));
}

void emptyScanBox(int h) {
    g.holeScanBox(h, 1) = 1;
    g.holeScanBox(h, 2) = 0;
    g.holeScanBox(h, 3) = 1;
    g.holeScanBox(h, 4) = 0;
}

void removeCell(int32_t x, int32_t y, int16_t file) {
    removePixel(pixelIndex(static_cast<int16_t>(x), static_cast<int16_t>(y), file));
}

// The cells of slot k's scan box (clamped again: the detector may have changed since) that its shape
// test accepts, removed from file `file`.
void removeHoleCells(int k, int16_t file) {
    const int32_t xmin = std::max<int32_t>(g.holeScanBox(k, 1), 1);
    const int32_t xmax = std::min<int32_t>(g.holeScanBox(k, 2), g.nx);
    const int32_t ymin = std::max<int32_t>(g.holeScanBox(k, 3), 1);
    const int32_t ymax = std::min<int32_t>(g.holeScanBox(k, 4), g.ny);
    switch (hole(k, 1)) {
    case kCircle:
    case kEllipse: {
        const float cx = g.holeParam(k, 1), cy = g.holeParam(k, 2), r1 = g.holeParam(k, 3),
                    r2 = g.holeParam(k, 4), theta = g.holeParam(k, 5);
        if (r1 == 0 || r2 == 0) return;
        const float c = std::cos(theta), s = std::sin(theta);
        for (int32_t x = xmin; x <= xmax; ++x)
            for (int32_t y = ymin; y <= ymax; ++y) {
                const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
                const float u = dx * c + dy * s, v = dx * s - dy * c;
                if ((u / r1) * (u / r1) + (v / r2) * (v / r2) < 1.0f) removeCell(x, y, file);
            }
        return;
    }
    case kSingle:
        // The point itself, moved onto the first column or row when it lies before it.
        if (xmin <= g.nx && ymin <= g.ny) removeCell(xmin, ymin, file);
        return;
    case kRectangle: {
        const float x1 = g.holeParam(k, 1), y1 = g.holeParam(k, 2), x2 = g.holeParam(k, 5),
                    y2 = g.holeParam(k, 6);
        for (int32_t x = xmin; x <= xmax; ++x)
            for (int32_t y = ymin; y <= ymax; ++y)
                if (x1 <= x && x <= x2 && y1 <= y && y <= y2) removeCell(x, y, file);
        return;
    }
    case kOblique: {
        const float px1 = hole(k, 2), py1 = hole(k, 3), px2 = hole(k, 4), py2 = hole(k, 5);
        if (px2 == px1) return;
        const float m = (py2 - py1) / (px2 - px1);
        const float c1x = g.holeParam(k, 1), c1y = g.holeParam(k, 2), c3x = g.holeParam(k, 5),
                    c3y = g.holeParam(k, 6);
        for (int32_t x = xmin; x <= xmax; ++x)
            for (int32_t y = ymin; y <= ymax; ++y) {
                const float fx = static_cast<float>(x), fy = static_cast<float>(y);
                if (fy - c1y >= m * (fx - c1x) && fy - c3y <= m * (fx - c3x) &&
                    (fx - c1x) + m * (fy - c1y) > 0 && (fx - c3x) + m * (fy - c3y) < 0)
                    removeCell(x, y, file);
            }
        return;
    }
    default:
        return;
    }
}

// The window when it is loaded; nothing is loaded for it.
FHole* loadedWindow() {
    return forms::isLoaded<FHole>() ? &forms::form<FHole>() : nullptr;
}

void selectWhole(forms::TextBox& box) {
    box.SetFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(box.widget())) edit->selectAll();
}

// Point p from its pair of boxes into ixCell and iyCell; false (with a message) for a text that is no
// whole number of cells.
bool readTypedPoint(int p) {
    FHole& w = forms::form<FHole>();
    for (int q = 1; q <= 3; ++q)
        for (forms::TextBox* box : {&w.xBox(q), &w.yBox(q)})
            if (box->Text().empty()) box->Text("0");
    const int pair = std::min(p, 3);
    int16_t xy[2] = {0, 0};
    forms::TextBox* boxes[2] = {&w.xBox(pair), &w.yBox(pair)};
    for (int i = 0; i < 2; ++i) {
        const std::string text = boxes[i]->Text();
        const auto v = recordNumber(text); // the number form every box takes
        const double r = v ? std::nearbyint(*v) : 0.0;
        if (!v || !(r >= -32768.0 && r <= 32767.0)) {
            forms::MsgBox("Not a valid pixel coordinate:  " + text + kNewLine +
                          "Please type a whole number of cells.");
            selectWhole(*boxes[i]);
            return false;
        }
        xy[i] = static_cast<int16_t>(r);
    }
    g.ixCell = xy[0];
    g.iyCell = xy[1];
    if (g.ixCell < 0 || g.iyCell < 0) forms::MsgBox("Not a valid pixel coordinates");
    return true;
}

history::HoleRecord currentRecord() {
    history::HoleRecord r;
    r.shape = g.holeShape;
    r.index = g.isha;
    r.points = g.holeNpt(g.isha);
    for (int v = 1; v <= 20; ++v) r.values[static_cast<size_t>(v - 1)] = hole(g.isha, v);
    return r;
}

// The history file of this start and, with `holeFile`, datv/Hole.txt, which the "Go" button reads back.
void recordHole(bool holeFile) {
    const history::Lines lines = history::holeRecord(currentRecord());
    if (!history::appendRecord(lines)) log("In CRemPixOK_f  the history file did not take the Hole record");
    if (!holeFile) return;
    const std::string path = g.CurrentDir + "datv/Hole.txt";
    if (!textio::isWritablePath(path) || !textio::writeLines(path, {lines[1]}))
        log("In CRemPixOK_f  " + path + " could not be written");
}

// The map, the filter and the graph after the maps changed.
void showChangedMaps() {
    if (g.idimf != 1) g.istat = DRAWMAP();
    g.istat = forms::form<FFilter>().FCOK_f();
    if (g.xmax != 0) g.lstat = DRAWGRAPH();
}

// A rectangle whose second corner lies left of or below the first would remove no cell: the user is told
// which corner comes first and enters the rectangle again; nothing is applied or recorded. A replayed line
// keeps its corners as they are, so that a stored history replays as it did.
bool refuseReversedRectangle(int h) {
    const int16_t x1 = hole(h, 2), y1 = hole(h, 3), x2 = hole(h, 4), y2 = hole(h, 5);
    if (hole(h, 1) != kRectangle || (x2 >= x1 && y2 >= y1)) return false;
    forms::MsgBox("This rectangle removes no cell: its corners are (" + plainText(x1) + ", " + plainText(y1) +
                  ") then (" + plainText(x2) + ", " + plainText(y2) + ")." + kNewLine +
                  "Give its lower left corner first, then its upper right corner.");
    for (int v = 2; v <= 19; ++v) hole(h, v) = 0;
    g.ipthole = 1;
    g.lstat = FHole_f();
    forms::form<FHole>().Show();
    return true;
}

void completeHole(bool pointsTaken) {
    const int h = g.isha;
    if (pointsTaken) {
        const int values = hole(h, 1) == kSingle ? 4 : 2 * std::min<int>(g.holeNpt(h), kMaxPoints);
        for (int v = 2; v <= 19; ++v)
            hole(h, v) = v - 1 <= values ? static_cast<int16_t>(nearest(g.holePts(v - 1))) : int16_t{0};
        if (refuseReversedRectangle(h)) return;
    }
    // Nothing waits for a point any more, whichever hole was in progress.
    g.holeInProgress = 0;
    g.holeMouse = 0;
    if (FHole* w = loadedWindow()) {
        w->CRemPixOK.Visible(false);
        w->Ccancel.Visible(false);
        w->Hide();
    }
    for (int32_t f = 1; f <= g.ndlu; ++f) gmenuhol2(static_cast<int16_t>(std::min<int32_t>(f, 32767)));
    menuhol3(0, g.ndlu);
    log("In CRemPixOK_f  hole " + plainText(h) + " " + g.holeShape + " applied, " + plainText(g.nremoved) +
        " removed pixels kept");
    showChangedMaps();
    // "Go" takes the hole out of datv/Hole.txt: it changes the maps as any hole does, so the history
    // keeps it, but the file stays as it is.
    recordHole(g.bHoleGo != 1);
}

// Every removed cell back, the series emptied, the map and filter again, and the restore recorded.
void restoreHoles() {
    if (stopForUncorrectedData()) return;
    menuhole();
    if (g.idimf != 1) g.istat = DRAWMAP();
    g.holeTab.fill(0);
    g.isha = 0;
    g.istat = forms::form<FFilter>().FCOK_f();
    if (g.xmax != 0) g.lstat = DRAWGRAPH();
    history::appendRecord(history::holeRecord(history::restoreRecord(g.holeNpt(1))));
}

// A "Hole" line of the history file or of datv/Hole.txt.
int16_t applyHoleLine(const std::string& line, bool go) {
    // Maps not corrected yet are cut by no hole: nothing of the line is taken.
    if (stopForUncorrectedData()) return 1;
    const auto r = history::parseHoleLine(line);
    if (!r || (!r->isRestore() && (r->points < 0 || r->points > kMaxPoints))) {
        log("Hole line ignored (23 fields, a slot 1 to 10 and at most 6 points expected): " + line);
        return 1;
    }
    if (r->isRestore()) {
        restoreHoles();
        return 0;
    }
    g.holeShape = r->shape;
    g.isha = r->index;
    g.holeNpt(g.isha) = r->points;
    g.ipthole = static_cast<int16_t>(r->points + 1);
    for (int v = 1; v <= 20; ++v) hole(g.isha, v) = r->values[static_cast<size_t>(v - 1)];
    if (go) g.holeMode = "M";
    g.lstat = CRemPixOK_f();
    return 0;
}

} // namespace

std::string holeShapeName(int16_t code) {
    for (const Shape& s : kShapes)
        if (s.code == code) return s.text;
    return "";
}

std::optional<std::string> holeBeyondMap(const history::HoleRecord& r, int32_t nx, int32_t ny) {
    if (r.isRestore() || nx <= 0 || ny <= 0) return std::nullopt;
    const auto v = [&r](int i) { return static_cast<double>(r.values[static_cast<size_t>(i)]); };
    const int16_t code = r.values[0];
    // Where the hole's cells can lie: values 2 onward hold its points, x then y.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    switch (code) {
    case kCircle:
    case kEllipse: {
        const double r1 = std::hypot(v(3) - v(1), v(4) - v(2));
        xmin = v(1) - r1;
        xmax = v(1) + r1;
        ymin = v(2) - r1;
        ymax = v(2) + r1;
        break;
    }
    case kSingle:
        // A cell before the first column or row is taken as the first one.
        xmin = xmax = std::max(v(1), 1.0);
        ymin = ymax = std::max(v(2), 1.0);
        break;
    case kRectangle:
    case kOblique: {
        const int points = code == kRectangle ? 2 : 3;
        xmin = ymin = 1e9;
        xmax = ymax = -1e9;
        for (int p = 0; p < points; ++p) {
            xmin = std::min(xmin, v(1 + 2 * p));
            xmax = std::max(xmax, v(1 + 2 * p));
            ymin = std::min(ymin, v(2 + 2 * p));
            ymax = std::max(ymax, v(2 + 2 * p));
        }
        break;
    }
    default:
        return std::nullopt;
    }
    if (xmax >= 1 && xmin <= nx && ymax >= 1 && ymin <= ny) return std::nullopt;
    const auto whole = [](double d) { return plainText(nearest(d)); };
    const std::string name = holeShapeName(code);
    return "the hole " + (name.empty() ? r.shape : name) + " of columns " + whole(xmin) + " to " +
           whole(xmax) + " and rows " + whole(ymin) + " to " + whole(ymax) + " lies beyond the " +
           plainText(nx) + " x " + plainText(ny) + " map: it removes no cell";
}

FHole::FHole() : forms::Form("FHole") {
    Caption("Form2");
    // Low on the left, over the graph: the map stays free for the points clicked on it.
    setGeometryTwips(600, 8400, 7800, 3900);

    CRestRemPix.Caption("Restore removed pixels");
    CRestRemPix.Move(240, 240, 2535, 495);
    CRemPixC.Move(240, 960, 2535, 615);
    CRemPixM.Move(240, 1800, 2535, 615);
    LRempix0.Caption("Select the hole shape");
    LRempix0.Move(3120, 240, 2535, 255);
    ComboRemPix.Move(3120, 520, 2535, 315);
    LRemPix.Move(3120, 1000, 4440, 255);
    const int rows[] = {1340, 1760, 2180};
    for (int p = 1; p <= 3; ++p) {
        const int top = rows[p - 1];
        forms::Label* labels[] = {&LRemPixX1, &LRempixX2, &LRemPixX3};
        forms::Label* ylabels[] = {&LRemPixY1, &LRemPixY2, &LRemPixY3};
        labels[p - 1]->Caption("X=");
        labels[p - 1]->Move(3120, top + 30, 375, 255);
        xBox(p).Move(3540, top, 1000, 315);
        ylabels[p - 1]->Caption("Y=");
        ylabels[p - 1]->Move(4740, top + 30, 375, 255);
        yBox(p).Move(5160, top, 1000, 315);
    }
    CRemPixOK.Caption("OK");
    CRemPixOK.Move(3120, 2700, 1215, 435);
    Ccancel.Caption("Cancel");
    Ccancel.Move(4560, 2700, 1215, 435);

    CRestRemPix.onClick = [this] { CRestRemPix_Click(); };
    CRemPixC.onClick = [this] { CRemPixC_Click(); };
    CRemPixM.onClick = [this] { CRemPixM_Click(); };
    ComboRemPix.onClick = [this] { ComboRemPix_Click(); };
    CRemPixOK.onClick = [this] { CRemPixOK_Click(); };
    Ccancel.onClick = [this] { Ccancel_Click(); };
    for (int p = 1; p <= 3; ++p) {
        xBox(p).onKeyPress = [this, p](int& key) { TRemPixX_KeyPress(p, key); };
        yBox(p).onKeyPress = [this, p](int& key) { TRemPixY_KeyPress(p, key); };
    }
}

forms::TextBox& FHole::xBox(int p) {
    return p <= 1 ? TRemPixX1 : p == 2 ? TRemPixX2 : TRemPixX3;
}

forms::TextBox& FHole::yBox(int p) {
    return p <= 1 ? TRemPixY1 : p == 2 ? TRemPixY2 : TRemPixY3;
}

void FHole::showPair(int p, bool visible) {
    forms::Label* xLabels[] = {&LRemPixX1, &LRempixX2, &LRemPixX3};
    forms::Label* yLabels[] = {&LRemPixY1, &LRemPixY2, &LRemPixY3};
    xLabels[p - 1]->Visible(visible);
    yLabels[p - 1]->Visible(visible);
    xBox(p).Visible(visible);
    yBox(p).Visible(visible);
}

void FHole::Form_Load() {
    CRemPixC.Caption(std::string("Remove pixels") + kNewLine + "using coordinates");
    CRemPixM.Caption(std::string("Remove pixels") + kNewLine + "using mouse");
    ComboRemPix.Clear();
    for (const Shape& s : kShapes) ComboRemPix.AddItem(s.text);
    ComboRemPix.AddItem("");
    LRempix0.Visible(false);
    ComboRemPix.Visible(false);
    LRemPix.Visible(false);
    for (int p = 1; p <= 3; ++p) showPair(p, false);
    CRemPixOK.Visible(false);
    Ccancel.Visible(false);
}

void FHole::form_load() {
    Form_Load();
    Show();
}

void FHole::CRemPixC_Click() {
    g.ipthole = 0;
    g.holeMode = "C";
    g.holeMouse = 0;
    LRempix0.Visible(true);
    ComboRemPix.ListIndex(-1);
    ComboRemPix.Visible(true);
}

void FHole::CRemPixM_Click() {
    g.ipthole = 0;
    g.holeMode = "M";
    g.holeMouse = 0;
    // Points come from the map now: the typed entry goes.
    for (int p = 1; p <= 3; ++p) showPair(p, false);
    CRemPixOK.Visible(false);
    Ccancel.Visible(false);
    LRempix0.Visible(true);
    ComboRemPix.ListIndex(-1);
    ComboRemPix.Visible(true);
}

void FHole::ComboRemPix_Click() {
    newHoleShape(ComboRemPix.Text());
}

void FHole::CRemPixOK_Click() {
    // Only a typed hole waiting for its next point takes one.
    if (g.holeInProgress != 1 || mouseMode()) return;
    g.lstat = CRemPixOK_f();
}

void FHole::TRemPixX_KeyPress(int point, int& key) {
    if (key != 13) return;
    key = 0;
    selectWhole(yBox(point));
}

void FHole::TRemPixY_KeyPress(int point, int& key) {
    if (key != 13) return;
    key = 0;
    CRemPixOK_Click();
}

void FHole::Ccancel_Click() {
    Hide();
}

void FHole::CRestRemPix_Click() {
    restoreHoles();
}

void newHoleShape(const std::string& shape) {
    // A slot whose hole was never completed (or whose choice was empty) is taken again.
    const bool reuse = slotInRange(g.isha) && (g.holeInProgress == 1 || hole(g.isha, 1) == 0);
    if (!reuse && g.isha >= kSlots) {
        g.holeMouse = 0;
        g.holeInProgress = 0;
        forms::MsgBox(std::string("The series already holds 10 holes: no more can be added.") + kNewLine +
                      "Restore the removed pixels to start a new series.");
        return;
    }
    if (!reuse) g.isha = static_cast<int16_t>(std::max<int16_t>(g.isha, 0) + 1);
    for (int v = 1; v <= 20; ++v) hole(g.isha, v) = 0;
    emptyScanBox(g.isha); // removes nothing until the hole is complete
    g.holeShape = shape;
    g.ipthole = 1;
    g.holeInProgress = 1;
    g.lstat = FHole_f();
}

int32_t FHole_f() {
    g.holeMouse = 0;
    if (!slotInRange(g.isha)) return 0;
    const Shape* s = shapeOf(g.holeShape);
    if (!s) {
        hole(g.isha, 1) = 0;
        g.holeInProgress = 0;
        forms::MsgBox("no shape selected");
        return 0;
    }
    hole(g.isha, 1) = s->code;
    g.holeNpt(g.isha) = s->points;
    FHole& w = forms::form<FHole>();
    w.LRemPix.Caption(promptFor(s->code, g.ipthole, !mouseMode()));
    if (mouseMode()) {
        g.holeMouse = 1;
        w.LRemPix.Visible(true);
        return 0;
    }
    w.CRemPixOK.Visible(true);
    w.Ccancel.Visible(true);
    w.LRemPix.Visible(true);
    for (int p = 1; p <= 3; ++p) {
        if (p <= g.ipthole) w.showPair(p, true);
        if (p > s->points) w.showPair(p, false);
    }
    selectWhole(w.xBox(std::clamp<int>(g.ipthole, 1, 3)));
    return 0;
}

int32_t CRemPixOK_f() {
    // Maps not corrected yet are not cut: the point is not taken, and the hole waits for the correction.
    if (stopForUncorrectedData()) return 1;
    const bool slot = slotInRange(g.isha);
    bool taken = false;
    if (g.ipthole >= 1 && g.bHoleGo == 0 && slot && g.ipthole <= g.holeNpt(g.isha) &&
        g.ipthole <= kMaxPoints) {
        const int p = g.ipthole;
        if (!mouseMode() && !readTypedPoint(p)) return 1;
        g.holePts(2 * p - 1) = g.ixCell;
        g.holePts(2 * p) = g.iyCell;
        if (hole(g.isha, 1) == kSingle) {
            g.holePts(3) = g.ixCell;
            g.holePts(4) = g.iyCell;
        }
        g.holeMouse = 0;
        taken = true;
    }
    if (g.ipthole < 32767) ++g.ipthole;
    if (!slot) return 0;
    if (g.ipthole > g.holeNpt(g.isha)) {
        completeHole(taken);
    } else {
        g.lstat = FHole_f();
        forms::form<FHole>().Show();
    }
    return 0;
}

int32_t gmenuhol2(int16_t f) {
    const int h = g.isha;
    if (!slotInRange(h)) return 0;
    const int16_t code = hole(h, 1);
    const float x1 = hole(h, 2), y1 = hole(h, 3), x2 = hole(h, 4), y2 = hole(h, 5), x3 = hole(h, 6),
                y3 = hole(h, 7);
    for (int v = 1; v <= 12; ++v) g.holeParam(h, v) = 0;
    emptyScanBox(h);
    float corners[8] = {};
    switch (code) {
    case kCircle:
    case kEllipse: {
        const float r1 = std::hypot(x2 - x1, y2 - y1);
        float r2 = r1, theta = 0;
        if (code == kEllipse) {
            theta = x2 == x1 ? std::numbers::pi_v<float> / 2 : std::atan((y2 - y1) / (x2 - x1));
            // The distance from the third point to the long axis.
            r2 = r1 == 0 ? 0.0f : std::fabs((x2 - x1) * (y1 - y3) - (x1 - x3) * (y2 - y1)) / r1;
        }
        const float p[] = {x1, y1, r1, r2, theta};
        for (int v = 1; v <= 5; ++v) g.holeParam(h, v) = p[v - 1];
        setScanBox(h, std::nearbyint(x1 - r1), std::nearbyint(x1 + r1 + 1), std::nearbyint(y1 - r1),
                   std::nearbyint(y1 + r1 + 1));
        break;
    }
    case kRectangle:
    case kSingle: {
        const float c[] = {x1, y1, x2, y1, x2, y2, x1, y2};
        std::copy(std::begin(c), std::end(c), corners);
        setScanBox(h, x1, x2 + 1.0, y1, y2 + 1.0);
        break;
    }
    case kOblique: {
        // The feet of the perpendiculars from the third point and from the first onto the sides along
        // the first one.
        const float dx = x2 - x1, dy = y2 - y1, d2 = dx * dx + dy * dy;
        const float t3 = d2 == 0 ? 0.0f : ((x3 - x1) * dx + (y3 - y1) * dy) / d2;
        const float t1 = d2 == 0 ? 0.0f : ((x1 - x3) * dx + (y1 - y3) * dy) / d2;
        const float c[] = {x1, y1, x1 + t3 * dx, y1 + t3 * dy, x3, y3, x3 + t1 * dx, y3 + t1 * dy};
        std::copy(std::begin(c), std::end(c), corners);
        double xs[4], ys[4];
        for (int i = 0; i < 4; ++i) {
            xs[i] = std::nearbyint(c[2 * i]);
            ys[i] = std::nearbyint(c[2 * i + 1]);
        }
        setScanBox(h, *std::min_element(xs, xs + 4) - 1, *std::max_element(xs, xs + 4) + 1,
                   *std::min_element(ys, ys + 4) - 1, *std::max_element(ys, ys + 4) + 1);
        break;
    }
    default:
        break;
    }
    if (code == kRectangle || code == kSingle || code == kOblique)
        for (int v = 1; v <= 8; ++v) g.holeParam(h, v) = corners[v - 1];
    // The corners the oblique rectangle filter is outlined on, their rows counted down from the top of
    // the image as that outline reads them.
    for (int k = 0; k < 4; ++k) {
        const bool kept = code == kRectangle || code == kOblique;
        g.obliqueTab(h, 2 * k + 1) = kept ? corners[2 * k] : 0.0f;
        g.obliqueTab(h, 2 * k + 2) = kept ? corners[2 * k + 1] - static_cast<float>(g.ny) : 0.0f;
    }

    // The outline stays on the map until it is drawn again; there are panels for 16 files.
    if ((code == kRectangle || code == kOblique) && f >= 1 && f <= 16) {
        auto X = [&](float x) { return nearest((x - 0.5) * g.dc + g.tr(1, f)); };
        auto Y = [&](float y) { return nearest((g.ny - y + 0.5) * g.dc + g.tr(4, f)); };
        g.istat = mapRectangle(X(corners[0]), Y(corners[1]), X(corners[4]), Y(corners[5]));
    }
    hole(h, 20) = f;
    return 0;
}

int32_t menuhol3(int16_t f, int32_t n) {
    const int32_t first = f == 0 ? 1 : f, last = f == 0 ? n : f;
    g.holesMaps = g.mapsCorrected;
    const int64_t perFile = static_cast<int64_t>(g.nx) * g.ny;
    for (int32_t file = std::max(first, 1); file <= last; ++file) {
        // No file beyond the sample stack.
        if (perFile <= 0 || file > 32767 || file * perFile > g.SampleInt.ubound()) break;
        for (int k = 1; k <= kSlots; ++k) {
            if (hole(k, 1) == 0) continue; // an empty slot holds no hole; later ones are still applied
            hole(k, 20) = static_cast<int16_t>(file);
            removeHoleCells(k, static_cast<int16_t>(file));
        }
    }
    return 0;
}

namespace {

void emptySeries() {
    g.istat = resetRemovedPixels();
    g.isha = 0;
    g.obliqueTab.fill(0); // no hole, no corners for the oblique rectangle filter
    g.holeInProgress = 0;
    g.holeMouse = 0;
}

} // namespace

int32_t menuhole() {
    emptySeries();
    if (g.iOldProcess == 0 && g.nseqrank == 0) forms::MsgBox("End of managing holes");
    return 0;
}

void undoHoles() {
    bool made = g.isha > 0 || g.holeInProgress != 0;
    for (long i = g.holeTab.lbound(); i <= g.holeTab.ubound() && !made; ++i) made = g.holeTab(i) != 0;
    emptySeries();
    g.holeTab.fill(0);
    if (made) history::appendRecord(history::holeRecord(history::restoreRecord(g.holeNpt(1))));
}

void holeMapClick(int16_t cellX, int16_t cellY) {
    if (g.holeMouse != 1) return;
    g.ixCell = static_cast<int16_t>(std::clamp<int32_t>(cellX, 1, std::max(g.nx, 1)));
    g.iyCell = static_cast<int16_t>(std::clamp<int32_t>(cellY, 1, std::max(g.ny, 1)));
    g.lstat = CRemPixOK_f();
}

int16_t replayHoleRecord(const std::string& line) {
    g.itmhole = 1;
    return applyHoleLine(line, false);
}

int16_t holeGo() {
    g.bHoleGo = 1;
    int16_t status = 0;
    const std::string path = g.CurrentDir + "datv/Hole.txt";
    textio::TextReader in;
    std::string line;
    if (fileExists(path) && in.open(path, kMaxHoleFile) && in.readLine(line)) {
        g.itmhole = 1;
        if (!line.empty()) status = applyHoleLine(line, true);
    }
    g.bHoleGo = 0;
    return status;
}

bool firstHoleCellsRemoved() {
    if (hole(1, 1) != kRectangle && hole(1, 1) != kOblique) return false;
    const int32_t xmin = std::max<int32_t>(g.holeScanBox(1, 1), 1);
    const int32_t xmax = std::min<int32_t>(g.holeScanBox(1, 2), g.nx);
    const int32_t ymin = std::max<int32_t>(g.holeScanBox(1, 3), 1);
    const int32_t ymax = std::min<int32_t>(g.holeScanBox(1, 4), g.ny);
    const long last = std::min({g.SampleInt.ubound(), g.removedMark.ubound(), g.underBeamCatcher.ubound()});
    for (int32_t f = 1; f <= std::min<int32_t>(g.ndlu, 32767); ++f)
        for (int32_t x = xmin; x <= xmax; ++x)
            for (int32_t y = ymin; y <= ymax; ++y) {
                const int32_t i =
                    pixelIndex(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(f));
                if (i < 1 || i > last) return false;
                // The beam catcher's cells stay removed whatever is read.
                if (g.removedMark(i) != 0 && g.underBeamCatcher(i) == 0) return true;
            }
    return false;
}

void openHoleWindow() {
    forms::form<FHole>().form_load();
}
