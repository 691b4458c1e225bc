// platform/ui/scripted/scripted_ui.cpp
#include "platform/ui/scripted/scripted_ui.h"

#include "platform/ui/form.h"

namespace platform::ui {

ScriptedUi::ScriptedUi() : previous_(&Current()) { SetCurrent(this); }

ScriptedUi::~ScriptedUi() { SetCurrent(previous_); }

void ScriptedUi::OnShow(const std::string& form_name, std::function<void(Form&)> script) {
    scripts_[form_name].push_back(std::move(script));
}

MsgBoxResult ScriptedUi::MsgBox(const std::string& text, int32_t style, const std::string& title) {
    boxes_.push_back(Box{text, style, TitleOrApp(title), ""});
    if (ButtonsOf(style).size() == 1) return ButtonsOf(style).front();
    if (answers_.empty()) return DefaultAnswerOf(style);
    MsgBoxResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

MsgBoxResult ScriptedUi::MsgBoxWithHint(const std::string& text, const BoxHint& hint, int32_t style,
                                        const std::string& title) {
    MsgBoxResult answer = MsgBox(text, style, title);
    boxes_.back().hint = hint.text;
    return answer;
}

void ScriptedUi::DoEvents() {
    ++do_events_;
    if (on_do_events) on_do_events();
}

void ScriptedUi::ShowModal(Form& form) {
    form.EnsureLoaded();
    if (!form.Loaded()) return;
    shown_.push_back(form.Name());
    form.MarkShown();
    Dispatch([&] { form.Form_Activate(); });
    auto it = scripts_.find(form.Name());
    if (it != scripts_.end() && !it->second.empty()) {
        std::function<void(Form&)> script = std::move(it->second.front());
        it->second.pop_front();
        if (form.Shown()) script(form);
    }
    if (form.Shown() && !form.RequestClose()) form.Hide();
}

void ScriptedUi::SetMousePointer(MousePointer pointer) {
    Ui::SetMousePointer(pointer);
    pointers_.push_back(pointer);
}

bool ScriptedUi::OpenDocument(const std::string& path) {
    if (!open_documents) return false;
    opened_.push_back(path);
    return true;
}

std::vector<std::string> ScriptedUi::texts() const {
    std::vector<std::string> out;
    for (const Box& b : boxes_) out.push_back(b.text);
    return out;
}

}  // namespace platform::ui
