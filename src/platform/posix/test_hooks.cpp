#include "platform/test_hooks.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>

namespace tw::sys::test_hooks {

int openHandleCount() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator()));
}

bool HeldFile::hold(const String&) { return false; }

void HeldFile::release() {}

bool FileSizeLimit::apply(uint64_t bytes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  if (!applied_) saved_ = limit.rlim_cur;
  std::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  applied_ = true;
  return true;
}

FileSizeLimit::~FileSizeLimit() {
  if (!applied_) return;
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = saved_;
  setrlimit(RLIMIT_FSIZE, &limit);
}

bool makeUnpairedSurrogateDirectory(const String&, const String&) { return false; }

bool removeUnpairedSurrogateDirectory(const String&, const String&) { return false; }

bool makeDirectoryLink(const String& link, const String& target) {
  return symlink(target.cStr(), link.cStr()) == 0;
}

bool removeLink(const String& link) { return unlink(link.cStr()) == 0; }

}  // namespace tw::sys::test_hooks
