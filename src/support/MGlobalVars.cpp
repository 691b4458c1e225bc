#include "support/MGlobalVars.h"

namespace MGlobalVars {

void ResetGlobals() {
    gsConvertResult.clear();
    glConvertOutcome = 1;
    gsSelectedPath.clear();
    gcolMessages.RemoveAll();
    glLanguage = 0;
    glLCID = 0;
}

}  // namespace MGlobalVars
