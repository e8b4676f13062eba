#pragma once
// The samples of an integration engine. The chart and the result panel of one chromatogram
// window are two engines over the same samples: they share one buffer, so that a long run is in
// memory once and a change made through one of them (an inverted negative peak) is what the
// other draws and integrates.
//
// A buffer reads like the std::vector<float> it holds. Copying a buffer (constructing or
// assigning) gives it samples of its own; sharing is asked for by name (share), and moving
// hands the samples and their sharing on, leaving an empty buffer of its own. Assigning a
// vector, like every other change, acts on the samples wherever they are shared. Replacing the samples, cutting them or inserting before
// the end gives them a new revision, so that what is derived from them (a chart's min/max
// pyramid) can tell it is out of date; appending and writing single values do not. Revisions
// are unique in the program: two buffers never show the same one.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kv {

class SampleBuffer {
 public:
  using value_type = float;
  using size_type = std::size_t;
  using iterator = std::vector<float>::iterator;
  using const_iterator = std::vector<float>::const_iterator;

  SampleBuffer() : s_(std::make_shared<Store>()) {}
  SampleBuffer(std::vector<float> v) : s_(std::make_shared<Store>()) { s_->v = std::move(v); }
  SampleBuffer(std::initializer_list<float> v) : SampleBuffer(std::vector<float>(v)) {}
  SampleBuffer(const SampleBuffer& o) : SampleBuffer(o.s_->v) {}
  SampleBuffer(SampleBuffer&& o) noexcept : s_(std::move(o.s_)) {
    o.s_ = std::make_shared<Store>();
  }
  SampleBuffer& operator=(const SampleBuffer& o) {
    if (this != &o) *this = SampleBuffer(o);
    return *this;
  }
  SampleBuffer& operator=(SampleBuffer&& o) noexcept {
    if (this != &o) {
      s_ = std::move(o.s_);
      o.s_ = std::make_shared<Store>();
    }
    return *this;
  }
  SampleBuffer& operator=(std::vector<float> v) {
    replace(std::move(v));
    return *this;
  }
  SampleBuffer& operator=(std::initializer_list<float> v) { return *this = std::vector<float>(v); }

  // From now on this buffer holds `other`'s samples (its own are let go).
  void share(const SampleBuffer& other) { s_ = other.s_; }
  bool sharesWith(const SampleBuffer& other) const { return s_ == other.s_; }
  std::uint64_t revision() const { return s_->revision; }
  // The samples were changed in place and whatever was derived from them is to be renewed.
  void touch() { s_->revision = nextRevision(); }

  const std::vector<float>& vec() const { return s_->v; }
  operator const std::vector<float>&() const { return s_->v; }

  std::size_t size() const { return s_->v.size(); }
  bool empty() const { return s_->v.empty(); }
  std::size_t capacity() const { return s_->v.capacity(); }
  float* data() { return s_->v.data(); }
  const float* data() const { return s_->v.data(); }
  float& operator[](std::size_t i) { return s_->v[i]; }
  const float& operator[](std::size_t i) const { return s_->v[i]; }
  float& front() { return s_->v.front(); }
  const float& front() const { return s_->v.front(); }
  float& back() { return s_->v.back(); }
  const float& back() const { return s_->v.back(); }
  iterator begin() { return s_->v.begin(); }
  iterator end() { return s_->v.end(); }
  const_iterator begin() const { return s_->v.cbegin(); }
  const_iterator end() const { return s_->v.cend(); }
  const_iterator cbegin() const { return s_->v.cbegin(); }
  const_iterator cend() const { return s_->v.cend(); }

  void push_back(float v) { s_->v.push_back(v); }
  void reserve(std::size_t n) { s_->v.reserve(n); }
  void clear() {
    s_->v.clear();
    touch();
  }
  void resize(std::size_t n, float fill = 0.0f) {
    if (n < s_->v.size()) touch();
    s_->v.resize(n, fill);
  }
  void assign(std::size_t n, float v) { replace(std::vector<float>(n, v)); }
  template <typename It>
  void assign(It first, It last) {
    s_->v.assign(first, last);
    touch();
  }
  template <typename It>
  iterator insert(const_iterator at, It first, It last) {
    if (at != s_->v.cend()) touch();
    return s_->v.insert(at, first, last);
  }
  void swap(std::vector<float>& other) {
    s_->v.swap(other);
    touch();
  }

  friend bool operator==(const SampleBuffer& a, const std::vector<float>& b) {
    return a.s_->v == b;
  }
  friend bool operator==(const SampleBuffer& a, const SampleBuffer& b) {
    return a.s_->v == b.s_->v;
  }

 private:
  static std::uint64_t nextRevision() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
  }
  struct Store {
    std::vector<float> v;
    std::uint64_t revision = nextRevision();
  };
  void replace(std::vector<float> v) {
    s_->v = std::move(v);
    touch();
  }

  std::shared_ptr<Store> s_;
};

}  // namespace kv
