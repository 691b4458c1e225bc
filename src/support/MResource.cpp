#include "support/MResource.h"

#include <cmath>
#include <cstdio>

#include "platform/clock/clock.h"
#include "platform/current_error.h"
#include "platform/error.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "support/ErrorTrap.h"
#include "support/MGlobalVars.h"

namespace MResource {

namespace {

using MGlobalVars::gcolMessages;
using MGlobalVars::glLanguage;

std::string WithSeparator(std::string sNumber) {
    char cSeparator = platform::clock::DecimalSeparator();
    for (char& c : sNumber) {
        if (c == '.') c = cSeparator;
    }
    return sNumber;
}

// A parameter as text, the way the platform turns a Variant into a String. Null cannot be turned
// into text (error 94), which makes the assignment fail; Empty is the empty text.
std::string ParamText(const jet::dao::Variant& vParam) {
    if (vParam.IsEmpty()) return std::string();
    const jet::Value& value = vParam.value();
    char sBuffer[64];
    switch (value.kind()) {
        case jet::Value::Kind::kNull:
            throw platform::Error(platform::ErrorNumber::kInvalidUseOfNull, "Invalid use of Null");
        case jet::Value::Kind::kText:
            return value.text();
        case jet::Value::Kind::kBoolean:
            return value.integer() != 0 ? "True" : "False";
        case jet::Value::Kind::kByte:
        case jet::Value::Kind::kInteger:
        case jet::Value::Kind::kLong:
            return std::to_string(value.integer());
        case jet::Value::Kind::kCurrency: {
            std::snprintf(sBuffer, sizeof sBuffer, "%.4f", static_cast<double>(value.integer()) / 10000.0);
            std::string s = sBuffer;
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
            return WithSeparator(s);
        }
        case jet::Value::Kind::kSingle:
            std::snprintf(sBuffer, sizeof sBuffer, "%.7g", value.real());
            return WithSeparator(sBuffer);
        case jet::Value::Kind::kDouble:
            std::snprintf(sBuffer, sizeof sBuffer, "%.15g", value.real());
            return WithSeparator(sBuffer);
        case jet::Value::Kind::kDateTime:
            return platform::clock::DateTime::FromOleDate(value.real()).ToString();
        default:
            throw platform::Error(platform::ErrorNumber::kTypeMismatch, "Type mismatch");
    }
}

// The number a placeholder's text begins with: blanks skipped, then digits up to the first other
// character ("1@ sek'" gives 1); 0 when there are none.
int64_t LeadingNumber(const std::string& sText, size_t lFrom) {
    size_t i = lFrom;
    while (i < sText.size() && sText[i] == ' ') ++i;
    int64_t lNumber = 0;
    while (i < sText.size() && sText[i] >= '0' && sText[i] <= '9') {
        lNumber = lNumber * 10 + (sText[i] - '0');
        if (lNumber > 1000000000) return 0;  // no call has that many parameters
        ++i;
    }
    return lNumber;
}

// A Tag as a message number, as the platform converts text to a Long: blanks around, an optional
// sign and digits. Anything else is a type mismatch.
int32_t TagNumber(const std::string& sTag) {
    size_t a = sTag.find_first_not_of(' ');
    size_t b = sTag.find_last_not_of(' ');
    if (a == std::string::npos) throw platform::Error(platform::ErrorNumber::kTypeMismatch, "Type mismatch");
    std::string s = sTag.substr(a, b - a + 1);
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i >= s.size() || s.find_first_not_of("0123456789", i) != std::string::npos || s.size() - i > 10) {
        throw platform::Error(platform::ErrorNumber::kTypeMismatch, "Type mismatch");
    }
    long long lValue = std::stoll(s);
    if (lValue > INT32_MAX || lValue < INT32_MIN)
        throw platform::Error(platform::ErrorNumber::kOverflow, "Overflow");
    return static_cast<int32_t>(lValue);
}

}  // namespace

std::string GetMessage(int32_t lId, const std::vector<jet::dao::Variant>& vParams) {
    std::string sText;
    if (const std::vector<std::string>* vTexts = gcolMessages.Find("R" + std::to_string(lId))) {
        if (glLanguage >= 0 && static_cast<size_t>(glLanguage) < vTexts->size())
            sText = (*vTexts)[glLanguage];
        if (sText.empty() && !vTexts->empty()) sText = (*vTexts)[0];
    }
    if (sText.empty()) sText = "\\@" + std::to_string(lId);

    // "@" and "\" are ASCII and never part of a multi-byte character, so byte positions serve.
    std::string sReplacement;
    size_t p = 0;
    for (;;) {
        size_t a = sText.find('@', p);
        size_t b = sText.find('\\', p);
        if (a == std::string::npos && b == std::string::npos) break;
        if (b != std::string::npos && (a == std::string::npos || b < a)) {
            std::string r;
            if (b + 1 < sText.size()) {
                switch (sText[b + 1]) {
                    case '\\':
                        r = "\\";
                        break;
                    case '@':
                        r = "@";
                        break;
                    case 'n':
                        r = "\n";
                        break;
                    case 't':
                        r = "\t";
                        break;
                    default:
                        break;
                }
            }
            sText = sText.substr(0, b) + r + sText.substr(std::min(sText.size(), b + 1 + r.size()));
            p = b + r.size();
            continue;
        }
        size_t e = sText.find('@', a + 1);
        if (e == std::string::npos) {
            sText.erase(a, 1);
            p = a;
            continue;
        }
        int64_t n = LeadingNumber(sText, a + 1);
        // A placeholder without its parameter keeps the previous placeholder's replacement.
        if (n >= 1 && static_cast<size_t>(n) <= vParams.size()) {
            support::ResumeNext([&] { sReplacement = ParamText(vParams[static_cast<size_t>(n - 1)]); });
        }
        sText = sText.substr(0, a) + sReplacement + sText.substr(e + 1);
        p = a + sReplacement.size();
    }
    return sText;
}

void AddMessage(int32_t lId, const std::vector<std::string>& vTexts) {
    std::string sKey = "R" + std::to_string(lId);
    if (!gcolMessages.Exists(sKey)) gcolMessages.Add(sKey, vTexts);
}

void LocalizeForm(platform::ui::Form& frm) {
    support::ResumeNext([&] {
        if (!frm.Tag().empty()) frm.SetCaption(GetMessage(TagNumber(frm.Tag())));
    });
    for (platform::ui::Control* ctl : frm.Controls()) {
        support::ResumeNext([&] {
            if (!ctl->Tag().empty()) ctl->SetCaption(GetMessage(TagNumber(ctl->Tag())));
        });
        std::vector<platform::ui::HeaderItem>* colItems = nullptr;
        if (ctl->TypeName() == "ListView") {
            if (auto* lvw = dynamic_cast<platform::ui::ListView*>(ctl)) colItems = &lvw->column_headers;
        } else if (ctl->TypeName() == "TabStrip") {
            if (auto* tabs = dynamic_cast<platform::ui::TabStrip*>(ctl)) colItems = &tabs->tabs;
        }
        if (colItems == nullptr) continue;
        for (platform::ui::HeaderItem& item : *colItems) {
            support::ResumeNext([&] {
                if (!item.tag.empty()) item.text = GetMessage(TagNumber(item.tag));
            });
        }
    }
}

int32_t LanguageColumnOf(int32_t lLCID) {
    const int32_t lPrimary = lLCID & 0x3FF;
    if (lPrimary == 0x09) return 1;  // English
    return 0;                        // German (0x07) and everything else
}

void SelectLanguage(int32_t lLCID) {
    MGlobalVars::glLCID = lLCID;
    MGlobalVars::glLanguage = LanguageColumnOf(lLCID);
    // The error boxes follow the same id: German for a German locale, English for every other one
    // (there is no third language of the run time's and the engine's texts to fall back on).
    platform::SetErrorLanguage(platform::ErrorLanguageOf(lLCID));
}

}  // namespace MResource
