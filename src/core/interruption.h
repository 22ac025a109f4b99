// The points where a run notices that it was interrupted from outside (see
// platform/interrupt.h): before a child starts, while one is waited for,
// and in the long loops of the search.
#ifndef TW_CORE_INTERRUPTION_H_
#define TW_CORE_INTERRUPTION_H_

namespace tw {

// Throws RunInterrupted, with the interrupt's exit status, when an
// interrupt is pending; does nothing otherwise.
void throwIfInterrupted();

}  // namespace tw

#endif  // TW_CORE_INTERRUPTION_H_
