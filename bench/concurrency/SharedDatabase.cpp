#include "bench/concurrency/SharedDatabase.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include "devdb/DevDb.h"
#include "devdb/PgUtil.h"
#include "devdb/ServerUrl.h"
#include "engine/Errors.h"

namespace concurrency {

SharedDatabase::SharedDatabase(const QString &serverUrl)
{
    devdb::CreateOptions options;
    options.content = devdb::Content::Demo;
    if (serverUrl.isEmpty()) {
        if (!m_folder.isValid())
            throw dbe::Error(QStringLiteral("No temporary folder for the shared database"));
        m_target = m_folder.filePath(QStringLiteral("shared.db"));
        devdb::createDatabaseFile(m_target, options);
        return;
    }
    const devdb::pg::ServerUrl admin = devdb::pg::parseUrl(serverUrl);
    m_database = QStringLiteral("concurrency_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(1000000));
    m_target = admin.withDatabase(m_database).withPassword();
    m_adminUrl = serverUrl;
    devdb::createServerDatabase(m_target, options);
}

SharedDatabase::~SharedDatabase()
{
    if (m_adminUrl.isEmpty())
        return;
    try {
        devdb::pg::Connection admin(devdb::pg::parseUrl(m_adminUrl));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
    } catch (const dbe::Error &) {
        // A server gone under the run leaves its scratch database to the cluster's removal.
    }
}

QStringList SharedDatabase::paramsFor(const QString &target, const QString &user)
{
    if (!devdb::pg::isServerUrl(target))
        return {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE=") + target, QStringLiteral("USER NAME=") + user};
    const devdb::pg::ServerUrl server = devdb::pg::parseUrl(target);
    return {QStringLiteral("DRIVER=POSTGRESQL"), QStringLiteral("SERVER NAME=") + server.serverName(),
            QStringLiteral("DATABASE=") + server.database, QStringLiteral("USER NAME=") + server.user,
            QStringLiteral("PASSWORD=") + server.password};
}

} // namespace concurrency
