// jet/status.h
// The engine's error value. A Status is either OK or carries one of the numbers the DAO platform uses
// for the failure, the platform's description of it, and an optional detail (a page number, a column)
// for the inspection tool. The engine never throws; the dao facade turns a failed Status into
// jet::dao::Error at its boundary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace jet {

// The platform's error numbers; descriptions come from ErrorDescription().
enum class ErrorNumber : int32_t {
    kOk = 0,
    kOverflow = 6,
    kTypeMismatch = 13,
    kPermissionDenied = 70,
    kInvalidUseOfNull = 94,
    kFieldTooSmall = 3163,      // "The field is too small to accept the amount of data you attempted to add."
    kFieldNotUpdatable = 3164,  // "Field cannot be updated." (AutoNumber columns)
    kUpdateWithoutAddNew = 3020,  // "Update or CancelUpdate without AddNew or Edit."
    kNoCurrentRecord = 3021,
    kDuplicateKey = 3022,
    kFileNotFound = 3024,
    kReadOnly = 3027,              // "Cannot update. Database or object is read-only."
    kTooFewParameters = 3061,      // a query names a column the table lacks
    kUnknownField = 3070,          // a criteria names a column the record set lacks
    kCannotOpenFile = 3051,        // file exists but cannot be opened for writing
    kSyntaxError = 3075,           // syntax error in a criteria or query expression
    kFromClauseSyntax = 3131,      // "Syntax error in FROM clause."
    kNumericOverflow = 3349,       // a number too large for its column
    kObjectClosed = 3420,          // "Object invalid or no longer set."
    kCriteriaTypeMismatch = 3464,  // "Data type mismatch in criteria expression."
    kItemNotFound = 3265,
    kFieldExists = 3191,  // "Cannot define field more than once."
    kNullInRequired = 3314,
    kZeroLength = 3315,
    kUnrecognizedFormat = 3343,
    kIoError = 3043,        // "Disk or network error."
    kFileInUse = 3045,      // another process has the database open
    kTableNotFound = 3078,  // "The Microsoft Jet database engine cannot find the input table or query"
    kInvalidOperation = 3219,
    kNotSupported = 3251,       // "Operation is not supported for this type of object."
    kTransactionNested = 3003,  // BeginTrans while a transaction is open
    kNoTransaction = 3034,      // CommitTrans or Rollback without BeginTrans
};

// The platform's description text for a number (English, as the engine reports it).
std::string ErrorDescription(ErrorNumber number);

class [[nodiscard]] Status {
 public:
    Status() = default;  // OK; costs no allocation
    static Status OK() { return Status(); }
    // A failure with the platform's description for `number`, and an optional detail.
    static Status Error(ErrorNumber number, std::string detail = {});
    // A failure with a description of our own (used where the platform's text names an object).
    static Status WithDescription(ErrorNumber number, std::string description, std::string detail = {});
    // A damaged file: 3343, with the page that showed it in detail().
    static Status Corrupt(uint32_t page_number, const std::string& what);
    static Status IoError(const std::string& detail);

    bool ok() const { return state_ == nullptr; }
    ErrorNumber number() const { return ok() ? ErrorNumber::kOk : state_->number; }
    const std::string& description() const;
    const std::string& detail() const;
    // "3343 Unrecognized database format. (page 17: bad slot offset)"
    std::string ToString() const;

 private:
    struct State {
        ErrorNumber number;
        std::string description;
        std::string detail;
    };
    std::shared_ptr<const State> state_;
};

// Returns early from the enclosing function when `expr` yields a failed Status.
#define JET_RETURN_IF_ERROR(expr)                  \
    do {                                           \
        ::jet::Status jet_status_ = (expr);        \
        if (!jet_status_.ok()) return jet_status_; \
    } while (0)

}  // namespace jet
