#pragma once
// Success-or-message results for the desktop backend: a missing font or a failed window is a
// message the program prints before it exits with code 1, never an exception or a crash.

#include <optional>
#include <string>
#include <utility>

namespace lp {

// Either fine, or one clear sentence saying what failed and on which file.
class Status {
  public:
    Status() = default;
    static Status failure(std::string message) {
        Status s;
        s.error_ = std::move(message);
        if (s.error_.empty()) s.error_ = "unknown error";
        return s;
    }
    bool ok() const { return error_.empty(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

  private:
    std::string error_;
};

template <class T>
class Result {
  public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
    Result(Status failed) : error_(failed.ok() ? "unknown error" : failed.error()) {}
    static Result failure(std::string message) {
        return Result(Status::failure(std::move(message)));
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }
    Status status() const { return ok() ? Status() : Status::failure(error_); }

    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T& operator*() { return *value_; }
    T* operator->() { return &*value_; }

  private:
    std::optional<T> value_;
    std::string error_;
};

}  // namespace lp
