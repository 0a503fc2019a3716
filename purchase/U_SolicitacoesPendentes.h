#pragma once

#include <QDateTime>

#include "framework/C_Consult_Form5.h"

namespace dbe {
class Query;
}
namespace ui {
class DataSource;
class GridFooter;
}

// "Solicitações Pendentes": the other requests of a material that are still pending, one by one
// with their pending quantity and the total, for the stock panel of the request editor. A
// consultation: it changes nothing and only "Sair" is offered.
//
// Which requests count depends on the configuration's UTILIZA_BAIXA_SOLICIT_COMPRA: with
// write-off (1), per request the quantity requested up to the base date minus the quantity
// written off up to that date (materials kept in stock only); without (0), the requests up to
// the base date not yet covered by a purchase order. The edited request is never listed.
class TF_SolicitacoesPendentes : public TF_Consult_Form5
{
    Q_OBJECT
public:
    explicit TF_SolicitacoesPendentes(QWidget *parent = nullptr);

    // Lists the pending requests of the material in the company and warehouse (0 or null: any)
    // up to the day of `p_data_base`; the request being edited is `p_ano_solicitacao`/
    // `p_numero_solicitacao` (null while it has no number).
    void atualiza_Grid(const QVariant &p_codigo_material, const QVariant &p_codigo_empresa,
                       const QVariant &p_codigo_almoxarifado, const QDateTime &p_data_base,
                       const QVariant &p_ano_solicitacao, const QVariant &p_numero_solicitacao);

    ui::DataGrid *cxGrid1 = nullptr;
    ui::GridFooter *cxGrid1Rodape = nullptr;   // the sum of "Quantidade" under its column
    dbe::Query *Q_SolicitacoesPendentes = nullptr;
    ui::DataSource *DS_SolicitacoesPendentes = nullptr;

protected:
    void retranslateUi() override;
};
