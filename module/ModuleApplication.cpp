#include "module/ModuleApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <cmath>

#include "module/ScreenFactory.h"
#include "data/AttachmentFiles.h"
#include "data/DataModule.h"
#include "data/ShortDate.h"
#include "data/Utilities.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/DateTime.h"
#include "engine/Errors.h"
#include "errors/U_Erro.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "ui/EventGuard.h"
#include "ui/LanguageDispatcher.h"
#include "ui/MessageService.h"

namespace module {

QPointer<QWidget> F_PesquisaGlobal;
QPointer<QWidget> F_PesquisaGlobal2;
QPointer<QWidget> F_PesquisaGlobal5;
QPointer<QWidget> F_PesquisaGlobal5Report;
QPointer<QWidget> F_SolicitacaoCompraLote;

namespace {

constexpr char ModuleShortDateFormat[] = "dd/mm/yyyy";
constexpr double ClockToleranceDays = 0.125;
constexpr double MillisecondsPerDay = 86400000.0;
constexpr int DefaultLanguage = 1;

State s_state = State::Detached;
ModuleApplication *s_application = nullptr;
QApplication *s_ownQApplication = nullptr;   // created by the module, for hosts without one

// QApplication keeps references to these for its whole life.
int s_argc = 1;
char s_programName[] = "solicitacao_compra";
char *s_argv[] = {s_programName, nullptr};

QString text(const char *source)
{
    return QCoreApplication::translate("module", source);
}

bool hasWidgetApplication()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// Without any display Qt would end the host's process; refuse with a message instead.
void requireDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        throw dbe::Error(text("Nenhuma tela disponível para as janelas do módulo (DISPLAY não definido)."));
}

// Closes the window's own loop when it is hidden (closing hides it) or destroyed, not when it
// is minimised.
class ModalLoopCloser : public QObject
{
public:
    ModalLoopCloser(QWidget *window, QEventLoop *loop) : m_window(window), m_loop(loop) {}

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == m_window && event->type() == QEvent::Hide && !m_window->isVisible())
            m_loop->quit();
        return false;
    }

private:
    QWidget *m_window;
    QEventLoop *m_loop;
};

template <typename T>
void freeVariable(QPointer<T> &variable)
{
    T *object = variable;
    variable = nullptr;
    delete object;
}

// The forms LibExit leaves, the data module if LibExit never ran, and the application object
// with its hidden main window and every screen still alive.
void destroyApplicationObject()
{
    freeVariable(F_PesquisaGlobal5Report);
    if (s_application) {
        freeVariable(F_Erro);
        freeVariable(DataModule_Library);
        delete s_application;
        s_application = nullptr;
    }
    ui::setExceptionHandler({});
}

void destroyOwnApplication()
{
    destroyApplicationObject();
    delete s_ownQApplication;
    s_ownQApplication = nullptr;
}

} // namespace

ModuleApplication::ModuleApplication()
{
    setObjectName(QStringLiteral("ModuleApplication"));
    m_mainWindow = new QWidget;
    m_mainWindow->setObjectName(QStringLiteral("ModuleMainWindow"));
    m_mainWindow->setAttribute(Qt::WA_QuitOnClose, false);
}

ModuleApplication::~ModuleApplication()
{
    delete m_mainWindow;
}

ModuleApplication *ModuleApplication::instance()
{
    return s_application;
}

State state()
{
    return s_state;
}

void attach()
{
    if (s_state != State::Detached)
        return;
    if (hasWidgetApplication())
        setUp();
    else
        s_state = State::Deferred;
}

void setUp()
{
    s_application = new ModuleApplication;
    QWidget *owner = s_application->mainWindow();

    // The grid controls need no deferred initialisation of their own.
    lookup::createLookupDialogs(owner);
    F_PesquisaGlobal = lookup::F_PesquisaGlobal();
    F_PesquisaGlobal2 = lookup::F_PesquisaGlobal2();
    F_PesquisaGlobal5 = lookup::F_PesquisaGlobal5();
    F_PesquisaGlobal5Report = lookup::createPesquisaGlobal5Report(owner);
    F_Erro = new TF_Erro(owner);
    DataModule_Library = new TDataModule_Library(s_application);

    setShortDateFormat(QString::fromLatin1(ModuleShortDateFormat));
    s_state = State::Attached;
}

void ensureReady()
{
    if (s_state == State::Finalised)
        throw dbe::Error(text("O módulo já foi finalizado (LibExit); carregue a biblioteca novamente."));
    if (!QCoreApplication::instance()) {
        requireDisplay();
        s_ownQApplication = new QApplication(s_argc, s_argv);
        s_ownQApplication->setQuitOnLastWindowClosed(false);
    }
    if (!hasWidgetApplication())
        throw dbe::Error(text("O programa hospedeiro usa um QCoreApplication; as janelas do módulo precisam de um QApplication."));
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        throw dbe::Error(text("O módulo só pode ser chamado na linha de execução da interface."));
    if (s_state != State::Attached)
        setUp();
}

void dbSync(void *handle)
{
    // 1. The application object with its hidden main window.
    ensureReady();

    // A handle the engine does not list as open (closed, or never given by it) is refused before
    // it is read: its memory may be freed or not a connection at all.
    auto *connection = static_cast<dbe::Connection *>(handle);
    if (!connection || !dbe::Connection::isOpen(connection))
        throw dbe::Error(text("Handle de banco de dados inválido."));

    // 2. Errors escaping the module's event handlers go to the error dialog from now on.
    ui::setExceptionHandler([](const std::exception &error) {
        if (F_Erro)
            F_Erro->Translate(nullptr, error);
        else
            ui::error(ui::errorMessage(error));
    });

    dbe::Database *database = DataModule_Library->Database1;
    database->close();                                                  // 3.
    database->setHandle(connection);                                    // 4. (refuses another session)
    const QString lines = LeParametrosSessao();                         // 5.
    database->setHandle(nullptr);                                       // 6.
    database->setParams(lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts));   // 7.
    database->setHandle(connection);                                    // 8.

    // 9. The language: 1 when the parameter is missing or no number.
    bool isNumber = false;
    int language = database->paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&isNumber);
    if (!isNumber)
        language = DefaultLanguage;
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
}

bool clocksDiffer(double serverDays, double localDays)
{
    const auto tolerance = std::llround(ClockToleranceDays * MillisecondsPerDay);
    const auto difference = std::llround((serverDays - localDays) * MillisecondsPerDay);
    return difference > tolerance || difference < -tolerance;
}

void execModal(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->exec();
        return;
    }
    QPointer<QWidget> guarded(window);
    const Qt::WindowModality previous = window->windowModality();
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    ModalLoopCloser closer(window, &loop);
    window->installEventFilter(&closer);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (guarded && guarded->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guarded) {
        guarded->removeEventFilter(&closer);
        guarded->setWindowModality(previous);
    }
}

void openScreen(bool modal)
{
    ensureReady();
    QPointer<QWidget> screen = createSolicitacaoCompraLote(ModuleApplication::instance()->mainWindow());
    F_SolicitacaoCompraLote = screen;
    if (!modal) {
        // Closing only hides it; it lives until the library unloads.
        screen->show();
        return;
    }

    // The modal screen is freed when the call returns, whatever happened.
    struct FreeScreen
    {
        QPointer<QWidget> &screen;
        ~FreeScreen() { delete screen.data(); }
    } freeScreen{screen};

    const double server = dbe::toDays(DataHoraServidor());
    const double local = dbe::toDays(QDateTime::currentDateTime());
    if (clocksDiffer(server, local))
        ui::warning(text("Data/hora do servidor é muito diferente do computador local."));
    else
        execModal(screen);
}

void libExit()
{
    // Copies of attachments opened for viewing may hold confidential files: they go with the
    // module whatever state it reached.
    attachments::removeViewCopies();
    if (s_state == State::Finalised || s_state == State::Detached)
        return;
    if (s_state == State::Attached) {
        // The module's variables follow the lookups they point to (null once freed).
        lookup::freeLookupDialogs();
        freeVariable(F_Erro);
        freeVariable(DataModule_Library);
        // The handler referred to the error dialog; errors now go to the plain error box.
        ui::setExceptionHandler({});
        // The grid controls' finalisation: back to their built-in texts.
        ui::GridLocalizer::instance().clear();
    }
    s_state = State::Finalised;
    // A QApplication the module made for a host without one goes now, with every window still
    // owned by the module: LibExit is the host's last orderly call. The library's unloading may
    // come much later (glibc keeps C++ libraries loaded until the process ends), when the
    // platform plugin behind those windows is already gone.
    if (s_ownQApplication)
        destroyOwnApplication();
}

void detach()
{
    attachments::removeViewCopies();
    if (s_ownQApplication) {
        // LibExit was never called and the process may be ending: the platform behind the
        // windows may already be gone, so nothing is deleted.
        s_application = nullptr;
        s_ownQApplication = nullptr;
        s_state = State::Detached;
        return;
    }
    // With the host's QApplication already gone (the process is ending) the forms are left to
    // the process's end as well: deleting widgets without an application is not safe.
    if (QCoreApplication::instance())
        destroyApplicationObject();
    s_application = nullptr;
    s_state = State::Detached;
}

} // namespace module
