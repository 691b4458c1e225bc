#include "support/MGlobalVars.h"

namespace MGlobalVars {

void ResetGlobals() {
    gsConvertResult.clear();
    gsSelectedPath.clear();
    gcolMessages.RemoveAll();
    glLanguage = 0;
    glLCID = 0;
}

}  // namespace MGlobalVars
