// support/MLaufzeitAnzeige.h
// The wizard's progress area during a run: the status line `lblInfo` names the current step and the
// progress bar `pgs` runs from empty to full once per step. The form is taken as the toolkit-neutral
// form and its two controls are found by name, so a form without them simply shows nothing. None of
// the procedures raises an error; a statement that fails (a value beyond the bar's maximum) is skipped.
#pragma once

#include <cstdint>
#include <string>

namespace platform::ui {
class Form;
}

namespace MLaufzeitAnzeige {

// Sets the bar's Min, Max and Value (in this order), shows `sText` in the status line exactly as
// given, then lets pending window messages run. `sUnused` is accepted and not used.
void ShowStep(platform::ui::Form& frm, int32_t lMax, int32_t lMin, int32_t lValue, const std::string& sText,
              const std::string& sUnused = "");
// Advances the bar by one; lets pending messages run when `bPump`.
void StepDone(platform::ui::Form& frm, bool bPump);
// Lets the window system process its pending messages, 181 passes in a row.
void PumpMessages();

}  // namespace MLaufzeitAnzeige
