#pragma once
// Fixed-bound arrays as the program declares them: any lower bound (mostly 1, sometimes 0), indexes
// checked when VRAQ_CHECK_BOUNDS is on (tests and debug builds), storage on the heap so that the
// program state stays small and cheap to reset.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vraq_detail {
// Fresh storage comes zeroed from the system (calloc), so a large array of numbers costs nothing until
// it is written: resetting the program state allocates millions of elements that mostly stay 0.
template <class T> struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U> ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    // Zeroed memory already holds zero numbers: default construction writes nothing for them.
    template <class U> void construct(U* p) {
        if constexpr (!std::is_trivially_default_constructible_v<U>) ::new (static_cast<void*>(p)) U();
    }
    template <class U, class... A> void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
    template <class U> bool operator==(const ZeroedAllocator<U>&) const { return true; }
};
template <class T> using Storage = std::vector<T, ZeroedAllocator<T>>;

// n elements of `value`: zeroed numbers without a pass over them, any other value written.
template <class T> void freshStorage(Storage<T>& v, std::size_t n, const T& value) {
    if constexpr (std::is_arithmetic_v<T>) {
        if (value == T{}) {
            Storage<T>(n).swap(v);
            return;
        }
    }
    v.assign(n, value);
}

[[noreturn]] inline void indexError(long i, long lo, long hi) {
    throw std::out_of_range("index " + std::to_string(i) + " outside " + std::to_string(lo) + ".." +
                            std::to_string(hi));
}
} // namespace vraq_detail

// One-dimensional array with bounds lo..hi (both included).
template <class T> class Array1 {
public:
    Array1() = default;
    explicit Array1(long hi) : Array1(1, hi) {}
    Array1(long lo, long hi, const T& value = T{}) { redim(lo, hi, value); }

    // Gives the array new bounds; every element takes `value` (a fresh array, as after a new declaration).
    void redim(long lo, long hi, const T& value = T{}) {
        lo_ = lo;
        vraq_detail::freshStorage(v_, hi >= lo ? static_cast<std::size_t>(hi - lo + 1) : 0, value);
    }
    // New bounds for a caller that writes every element before reading any: they hold whatever the
    // storage held. Storage that holds them already is kept, so that an array refilled again and again
    // writes into memory it has touched instead of fresh pages; larger storage comes fresh.
    void redimForOverwrite(long lo, long hi) {
        lo_ = lo;
        const std::size_t n = hi >= lo ? static_cast<std::size_t>(hi - lo + 1) : 0;
        if (n <= v_.capacity())
            v_.resize(n); // the allocator writes nothing into the elements of numbers it adds
        else
            vraq_detail::Storage<T>(n).swap(v_);
    }
    void swap(Array1& other) noexcept {
        std::swap(lo_, other.lo_);
        v_.swap(other.v_);
    }
    // Keeps the elements that stay inside the new upper bound.
    void redimPreserve(long hi, const T& value = T{}) {
        v_.resize(hi >= lo_ ? static_cast<std::size_t>(hi - lo_ + 1) : 0, value);
    }
    void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }

    T& operator()(long i) { return v_[offset(i)]; }
    const T& operator()(long i) const { return v_[offset(i)]; }
    T& operator[](long i) { return v_[offset(i)]; }
    const T& operator[](long i) const { return v_[offset(i)]; }

    long lbound() const { return lo_; }
    long ubound() const { return lo_ + static_cast<long>(v_.size()) - 1; }
    long size() const { return static_cast<long>(v_.size()); }
    bool empty() const { return v_.empty(); }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }
    auto begin() { return v_.begin(); }
    auto end() { return v_.end(); }
    auto begin() const { return v_.begin(); }
    auto end() const { return v_.end(); }
    bool operator==(const Array1&) const = default;

private:
    std::size_t offset(long i) const {
#ifdef VRAQ_CHECK_BOUNDS
        if (i < lo_ || i > ubound()) vraq_detail::indexError(i, lo_, ubound());
#endif
        return static_cast<std::size_t>(i - lo_);
    }
    long lo_ = 1;
    vraq_detail::Storage<T> v_;
};

// Two-dimensional array with bounds (lo1..hi1, lo2..hi2), stored column-major: the first index
// runs fastest, as the program's own arrays are laid out.
template <class T> class Array2 {
public:
    Array2() = default;
    Array2(long lo1, long hi1, long lo2, long hi2, const T& value = T{}) { redim(lo1, hi1, lo2, hi2, value); }

    void redim(long lo1, long hi1, long lo2, long hi2, const T& value = T{}) {
        lo1_ = lo1;
        lo2_ = lo2;
        n1_ = hi1 >= lo1 ? hi1 - lo1 + 1 : 0;
        n2_ = hi2 >= lo2 ? hi2 - lo2 + 1 : 0;
        vraq_detail::freshStorage(v_, static_cast<std::size_t>(n1_ * n2_), value);
    }
    void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }

    T& operator()(long i, long j) { return v_[offset(i, j)]; }
    const T& operator()(long i, long j) const { return v_[offset(i, j)]; }

    long lbound(int dim) const { return dim == 1 ? lo1_ : lo2_; }
    long ubound(int dim) const { return dim == 1 ? lo1_ + n1_ - 1 : lo2_ + n2_ - 1; }
    long size() const { return static_cast<long>(v_.size()); }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }
    bool operator==(const Array2&) const = default;

private:
    std::size_t offset(long i, long j) const {
#ifdef VRAQ_CHECK_BOUNDS
        if (i < lo1_ || i >= lo1_ + n1_) vraq_detail::indexError(i, lo1_, lo1_ + n1_ - 1);
        if (j < lo2_ || j >= lo2_ + n2_) vraq_detail::indexError(j, lo2_, lo2_ + n2_ - 1);
#endif
        return static_cast<std::size_t>((j - lo2_) * n1_ + (i - lo1_));
    }
    long lo1_ = 1, lo2_ = 1, n1_ = 0, n2_ = 0;
    vraq_detail::Storage<T> v_;
};

// A detector map: column 1..nx, row 1..ny, column-major, linear index (column - 1) * ny + row.
template <class T> class Map2 {
public:
    Map2() = default;
    Map2(long nx, long ny, const T& value = T{}) { resize(nx, ny, value); }

    void resize(long nx, long ny, const T& value = T{}) {
        nx_ = std::max(nx, 0L);
        ny_ = std::max(ny, 0L);
        vraq_detail::freshStorage(v_, static_cast<std::size_t>(nx_ * ny_), value);
    }
    void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }

    T& operator()(long col, long row) { return v_[offset(col, row)]; }
    const T& operator()(long col, long row) const { return v_[offset(col, row)]; }
    // The same cell by its 1-based linear index.
    T& at(long index) { return v_[linear(index)]; }
    const T& at(long index) const { return v_[linear(index)]; }

    long width() const { return nx_; }
    long height() const { return ny_; }
    long size() const { return static_cast<long>(v_.size()); }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }
    bool operator==(const Map2&) const = default;

private:
    std::size_t offset(long col, long row) const {
#ifdef VRAQ_CHECK_BOUNDS
        if (col < 1 || col > nx_) vraq_detail::indexError(col, 1, nx_);
        if (row < 1 || row > ny_) vraq_detail::indexError(row, 1, ny_);
#endif
        return static_cast<std::size_t>((col - 1) * ny_ + (row - 1));
    }
    std::size_t linear(long index) const {
#ifdef VRAQ_CHECK_BOUNDS
        if (index < 1 || index > size()) vraq_detail::indexError(index, 1, size());
#endif
        return static_cast<std::size_t>(index - 1);
    }
    long nx_ = 0, ny_ = 0;
    vraq_detail::Storage<T> v_;
};
