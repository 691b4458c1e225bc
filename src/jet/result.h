// jet/result.h
// Result<T>: a value or a failed Status, shaped like std::expected (which C++20 lacks).
#pragma once

#include <cassert>
#include <optional>
#include <utility>

#include "jet/status.h"

namespace jet {

template <typename T>
class [[nodiscard]] Result {
 public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit like std::expected
    Result(Status status) : status_(std::move(status)) { assert(!status_.ok()); }  // NOLINT

    bool ok() const { return value_.has_value(); }
    const Status& status() const { return status_; }
    T& value() & {
        assert(ok());
        return *value_;
    }
    const T& value() const& {
        assert(ok());
        return *value_;
    }
    T&& value() && {
        assert(ok());
        return std::move(*value_);
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

 private:
    std::optional<T> value_;
    Status status_;
};

// Assigns the value of a Result expression to `lhs`, or returns its Status from the enclosing function.
#define JET_ASSIGN_OR_RETURN(lhs, expr)                                                               \
    auto JET_CONCAT_(jet_result_, __LINE__) = (expr);                                                 \
    if (!JET_CONCAT_(jet_result_, __LINE__).ok()) return JET_CONCAT_(jet_result_, __LINE__).status(); \
    lhs = std::move(JET_CONCAT_(jet_result_, __LINE__)).value()
#define JET_CONCAT_(a, b) JET_CONCAT2_(a, b)
#define JET_CONCAT2_(a, b) a##b

}  // namespace jet
