/*
 * Builds failed Status values and turns them into text. Error looks up the fixed text for a number
 * and hands it to WithDescription, where the shared State is allocated; Corrupt and IoError choose
 * the number and go through Error. An OK Status holds a null state_, so the accessors test ok()
 * before they dereference it. Copies of a failure share one const State, so a description or
 * detail cannot change once it is built.
 */
#include "jet/status.h"

namespace jet {

// Maps by number alone, so the text can't name the table, field or file involved; callers put that
// in the detail, or supply their own text through WithDescription. The switch has no default
// label, which lets a compiler that checks enum switches report an enumerator left without a case.
std::string ErrorDescription(ErrorNumber number) {
    switch (number) {
        case ErrorNumber::kOk:
            return "";
        case ErrorNumber::kOverflow:
            return "Overflow";
        case ErrorNumber::kTypeMismatch:
            return "Type mismatch";
        case ErrorNumber::kPermissionDenied:
            return "Permission denied";
        case ErrorNumber::kInvalidUseOfNull:
            return "Invalid use of Null";
        case ErrorNumber::kFieldTooSmall:
            return "The field is too small to accept the amount of data you attempted to add. "
                   "Try inserting or pasting less data.";
        case ErrorNumber::kUpdateWithoutAddNew:
            return "Update or CancelUpdate without AddNew or Edit.";
        case ErrorNumber::kNoCurrentRecord:
            return "No current record.";
        case ErrorNumber::kDuplicateKey:
            return "The changes you requested to the table were not successful because they would create "
                   "duplicate values in the index, primary key, or relationship. Change the data in the "
                   "field "
                   "or fields that contain duplicate data, remove the index, or redefine the index to permit "
                   "duplicate entries and try again.";
        case ErrorNumber::kFileNotFound:
            return "Could not find file.";
        case ErrorNumber::kFieldNotUpdatable:
            return "Field cannot be updated.";
        case ErrorNumber::kReadOnly:
            return "Cannot update. Database or object is read-only.";
        case ErrorNumber::kTooFewParameters:
            // The count is part of the fixed text and does not follow the number of names actually
            // missing.
            return "Too few parameters. Expected 1.";
        case ErrorNumber::kUnknownField:
            return "The Microsoft Jet database engine does not recognize the name as a valid field name or "
                   "expression.";
        case ErrorNumber::kFromClauseSyntax:
            return "Syntax error in FROM clause.";
        case ErrorNumber::kNumericOverflow:
            return "Numeric field overflow.";
        case ErrorNumber::kObjectClosed:
            return "Object invalid or no longer set.";
        case ErrorNumber::kCriteriaTypeMismatch:
            return "Data type mismatch in criteria expression.";
        case ErrorNumber::kCannotOpenFile:
            return "The Microsoft Jet database engine cannot open the file.";
        case ErrorNumber::kSyntaxError:
            return "Syntax error in query expression.";
        case ErrorNumber::kItemNotFound:
            return "Item not found in this collection.";
        case ErrorNumber::kFieldExists:
            return "Cannot define field more than once.";
        case ErrorNumber::kNullInRequired:
            return "The field cannot contain a Null value.";
        case ErrorNumber::kZeroLength:
            return "Field cannot be a zero-length string.";
        case ErrorNumber::kUnrecognizedFormat:
            return "Unrecognized database format.";
        case ErrorNumber::kIoError:
            return "Disk or network error.";
        case ErrorNumber::kFileInUse:
            return "Could not use the file; file already in use.";
        case ErrorNumber::kTableNotFound:
            return "The Microsoft Jet database engine cannot find the input table or query. Make sure it "
                   "exists and that its name is spelled correctly.";
        case ErrorNumber::kInvalidOperation:
            return "Invalid operation.";
        case ErrorNumber::kNotSupported:
            return "Operation is not supported for this type of object.";
        case ErrorNumber::kTransactionNested:
            return "Could not start transaction; too many transactions already nested.";
        case ErrorNumber::kNoTransaction:
            return "You tried to commit or rollback a transaction without first beginning a transaction.";
    }
    // Reached when the value matches no case above, for example an integer cast to ErrorNumber.
    return "Application-defined or object-defined error";
}

Status Status::Error(ErrorNumber number, std::string detail) {
    return WithDescription(number, ErrorDescription(number), std::move(detail));
}

// Must not be given kOk: ok() looks only at the pointer, so the result would count as failed while
// number() returned kOk.
Status Status::WithDescription(ErrorNumber number, std::string description, std::string detail) {
    Status s;
    s.state_ = std::make_shared<const State>(State{number, std::move(description), std::move(detail)});
    return s;
}

// Corrupt(5, "not a data page") gets the detail "page 5: not a data page", and ToString() then
// gives "3343 Unrecognized database format. (page 5: not a data page)".
Status Status::Corrupt(uint32_t page_number, const std::string& what) {
    return Error(ErrorNumber::kUnrecognizedFormat, "page " + std::to_string(page_number) + ": " + what);
}

Status Status::IoError(const std::string& detail) { return Error(ErrorNumber::kIoError, detail); }

// Returns a reference, so the OK case needs a static empty string that outlives the call. For a
// failure the reference points into the shared State and is valid only while some copy of this
// Status still holds it.
const std::string& Status::description() const {
    static const std::string kEmpty;
    return ok() ? kEmpty : state_->description;
}

// Same lifetime rule as description(). An empty result does not mean OK, since a failure may carry
// no detail; test ok() for that.
const std::string& Status::detail() const {
    static const std::string kEmpty;
    return ok() ? kEmpty : state_->detail;
}

std::string Status::ToString() const {
    if (ok()) return "OK";
    // The enum is scoped and does not convert to an integer by itself, hence the cast before
    // to_string.
    std::string s = std::to_string(static_cast<int32_t>(state_->number)) + " " + state_->description;
    if (!state_->detail.empty()) s += " (" + state_->detail + ")";
    return s;
}

}  // namespace jet
