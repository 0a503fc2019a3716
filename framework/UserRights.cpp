#include "framework/UserRights.h"

#include <memory>

#include "engine/Query.h"

namespace framework {

namespace {

const char *const RightsStatement =
    "SELECT NVL(durvo.pkg_durvo.get_NO_INSERT,0) NO_INSERT, NVL(durvo.pkg_durvo.get_NO_UPDATE,0) "
    "NO_UPDATE, NVL(durvo.pkg_durvo.get_NO_DELETE,0) NO_DELETE from DUAL";

bool isOne(const dbe::Field &field)
{
    return !field.isNull() && field.asFloat() == 1;
}

} // namespace

UserRights readUserRights(QObject *owner)
{
    auto rights = std::make_unique<dbe::Query>(owner);
    rights->setDatabaseName(QStringLiteral("Data_Base"));
    rights->setSql(QString::fromLatin1(RightsStatement));
    rights->open();
    return {isOne(rights->fieldByName(QStringLiteral("NO_INSERT"))),
            isOne(rights->fieldByName(QStringLiteral("NO_UPDATE"))),
            isOne(rights->fieldByName(QStringLiteral("NO_DELETE")))};
}

} // namespace framework
