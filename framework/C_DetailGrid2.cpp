/*
 * Sets up the older generation by handing TF_DetailGrid5 a set of flags on which its shared code
 * branches.
 */
#include "framework/C_DetailGrid2.h"

#include "ui/Actions.h"

TF_DetailGrid2::TF_DetailGrid2(QWidget *parent)
    : TF_DetailGrid5(parent, secondGeneration())
{
    // The base constructor could only run its own version, so this call puts this generation's
    // hints in place.
    TF_DetailGrid2::retranslateUi();
}

TF_DetailGrid5::Generation TF_DetailGrid2::secondGeneration()
{
    Generation g;
    g.tableBeforeRights = false;
    g.translatedQuestions = false;
    g.consultRestoresStates = false;
    g.saveRunsExit = true;
    g.exitFromAnyControl = false;
    g.closeRunsExit = false;
    g.firstTabFieldFromFocus = false;
    g.separators = false;
    g.sizeable = true;
    g.buttonWidth = 76;
    g.modificaShortcuts = {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)};
    return g;
}

bool TF_DetailGrid2::ExcluiRegistro(dbe::Query &MTable)
{
    // mrNone is only a placeholder: because the question is asked, the base overwrites it with
    // mrYes or mrNo before testing it.
    return TF_DetailGrid5::ExcluiRegistro(MTable, true, mrNone);
}

void TF_DetailGrid2::retranslateUi()
{
    TF_DetailGrid5::retranslateUi();
    B_Novo->setHint(tr("Grava e insere um novo registro"));
    B_Grava->setHint(tr("Grava e fecha a tela"));
    B_Sair->setHint(tr("Fechar a tela"));
}
