/*
 * Makes a folder whose unique name mkdtemp writes over the X's in pattern, and ignores errors when
 * removing it.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace velkor::test {

TempDir::TempDir() {
    std::string pattern = "/tmp/vk-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace velkor::test
