#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace lp::testing {

// An empty folder of the running test's own, removed when it goes out of scope. CTest runs the
// cases side by side, so the name carries the process and the test.
class ScratchDir {
  public:
    // `made` false leaves the folder to be made by the code under test.
    explicit ScratchDir(std::string_view prefix, bool made = true)
        : path_(std::filesystem::temp_directory_path() / name(prefix)) {
        std::filesystem::remove_all(path_);
        if (made) std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!keep) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    operator const std::filesystem::path&() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

    bool keep = false;  // left on disk to be looked at, e.g. after a failure

  private:
    static std::string name(std::string_view prefix) {
        std::string n(prefix);
        n += '-' + std::to_string(static_cast<long>(::getpid()));
        if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
            n += '-';
            n += test->test_suite_name();
            n += '.';
            n += test->name();
        }
        std::replace(n.begin(), n.end(), '/', '_');  // parameterised cases are named "Set/3"
        return n;
    }

    std::filesystem::path path_;
};

}  // namespace lp::testing
