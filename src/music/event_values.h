// The written values of one event. Nearly every event is one or two
// values, and a score holds hundreds of thousands of events: a few are held
// in place, so that an event takes no allocation for them, and more go to a
// vector. Reads as a std::vector<NoteValue> does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace morvel::music {

/// One written note value: 1/Base of a whole note (1 to 128), with dots.
/// A triplet value lasts two thirds of that, three in the time of two.
struct NoteValue {
  int32_t Base = 4;
  int32_t Dots = 0;
  bool Triplet = false;

  bool operator==(const NoteValue&) const = default;
};

class EventValues {
 public:
  using value_type = NoteValue;
  using iterator = NoteValue*;
  using const_iterator = const NoteValue*;

  EventValues() = default;
  EventValues(std::initializer_list<NoteValue> values)
      : EventValues(values.begin(), values.size()) {}
  /// Implicit: the spelling functions give vectors.
  EventValues(const std::vector<NoteValue>& values)  // NOLINT
      : EventValues(values.data(), values.size()) {}
  EventValues(const EventValues& other)
      : EventValues(other.begin(), other.size()) {}
  EventValues(EventValues&& other) noexcept
      : inPlace_(other.inPlace_),
        more_(std::move(other.more_)),
        size_(other.size_) {
    other.clear();
  }
  EventValues& operator=(const EventValues& other) {
    if (this != &other) Assign(other.begin(), other.size());
    return *this;
  }
  EventValues& operator=(EventValues&& other) noexcept {
    inPlace_ = other.inPlace_;
    more_ = std::move(other.more_);
    size_ = other.size_;
    other.clear();
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  NoteValue* begin() { return data(); }
  NoteValue* end() { return data() + size_; }
  const NoteValue* begin() const { return data(); }
  const NoteValue* end() const { return data() + size_; }
  NoteValue& operator[](size_t i) { return data()[i]; }
  const NoteValue& operator[](size_t i) const { return data()[i]; }
  NoteValue& front() { return data()[0]; }
  const NoteValue& front() const { return data()[0]; }
  NoteValue& back() { return data()[size_ - 1]; }
  const NoteValue& back() const { return data()[size_ - 1]; }

  void push_back(const NoteValue& value) {
    if (size_ < kInPlace) {
      inPlace_[size_++] = value;
      return;
    }
    if (size_ == kInPlace) more_.assign(inPlace_.begin(), inPlace_.end());
    more_.push_back(value);
    ++size_;
  }
  void clear() {
    more_.clear();
    size_ = 0;
  }

  friend bool operator==(const EventValues& a, const EventValues& b) {
    return Same(a, b.begin(), b.size());
  }
  friend bool operator==(const EventValues& a,
                         const std::vector<NoteValue>& b) {
    return Same(a, b.data(), b.size());
  }

 private:
  static constexpr size_t kInPlace = 3;

  EventValues(const NoteValue* values, size_t count) { Assign(values, count); }

  void Assign(const NoteValue* values, size_t count) {
    clear();
    if (count > kInPlace) {
      more_.assign(values, values + count);
      size_ = static_cast<uint32_t>(count);
      return;
    }
    for (size_t i = 0; i < count; ++i) inPlace_[i] = values[i];
    size_ = static_cast<uint32_t>(count);
  }

  NoteValue* data() {
    return size_ > kInPlace ? more_.data() : inPlace_.data();
  }
  const NoteValue* data() const {
    return size_ > kInPlace ? more_.data() : inPlace_.data();
  }

  static bool Same(const EventValues& a, const NoteValue* b, size_t count) {
    if (a.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

  std::array<NoteValue, kInPlace> inPlace_{};
  std::vector<NoteValue> more_;  // all of them, when more than kInPlace
  uint32_t size_ = 0;
};

}  // namespace morvel::music
