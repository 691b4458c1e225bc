#include "platform/current_error.h"

#include <exception>

#include "jet/dao/error.h"
#include "platform/error.h"

namespace platform {

namespace {
constexpr int32_t kInternalError = 51;
}  // namespace

ErrorValue CurrentError() {
    try {
        throw;
    } catch (const Error& e) {
        return {e.number(), e.description()};
    } catch (const jet::dao::Error& e) {
        return {e.number(), e.description()};
    } catch (const std::exception& e) {
        return {kInternalError, std::string("Internal error: ") + e.what()};
    } catch (...) {
        return {kInternalError, "Internal error"};
    }
}

}  // namespace platform
