#include "support/MGlobalVars.h"

#include "platform/current_error.h"

namespace MGlobalVars {

void ResetGlobals() {
    gsConvertResult.clear();
    glConvertOutcome = 1;
    gsReportPath.clear();
    gsReportFacts.reset();
    gsReportJsonFile.clear();
    gbReportJsonWritten = false;
    gbCheckOnly = false;
    gbCopyUnlisted = false;
    gsSelectedPath.clear();
    gcolMessages.RemoveAll();
    glLanguage = 0;
    glLCID = 0;
    platform::SetErrorLanguage(platform::ErrorLanguage::kEnglish);
}

}  // namespace MGlobalVars
