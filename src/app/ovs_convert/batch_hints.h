// app/ovs_convert/batch_hints.h
// The headless console with hints: where a message box of the converter has a cause the command
// line knows better (no registry file, a drive without mapping, a database file that is not there,
// a blank in a name, slashes in a Windows path), one line "hint: ..." follows the box on stderr,
// naming the cause and the fix. The message texts themselves are left as they are.
#pragma once

#include <string>

#include "app/ovs_convert/options.h"
#include "platform/ui/console/console_ui.h"

namespace ovs_convert {

class HintingConsoleUi : public platform::ui::ConsoleUi {
 public:
    HintingConsoleUi(platform::ui::ConsoleUi::Options ui_options, const ovs_convert::Options& options);
    platform::ui::MsgBoxResult MsgBox(const std::string& text, int32_t style = platform::ui::kOkOnly,
                                      const std::string& title = "") override;

 private:
    const ovs_convert::Options& run_options_;
    std::FILE* out_;
};

// The hint for a box text, "" when there is none to give.
std::string HintFor(const std::string& text, const Options& options);

}  // namespace ovs_convert
