// A list that owns its heap elements. It never throws for a bad index: get
// answers null and removeAt does nothing.
#ifndef TW_BASE_OWNING_LIST_H_
#define TW_BASE_OWNING_LIST_H_

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tw {

template <typename T>
class OwningList {
 public:
  OwningList() = default;
  virtual ~OwningList() = default;
  OwningList(const OwningList&) = delete;
  OwningList& operator=(const OwningList&) = delete;
  OwningList(OwningList&&) noexcept = default;
  OwningList& operator=(OwningList&&) noexcept = default;

  // Takes ownership and adds the element at the end.
  void append(std::unique_ptr<T> element) { slots_.push_back(std::move(element)); }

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

  // Deletes all elements.
  void clear() { slots_.clear(); }

  int32_t count() const { return static_cast<int32_t>(slots_.size()); }

 private:
  std::vector<std::unique_ptr<T>> slots_;
};

}  // namespace tw

#endif  // TW_BASE_OWNING_LIST_H_
