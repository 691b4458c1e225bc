#include "support/run_progress.h"

#include <chrono>

#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "support/ErrorTrap.h"

namespace support {

namespace {

using Clock = std::chrono::steady_clock;

platform::ui::Form* gfrmRun = nullptr;
int32_t glSteps = 0;
int32_t glStep = 0;
std::string gsChoice;
std::string gsStepText;
int64_t glDone = 0, glTotal = 0;
Clock::time_point gtShown;

void Show(const std::string& sLine) {
    if (gfrmRun != nullptr) {
        // The instruction line says nothing during a run; it carries the step and the choice instead.
        if (platform::ui::Control* lbl = gfrmRun->Find("lblStep", 0))
            lbl->SetCaption(sLine + "   (" + gsChoice + ")");
        if (glTotal > 0) {
            auto* pgs = dynamic_cast<platform::ui::ProgressBar*>(gfrmRun->Find("pgs"));
            // A fraction of the step: StepDone still fills the bar when the step ends.
            if (pgs != nullptr)
                ResumeNext(
                    [&] { pgs->SetValue(static_cast<float>(glDone) / static_cast<float>(glTotal) * 0.99f); });
        }
    }
}

}  // namespace

void BeginSteps(platform::ui::Form& frm, int32_t lSteps, const std::string& sChoice) {
    gfrmRun = &frm;
    glSteps = lSteps;
    glStep = 0;
    gsChoice = sChoice;
    glDone = glTotal = 0;
}

std::string CurrentStepText() { return glSteps == 0 ? std::string() : gsStepText; }

void EndSteps() {
    gfrmRun = nullptr;
    glSteps = glStep = 0;
    glDone = glTotal = 0;
}

void NextStep(const std::string& sText) {
    if (glSteps == 0) return;
    ++glStep;
    glDone = glTotal = 0;
    gsStepText = sText;
    gtShown = Clock::now();
    Show(StepText());
}

void RowsDone(int64_t lDone, int64_t lTotal) {
    if (glSteps == 0) return;
    glDone = lDone;
    glTotal = lTotal;
    const Clock::time_point tNow = Clock::now();
    if (tNow - gtShown < std::chrono::seconds(1)) return;
    gtShown = tNow;
    Show(StepText());
}

std::string StepText() {
    if (glSteps == 0) return "";
    std::string sText = "Schritt " + std::to_string(glStep) + " von " + std::to_string(glSteps);
    if (glTotal > 0) sText += ": " + std::to_string(glDone) + " von " + std::to_string(glTotal) + " Zeilen";
    return sText;
}

}  // namespace support
