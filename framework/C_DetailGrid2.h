#pragma once

#include "framework/C_DetailGrid5.h"

// The older generation of the record detail screen: the same protocol, with these differences.
// Grava runs ExecutaOnExit itself (the buttons rely on it), and ExecutaOnExit acts only on a
// data-aware edit; closing writes the focused edit's text into its field but asks without
// running its exit check; the questions are fixed Portuguese texts; ConsultaRegistro switches
// save and new back on afterwards whatever they were; NovoRegistro reads the rights before it
// takes the caller's query; FormCreate leaves FirstTabField to the screen. The window is sizeable, its buttons 76 wide, without separators,
// and "Modifica" of the child menu is Alt+Enter.
class TF_DetailGrid2 : public TF_DetailGrid5
{
    Q_OBJECT
public:
    explicit TF_DetailGrid2(QWidget *parent = nullptr);

    // Asks "Deseja excluir registro?" and deletes on Yes; returns whether it deleted.
    virtual bool ExcluiRegistro(dbe::Query &MTable);

protected:
    void retranslateUi() override;

private:
    // This generation deletes only through the one-argument form.
    using TF_DetailGrid5::ExcluiRegistro;
    static Generation secondGeneration();
};
