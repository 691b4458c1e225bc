// jet/dao/error.h
// The run-time error the dao facade raises, in the role of the platform's Err object: a number and the
// platform's description. This is the only place where an engine Status becomes an exception.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "jet/status.h"

namespace jet::dao {

class Error : public std::runtime_error {
 public:
    Error(int32_t number, std::string description, std::string detail = {});
    explicit Error(const Status& status);
    int32_t number() const { return number_; }
    const std::string& description() const { return description_; }
    const std::string& detail() const { return detail_; }

 private:
    int32_t number_;
    std::string description_;
    std::string detail_;
};

// Throws Error when `status` failed.
void ThrowIfError(const Status& status);

// Throws the Error of `number` with the platform's description and `detail`.
[[noreturn]] void Fail(ErrorNumber number, const std::string& detail = {});

}  // namespace jet::dao
