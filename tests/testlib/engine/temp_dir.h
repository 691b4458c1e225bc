// testlib/engine/temp_dir.h
// A fresh directory per test under the build tree's tmp area, removed when the object goes away
// (kept when OVS_KEEP_TEST_FILES is set, for looking at what a test wrote).
#pragma once

#include <string>

namespace testlib {

class TempDir {
 public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string File(const std::string& name) const;

 private:
    std::string path_;
};

}  // namespace testlib
