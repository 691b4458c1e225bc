// jet/dao/recordset.h
// A set of rows with a current row. A dynaset over a table sees the table's rows as they were when it
// was opened plus the rows added through it, and can add and edit rows; a query result (from SQL) is
// read-only. A row saved with Update is on disk, indexes included, when Update returns.
// FindFirst answers equality criteria from an index or from a lookup the set keeps in step with its
// own changes; it never scans the whole set per call.
// Recordset is a handle: copies refer to the same set.
#pragma once

#include <memory>
#include <string>

#include "jet/dao/fields.h"

namespace jet::dao {

enum RecordsetType : int16_t { dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4 };
enum UpdateType : int16_t { dbUpdateRegular = 1 };

class Recordset {
 public:
    struct Impl;
    Recordset() = default;  // no object (Nothing)
    explicit Recordset(std::shared_ptr<Impl> impl);
    bool IsNothing() const { return impl_ == nullptr; }

    // Past the last row (also true for an empty set). EOF is a C macro, hence the name.
    bool AtEOF() const;
    // Error 3021 on an empty set.
    void MoveFirst();
    // Error 3021 when already past the last row.
    void MoveNext();
    // Makes the first row of the whole set that meets `criteria` current, or leaves the position
    // alone and sets NoMatch. Criteria: "Col = 5 AND Name = 'O''Brien'"; text compares without regard
    // to case. A syntax error is error 3075; an unknown column 3070; text compared with a number
    // column (or the reverse) 3464. The first search over a set of columns builds a lookup that
    // later searches and this set's own AddNew/Edit/Update keep in step; none scans the set.
    void FindFirst(const std::string& criteria);
    bool NoMatch() const;

    // The columns of the current row (or of the row being added or edited), in table order.
    dao::Fields GetFields() const;  // qualified: Fields below names the member function
    Field Fields(const std::string& name) const;

    // Begins a new row; its AutoNumber is assigned now and readable before Update.
    void AddNew();
    // Begins editing the current row. Error 3021 without one; 3027 on a read-only set.
    void Edit();
    // Saves the new or edited row; afterwards the saved row is current for an edit and the position
    // is unchanged for an AddNew, as DAO does. On failure (3022, 3314, 3315, 3163) nothing in the
    // file has changed and the row stays in edit so it can be corrected or cancelled.
    void Update(UpdateType type = dbUpdateRegular, bool force = false);
    void CancelUpdate();
    // Number of rows in the set (as far as it is known; the whole set for ours).
    int32_t RecordCount() const;
    void Close();

 private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace jet::dao
