#include "support/MLaufzeitAnzeige.h"

#include <cmath>

#include "platform/error.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/ui.h"
#include "support/ErrorTrap.h"
#include "support/run_progress.h"

namespace MLaufzeitAnzeige {

namespace {

// The control `sName` of `frm` as a `T`; a missing one, or one of another kind, is error 438 as a
// late-bound property access on it would be.
template <class T>
T& ControlOf(platform::ui::Form& frm, const std::string& sName) {
    T* ctl = dynamic_cast<T*>(frm.Find(sName));
    if (ctl == nullptr)
        throw platform::Error(platform::ErrorNumber::kNoSuchPropertyOrMethod,
                              "Object doesn't support this property or method");
    return *ctl;
}

}  // namespace

void ShowStep(platform::ui::Form& frm, int32_t lMax, int32_t lMin, int32_t lValue, const std::string& sText,
              const std::string& /*sUnused*/) {
    using platform::ui::ProgressBar;
    support::ResumeNext([&] { ControlOf<ProgressBar>(frm, "pgs").SetMin(static_cast<float>(lMin)); });
    support::ResumeNext([&] { ControlOf<ProgressBar>(frm, "pgs").SetMax(static_cast<float>(lMax)); });
    support::ResumeNext([&] { ControlOf<ProgressBar>(frm, "pgs").SetValue(static_cast<float>(lValue)); });
    support::ResumeNext([&] { ControlOf<platform::ui::Control>(frm, "lblInfo").SetCaption(sText); });
    support::NextStep(sText);
    PumpMessages();
}

void StepDone(platform::ui::Form& frm, bool bPump) {
    support::ResumeNext([&] {
        auto& pgs = ControlOf<platform::ui::ProgressBar>(frm, "pgs");
        // A step whose rows moved the bar part of the way still ends full.
        pgs.SetValue(std::floor(pgs.Value()) + 1.0f);
    });
    if (bPump) PumpMessages();
}

void PumpMessages() {
    for (int32_t i = 0; i <= 180; ++i) support::ResumeNext([] { platform::ui::Current().DoEvents(); });
}

}  // namespace MLaufzeitAnzeige
