#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The module's runtime: the application object that owns every module-wide form and screen,
// and the work behind the three exports. The exports themselves (Exports.cpp) only forward
// here, so tests drive the same code without loading the shared library.
namespace module {

// The module's application object: not a second QApplication but the owner of the module's
// objects. Its hidden main window is the parent of every form the module creates, so the forms
// that LibExit does not free go with it when the library unloads.
class ModuleApplication : public QObject
{
    Q_OBJECT
public:
    ~ModuleApplication() override;            // with the hidden main window and its forms

    static ModuleApplication *instance();    // null until the set-up ran
    QWidget *mainWindow() const { return m_mainWindow; }

private:
    friend void setUp();
    ModuleApplication();

    QPointer<QWidget> m_mainWindow;
};

// Module-wide forms (the error dialog and the data module have their own variables:
// F_Erro in errors/U_Erro.h, DataModule_Library in data/DataModule.h).
extern QPointer<QWidget> F_PesquisaGlobal;
extern QPointer<QWidget> F_PesquisaGlobal2;
extern QPointer<QWidget> F_PesquisaGlobal5;
extern QPointer<QWidget> F_PesquisaGlobal5Report;
extern QPointer<QWidget> F_SolicitacaoCompraLote;   // the most recently opened list screen

enum class State { Detached, Deferred, Attached, Finalised };
State state();

// Load-time set-up, run when the library is attached. Widgets need a QApplication: when the host
// has none yet, the set-up waits for the first export call (ensureReady).
void attach();
// Makes sure the module can work: a QApplication (the host's, or one of the module's own when the
// process has none), the set-up done and the hidden main window there. Throws dbe::Error when
// the process has a QCoreApplication that cannot show windows, when it is called off the
// application's thread, or after LibExit.
void ensureReady();
// Creates the module-wide objects in their order and sets the short date format.
void setUp();

void dbSync(void *handle);          // DBSync
void openScreen(bool modal);        // ex_solicitacao_compra_usuario
// LibExit; also deletes the QApplication the module made for a host without one, with every
// window of the module.
void libExit();
// Library unload: frees the forms LibExit leaves (screens still alive, F_PesquisaGlobal5Report)
// and the application object, unless the process is ending (see docs/module.md).
void detach();

// The clock check of the modal start: true when the server's and the local clock, both counted
// in days, differ by more than 0.125 day (3 hours; the bounds are strict). Compared in whole
// milliseconds so that a difference of exactly 3 hours is exactly the bound.
bool clocksDiffer(double serverDays, double localDays);

// Shows a window modally and returns when it is closed (QDialog::exec for dialogs).
void execModal(QWidget *window);

} // namespace module
