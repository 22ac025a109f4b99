/* A shared object preloaded into the native launcher by the tests
 * (LD_PRELOAD): it plays another process that takes a temporary
 * directory's name a moment before the launcher makes it. For the first
 * TW_RACE_COUNT (default 1) calls of mkdir for a name "LRE...TMP" directly
 * in the directory TW_RACE_DIR, it makes that directory itself, puts a
 * file "theirs.txt" in it, and then lets the launcher's mkdir run, which
 * finds the name taken. Any other call goes straight to the system. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int (*mkdir_function)(const char*, mode_t);

static int races_run = 0;

static int is_raced(const char* path) {
  const char* directory = getenv("TW_RACE_DIR");
  if (!directory || !*directory) return 0;
  const char* count = getenv("TW_RACE_COUNT");
  if (races_run >= (count && *count ? atoi(count) : 1)) return 0;
  size_t length = strlen(directory);
  while (length > 1 && directory[length - 1] == '/') --length;
  if (strncmp(path, directory, length) != 0 || path[length] != '/') return 0;
  const char* name = path + length + 1;
  const size_t name_length = strlen(name);
  return strchr(name, '/') == NULL && strncmp(name, "LRE", 3) == 0 && name_length > 7 &&
         strcmp(name + name_length - 4, ".TMP") == 0;
}

int mkdir(const char* path, mode_t mode) {
  mkdir_function real = (mkdir_function)dlsym(RTLD_NEXT, "mkdir");
  if (is_raced(path) && real(path, 0755) == 0) {
    ++races_run;
    char file[4096];
    snprintf(file, sizeof file, "%s/theirs.txt", path);
    int descriptor = open(file, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (descriptor >= 0) {
      const char text[] = "theirs";
      if (write(descriptor, text, sizeof text - 1) < 0) errno = 0;
      close(descriptor);
    }
  }
  return real(path, mode);
}
