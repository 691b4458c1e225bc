#include "app/ovs_convert/batch_hints.h"

#include "support/MResource.h"

namespace ovs_convert {

HintingConsoleUi::HintingConsoleUi(platform::ui::ConsoleUi::Options ui_options,
                                   const ovs_convert::Options& options)
    : ConsoleUi(ui_options), run_options_(options) {}

platform::ui::MsgBoxResult HintingConsoleUi::MsgBox(const std::string& text, int32_t style,
                                                    const std::string& title) {
    platform::ui::MsgBoxResult answer = ConsoleUi::MsgBox(text, style, title);
    // The question keeps message 506 as its first line, whatever it names below it.
    const std::string sQuestion = MResource::GetMessage(506);
    if (!run_options_.yes && !Interactive() && answer == platform::ui::kCancel &&
        text.compare(0, sQuestion.size(), sQuestion) == 0)
        PrintHint("--yes confirms replacing files in a folder that is not empty");
    return answer;
}

}  // namespace ovs_convert
