// The files a save makes beside its target while it writes ("KVxxxxxx.TMP",
// the names DOS create unique picks), as a test finds them left in a
// directory afterwards.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kvt::test {

// The names in the directory that have the form of a unique file, sorted.
inline std::vector<std::string> UniqueFilesIn(const std::string& directory) {
  std::vector<std::string> found;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return found;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() == 12 && name.starts_with("KV") && name.ends_with(".TMP")) {
      found.push_back(name);
    }
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace kvt::test
