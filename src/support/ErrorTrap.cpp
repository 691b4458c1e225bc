#include "support/ErrorTrap.h"

#include <atomic>

#include "platform/current_error.h"
#include "platform/error_number.h"
#include "platform/ui/ui.h"
#include "support/report_hold.h"
#include "support/run_log.h"

namespace support {

namespace {
std::atomic<int32_t> glErrorCount{0};
constexpr int32_t kUserInterrupt = platform::Number(platform::ErrorNumber::kUserInterrupt);
constexpr int32_t kPermissionDenied = platform::Number(platform::ErrorNumber::kPermissionDenied);
}  // namespace

void ReportError(const std::string& sProcedure, int32_t lNumber, const std::string& sDescription,
                 const TrapOptions& options) {
    if (std::vector<HeldReport>* pHeld = detail::HeldReportsOfThisThread()) {
        pHeld->push_back(HeldReport{sProcedure, lNumber, sDescription, options});
        return;
    }
    // A stop ends the stage it reaches and no later one begins; one box and one entry say so.
    bool bStopShown = false;
    for (const RunNote& n : RunNotes()) bStopShown = bStopShown || n.lNumber == kUserInterrupt;
    // The stop is one entry and one box, however many procedures it ends.
    if (lNumber == kUserInterrupt && bStopShown) return;
    // The silent exit shows nothing, but the run still owes the user the entry it left out.
    NoteError(sProcedure, lNumber, sDescription);
    if (options.bSilentOn70 && lNumber == kPermissionDenied) return;
    ++glErrorCount;
    std::string sText =
        std::to_string(lNumber) + std::string(static_cast<size_t>(options.lBlanks), ' ') + sDescription;
    platform::ui::Current().MsgBox(sText, platform::ui::kOkOnly, sProcedure);
}

int32_t ErrorCount() { return glErrorCount.load(); }
void ResetErrorCount() { glErrorCount.store(0); }

void detail::ReportCurrentException(Trap eTrap, const TrapOptions& options) {
    const platform::ErrorValue error = platform::CurrentError();
    ReportError(TitleOf(eTrap), error.number, error.description, options);
}

}  // namespace support
