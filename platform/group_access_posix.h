#pragma once
// Which group a file's mode lets in (POSIX layers only), for messages that tell a user
// the group to join.
#include <grp.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace platform {

// The group of `st` by name (its number when it has none) when the group's permission bits
// hold all of `bits` (S_IRGRP, S_IWGRP, S_IXGRP); empty when its members may not.
inline std::string GroupWithAccess(const struct stat& st, mode_t bits) {
  if ((st.st_mode & bits) != bits) return {};
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return found->gr_name;
  return std::to_string(st.st_gid);
}

}  // namespace platform
