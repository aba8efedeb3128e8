#include "fit/khi2.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "fit/model_2d.h"
#include "fit/model_entry.h"
#include "masking/distributions.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

constexpr double kHuber = 1.345;
constexpr double kBisquareCut = 21.95;
constexpr int32_t kSlots1D = 11520;
// Points per task, and tasks in flight per thread: the trace of the tasks in flight is held in memory.
constexpr int32_t kChunk = 2048;
constexpr int32_t kSlotsPerThread = 4;

// The terms of the points a task used, in index order, its trace lines and its last point used.
struct ChunkResult {
    std::vector<double> terms;
    std::string trace;
    bool used = false;
    double A1 = 0, A2 = 0, acop = 0, arg = 0, arg2 = 0, den = 0;
    int16_t file = 0;     // of the last point used
    int16_t lastFile = 0; // one-dimensional: file of the last slot holding a point
};

// pmodel's two-dimensional value from the program state alone: the k-resolution sum of the model over
// the set-up of the point's file, built again when the file changes. One per task.
class Model2DPoints {
public:
    double operator()(double a1, double a2, int16_t file, double) {
        if (file != file_) {
            model2d::buildSetup(setup_, g, file);
            file_ = file;
        }
        const ProgramState& s = g;
        const int n = kResolutionPoints(s.ikresol, s.ikresol == 0 ? int16_t{1} : s.npresol, s.icompmod);
        double sum = 0;
        for (int i = 1; i <= n; ++i) {
            double b = 1, resfac = 1.0;
            if (n >= 2) {
                resfac = s.cdist(i, 10);
                b = s.bdist(i, 10);
            }
            sum += b * static_cast<double>(static_cast<float>(model2d::evaluate(setup_, a1, a2, resfac)));
        }
        return sum;
    }

private:
    model2d::Setup setup_;
    int16_t file_ = 0;
};

// Threads kept for the program's life: starting threads costs more than the khi2 of a small selection.
class Workers {
public:
    ~Workers() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    // Starts `job` on n threads of the pool; wait() returns once each has returned.
    void start(int n, std::function<void()> job) {
        std::lock_guard lock(m_);
        while (static_cast<int>(threads_.size()) < n)
            threads_.emplace_back(
                [this, i = static_cast<int>(threads_.size()), seen = generation_] { loop(i, seen); });
        job_ = std::move(job);
        wanted_ = n;
        finished_ = 0;
        ++generation_;
        wake_.notify_all();
    }
    void wait() {
        std::unique_lock lock(m_);
        done_.wait(lock, [this] { return finished_ == wanted_; });
    }

private:
    void loop(int i, uint64_t seen) {
        std::unique_lock lock(m_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            if (i >= wanted_) continue;
            lock.unlock();
            job_();
            lock.lock();
            if (++finished_ == wanted_) done_.notify_one();
        }
    }
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    std::function<void()> job_;
    uint64_t generation_ = 0;
    int wanted_ = 0, finished_ = 0;
    bool stop_ = false;
};

Workers& workerPool() {
    static Workers pool;
    return pool;
}

int threadsFor(bool threadSafe) {
    if (!threadSafe) return 1;
    if (g.khi2Threads > 0) return g.khi2Threads;
    return std::max(1u, std::thread::hardware_concurrency());
}

// Data file of a pixel-list entry: its key over the keys per file, to the nearest integer, plus 1.
int16_t pixelFile(double key, float perFile) {
    if (perFile <= 0) return 1; // no per-file split: one list
    return static_cast<int16_t>(static_cast<int32_t>(std::nearbyint(key / perFile)) + 1);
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
void pixelChunk(int32_t first, int32_t last, RobustRule rule, Model& model, ChunkResult& out) {
    const ProgramState& s = g;
    const float perFile = static_cast<float>(s.npixfile);
    for (int32_t j = first; j <= last; ++j) {
        const int16_t file = pixelFile(s.absPix(j), perFile);
        double scale = 1.0;
        if (s.imult >= 3) scale = s.ratioEmb(file + s.Nbc);
        if (s.imult == 5) scale = scale / s.angsolr(file);
        const double a1 = static_cast<float>(s.ixPix(j));
        const double a2 = static_cast<float>(s.iyPix(j));
        const double acon = s.aPix(j);
        // Pixels of zero intensity (holes) and of zero variance are not counted.
        if (s.varPix(j) == 0 || a1 == 0 || acon == 0) continue;
        const double acop = model(a1, a2, file, acon);
        double arg = (acop - acon) * scale;
        const double den = s.varPix(j);
        double arg2 = arg * arg / den;
        if (rule == RobustRule::Huber) arg = std::sqrt(arg2);
        arg2 = robustTerm(arg2, rule);
        out.terms.push_back(arg2);
        appendPixelLine(out.trace, j, file, a1, a2, acon, acop, arg2, arg, den);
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

// Abscissa of a curve point as drawn; a slot beyond the drawn points has none.
float drawnAbscissa(int32_t i) {
    return i >= g.graphX.lbound() && i <= g.graphX.ubound() ? g.graphX(i) : 0.0f;
}

// Curve slots first .. last; jfnt holds the data file of a point (1 for the first data file), which the
// model reads as jfich and which places the file's abscissa offset.
template <class Model> void curveChunk(int32_t first, int32_t last, const Model& model, ChunkResult& out) {
    const ProgramState& s = g;
    const bool sectorAbscissa = s.imask == 4 && s.idimfunc == 1;
    for (int32_t i = first; i <= last; ++i) {
        if (!(s.xnt(i) > 0)) continue;
        const int16_t file = s.jfnt(i);
        out.lastFile = file;
        const float offset = static_cast<float>(static_cast<int32_t>(file - 1) * s.inxny);
        if (s.amt(i) == 0 || s.rnt(i) == 0) continue;
        const double a1 = sectorAbscissa ? s.xnt(i) - offset : drawnAbscissa(i) - offset;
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
void take(const ChunkResult& r, Totals& t, textio::TextWriter& trace, ChunkResult& lastUsed) {
    for (double term : r.terms) t.sum += term;
    t.n += static_cast<int32_t>(r.terms.size());
    trace.print(r.trace);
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
    if (r.lastFile != 0) lastUsed.lastFile = r.lastFile;
}

void runChunk(const auto& chunk, int32_t c, int32_t total, ChunkResult& r) {
    r.terms.clear();
    r.trace.clear();
    r.used = false;
    r.lastFile = 0;
    const int32_t first = c * kChunk + 1;
    chunk(first, std::min(total, first + kChunk - 1), r);
}

// Runs `chunk`(first, last, result) over the points 1 .. total in tasks of kChunk points. The workers fill
// a ring of task slots; the calling thread takes the tasks in index order as they are done, so that the sum
// is the serial one bit for bit and the trace comes out in order while the next tasks run. `lastUsed` gets
// the last point used and the last file seen.
template <class Chunk>
Totals walk(int32_t total, int threads, const Chunk& chunk, textio::TextWriter& trace,
            ChunkResult& lastUsed) {
    Totals t;
    const int32_t chunks = (total + kChunk - 1) / kChunk;
    // Kept from call to call: a fit calls khi2 many times over the same points, from one thread.
    static std::vector<ChunkResult> slots(1);
    if (threads <= 1 || chunks <= 1) {
        for (int32_t c = 0; c < chunks; ++c) {
            runChunk(chunk, c, total, slots[0]);
            take(slots[0], t, trace, lastUsed);
        }
        return t;
    }
    const int workers = std::min<int32_t>(threads, chunks);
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
                runChunk(chunk, c, total, slots[slot]);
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

Totals pixelSum(RobustRule rule, textio::TextWriter& trace) {
    const PointModel seam = g.khi2Model;
    ChunkResult last;
    auto walkWith = [&](int threads, auto model) {
        return walk(
            g.icomax, threads,
            [&](int32_t first, int32_t end, ChunkResult& r) { pixelChunk(first, end, rule, model, r); },
            trace, last);
    };
    Totals t;
    if (seam.value != nullptr) {
        auto model = [f = seam.value](double a1, double a2, int16_t file, double) { return f(a1, a2, file); };
        t = walkWith(threadsFor(seam.threadSafe), model);
    } else if (g.idimfunc == 2) {
        t = walk(
            g.icomax, threadsFor(true),
            [&](int32_t first, int32_t end, ChunkResult& r) {
                Model2DPoints model;
                pixelChunk(first, end, rule, model, r);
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
    // The current point is left at the last entry visited, its model terms at the last point used.
    if (g.icomax >= 1) {
        const int32_t j = g.icomax;
        g.jfich = g.jfcur = pixelFile(g.absPix(j), static_cast<float>(g.npixfile));
        g.A1 = static_cast<float>(g.ixPix(j));
        g.A2 = static_cast<float>(g.iyPix(j));
        g.acon = g.aPix(j);
    }
    keepLastPoint(last);
    return t;
}

Totals curveSum(textio::TextWriter& trace) {
    const PointModel seam = g.khi2Model;
    const double a2 = g.A2; // not read by one-dimensional models
    ChunkResult last;
    Totals t;
    auto walkWith = [&](int threads, const auto& model) {
        return walk(
            kSlots1D, threads,
            [&](int32_t first, int32_t end, ChunkResult& r) { curveChunk(first, end, model, r); }, trace,
            last);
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
    if (last.lastFile != 0) g.jfich = g.jfcur = last.lastFile;
    if (last.used) g.A1 = last.A1;
    keepLastPoint(last);
    return t;
}

} // namespace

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

double khi2() {
    syncDistributionWidths();
    textio::TextWriter trace;
    trace.openAppend(g.dirNameFull + "datv/DebugKhi2.txt");
    const Totals t = g.ifitclass == 1 ? curveSum(trace) : pixelSum(robustRule(g.sRobustFit), trace);
    g.khi2sum = t.sum;
    g.khi2km = t.n;
    const double result = t.n - g.m >= 1 ? t.sum / (t.n - g.m) : 0.0;
    trace.printLine("m=" + plainText(g.m) + "  km=" + plainText(t.n) + "  icomax=" + plainText(g.icomax) +
                    "  khi2=" + plainText(roundedTo(result, 5)));
    trace.close();
    return result;
}
