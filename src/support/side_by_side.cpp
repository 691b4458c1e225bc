#include "support/side_by_side.h"

#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/ErrorTrap.h"
#include "support/report_hold.h"

namespace support {

namespace {
// Set and cleared by the calling thread only, before the second thread starts and after it ended.
bool gbWindowsWorkHeld = false;

// Runs fn with this thread's reports held into vReports; what leaves it goes into pFailure.
void RunHeld(const std::function<void()>& fn, std::vector<HeldReport>& vReports,
             std::exception_ptr& pFailure) {
    ReportHold objHold(vReports);
    try {
        fn();
    } catch (...) {
        pFailure = std::current_exception();
    }
}
}  // namespace

bool WindowsWorkHeld() { return gbWindowsWorkHeld; }

void RunSideBySide(const std::function<void()>& fnFirst, const std::function<void()>& fnSecond) {
    std::vector<HeldReport> vFirstReports, vSecondReports;
    std::exception_ptr pFirstFailure, pSecondFailure;
    gbWindowsWorkHeld = true;
    std::thread objFirst;
    try {
        objFirst = std::thread([&] { RunHeld(fnFirst, vFirstReports, pFirstFailure); });
    } catch (const std::system_error&) {
        // No thread to be had: one after the other, as before.
        gbWindowsWorkHeld = false;
        fnFirst();
        fnSecond();
        return;
    }
    RunHeld(fnSecond, vSecondReports, pSecondFailure);
    objFirst.join();
    gbWindowsWorkHeld = false;
    ReplayReports(vFirstReports);
    if (pFirstFailure) std::rethrow_exception(pFirstFailure);
    ReplayReports(vSecondReports);
    if (pSecondFailure) std::rethrow_exception(pSecondFailure);
}

}  // namespace support
