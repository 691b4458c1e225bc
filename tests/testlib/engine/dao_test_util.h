// testlib/engine/dao_test_util.h
// Small helpers for the dao tests.
#pragma once

#include <cstdint>
#include <functional>

#include "jet/dao/error.h"

namespace testlib {

// The number of the jet::dao::Error that `body` raises, 0 when it raises none.
inline int32_t ErrorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const jet::dao::Error& e) {
        return e.number();
    }
    return 0;
}

}  // namespace testlib
