#include "jet/status.h"

#include <gtest/gtest.h>

#include "jet/result.h"

namespace jet {
namespace {

TEST(StatusTest, CorruptCarriesNumberAndPage) {
    Status s = Status::Corrupt(17, "bad slot offset");
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.number(), ErrorNumber::kUnrecognizedFormat);
    EXPECT_EQ(s.description(), "Unrecognized database format.");
    EXPECT_EQ(s.ToString(), "3343 Unrecognized database format. (page 17: bad slot offset)");
    EXPECT_TRUE(Status::OK().ok());
}

Result<int> Half(int v) {
    if (v % 2 != 0) return Status::Error(ErrorNumber::kInvalidOperation, "odd");
    return v / 2;
}

Status Quarter(int v, int* out) {
    JET_ASSIGN_OR_RETURN(int h, Half(v));
    JET_ASSIGN_OR_RETURN(*out, Half(h));
    return Status::OK();
}

TEST(StatusTest, AssignOrReturnStopsAtFirstFailure) {
    int out = 0;
    EXPECT_TRUE(Quarter(8, &out).ok());
    EXPECT_EQ(out, 2);
    EXPECT_EQ(Quarter(6, &out).number(), ErrorNumber::kInvalidOperation);
}

}  // namespace
}  // namespace jet
