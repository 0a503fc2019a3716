/*
 * Builds two of the lookup dialogs from the options they pass to LookupDialog, and keeps one
 * shared instance of each of three generations. The accessors create an instance when there is
 * none, while createLookupDialogs replaces all three with dialogs owned by the given widget.
 */
#include "lookup/C_PesquisaGlobal5.h"

#include <QPointer>

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"

// The order differs from the list of TF_PesquisaGlobal2, which starts with "Contendo", so the same
// operator position can mean different operators in the two dialogs.
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : LookupDialog(parent, {{QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                             QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                             QStringLiteral(">="), QStringLiteral("<>")}})
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : LookupDialog(parent,
                   {{QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                     QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                     QStringLiteral(">="), QStringLiteral("<>")},
                    /*hidesRowId=*/false, /*acceptsSingleHit=*/false, /*searchOnPanel=*/true, /*setsTag=*/false})
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
}

// --- the module-wide instances ------------------------------------------------------------------

namespace lookup {

namespace {

// The QPointer turns null when the dialog is destroyed, also when its parent deletes it, so the
// accessors never return a dangling pointer.
QPointer<TF_PesquisaGlobal5> &instance5()
{
    static QPointer<TF_PesquisaGlobal5> dialog;
    return dialog;
}

QPointer<TF_PesquisaGlobal> &instance1()
{
    static QPointer<TF_PesquisaGlobal> dialog;
    return dialog;
}

QPointer<TF_PesquisaGlobal2> &instance2()
{
    static QPointer<TF_PesquisaGlobal2> dialog;
    return dialog;
}

} // namespace

TF_PesquisaGlobal5 *F_PesquisaGlobal5()
{
    if (!instance5())
        instance5() = new TF_PesquisaGlobal5;
    return instance5();
}

TF_PesquisaGlobal *F_PesquisaGlobal()
{
    if (!instance1())
        instance1() = new TF_PesquisaGlobal;
    return instance1();
}

TF_PesquisaGlobal2 *F_PesquisaGlobal2()
{
    if (!instance2())
        instance2() = new TF_PesquisaGlobal2;
    return instance2();
}

void createLookupDialogs(QWidget *owner)
{
    // Without this a second call would overwrite the pointers and leave the earlier dialogs with
    // no way to free them here.
    freeLookupDialogs();
    instance1() = new TF_PesquisaGlobal(owner);
    instance2() = new TF_PesquisaGlobal2(owner);
    instance5() = new TF_PesquisaGlobal5(owner);
}

void freeLookupDialogs()
{
    // Deleting a null pointer does nothing, so this may run repeatedly or before any dialog
    // exists.
    delete instance1().data();
    delete instance2().data();
    delete instance5().data();
}

} // namespace lookup
