/*
 * Builds the toolbar of a consultation window and the behaviour its derived screens share. The
 * constructor adds the buttons beside the inherited B_Sair and connects only B_Localiza; the
 * detail, print and chart buttons do nothing until a derived screen connects them. Searching and
 * title clicks go through virtual methods that a screen can extend.
 */
#include "framework/C_Consult_Form5.h"

#include <QApplication>
#include <QPrintDialog>

#include "framework/C_EntryGrid5.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/EventGuard.h"

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    // Every button is inserted relative to B_Sair, so the order of these calls sets their order on
    // the bar.
    auto button = [this](const char *name) {
        auto *b = new ui::SpeedButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        return ToolBar1->insertButton(B_Sair, b);
    };
    B_Localiza = button("B_Localiza");
    b_detalhe = button("b_detalhe");
    b_imprime = button("b_imprime");
    b_grafico = button("b_grafico");
    // Stays hidden unless a derived screen shows it.
    b_grafico->hide();
    ToolButton1 = ToolBar1->insertSeparator(B_Sair, 8);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));

    connect(B_Localiza, &QAbstractButton::clicked, this, [this] { ui::guard([this] { B_LocalizaClick(); }); });

    // Derived overrides cannot run during this constructor, so a derived screen must set its own
    // texts afterwards.
    TF_Consult_Form5::retranslateUi();
}

void TF_Consult_Form5::retranslateUi()
{
    TF_Single_Form5::retranslateUi();
    B_Sair->setHint(tr("Fechar a janela"));
    B_Localiza->setCaption(tr("&Localizar"));
    B_Localiza->setHint(tr("Localiza um registro"));
    b_detalhe->setCaption(tr("&Detalhes"));
    b_detalhe->setHint(tr("Exibir detalhes do item selecionado"));
    b_imprime->setCaption(tr("&Imprime"));
    b_imprime->setHint(tr("Imprimir os dados da consulta"));
    b_grafico->setCaption(tr("&Gráfico"));
    b_grafico->setHint(tr("Exibir o gráfico da consulta"));
}

QPrintDialog *TF_Consult_Form5::PrintDialog1()
{
    // Created once and owned by the form, so later calls get the same dialog.
    if (!m_printDialog)
        m_printDialog = new QPrintDialog(this);
    return m_printDialog;
}

void TF_Consult_Form5::B_LocalizaClick()
{
    // Leaving the focused control runs its exit handler before the derived screen searches.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(ui::DataGrid *grid, int column)
{
    // With 5 columns only 0 to 4 pass; anything else leaves the query's order unchanged.
    if (!grid || !grid->query() || column < 0 || column >= grid->dataModel()->columnCount())
        return;
    framework::orderQueryBy(*grid->query(), grid->dataModel()->column(column).fieldName, QString(),
                            framework::WhereMarkerRule::WhenNoOrderBy);
}
