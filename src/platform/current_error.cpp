#include "platform/current_error.h"

#include <atomic>
#include <exception>

#include "jet/dao/error.h"
#include "platform/error.h"

namespace platform {

namespace {
constexpr int32_t kInternalError = Number(ErrorNumber::kInternalError);
std::atomic<ErrorLanguage> g_language{ErrorLanguage::kEnglish};

ErrorValue Raised() {
    try {
        throw;
    } catch (const Error& e) {
        return {e.number(), e.description()};
    } catch (const jet::dao::Error& e) {
        return {e.number(), e.description()};
    } catch (const std::exception& e) {
        return {kInternalError, std::string(EnglishDescription(kInternalError)) + ": " + e.what()};
    } catch (...) {
        return {kInternalError, EnglishDescription(kInternalError)};
    }
}
}  // namespace

ErrorValue CurrentError() {
    ErrorValue error = Raised();
    error.description = DescriptionIn(error.number, error.description, g_language.load());
    return error;
}

void SetErrorLanguage(ErrorLanguage language) { g_language.store(language); }
ErrorLanguage CurrentErrorLanguage() { return g_language.load(); }

}  // namespace platform
