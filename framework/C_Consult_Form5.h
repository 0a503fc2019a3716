#pragma once

#include "framework/C_Form5.h"

class QPrintDialog;

// A read-only consultation: a search button, detail, print and chart buttons that the derived
// screen binds, and ordering of a grid's query by a clicked column.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);

    QWidget *ToolButton1 = nullptr;
    ui::SpeedButton *B_Localiza = nullptr;
    ui::SpeedButton *b_detalhe = nullptr;
    ui::SpeedButton *b_imprime = nullptr;
    ui::SpeedButton *b_grafico = nullptr;
    // The printer dialog of the derived screens, created when first asked for.
    QPrintDialog *PrintDialog1();

    virtual void B_LocalizaClick();
    virtual void CliqueTitulo(ui::DataGrid *grid, int column);

protected:
    void retranslateUi() override;

private:
    QPrintDialog *m_printDialog = nullptr;
};
