// support/report_hold.h
// Error reports held back instead of shown: while a ReportHold lives, what the error traps of its
// thread report is kept in its list, to be reported later, in the same order, by ReplayReports.
// A thread that is not the window system's holds its reports so, since only that thread may show
// the error box or write the run log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/ErrorTrap.h"

namespace support {

struct HeldReport {
    std::string sProcedure;
    int32_t lNumber = 0;
    std::string sDescription;
    TrapOptions options;
};

class ReportHold {
 public:
    explicit ReportHold(std::vector<HeldReport>& vInto);
    ~ReportHold();
    ReportHold(const ReportHold&) = delete;
    ReportHold& operator=(const ReportHold&) = delete;

 private:
    std::vector<HeldReport>* pOuter_;
};

// Reports each held report through ReportError, in order.
void ReplayReports(const std::vector<HeldReport>& vReports);

namespace detail {
// The list the calling thread's reports are held in; null when they are shown.
std::vector<HeldReport>* HeldReportsOfThisThread();
}  // namespace detail

}  // namespace support
