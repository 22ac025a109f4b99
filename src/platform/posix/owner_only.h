// Files and directories that the launcher makes for the user alone: the
// modes it asks for (0600, 0700) are the modes they get, whatever the
// umask the launcher was started with.
#ifndef TW_PLATFORM_POSIX_OWNER_ONLY_H_
#define TW_PLATFORM_POSIX_OWNER_ONLY_H_

#include <sys/stat.h>

namespace tw::sys {

// While it lives, the process's umask is 077: a mode of 0600 or 0700 given
// to open or mkdir is then the mode made, neither widened by a lax umask nor
// cut by a strict one (0777 would leave the owner locked out). The umask
// belongs to the process; another thread creating a file meanwhile only
// gets it more private.
class OwnerOnlyUmask {
 public:
  OwnerOnlyUmask() : saved_(umask(077)) {}
  ~OwnerOnlyUmask() { umask(saved_); }
  OwnerOnlyUmask(const OwnerOnlyUmask&) = delete;
  OwnerOnlyUmask& operator=(const OwnerOnlyUmask&) = delete;

 private:
  mode_t saved_;
};

}  // namespace tw::sys

#endif  // TW_PLATFORM_POSIX_OWNER_ONLY_H_
