/*
 * Checks how a Variant converts to text, Long, Double and Boolean, which error number a failed
 * conversion gives, and how Null, Empty and typed values compare. Conversions that succeed are
 * compared directly. Failing ones run inside a callable handed to ErrorOf, which turns the outcome
 * into a number that can be compared. The last test covers the Error built from a Status, and
 * ThrowIfError, which raises one.
 */
#include "jet/dao/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "jet/dao/error.h"
#include "testlib/engine/dao_test_util.h"

namespace jet::dao {
namespace {

using testlib::ErrorOf;

TEST(VariantTest, ConvertsAsThePlatformDoes) {
    EXPECT_EQ(Variant(42).AsText(), "42");
    EXPECT_EQ(Variant(true).AsText(), "True");
    EXPECT_EQ(Variant(Value::Integer(-100)).AsText(), "-100");
    // Currency is built from a count of ten-thousandths: 15000 / 10000 = 1.5.
    EXPECT_EQ(Variant(Value::Currency(15000)).AsText(), "1.5");
    // The text must come from the float's own precision; widened to double, 0.1f is about
    // 0.100000001490116.
    EXPECT_EQ(Variant(Value::Single(0.1f)).AsText(), "0.1");
    // Days count from 1899-12-30 and the fraction is the time of day, so .5 is noon. A whole
    // number, as in the next case, prints the date alone.
    EXPECT_EQ(Variant(Value::DateTime(36526.5)).AsText(), "2000-01-01 12:00:00");
    EXPECT_EQ(Variant(Value::DateTime(2)).AsText(), "1900-01-01");
    EXPECT_EQ(Variant(" 12 ").AsLong(), 12);
    EXPECT_EQ(Variant(2.5).AsLong(), 2);  // CLng rounds half to even
    EXPECT_EQ(Variant(3.5).AsLong(), 4);
    EXPECT_EQ(Variant(true).AsLong(), -1);
    EXPECT_DOUBLE_EQ(Variant("1.25").AsDouble(), 1.25);
    EXPECT_TRUE(Variant("TRUE").AsBoolean());
    EXPECT_FALSE(Variant("0").AsBoolean());
    EXPECT_TRUE(Variant(-1).AsBoolean());
    // The first three GUID fields are stored low byte first, so 78 56 34 12 reads as 12345678; the
    // last eight bytes print in stored order.
    std::array<uint8_t, 16> guid{0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0x78, 0x56, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Variant(Value::Guid(guid)).AsText(), "{12345678-1234-5678-0102-030405060708}");
}

TEST(VariantTest, FailsWithThePlatformsNumbers) {
    struct Case {
        std::function<void()> body;
        int32_t number;
        const char* why;
    };
    // Each conversion is wrapped in a lambda so that it runs inside ErrorOf, not while the table
    // is being built.
    const Case kCases[] = {
        {[] { (void)Variant().AsText(); }, 94, "Null read as text"},
        {[] { (void)Variant::Null().AsLong(); }, 94, "Null read as a number"},
        {[] { (void)Variant("abc").AsLong(); }, 13, "text that is no number"},
        {[] { (void)Variant("12abc").AsDouble(); }, 13, "trailing junk"},
        {[] { (void)Variant(3e9).AsLong(); }, 6, "beyond a Long"},
        {[] {
             (void)Variant(Value::Binary({1, 2})).AsText();
         },
         13, "binary has no text"},
        {[] { (void)Variant("maybe").AsBoolean(); }, 13, "no Boolean text"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ErrorOf(c.body), c.number);
    }
}

TEST(VariantTest, NullEqualsOnlyNull) {
    EXPECT_EQ(Variant(), Variant::Null());
    EXPECT_NE(Variant(), Variant(""));
    EXPECT_NE(Variant(0), Variant(false));  // different types
    EXPECT_EQ(Variant().DebugString(), "Null");
    EXPECT_EQ(Variant("x").DebugString(), "'x'");
}

TEST(VariantTest, EmptyIsNotNullAndReadsAsNothing) {
    const Variant empty = Variant::Empty();
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_FALSE(Variant().IsEmpty());
    EXPECT_EQ(empty, Variant::Empty());
    EXPECT_NE(empty, Variant::Null());
    EXPECT_NE(empty, Variant(""));
    EXPECT_NE(empty, Variant(0));
    EXPECT_EQ(empty.DebugString(), "Empty");
    // Where Null is error 94, Empty is "", 0 and False.
    EXPECT_EQ(empty.AsText(), "");
    EXPECT_EQ(empty.AsLong(), 0);
    EXPECT_DOUBLE_EQ(empty.AsDouble(), 0.0);
    EXPECT_FALSE(empty.AsBoolean());
    // Assigned a value, it is Empty no more.
    const std::pair<std::function<void(Variant&)>, Variant> kAssignments[] = {
        {[](Variant& v) { v.Assign(Value::Long(3)); }, Variant(3)},
        {[](Variant& v) {
             Value other = Value::Text("y");
             v.Swap(other);
         },
         Variant("y")},
    };
    // A fresh Empty for each case keeps one assignment from hiding a failure of the next.
    for (const auto& [assign, want] : kAssignments) {
        Variant v = Variant::Empty();
        assign(v);
        EXPECT_EQ(v, want) << want.DebugString();
    }
}

TEST(ErrorTest, CarriesNumberDescriptionAndDetail) {
    const Error e(Status::Error(ErrorNumber::kNoCurrentRecord, "table T"));
    EXPECT_EQ(e.number(), 3021);
    EXPECT_EQ(e.description(), "No current record.");
    EXPECT_EQ(e.detail(), "table T");
    EXPECT_STREQ(e.what(), "3021 No current record. (table T)");
    // ErrorOf gives 0 when nothing was thrown, so an OK status must pass through silently.
    EXPECT_EQ(ErrorOf([] { ThrowIfError(Status::OK()); }), 0);
    EXPECT_EQ(ErrorOf([] { ThrowIfError(Status::Error(ErrorNumber::kDuplicateKey)); }), 3022);
}

}  // namespace
}  // namespace jet::dao
