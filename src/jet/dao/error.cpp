/*
 * Builds the text of the facade's exception from a number, a description and an optional detail,
 * and converts engine Status values into it.
 */
#include "jet/dao/error.h"

namespace jet::dao {
namespace {

// With number 7, description "D" and detail "x" the text is "7 D (x)"; an empty detail leaves "7
// D".
std::string Message(int32_t number, const std::string& description, const std::string& detail) {
    std::string message = std::to_string(number) + " " + description;
    if (!detail.empty()) message += " (" + detail + ")";
    return message;
}

}  // namespace

// The base is initialised before the members, so Message reads both strings before they are moved
// from.
Error::Error(int32_t number, std::string description, std::string detail)
    : std::runtime_error(Message(number, description, detail)),
      number_(number),
      description_(std::move(description)),
      detail_(std::move(detail)) {}

Error::Error(const Status& status)
    : Error(static_cast<int32_t>(status.number()), status.description(), status.detail()) {}

void ThrowIfError(const Status& status) {
    if (!status.ok()) throw Error(status);
}

void Fail(ErrorNumber number, const std::string& detail) { throw Error(Status::Error(number, detail)); }

}  // namespace jet::dao
