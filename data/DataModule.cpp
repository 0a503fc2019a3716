#include "data/DataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

#include "data/DeploymentSettings.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "ui/LanguageDispatcher.h"

QPointer<TDataModule_Library> DataModule_Library;

namespace {

constexpr char Alias[] = "Data_Base";
constexpr char SessionName[] = "Default";
constexpr char LocalizerFileName[] = "traducaodevexpress.ini";
// The localizer file's languages are counted from 0; the module uses the second one.
constexpr int LocalizerLanguageIndex = 1;
constexpr double DefaultCompany = 1;
constexpr char MaskedSecret[] = "********";

// Oracle driver settings of the database component; the engine ignores those it has no use for.
const QStringList &driverParams()
{
    static const QStringList params{
        QStringLiteral("DRIVER=ORACLE"),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
    return params;
}

std::unique_ptr<dbe::Query> newQuery(const QString &sql)
{
    auto query = std::make_unique<dbe::Query>();
    query->setDatabaseName(QString::fromLatin1(Alias));
    query->setSql(sql);
    return query;
}

// SET ROLE takes no bind variables, so the password is part of the statement text. A plain
// Oracle identifier goes in as it is; anything else in double quotes; a password that could
// end the quoted name is refused rather than sent.
QString rolePasswordText(const QString &password)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    if (plain.match(password).hasMatch())
        return password;
    for (const QChar c : password)
        if (c == QLatin1Char('"') || c.unicode() < ' ')
            throw dbe::Error(QCoreApplication::translate(
                "TDataModule_Library", "A senha do papel DURVO_USER contém caracteres não permitidos."));
    return QLatin1Char('"') + password + QLatin1Char('"');
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject *owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule_Library"));

    siLangDispatcher_Main = new ui::LanguageDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));

    Database1 = new dbe::Database(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setSessionName(QString::fromLatin1(SessionName));
    Database1->setDatabaseName(QString::fromLatin1(Alias));
    Database1->setParams(designTimeParams());
    Database1->afterConnect = [this](dbe::Database &database) { Database1AfterConnect(database); };

    cxLocalizer = &ui::GridLocalizer::instance();

    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // The host's connection stays open; only the module's own one closes.
    Database1->close();
    cxLocalizer->clear();
}

QStringList TDataModule_Library::designTimeParams()
{
    QStringList params = driverParams();
    for (const QString &line : deployment::connectionParams()) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        params.removeIf([&name](const QString &existing) {
            return existing.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0;
        });
        params.append(line);
    }
    return params;
}

bool TDataModule_Library::loadLocalizer(const QString &folder)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(LocalizerFileName));
    if (!QFileInfo::exists(path))
        return false;
    ui::GridLocalizer &localizer = ui::GridLocalizer::instance();
    if (!localizer.loadFromFile(path))
        return false;
    localizer.activate(LocalizerLanguageIndex);
    return true;
}

void TDataModule_Library::DataModuleCreate()
{
    // The folder of the host's executable, not the module's.
    const QString folder = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    loadLocalizer(folder);
}

void TDataModule_Library::Database1AfterConnect(dbe::Database &database)
{
    try {
        prepareOwnSession(database);
    } catch (...) {
        // A session without its role, language settings or company must not serve the next
        // query: disconnect, so that the next query connects and prepares the session again.
        database.close();
        throw;
    }
}

void TDataModule_Library::prepareOwnSession(dbe::Database &database)
{
    // 1. The role that carries the module's privileges; its password is the deployment's.
    const std::optional<QString> password = deployment::durvoUserRolePassword();
    if (!password)
        throw dbe::Error(QCoreApplication::translate(
            "TDataModule_Library",
            "A senha do papel DURVO_USER não está configurada (ERP_DURVO_USER_ROLE_PASSWORD)."));
    const QString roleStatement = QStringLiteral("SET ROLE DURVO_USER IDENTIFIED BY ");
    try {
        newQuery(roleStatement + rolePasswordText(*password))->execSql();
    } catch (const dbe::DatabaseError &failure) {
        // The engine's message quotes the statement; the password must not reach a screen.
        QString databaseMessage = failure.databaseMessage();
        databaseMessage.replace(*password, QLatin1String(MaskedSecret));
        throw dbe::DatabaseError(databaseMessage, roleStatement + QLatin1String(MaskedSecret));
    } catch (const dbe::Error &failure) {
        QString message = failure.message();
        throw dbe::Error(message.replace(*password, QLatin1String(MaskedSecret)));
    }

    // 2. The session's national-language parameters.
    newQuery(QStringLiteral("BEGIN DURVO.SET_NLS_PARAMETERS; END;"))->execSql();

    // 3. The company of the session: the parameter "DEFAULT COMPANY", 1 when missing or no number.
    bool isNumber = false;
    double company = database.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&isNumber);
    if (!isNumber)
        company = DefaultCompany;
    auto setCompany = newQuery(QStringLiteral("BEGIN DURVO.PKG_DURVO.SET_EMPRESA(:empresa); END;"));
    setCompany->paramByName(QStringLiteral("empresa")).setAsFloat(company);
    setCompany->execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    auto query = newQuery(QStringLiteral("BEGIN DURVO.PKG_DURVO.SET_EMPRESA(:empresa); END;"));
    query->paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    query->execSql();
}
