#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace sobremesa::checkers {

// A list of small trivially copyable values (square numbers) that keeps up to
// N of them inside the object and moves to the heap only when it grows past
// that. Move generation builds many short lists; with this they cost no heap
// allocation in the usual case, and a long list (the continuation lists can
// repeat squares many times over) still works.
template <typename T, std::size_t N>
class SmallList {
    static_assert(std::is_trivially_copyable_v<T>, "SmallList holds trivially copyable values only");
    static_assert(N > 0, "SmallList needs some inline room");

public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    SmallList() noexcept = default;

    SmallList(std::initializer_list<T> values) { append(values.begin(), values.end()); }

    SmallList(const SmallList& other) { append(other.begin(), other.end()); }

    SmallList(SmallList&& other) noexcept { StealFrom(other); }

    SmallList& operator=(const SmallList& other) {
        if (this != &other) {
            clear();
            append(other.begin(), other.end());
        }
        return *this;
    }

    SmallList& operator=(SmallList&& other) noexcept {
        if (this != &other) {
            heap_.reset();
            data_ = inline_;
            capacity_ = N;
            size_ = 0;
            StealFrom(other);
        }
        return *this;
    }

    ~SmallList() = default;

    // Element access. Indexing past size() is the caller's error, as with std::vector.
    T& operator[](size_type i) noexcept { return data_[i]; }
    const T& operator[](size_type i) const noexcept { return data_[i]; }
    T& front() noexcept { return data_[0]; }
    const T& front() const noexcept { return data_[0]; }
    T& back() noexcept { return data_[size_ - 1]; }
    const T& back() const noexcept { return data_[size_ - 1]; }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }

    iterator begin() noexcept { return data_; }
    iterator end() noexcept { return data_ + size_; }
    const_iterator begin() const noexcept { return data_; }
    const_iterator end() const noexcept { return data_ + size_; }

    size_type size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    size_type capacity() const noexcept { return capacity_; }
    // Whether the values have moved to the heap.
    bool spilled() const noexcept { return data_ != inline_; }
    static constexpr size_type inline_capacity() noexcept { return N; }

    void push_back(const T& value) {
        if (size_ == capacity_) {
            const T copy = value;  // value may live in this list
            Grow(size_ + 1);
            data_[size_++] = copy;
            return;
        }
        data_[size_++] = value;
    }

    // Removes the last value; does nothing on an empty list.
    void pop_back() noexcept {
        if (size_ > 0) {
            --size_;
        }
    }

    void clear() noexcept { size_ = 0; }

    void reserve(size_type capacity) {
        if (capacity > capacity_) {
            Grow(capacity);
        }
    }

    template <typename It>
    void append(It first, It last) {
        for (; first != last; ++first) {
            push_back(*first);
        }
    }

    void append(const SmallList& other) {
        if (&other == this) {
            const SmallList copy(other);
            append(copy.begin(), copy.end());
            return;
        }
        reserve(size_ + other.size_);
        if (other.size_ > 0) {
            std::memcpy(data_ + size_, other.data_, other.size_ * sizeof(T));
        }
        size_ += other.size_;
    }

    bool contains(const T& value) const noexcept { return std::find(begin(), end(), value) != end(); }

    // Position of the first entry equal to value, or -1.
    std::ptrdiff_t index_of(const T& value) const noexcept {
        const auto it = std::find(begin(), end(), value);
        return it == end() ? -1 : it - begin();
    }

    // Removes the entry at `pos`, keeping the order of the rest.
    iterator erase(const_iterator pos) noexcept {
        const auto index = static_cast<size_type>(pos - data_);
        if (index >= size_) {
            return end();
        }
        std::memmove(data_ + index, data_ + index + 1, (size_ - index - 1) * sizeof(T));
        --size_;
        return data_ + index;
    }

    // Removes every entry equal to value, keeping the order of the rest; returns how many went.
    size_type remove(const T& value) noexcept {
        const auto newEnd = std::remove(begin(), end(), value);
        const auto removed = static_cast<size_type>(end() - newEnd);
        size_ -= removed;
        return removed;
    }

    std::vector<T> to_vector() const { return std::vector<T>(begin(), end()); }

    friend bool operator==(const SmallList& a, const SmallList& b) noexcept {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    void Grow(size_type needed) {
        size_type capacity = capacity_ * 2;
        if (capacity < needed) {
            capacity = needed;
        }
        auto heap = std::make_unique<T[]>(capacity);
        if (size_ > 0) {
            std::memcpy(heap.get(), data_, size_ * sizeof(T));
        }
        heap_ = std::move(heap);
        data_ = heap_.get();
        capacity_ = capacity;
    }

    void StealFrom(SmallList& other) noexcept {
        if (other.spilled()) {
            heap_ = std::move(other.heap_);
            data_ = heap_.get();
            capacity_ = other.capacity_;
            size_ = other.size_;
        } else {
            if (other.size_ > 0) {
                std::memcpy(inline_, other.inline_, other.size_ * sizeof(T));
            }
            size_ = other.size_;
        }
        other.data_ = other.inline_;
        other.capacity_ = N;
        other.size_ = 0;
    }

    T inline_[N];
    T* data_ = inline_;
    size_type size_ = 0;
    size_type capacity_ = N;
    std::unique_ptr<T[]> heap_;
};

}  // namespace sobremesa::checkers
