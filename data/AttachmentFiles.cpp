#include "data/AttachmentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "data/DeploymentSettings.h"
#include "engine/Errors.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace attachments {

namespace {

constexpr qint64 BytesPerMegabyte = 1024 * 1024;
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// This process's folder; the copies of one run stay apart from another run's of the same user.
QString s_sessionFolder;

QString userFolder()
{
#ifdef Q_OS_UNIX
    const QString user = QString::number(::getuid());
#else
    const QString user = qEnvironmentVariable("USERNAME", QStringLiteral("usuario"));
#endif
    return QDir(QDir::tempPath()).filePath(QStringLiteral("solicitacao_compra-anexos-") + user);
}

// Whether path is a real folder of ours: not a link someone planted, a file, or another user's.
bool isOwnFolder(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
#else
    return QFileInfo(path).isDir() && !QFileInfo(path).isSymLink();
#endif
}

// A folder that only we can enter: made owner-only when missing; false when what is there is not
// a real folder of ours (a link someone planted, a file, another user's folder). One of ours is
// narrowed to the owner.
bool makePrivateFolder(const QString &path)
{
    QDir dir;
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink() && !dir.mkdir(path, OwnerOnly))
        throw dbe::Error(QObject::tr("Não foi possível criar a pasta temporária \"%1\".").arg(path));
    if (!isOwnFolder(path))
        return false;
#ifdef Q_OS_UNIX
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if ((::lstat(native.constData(), &info) != 0 || (info.st_mode & 0777) != 0700) && ::chmod(native.constData(), 0700) != 0)
        throw dbe::Error(QObject::tr("Não foi possível restringir o acesso à pasta temporária \"%1\".").arg(path));
#else
    QFile::setPermissions(path, OwnerOnly);
#endif
    return true;
}

void ensurePrivateFolder(const QString &path)
{
    if (!makePrivateFolder(path))
        throw dbe::Error(QObject::tr("A pasta temporária \"%1\" não pertence ao usuário; os anexos não serão abertos.").arg(path));
}

} // namespace

qint64 maxFileBytes()
{
    const auto value = deployment::setting(QStringLiteral("attachments"), QStringLiteral("MAX SIZE MB"), "ERP_ATTACHMENT_MAX_MB");
    bool ok = false;
    const qint64 megabytes = value ? value->trimmed().toLongLong(&ok) : 0;
    // Out of range counts as unset: a huge number of megabytes would wrap to a negative limit.
    const bool usable = ok && megabytes > 0 && megabytes <= MaxFileMegabytes;
    return (usable ? megabytes : DefaultMaxFileMegabytes) * BytesPerMegabyte;
}

QString withoutBidiControls(const QString &fileName)
{
    static const QRegularExpression controls(QStringLiteral("[\\x{202a}-\\x{202e}\\x{2066}-\\x{2069}\\x{200e}\\x{200f}\\x{061c}]"));
    QString name = fileName;
    return name.remove(controls);
}

QString cleanFileName(const QString &storedName)
{
    QString name = withoutBidiControls(storedName);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    static const QRegularExpression refused(QStringLiteral("[\\x00-\\x1f<>:\"|?*\\x7f]"));
    name.replace(refused, QStringLiteral("_"));
    // Dots and blanks at the ends: "..", ".hidden" files and names Windows would trim.
    while (!name.isEmpty() && (name.front() == QLatin1Char('.') || name.front().isSpace()))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("anexo") : name;
}

QString viewFolder(const QString &attachmentKey)
{
    const QString base = userFolder();
    // Another local user may have taken the name first (a folder of theirs, or a link to one):
    // this process's folder is then a fresh private one of its own in the temporary location.
    const bool ownBase = makePrivateFolder(base);
    if (s_sessionFolder.isEmpty() || !QFileInfo(s_sessionFolder).isDir()) {
        QTemporaryDir session(ownBase ? QDir(base).filePath(QStringLiteral("sessao-XXXXXX"))
                                      : base + QStringLiteral("-XXXXXX"));
        if (!session.isValid())
            throw dbe::Error(QObject::tr("Não foi possível criar a pasta temporária em \"%1\": %2").arg(base, session.errorString()));
        session.setAutoRemove(false);
        s_sessionFolder = session.path();
    }
    ensurePrivateFolder(s_sessionFolder);
    const QString folder = QDir(s_sessionFolder).filePath(cleanFileName(attachmentKey));
    ensurePrivateFolder(folder);
    return folder;
}

QString sessionFolder()
{
    return s_sessionFolder;
}

void removeViewCopies()
{
    if (!s_sessionFolder.isEmpty())
        QDir(s_sessionFolder).removeRecursively();
    s_sessionFolder.clear();
    // Another run of the same user may still have copies open there; rmdir leaves a folder
    // that is not empty.
    // Not a folder someone else planted under the name.
    if (isOwnFolder(userFolder()))
        QDir().rmdir(userFolder());
}

bool isExecutableType(const QString &fileName, const QByteArray &firstBytes)
{
    static const QSet<QString> extensions = {
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("msp"), QStringLiteral("scr"), QStringLiteral("pif"),
        QStringLiteral("cpl"), QStringLiteral("dll"), QStringLiteral("hta"), QStringLiteral("jar"),
        QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("vbs"), QStringLiteral("vbe"),
        QStringLiteral("wsf"), QStringLiteral("wsh"), QStringLiteral("ps1"), QStringLiteral("psm1"),
        QStringLiteral("lnk"), QStringLiteral("url"), QStringLiteral("reg"), QStringLiteral("inf"),
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("csh"), QStringLiteral("run"),
        QStringLiteral("bin"), QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("py"),
        QStringLiteral("pl"), QStringLiteral("rb"), QStringLiteral("app"), QStringLiteral("command"),
        // Help files, consoles and shell commands Windows runs, pages and images that carry
        // scripts, documents with macros, and disk images that mount with programs inside.
        QStringLiteral("chm"), QStringLiteral("msc"), QStringLiteral("scf"), QStringLiteral("html"),
        QStringLiteral("htm"), QStringLiteral("svg"), QStringLiteral("xlsm"), QStringLiteral("docm"),
        QStringLiteral("iso"),
    };
    if (extensions.contains(QFileInfo(fileName).suffix().toLower()))
        return true;
    // Programs whatever their name says: Windows ("MZ"), ELF, and scripts with "#!".
    return firstBytes.startsWith("MZ") || firstBytes.startsWith("\x7f" "ELF") || firstBytes.startsWith("#!");
}

} // namespace attachments
