// Secrets and files: no password in any log, error text or file the module writes; the private
// copies of attachments owner-only and gone after the module's exit.

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/reliability/Parts.h"
#include "bench/reliability/SavePaths.h"
#include "bench/reliability/Scene.h"
#include "data/AttachmentFiles.h"
#include "engine/Connection.h"
#include "engine/Errors.h"
#include "engine/Session.h"
#include "engine/TestHooks.h"
#include "purchase/SolicitacaoAnexos.h"
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "ui/Actions.h"

namespace reliability {

namespace {

constexpr int MaterialComAnexos = 1010;
constexpr mode_t OwnerOnlyFolder = 0700;
constexpr mode_t OwnerOnlyFile = 0600;
constexpr mode_t PermissionBits = 0777;

// Every message Qt logs while the part runs.
QStringList g_log;
QMutex g_logMutex;
QtMessageHandler g_previous = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&g_logMutex);
        g_log << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

PartResult secretsAndFiles()
{
    PartResult result;
    const QString secret = QStringLiteral("Senha-Secreta-%1").arg(::getpid());
    qputenv("ERP_PASSWORD", secret.toUtf8());
    qputenv("ERP_DURVO_USER_ROLE_PASSWORD", secret.toUtf8());
    g_previous = qInstallMessageHandler(keepMessage);

    QStringList texts;          // error texts and messages shown
    QStringList files;          // files written by the module
    qint64 widerThanOwner = 0;
    qint64 leftAfterExit = 0;
    {
        Scene scene;
        // A connection opened with the password, a statement that fails, a fault injected: the
        // errors the user would read.
        QStringList params = Scene::connectionParams(scene.fileName());
        params << QStringLiteral("PASSWORD=") + secret;
        try {
            std::unique_ptr<dbe::Connection> c = dbe::Connection::open(dbe::Session::defaultSession(), params);
            try {
                c->execute(QStringLiteral("SELECT * FROM TABELA_QUE_NAO_EXISTE"));
            } catch (const dbe::Error &e) {
                texts << e.message();
            }
            dbe::testhooks::failStatement(1);
            try {
                c->execute(QStringLiteral("SELECT 1 FROM DUAL"));
            } catch (const dbe::Error &e) {
                texts << e.message();
            }
            dbe::testhooks::reset();
        } catch (const dbe::Error &e) {
            texts << e.message();
        }
        // An attachment viewed: its private copy.
        QStringList copies;
        inRequestEditor(scene, MaterialComAnexos, [&](QWidget &w) {
            auto &e = static_cast<TF_Detalhe_Solicitacao_Compra_Usuario &>(w);
            e.PageControl1->setCurrentWidget(e.Anexos);
            e.PainelAnexos->AbreArquivo = [&](const QUrl &url) {
                copies << url.toLocalFile();
                return true;
            };
            ui::clickButton(e.PainelAnexos->B_VisualizaAnexo);
        });
        texts << scene.errors << scene.messages.shown();
        const QString session = attachments::sessionFolder();
        const QString userFolder = QFileInfo(session).absolutePath();
        for (const QString &folder : {userFolder, session}) {
            struct stat st {};
            if (::stat(QFile::encodeName(folder).constData(), &st) == 0
                && ((st.st_mode & PermissionBits) != OwnerOnlyFolder || st.st_uid != ::getuid())) {
                ++widerThanOwner;
                result.findings << QStringLiteral("folder %1 has mode %2").arg(folder).arg(st.st_mode & PermissionBits, 0, 8);
            }
        }
        if (!session.isEmpty()) {
            QDirIterator it(session, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                struct stat st {};
                ::stat(QFile::encodeName(path).constData(), &st);
                const mode_t expected = S_ISDIR(st.st_mode) ? OwnerOnlyFolder : OwnerOnlyFile;
                if ((st.st_mode & PermissionBits) != expected || st.st_uid != ::getuid()) {
                    ++widerThanOwner;
                    result.findings << QStringLiteral("%1 has mode %2").arg(path).arg(st.st_mode & PermissionBits, 0, 8);
                }
                if (S_ISREG(st.st_mode))
                    files << path;
            }
        }
        files << scene.fileName();
        // What the module's exit does with the copies (LibExit calls it).
        for (const QString &f : files) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret.toUtf8()))
                result.findings << QStringLiteral("the password is in %1").arg(f);
        }
        attachments::removeViewCopies();
        if (!session.isEmpty() && QFileInfo::exists(session)) {
            ++leftAfterExit;
            result.findings << QStringLiteral("%1 is still there after the exit").arg(session);
        }
        result.notes << QStringLiteral("copies viewed: %1; files scanned: %2").arg(copies.size()).arg(files.size());
    }
    qInstallMessageHandler(g_previous);
    qint64 inTexts = 0;
    for (const QString &t : texts + g_log)
        if (t.contains(secret))
            ++inTexts;
    qint64 inFiles = 0;
    for (const QString &f : result.findings)
        if (f.startsWith(QStringLiteral("the password is in")))
            ++inFiles;
    qunsetenv("ERP_PASSWORD");
    qunsetenv("ERP_DURVO_USER_ROLE_PASSWORD");
    result.figures = {
        {QStringLiteral("error texts, messages and log lines scanned"), texts.size() + g_log.size(), false},
        {QStringLiteral("files scanned"), files.size(), false},
        {QStringLiteral("texts or log lines with the password"), inTexts, true},
        {QStringLiteral("files with the password"), inFiles, true},
        {QStringLiteral("private files or folders wider than owner-only"), widerThanOwner, true},
        {QStringLiteral("private folders left after the exit"), leftAfterExit, true},
    };
    return result;
}

} // namespace reliability
