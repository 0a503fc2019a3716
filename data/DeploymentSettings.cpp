#include "data/DeploymentSettings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <array>

namespace deployment {

namespace {

constexpr char ConfigPathVariable[] = "ERP_MODULE_CONFIG";
constexpr char ConfigFolder[] = "solicitacao_compra";
constexpr char ConfigFileName[] = "module.conf";

struct ConnectionSetting
{
    const char *key;
    const char *environmentVariable;
};

constexpr std::array<ConnectionSetting, 5> ConnectionSettings{{
    {"DRIVER", "ERP_DRIVER"},
    {"DATABASE", "ERP_DATABASE"},
    {"SERVER NAME", "ERP_SERVER_NAME"},
    {"USER NAME", "ERP_USER_NAME"},
    {"PASSWORD", "ERP_PASSWORD"},
}};

// Keys may contain blanks ("USER NAME"), which QSettings' INI format would escape; the file is
// read with a small parser of its own instead.
std::optional<QString> fileSetting(const QString &section, const QString &key)
{
    QFile file(configFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;

    QString current;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || current.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        if (line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

} // namespace

QString configFilePath()
{
    const QString explicitPath = qEnvironmentVariable(ConfigPathVariable);
    if (!explicitPath.isEmpty())
        return explicitPath;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("%1/%2").arg(QLatin1String(ConfigFolder), QLatin1String(ConfigFileName)));
}

std::optional<QString> setting(const QString &section, const QString &key, const char *environmentVariable)
{
    if (environmentVariable && qEnvironmentVariableIsSet(environmentVariable))
        return qEnvironmentVariable(environmentVariable);
    return fileSetting(section, key);
}

QStringList connectionParams()
{
    QStringList lines;
    for (const ConnectionSetting &entry : ConnectionSettings) {
        const auto value = setting(QStringLiteral("database"), QLatin1String(entry.key), entry.environmentVariable);
        if (value && !value->isEmpty())
            lines.append(QLatin1String(entry.key) + QLatin1Char('=') + *value);
    }
    return lines;
}

std::optional<QString> durvoUserRolePassword()
{
    auto password = setting(QStringLiteral("role"), QStringLiteral("DURVO_USER PASSWORD"),
                            "ERP_DURVO_USER_ROLE_PASSWORD");
    if (password && password->isEmpty())
        return std::nullopt;
    return password;
}

} // namespace deployment
