#include "support/report_hold.h"

namespace support {

namespace {
thread_local std::vector<HeldReport>* tpHeld = nullptr;
}  // namespace

ReportHold::ReportHold(std::vector<HeldReport>& vInto) : pOuter_(tpHeld) { tpHeld = &vInto; }

ReportHold::~ReportHold() { tpHeld = pOuter_; }

void ReplayReports(const std::vector<HeldReport>& vReports) {
    for (const HeldReport& objReport : vReports)
        ReportError(objReport.sProcedure, objReport.lNumber, objReport.sDescription, objReport.options);
}

std::vector<HeldReport>* detail::HeldReportsOfThisThread() { return tpHeld; }

}  // namespace support
