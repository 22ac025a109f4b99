// Removal of what the launcher put in the temporary area.
#ifndef TW_FILES_REMOVAL_H_
#define TW_FILES_REMOVAL_H_

namespace tw {

// Deletes the registered temporary directories and files, newest first.
void removeTempFiles();

}  // namespace tw

#endif  // TW_FILES_REMOVAL_H_
