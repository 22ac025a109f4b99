// A list that owns its heap elements. It grows 30 slots at a time and never
// throws for a bad index: get answers null and removeAt does nothing.
#ifndef TW_CORE_OWNING_LIST_H_
#define TW_CORE_OWNING_LIST_H_

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tw {

template <typename T>
class OwningList {
 public:
  static constexpr int32_t kGrowthStep = 30;

  OwningList() = default;
  virtual ~OwningList() = default;
  OwningList(const OwningList&) = delete;
  OwningList& operator=(const OwningList&) = delete;
  OwningList(OwningList&&) noexcept = default;
  OwningList& operator=(OwningList&&) noexcept = default;

  // Takes ownership and adds the element at the end.
  void append(std::unique_ptr<T> element) {
    // The capacity counts in steps of 30, but the storage grows
    // geometrically: reserving exactly each step would copy all slots every
    // 30 appends, quadratic for a long list.
    if (count() == capacity_) capacity_ += kGrowthStep;
    slots_.push_back(std::move(element));
  }

  // The element at index, or null outside 0 ... count - 1.
  T* get(int32_t index) const {
    if (index < 0 || index >= count()) return nullptr;
    return slots_[static_cast<size_t>(index)].get();
  }

  // Deletes the element at index and moves the following ones down.
  void removeAt(int32_t index) {
    if (index < 0 || index >= count()) return;
    slots_.erase(slots_.begin() + index);
  }

  // Deletes all elements; the capacity stays.
  void clear() { slots_.clear(); }

  int32_t count() const { return static_cast<int32_t>(slots_.size()); }
  int32_t capacity() const { return capacity_; }

 private:
  std::vector<std::unique_ptr<T>> slots_;
  int32_t capacity_ = 0;
};

}  // namespace tw

#endif  // TW_CORE_OWNING_LIST_H_
