#include "fit/khi2.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "app/program_reset.h"
#include "app/workers.h"
#include "fit/model_2d.h"
#include "fit/model_entry.h"
#include "masking/curves.h"
#include "masking/distributions.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "platform/vector_registers.h"
#include "state/program_state.h"

namespace {

constexpr double kHuber = 1.345;
constexpr double kBisquareCut = 21.95;
// The first points of a call run on the calling thread and are timed: the rest goes to the threads only
// when it would take long enough for them to pay.
constexpr int32_t kProbe = 256;
// Points per task (at most; fewer when the points are costly, so that every thread gets several tasks),
// and tasks in flight per thread: the trace of the tasks in flight is held in memory.
constexpr int32_t kChunk = 2048;
constexpr int32_t kMinChunk = 32;
constexpr int32_t kTasksPerThread = 8;
constexpr int32_t kSlotsPerThread = 4;
// The trace stops its lines per pixel once it passes this size; its summary lines go on.
constexpr uintmax_t kTraceCap = uintmax_t{64} * 1024 * 1024;

// Whether pixel-list entry j counts in a khi2.
bool counted(const ProgramState& s, int32_t j) {
    return khi2CountsPixel(s.varPix(j), static_cast<float>(s.ixPix(j)), s.aPix(j));
}

// The terms of the points a task used, in index order, its trace lines and its last point used.
struct ChunkResult {
    std::vector<double> terms;
    std::string trace;
    bool used = false;
    double A1 = 0, A2 = 0, acop = 0, arg = 0, arg2 = 0, den = 0;
    int16_t file = 0; // of the last point used
};

// Each data file's set-up, kept from call to call so that its table of cell rays is worked out once per
// geometry and then only read by every task. Slot f is file f; slot 0 is unused.
std::vector<model2d::Setup>& keptSetups() {
    static std::vector<model2d::Setup> kept;
    return kept;
}
std::atomic<bool> cellRaysKept{true};

// The pixels a khi2 counts: how many, the last one (the last point used, whatever the model gives there),
// the files they name and the largest cell indexes, and whether every one names a data file from 1 up.
struct CountedPixels {
    ChunkResult last;
    int32_t n = 0;
    int16_t files = 0;
    double nx = 0, ny = 0;
    bool filesFromOne = true;
};
CountedPixels countedPixels() {
    const ProgramState& s = g;
    const float perFile = static_cast<float>(s.npixfile);
    CountedPixels c;
    for (int32_t j = 1; j <= s.icomax; ++j) {
        if (!counted(s, j)) continue;
        const double a1 = static_cast<float>(s.ixPix(j)), a2 = static_cast<float>(s.iyPix(j));
        const int16_t file = khi2PixelFile(s.absPix(j), perFile);
        if (file < 1) c.filesFromOne = false;
        ++c.n;
        c.files = std::max(c.files, file);
        c.nx = std::max(c.nx, a1);
        c.ny = std::max(c.ny, a2);
        c.last.used = true;
        c.last.A1 = a1;
        c.last.A2 = a2;
        c.last.file = file;
    }
    return c;
}

// Sets up every file that a counted pixel names, from the program state as it stands, with the rays of
// every cell up to the largest pixel indexes used where they hold. Gives the number of files set up.
int16_t setUpPixelFiles(const CountedPixels& pixels) {
    const ProgramState& s = g;
    const int16_t files = pixels.files;
    std::vector<model2d::Setup>& setups = keptSetups();
    if (setups.size() < static_cast<size_t>(files) + 1) setups.resize(static_cast<size_t>(files) + 1);
    for (int16_t f = 1; f <= files; ++f)
        model2d::buildSetupWithCells(setups[static_cast<size_t>(f)], s, f, static_cast<int>(pixels.nx),
                                     static_cast<int>(pixels.ny), cellRaysKept.load());
    return files;
}

// pmodel's two-dimensional value from the program state alone: the k-resolution sum of the model over
// the kept set-up of the point's file; a file outside those gets its own set-up, built again when the
// file changes. One per task.
class Model2DPoints {
public:
    Model2DPoints(const std::vector<model2d::Setup>& kept, int16_t keptFiles)
        : kept_(kept), keptFiles_(keptFiles) {}
    double operator()(double a1, double a2, int16_t file, double) {
        const ProgramState& s = g;
        const int n = kResolutionPoints(s.ikresol, s.ikresol == 0 ? int16_t{1} : s.npresol, s.icompmod);
        if (file >= 1 && file <= keptFiles_)
            return pmodel2DAt(kept_[static_cast<size_t>(file)], s, n, a1, a2);
        if (file != file_) {
            model2d::buildSetup(setup_, g, file);
            file_ = file;
        }
        return pmodel2DAt(setup_, s, n, a1, a2);
    }

private:
    const std::vector<model2d::Setup>& kept_;
    int16_t keptFiles_ = 0;
    model2d::Setup setup_;
    int16_t file_ = 0;
};

} // namespace

// datv/DebugKhi2.txt for one call, or for a Khi2TraceSession: opened once, written through a buffer, the
// lines per pixel while the file stays within kTraceCap. The call during which the file passes the cap writes
// one line saying that the lines per pixel stop; the summary line of every call goes on. The start-up empties
// the file.
class Khi2Trace {
public:
    explicit Khi2Trace(const std::string& path) {
        out_.openAppend(path);
        size_ = out_.sizeAtOpen();
        belowCap_ = size_ <= kTraceCap;
        pixelLines_ = out_.isOpen() && belowCap_;
    }
    // Whether the lines per pixel are still wanted; read by the threads before they format any.
    bool pixelLines() const { return pixelLines_.load(std::memory_order_relaxed); }
    // Lines per pixel, in index order: up to the line that takes the file past the cap.
    void pixels(std::string_view lines) {
        if (lines.empty() || !pixelLines()) return;
        if (size_ + lines.size() > kTraceCap) {
            const size_t end = lines.find('\n', static_cast<size_t>(kTraceCap - size_));
            lines = lines.substr(0, end == std::string_view::npos ? lines.size() : end + 1);
        }
        write(lines);
    }
    void summary(std::string line) {
        line += "\r\n";
        write(line);
    }

private:
    void write(std::string_view text) {
        out_.print(text);
        size_ += text.size();
        if (belowCap_ && size_ > kTraceCap) {
            belowCap_ = false;
            pixelLines_ = false;
            constexpr std::string_view notice = "DebugKhi2.txt passed 64 MB: no more lines per pixel, the "
                                                "summary line of each khi2 goes on\r\n";
            out_.print(notice);
            size_ += notice.size();
        }
    }
    textio::TextWriter out_;
    uintmax_t size_ = 0;
    bool belowCap_ = true;
    std::atomic<bool> pixelLines_{false};
};

namespace {

int threadsFor(bool threadSafe) {
    if (!threadSafe) return 1;
    if (g.khi2Threads > 0) return g.khi2Threads;
    // Asked once: the system reads its processor files for it, which costs more than a small khi2.
    static const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return cores;
}

// One trace line built in place: the numbers go straight into a buffer, the line into the trace at once.
class Line {
public:
    template <size_t N> void text(const char (&t)[N]) {
        std::memcpy(p_, t, N - 1);
        p_ += N - 1;
    }
    void integer(long long v) { p_ = std::to_chars(p_, end(), v).ptr; }
    // The plain text of a whole-numbered value: its digits, as the general conversion writes it.
    void whole(double v) {
        if (v == std::trunc(v) && std::abs(v) < 1e15)
            integer(static_cast<long long>(v));
        else
            general(v);
    }
    // plainText(roundedTo(v, 2)) without the general conversion: below 1E13 the rounded value has at most
    // 15 significant digits, which that conversion writes exactly, trailing zeros dropped.
    void rounded2(double v) {
        const double cents = std::nearbyint(v * 100);
        if (!(std::abs(cents) < 1e15)) {
            general(roundedTo(v, 2));
            return;
        }
        long long c = static_cast<long long>(cents);
        if (c < 0) {
            *p_++ = '-';
            c = -c;
        }
        integer(c / 100);
        if (c % 100 != 0) {
            *p_++ = '.';
            *p_++ = static_cast<char>('0' + c % 100 / 10);
            if (c % 10 != 0) *p_++ = static_cast<char>('0' + c % 10);
        }
    }
    void appendTo(std::string& out) const { out.append(buf_, static_cast<size_t>(p_ - buf_)); }

private:
    void general(double v) {
        const std::string t = plainText(v);
        std::memcpy(p_, t.data(), t.size());
        p_ += t.size();
    }
    char* end() { return buf_ + sizeof buf_; }
    char buf_[512]; // nine numbers of at most 25 characters and their labels
    char* p_ = buf_;
};

void appendPixelLine(std::string& out, int32_t j, int16_t file, double a1, double a2, double acon,
                     double acop, double arg2, double arg, double den) {
    Line l;
    l.text("kl=");
    l.integer(j);
    l.text("  jfich=");
    l.integer(file);
    l.text("  A1=");
    l.whole(a1);
    l.text("  A2=");
    l.whole(a2);
    l.text("  acon=");
    l.rounded2(acon);
    l.text("  acop=");
    l.rounded2(acop);
    l.text("  arg2=");
    l.rounded2(arg2);
    l.text("  arg=");
    l.rounded2(arg);
    l.text("  den=");
    l.rounded2(den);
    l.text("\r\n");
    l.appendTo(out);
}

// Pixel-list entries first .. last. `model`(A1, A2, file, acon) gives the model value.
template <class Model>
void pixelChunk(int32_t first, int32_t last, RobustRule rule, bool lines, Model& model, ChunkResult& out) {
    const ProgramState& s = g;
    const float perFile = static_cast<float>(s.npixfile);
    int16_t scaleFile = 0; // the file whose factor `scale` holds (files count from 1)
    double scale = 1.0;
    for (int32_t j = first; j <= last; ++j) {
        const int16_t file = khi2PixelFile(s.absPix(j), perFile);
        if (file != scaleFile) {
            scale = khi2FileFactor(s, file);
            scaleFile = file;
        }
        if (!counted(s, j)) continue;
        const double a1 = static_cast<float>(s.ixPix(j));
        const double a2 = static_cast<float>(s.iyPix(j));
        const double acon = s.aPix(j);
        const double acop = model(a1, a2, file, acon);
        double arg = (acop - acon) * scale;
        const double den = s.varPix(j);
        double arg2 = arg * arg / den;
        if (rule == RobustRule::Huber) arg = std::sqrt(arg2);
        arg2 = robustTerm(arg2, rule);
        out.terms.push_back(arg2);
        if (lines) appendPixelLine(out.trace, j, file, a1, a2, acon, acop, arg2, arg, den);
        out.used = true;
        out.A1 = a1;
        out.A2 = a2;
        out.file = file;
        out.acop = acop;
        out.arg = arg;
        out.arg2 = arg2;
        out.den = den;
    }
}

// The curve slots that hold a point to count (abscissa above 0, intensity and error not 0), in order, and
// the file of the last slot that holds a point at all.
struct CurvePoints {
    std::vector<int32_t> slots;
    int16_t lastFile = 0;
};

// Slots 1 .. kSlots1D of a curve array as a plain pointer (element 0 for slot 1).
template <class T> const T* fromSlot1(const Array1<T>& a) {
    if (a.lbound() > 1 || a.ubound() < kSlots1D) throw std::out_of_range("curve slots");
    return a.data() + (1 - a.lbound());
}

CurvePoints curvePoints() {
    const ProgramState& s = g;
    CurvePoints p;
    // Every khi2 scans every slot: through plain pointers, which the stores below cannot move.
    const float* xnt = fromSlot1(s.xnt);
    const float* amt = fromSlot1(s.amt);
    const float* rnt = fromSlot1(s.rnt);
    const int16_t* jfnt = fromSlot1(s.jfnt);
    p.slots.reserve(512);
    // Most slots are empty: blocks of them are passed over at once.
    constexpr int32_t kBlock = 16;
    static_assert(kSlots1D % kBlock == 0);
    for (int32_t b = 0; b < kSlots1D; b += kBlock) {
        bool any = false;
        for (int32_t k = b; k < b + kBlock; ++k) any |= xnt[k] > 0;
        if (!any) continue;
        for (int32_t k = b; k < b + kBlock; ++k) {
            if (!(xnt[k] > 0)) continue;
            p.lastFile = jfnt[k];
            if (khi2CountsCurvePoint(xnt[k], amt[k], rnt[k])) p.slots.push_back(k + 1);
        }
    }
    return p;
}

// Curve points first .. last of `slots` (1-based); jfnt holds the data file of a point (1 for the first
// data file), which the model reads as jfich.
template <class Model>
void curveChunk(const std::vector<int32_t>& slots, int32_t first, int32_t last, const Model& model,
                ChunkResult& out) {
    const ProgramState& s = g;
    for (int32_t k = first; k <= last; ++k) {
        const int32_t i = slots[static_cast<size_t>(k - 1)];
        const int16_t file = s.jfnt(i);
        const double a1 = curvePointAbscissa(s, i);
        const double acop = model(a1, file);
        const double arg = acop - s.amt(i);
        const double den = static_cast<double>(s.rnt(i)) * s.rnt(i);
        const double arg2 = arg * arg / den;
        out.terms.push_back(arg2);
        out.used = true;
        out.A1 = a1;
        out.file = file;
        out.acop = acop;
        out.arg = arg;
        out.arg2 = arg2;
        out.den = den;
    }
}

struct Totals {
    double sum = 0;
    int32_t n = 0;
};

// Takes one task's points in index order: its terms into the sum, its lines into the trace.
void take(const ChunkResult& r, Totals& t, Khi2Trace& trace, ChunkResult& lastUsed) {
    for (double term : r.terms) t.sum += term;
    t.n += static_cast<int32_t>(r.terms.size());
    trace.pixels(r.trace);
    if (r.used) {
        lastUsed.used = true;
        lastUsed.A1 = r.A1;
        lastUsed.A2 = r.A2;
        lastUsed.file = r.file;
        lastUsed.acop = r.acop;
        lastUsed.arg = r.arg;
        lastUsed.arg2 = r.arg2;
        lastUsed.den = r.den;
    }
}

void runChunk(const auto& chunk, int32_t first, int32_t last, ChunkResult& r) {
    r.terms.clear();
    r.trace.clear();
    r.used = false;
    chunk(first, last, r);
}

// Time per point of the last walk's first points, or of the last batch's points, in microseconds: what the
// next evaluations over the same points are expected to take.
double lastPerPoint = 0;

// Runs `chunk`(first, last, result) over the points 1 .. total and adds them up in index order, so that the
// sum is the serial one bit for bit whatever the threads. The first kProbe points run on this thread and are
// timed; the rest runs here too unless it would take g.khi2ThreadsFrom microseconds or more. On the threads,
// the workers fill a ring of task slots and this thread takes the tasks in index order as they are done, so
// that the trace comes out in order while the next tasks run. `lastUsed` gets the last point used.
template <class Chunk>
Totals walk(int32_t total, int threads, const Chunk& chunk, Khi2Trace& trace, ChunkResult& lastUsed) {
    using Clock = std::chrono::steady_clock;
    Totals t;
    // Kept from call to call: a fit calls khi2 many times over the same points, from one thread.
    static std::vector<ChunkResult> slots(1);
    const int32_t probe = std::min(total, kProbe);
    if (probe < 1) return t;
    const Clock::time_point start = Clock::now();
    runChunk(chunk, 1, probe, slots[0]);
    const double perPoint = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / probe;
    lastPerPoint = perPoint;
    take(slots[0], t, trace, lastUsed);
    const int32_t rest = total - probe;
    // Several tasks per thread for an even share, each long enough (20 µs) to outweigh its hand-over.
    const double wanted = std::max(static_cast<double>(rest) / (threads * kTasksPerThread), 20 / perPoint);
    const int32_t size = static_cast<int32_t>(std::clamp(wanted, double{kMinChunk}, double{kChunk}));
    const int32_t chunks = rest > 0 ? (rest + size - 1) / size : 0;
    const int workers = std::min<int32_t>(threads, chunks);
    if (workers <= 1 || perPoint * rest < g.khi2ThreadsFrom) {
        for (int32_t first = probe + 1; first <= total; first += kChunk) {
            runChunk(chunk, first, std::min(total, first + kChunk - 1), slots[0]);
            take(slots[0], t, trace, lastUsed);
        }
        return t;
    }
    auto runTask = [&](int32_t c, ChunkResult& r) {
        const int32_t first = probe + 1 + c * size;
        runChunk(chunk, first, std::min(total, first + size - 1), r);
    };
    const int32_t ring = workers * kSlotsPerThread;
    if (static_cast<int32_t>(slots.size()) < ring) slots.resize(static_cast<size_t>(ring));
    constexpr int32_t kFailed = -1;
    std::vector<std::atomic<int32_t>> done(static_cast<size_t>(ring)); // 1 + the task a slot holds
    std::atomic<int32_t> next{0}, taken{0};
    std::exception_ptr error;
    std::mutex errorLock;
    auto worker = [&] {
        try {
            for (int32_t c = next++; c < chunks; c = next++) {
                // The slot is free once the task a ring before has been taken.
                for (int32_t k = taken.load(); k <= c - ring; k = taken.load()) taken.wait(k);
                if (taken.load() == chunks) return; // given up
                const size_t slot = static_cast<size_t>(c % ring);
                runTask(c, slots[slot]);
                done[slot].store(c + 1);
                done[slot].notify_one();
            }
        } catch (...) {
            {
                std::lock_guard lock(errorLock);
                if (!error) error = std::current_exception();
            }
            next = chunks;
            for (std::atomic<int32_t>& d : done) {
                d.store(kFailed);
                d.notify_one();
            }
        }
    };
    auto release = [&] { // frees any worker still waiting for a slot
        taken.store(chunks);
        taken.notify_all();
    };
    Workers& pool = workerPool();
    pool.start(workers, worker);
    try {
        for (int32_t c = 0; c < chunks; ++c) {
            std::atomic<int32_t>& d = done[static_cast<size_t>(c % ring)];
            int32_t v = d.load();
            for (; v != c + 1 && v != kFailed; v = d.load()) d.wait(v);
            if (v == kFailed) break;
            take(slots[static_cast<size_t>(c % ring)], t, trace, lastUsed);
            taken.store(c + 1);
            taken.notify_all();
        }
    } catch (...) {
        release();
        pool.wait();
        throw;
    }
    release();
    pool.wait();
    if (error) std::rethrow_exception(error);
    return t;
}

// The models leave working variables in the program state (the walk over the slots, the file ratios):
// asking pmodel once more at the last point used leaves them as a walk through pmodel does.
void replayLastPoint(const ChunkResult& last) {
    if (!last.used) return;
    g.A1 = last.A1;
    g.A2 = last.A2;
    g.jfich = g.jfcur = last.file;
    pmodel();
}

void keepLastPoint(const ChunkResult& last) {
    if (!last.used) return;
    g.acop = last.acop;
    g.arg = last.arg;
    g.arg2 = last.arg2;
    g.den = last.den;
}

// The current point is left at the last pixel-list entry visited (its model terms at the last point used).
void leaveCurrentPoint() {
    if (g.icomax < 1) return;
    const int32_t j = g.icomax;
    g.jfich = g.jfcur = khi2PixelFile(g.absPix(j), static_cast<float>(g.npixfile));
    g.A1 = static_cast<float>(g.ixPix(j));
    g.A2 = static_cast<float>(g.iyPix(j));
    g.acon = g.aPix(j);
}

Totals pixelSum(RobustRule rule, Khi2Trace& trace) {
    const PointModel seam = g.khi2Model;
    ChunkResult last;
    auto walkWith = [&](int threads, auto model) {
        return walk(
            g.icomax, threads,
            [&](int32_t first, int32_t end, ChunkResult& r) {
                pixelChunk(first, end, rule, trace.pixelLines(), model, r);
            },
            trace, last);
    };
    Totals t;
    if (seam.value != nullptr) {
        auto model = [f = seam.value](double a1, double a2, int16_t file, double) { return f(a1, a2, file); };
        t = walkWith(threadsFor(seam.threadSafe), model);
    } else if (g.idimfunc == 2) {
        const int16_t files = setUpPixelFiles(countedPixels());
        t = walk(
            g.icomax, threadsFor(true),
            [&](int32_t first, int32_t end, ChunkResult& r) {
                Model2DPoints model(keptSetups(), files);
                pixelChunk(first, end, rule, trace.pixelLines(), model, r);
            },
            trace, last);
        replayLastPoint(last);
    } else {
        // Any other model family: pmodel at the shared current point (it gives 0).
        t = walkWith(1, [](double a1, double a2, int16_t file, double acon) {
            g.A1 = a1;
            g.A2 = a2;
            g.jfich = g.jfcur = file;
            g.acon = acon;
            return pmodel();
        });
    }
    leaveCurrentPoint();
    keepLastPoint(last);
    return t;
}

Totals curveSum(Khi2Trace& trace) {
    const PointModel seam = g.khi2Model;
    const double a2 = g.A2; // not read by one-dimensional models
    // The work is split over the points used, not over the slots.
    const CurvePoints points = curvePoints();
    ChunkResult last;
    Totals t;
    auto walkWith = [&](int threads, const auto& model) {
        return walk(
            static_cast<int32_t>(points.slots.size()), threads,
            [&](int32_t first, int32_t end, ChunkResult& r) {
                curveChunk(points.slots, first, end, model, r);
            },
            trace, last);
    };
    if (seam.value != nullptr) {
        t = walkWith(threadsFor(seam.threadSafe),
                     [f = seam.value, a2](double a1, int16_t file) { return f(a1, a2, file); });
    } else if (g.idimfunc == 1) {
        // The one-dimensional models read the program state only: the points go to every core.
        t = walkWith(threadsFor(true), [](double a1, int16_t file) { return pmodel1DAt(g, a1, file); });
        replayLastPoint(last);
    } else {
        t = walkWith(1, [](double a1, int16_t file) {
            g.A1 = a1;
            g.jfich = g.jfcur = file;
            return pmodel();
        });
    }
    if (points.lastFile != 0) g.jfich = g.jfcur = points.lastFile;
    if (last.used) g.A1 = last.A1;
    keepLastPoint(last);
    return t;
}

// A khi2's totals into the program state and the trace's summary line; gives the reduced khi2.
double finish(const Totals& t, Khi2Trace& trace) {
    g.khi2sum = t.sum;
    g.khi2km = t.n;
    const double result = t.n - g.m >= 1 ? t.sum / (t.n - g.m) : 0.0;
    trace.summary("m=" + plainText(g.m) + "  km=" + plainText(t.n) + "  icomax=" + plainText(g.icomax) +
                  "  khi2=" + plainText(roundedTo(result, 5)));
    return result;
}

std::string tracePath() {
    return g.dirNameFull + "datv/DebugKhi2.txt";
}

// The trace kept open by the outermost Khi2TraceSession, null outside one.
Khi2Trace* sessionTrace = nullptr;

// The trace a khi2 writes to: the session's, or one opened for this call alone.
class TraceFor {
public:
    TraceFor() {
        if (!sessionTrace) own_.emplace(tracePath());
    }
    Khi2Trace& operator*() { return sessionTrace ? *sessionTrace : *own_; }

private:
    std::optional<Khi2Trace> own_;
};

// Whether a khi2 starting now would write lines per pixel: the trace is still within its cap (a missing
// trace is made).
bool traceTakesPixelLines() {
    if (sessionTrace) return sessionTrace->pixelLines();
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(tracePath(), ec);
    return ec || size <= kTraceCap;
}

std::atomic<bool> batchesDeferred{true};

// A deferred batch holds the terms of every point of every evaluation, and their trace lines while the trace
// takes them, until run() adds them up in order: a batch that would hold more is computed call by call.
constexpr double kBatchBytes = 512.0 * 1024 * 1024;
constexpr double kTraceLineBytes = 128; // a pixel's trace line, about
// What the next batch finds ready (the room of the terms and lines of one like it) is kept up to this.
constexpr double kKeptBatchBytes = 64.0 * 1024 * 1024;

double batchBytes(double points, bool lines) {
    return points * (sizeof(double) + (lines ? kTraceLineBytes : 0));
}

} // namespace

// The evaluations taken down: each one's set-ups (slot f for file f, as setUpPixelFiles leaves them).
struct Khi2Batch::Pending {
    CountedPixels counted;
    std::vector<std::vector<model2d::Setup>> setups;
    std::vector<int16_t> files;
};

Khi2Batch::Khi2Batch(int count) {
    values_.reserve(static_cast<size_t>(std::max(count, 0)));
    if (!batchesDeferred.load() || count < 1) return;
    // Only the two-dimensional models are read from set-ups alone; the others read the moving parameters.
    if (g.khi2Model.value != nullptr || g.ifitclass == 1 || g.idimfunc != 2 || g.icomax < 1) return;
    if (threadsFor(true) <= 1) return;
    const double points = static_cast<double>(g.icomax) * count;
    if (lastPerPoint * points < g.khi2ThreadsFrom) return;
    if (batchBytes(points, traceTakesPixelLines()) > kBatchBytes) return;
    // Over too few points a khi2 fails, and the caller stops at the first one.
    const CountedPixels counted = countedPixels();
    if (!counted.filesFromOne || counted.n - g.m < 1) return;
    pending_ = std::make_unique<Pending>();
    pending_->counted = counted;
    pending_->setups.reserve(static_cast<size_t>(count));
}

Khi2Batch::~Khi2Batch() = default;

bool Khi2Batch::deferred() const {
    return pending_ != nullptr;
}

int Khi2Batch::add() {
    const int i = static_cast<int>(values_.size());
    if (!pending_) {
        values_.push_back(khi2());
        return i;
    }
    // What khi2 does before and after its sum, but for what comes from the model values.
    ++g.nkhi2Evaluations;
    syncDistributionWidths();
    const int16_t files = setUpPixelFiles(pending_->counted);
    const std::vector<model2d::Setup>& kept = keptSetups();
    pending_->setups.emplace_back(kept.begin(), kept.begin() + files + 1);
    pending_->files.push_back(files);
    replayLastPoint(pending_->counted.last);
    leaveCurrentPoint();
    values_.push_back(0);
    return i;
}

void Khi2Batch::run() {
    if (!pending_ || pending_->setups.empty()) return;
    vector_registers::clearUpperHalves();
    const Pending& p = *pending_;
    const int32_t count = static_cast<int32_t>(p.setups.size());
    const int32_t total = g.icomax;
    const int threads = threadsFor(true);
    const RobustRule rule = robustRule(g.sRobustFit);
    const bool lines = traceTakesPixelLines();
    const double wanted = std::ceil(static_cast<double>(total) * count / (threads * kTasksPerThread));
    const int32_t size = static_cast<int32_t>(std::clamp(wanted, double{kMinChunk}, double{kChunk}));
    const int32_t chunks = (total + size - 1) / size;
    // Kept from batch to batch, with the room of their terms and trace lines, unless that is large.
    static std::vector<ChunkResult> results;
    const bool keep = batchBytes(static_cast<double>(total) * count, lines) <= kKeptBatchBytes;
    if (results.size() < static_cast<size_t>(count * chunks))
        results.resize(static_cast<size_t>(count * chunks));
    // Each task's time, for what the next evaluations are expected to take.
    std::vector<double> micros(static_cast<size_t>(count * chunks));
    parallelFor(count * chunks, threads, [&](int32_t task) {
        const auto start = std::chrono::steady_clock::now();
        const size_t e = static_cast<size_t>(task / chunks);
        const int32_t first = 1 + task % chunks * size;
        Model2DPoints model(p.setups[e], p.files[e]);
        runChunk(
            [&](int32_t from, int32_t to, ChunkResult& r) { pixelChunk(from, to, rule, lines, model, r); },
            first, std::min(total, first + size - 1), results[static_cast<size_t>(task)]);
        micros[static_cast<size_t>(task)] =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    });
    double spent = 0;
    for (double t : micros) spent += t;
    lastPerPoint = spent / (static_cast<double>(total) * count);
    // In the order added: the trace as each call would write it, the values, the last point's terms.
    for (int32_t e = 0; e < count; ++e) {
        TraceFor opened;
        Khi2Trace& trace = *opened;
        Totals t;
        ChunkResult last;
        for (int32_t c = 0; c < chunks; ++c)
            take(results[static_cast<size_t>(e) * static_cast<size_t>(chunks) + static_cast<size_t>(c)], t,
                 trace, last);
        values_[static_cast<size_t>(e)] = finish(t, trace);
        keepLastPoint(last);
    }
    pending_->setups.clear();
    if (!keep) std::vector<ChunkResult>().swap(results);
}

double Khi2Batch::value(int i) const {
    return values_.at(static_cast<size_t>(i));
}

void deferKhi2Batches(bool on) {
    batchesDeferred = on;
}

CurvePointsLeftOut curvePointsLeftOut(const ProgramState& s) {
    const float* xnt = fromSlot1(s.xnt);
    const float* amt = fromSlot1(s.amt);
    const float* rnt = fromSlot1(s.rnt);
    const uint8_t* filePoint = fromSlot1(s.filePoint);
    // The bins of a regrouped curve are all points; of curves read, the files' own.
    const bool read = s.idimf == 1;
    CurvePointsLeftOut n;
    for (int32_t k = 0; k < kSlots1D; ++k) {
        if (!(xnt[k] > 0) || khi2CountsCurvePoint(xnt[k], amt[k], rnt[k]) || (read && filePoint[k] == 0))
            continue;
        ++n.points;
        n.zeroIntensity += amt[k] == 0;
        n.zeroError += rnt[k] == 0;
    }
    return n;
}

double curvePointAbscissa(const ProgramState& s, int32_t i) {
    if (s.imask == 4) return s.xnt(i);
    if (const float* x = regroupedModelAbscissae(s); x != nullptr && i >= 1 && i <= kSlots1D) return x[i];
    // A slot beyond the drawn points has no abscissa drawn.
    return i >= s.graphX.lbound() && i <= s.graphX.ubound() ? s.graphX(i) : 0.0f;
}

double khi2FileFactor(const ProgramState& s, int16_t file) {
    double scale = 1.0;
    if (s.imult >= 3) scale = s.ratioEmb(file + s.Nbc);
    if (s.imult == 5) scale = scale / s.angsolr(file);
    return scale;
}

RobustRule robustRule(const std::string& sRobustFit) {
    if (sRobustFit == "Huber") return RobustRule::Huber;
    if (sRobustFit == "bisquare") return RobustRule::Bisquare;
    return RobustRule::None;
}

double robustTerm(double arg2, RobustRule rule) {
    if (rule == RobustRule::Huber) {
        const double arg = std::sqrt(arg2);
        if (arg > kHuber) {
            const double w = kHuber / arg;
            return w * w * arg2;
        }
        return arg2;
    }
    if (rule == RobustRule::Bisquare) {
        if (arg2 >= kBisquareCut) return 0;
        const double w = 1 - arg2 / kBisquareCut;
        return w * w * arg2;
    }
    return arg2;
}

double roundedTo(double v, int places) {
    static constexpr double scale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    const double f = scale[std::clamp(places, 0, 6)];
    if (!(std::abs(v) * f < 4.5e15)) return v + 0.0; // already whole at that scale, or not finite
    return std::nearbyint(v * f) / f + 0.0;          // + 0.0: no "-0"
}

void syncDistributionWidths() {
    for (int16_t p = 1; p <= g.MP && p <= g.idispar.ubound(1); ++p) {
        const int16_t slot = g.idispar(p, 1);
        if (slot < 1 || slot > g.ipdistrib.ubound()) continue;
        const float width = static_cast<float>(g.parr(p));
        if (g.ipdistrib(slot) == width && g.idistrib(slot) == g.idispar(p, 2)) continue;
        g.idistrib(slot) = g.idispar(p, 2);
        g.ipdistrib(slot) = width;
        g.istat = distribWeights(slot);
    }
}

Khi2TraceSession::Khi2TraceSession() {
    if (sessionTrace) return;
    trace_ = std::make_unique<Khi2Trace>(tracePath());
    sessionTrace = trace_.get();
}

Khi2TraceSession::~Khi2TraceSession() {
    if (trace_) sessionTrace = nullptr;
}

void keepCellRays(bool on) {
    cellRaysKept = on;
}

void resetKhi2State() {
    keptSetups().clear();
    lastPerPoint = 0;
    cellRaysKept = true;
    batchesDeferred = true;
}

bool khi2StateKept() {
    return !keptSetups().empty() || lastPerPoint != 0 || !cellRaysKept.load() || !batchesDeferred.load();
}

double khi2() {
    vector_registers::clearUpperHalves(); // the windows' drawing may have left them in use
    ++g.nkhi2Evaluations;
    syncDistributionWidths();
    TraceFor opened;
    Khi2Trace& trace = *opened;
    const Totals t = g.ifitclass == 1 ? curveSum(trace) : pixelSum(robustRule(g.sRobustFit), trace);
    return finish(t, trace);
}
