// app/ovs_convert/batch_hints.h
// The headless console with the hints only the command line can give. The product's boxes bring
// their own hints (support/box_hints.h), printed as "hint: ..." lines by the console; what is left
// here is the answer the console gave for the user: a question about replacing files, refused because
// there was no terminal to ask on, is followed by the option that confirms it.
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
};

}  // namespace ovs_convert
