#pragma once

class QObject;

namespace framework {

// The connected user's rights, as the ERP keeps them: each flag is true exactly when its
// routine answers 1 (null counts as 0).
struct UserRights
{
    bool noInsert = false;
    bool noUpdate = false;
    bool noDelete = false;
};

// Reads the three rights in one statement on "Data_Base", through a query owned by owner for
// the read and freed afterwards, also when it fails (the error propagates).
UserRights readUserRights(QObject *owner);

} // namespace framework
