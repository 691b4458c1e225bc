// support/run_progress.h
// How far a run is, beyond its status line: "Schritt k von n" for the step, and in the long stages
// rows done of rows to do. The wizard's progress bar shows the rows as the fraction of its one step
// and its instruction line the step count with the data-precedence choice, so the choice stays in
// view while the option frame is hidden (the headless console prints that line as it changes). Row
// counts are shown at most once a second, so the merge pays next to nothing for them.
#pragma once

#include <cstdint>
#include <string>

namespace platform::ui {
class Form;
}

namespace support {

// A run of lSteps steps starts on frm; sChoice is the data-precedence choice as the wizard names it.
void BeginSteps(platform::ui::Form& frm, int32_t lSteps, const std::string& sChoice);
// The run has ended; no more steps or rows are shown.
void EndSteps();
// The next step begins (called by ShowStep); nothing outside a run.
void NextStep(const std::string& sText);
// lDone of lTotal rows of the current step are done.
void RowsDone(int64_t lDone, int64_t lTotal);
// "Schritt k von n" (and the rows, when known) of the current step; "" outside a run.
std::string StepText();
// The status text of the step begun last in this run ("" before the first).
std::string CurrentStepText();

}  // namespace support
