#pragma once
// A fresh folder under /tmp, removed with everything in it at the end of the
// test. Short paths on purpose: Unix socket paths are limited to 107 bytes.

#include <filesystem>

namespace velkor::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace velkor::test
