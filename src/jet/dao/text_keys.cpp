#include "jet/dao/text_keys.h"

#include <cstdint>

#include "jet/index/text_sort_codes.h"

namespace jet::dao {

bool HasGeneralSortKey(char32_t code_point) {
    if (code_point > 0xFFFF) return false;  // a surrogate pair: no key in the General order
    return index::LookUpTextSortCode(static_cast<uint16_t>(code_point), index::kGeneralSortOrder).kind !=
           index::TextSortCode::Kind::kUnknown;
}

}  // namespace jet::dao
