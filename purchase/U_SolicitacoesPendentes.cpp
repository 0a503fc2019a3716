#include "purchase/U_SolicitacoesPendentes.h"

#include <QHeaderView>

#include "engine/Query.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/GridFooter.h"

namespace {

// The pending requests of a material. Both branches take the material's requests of the company
// and warehouse given (0 or null: any, as the editor's stock panel reads a request without them)
// that are approved or awaiting approval and have no purchase item yet; the configuration's
// UTILIZA_BAIXA_SOLICIT_COMPRA lets exactly one of them yield rows.
// With write-off: each request (counted once) dated up to the base day, its quantity less what
// was written off up to that day (a request written off later counts in full), for materials
// kept in stock. Without: the requests dated up to the base day not covered by a purchase order.
// Neither lists the request being edited (whose number may still be null): its own quantity is
// not pending for another request.
// The requests both branches take (after "FROM durvo_mat.solicitacao_compra s, durvo.config_durvo c
// WHERE" and the branch's configuration condition), with `indent` before each line.
QStringList solicitacoesDoMaterial(const QString &indent)
{
    QStringList lines{
        QStringLiteral("AND s.codigo_material = :p_codigo_material"),
        QStringLiteral("AND (NVL(:p_codigo_empresa, 0) = 0 OR s.codigo_empresa = :p_codigo_empresa)"),
        QStringLiteral("AND (NVL(:p_codigo_almoxarifado, 0) = 0 OR s.codigo_almoxarifado = :p_codigo_almoxarifado)"),
        QStringLiteral("AND s.aprovado IN ('S', 'P')"),
        QStringLiteral("AND s.id_item_compra IS NULL"),
        QStringLiteral("AND TRUNC(s.data) <= :p_data_base"),
        QStringLiteral("AND NOT (s.ano_solicitacao = NVL(:p_ano_solicitacao, -1)"),
        QStringLiteral("         AND s.numero_solicitacao = NVL(:p_numero_solicitacao, -1))"),
    };
    for (QString &line : lines)
        line.prepend(indent);
    return lines;
}

const QStringList SqlSolicitacoesPendentes = QStringList{
    QStringLiteral("SELECT p.codigo_empresa, p.numero_solicitacao, p.ano_solicitacao, p.data,"),
    QStringLiteral("       SUM(p.solicitada) - SUM(p.baixada) quantidade"),
    QStringLiteral("  FROM (SELECT DISTINCT s.id_solicitacao_compra, s.codigo_empresa, s.numero_solicitacao,"),
    QStringLiteral("               s.ano_solicitacao, s.data, NVL(s.quantidade, 0) solicitada,"),
    QStringLiteral("               CASE WHEN s.data_baixa IS NOT NULL AND TRUNC(s.data_baixa) <= :p_data_base"),
    QStringLiteral("                    THEN NVL(s.quantidade, 0) ELSE 0 END baixada"),
    QStringLiteral("          FROM durvo_mat.solicitacao_compra s, durvo.config_durvo c"),
    QStringLiteral("         WHERE NVL(c.utiliza_baixa_solicit_compra, 0) = 1"),
} + solicitacoesDoMaterial(QStringLiteral("           ")) + QStringList{
    QStringLiteral("           AND EXISTS (SELECT 1 FROM durvo_mat.estoque e WHERE e.codigo_material = s.codigo_material)) p"),
    QStringLiteral(" GROUP BY p.codigo_empresa, p.numero_solicitacao, p.ano_solicitacao, p.data"),
    QStringLiteral("UNION ALL"),
    QStringLiteral("SELECT DISTINCT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data, s.quantidade"),
    QStringLiteral("  FROM durvo_mat.solicitacao_compra s, durvo.config_durvo c"),
    QStringLiteral(" WHERE NVL(c.utiliza_baixa_solicit_compra, 0) = 0"),
} + solicitacoesDoMaterial(QStringLiteral("   ")) + QStringList{
    QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM durvo_mat.ordem_compra o"),
    QStringLiteral("                    WHERE o.ano_ordem_compra = s.ano_processo AND o.numero_ordem_compra = s.numero_processo)"),
    QStringLiteral(" ORDER BY 1, 4, 2, 3"),
};

const QString CampoQuantidade = QStringLiteral("QUANTIDADE");

struct Coluna
{
    const char *campo;
    const char *titulo;
    bool numerica;
    int largura;
};
const Coluna Colunas[] = {
    {"CODIGO_EMPRESA", QT_TRANSLATE_NOOP("TF_SolicitacoesPendentes", "Empresa"), true, 60},
    {"DATA", QT_TRANSLATE_NOOP("TF_SolicitacoesPendentes", "Data"), false, 80},
    {"ANO_SOLICITACAO", QT_TRANSLATE_NOOP("TF_SolicitacoesPendentes", "Ano"), true, 50},
    {"NUMERO_SOLICITACAO", QT_TRANSLATE_NOOP("TF_SolicitacoesPendentes", "Número"), true, 80},
    {"QUANTIDADE", QT_TRANSLATE_NOOP("TF_SolicitacoesPendentes", "Quantidade"), true, 110},
};

} // namespace

TF_SolicitacoesPendentes::TF_SolicitacoesPendentes(QWidget *parent)
    : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_SolicitacoesPendentes"));
    // Only "Sair": nothing to search, detail or print.
    for (ui::SpeedButton *button : {B_Localiza, b_detalhe, b_imprime, b_grafico})
        button->hide();
    ToolButton1->hide();

    Q_SolicitacoesPendentes = new dbe::Query(this);
    Q_SolicitacoesPendentes->setObjectName(QStringLiteral("Q_SolicitacoesPendentes"));
    Q_SolicitacoesPendentes->setSql(SqlSolicitacoesPendentes);
    DS_SolicitacoesPendentes = new ui::DataSource(this, Q_SolicitacoesPendentes);
    DS_SolicitacoesPendentes->setObjectName(QStringLiteral("DS_SolicitacoesPendentes"));

    cxGrid1 = new ui::DataGrid(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    QList<ui::GridColumn> colunas;
    for (const Coluna &c : Colunas) {
        ui::GridColumn coluna(QLatin1String(c.campo), QString(), -1, c.largura);
        coluna.alignment = (c.numerica ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        if (coluna.fieldName == QLatin1String("DATA"))
            coluna.displayFormat = QStringLiteral("dd/MM/yyyy");
        else if (coluna.fieldName == CampoQuantidade)
            coluna.displayFormat = QStringLiteral("###,##0.00");
        colunas << coluna;
    }
    cxGrid1->setColumns(colunas);
    cxGrid1->setDataSource(DS_SolicitacoesPendentes);
    // The quantity reaches the right edge, so the total below stands under it.
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    ClientLayout->addWidget(cxGrid1, 1);

    cxGrid1Rodape = new ui::GridFooter(cxGrid1, ClientArea);
    cxGrid1Rodape->addSummary(CampoQuantidade, ui::SummaryKind::Sum, QStringLiteral(" ,0.00;- ,0.00"));
    ClientLayout->addWidget(cxGrid1Rodape);

    resize(480, 320);
    TF_SolicitacoesPendentes::retranslateUi();
}

void TF_SolicitacoesPendentes::retranslateUi()
{
    TF_Consult_Form5::retranslateUi();
    if (!cxGrid1)
        return;   // the base translates before this screen's controls exist
    setWindowTitle(tr("Solicitações Pendentes"));
    for (const Coluna &c : Colunas)
        cxGrid1->setColumnCaption(QLatin1String(c.campo), tr(c.titulo));
    cxGrid1->setAccessibleName(tr("Solicitações Pendentes"));
    cxGrid1Rodape->setSummaryAccessibleName(CampoQuantidade, tr("Total da Quantidade"));
}

void TF_SolicitacoesPendentes::atualiza_Grid(const QVariant &p_codigo_material, const QVariant &p_codigo_empresa,
                                             const QVariant &p_codigo_almoxarifado, const QDateTime &p_data_base,
                                             const QVariant &p_ano_solicitacao, const QVariant &p_numero_solicitacao)
{
    auto numero = [](const QVariant &value) { return value.isNull() ? QVariant() : QVariant(value.toDouble()); };
    Q_SolicitacoesPendentes->close();
    Q_SolicitacoesPendentes->paramByName(QStringLiteral("p_codigo_material")).setValue(numero(p_codigo_material));
    Q_SolicitacoesPendentes->paramByName(QStringLiteral("p_codigo_empresa")).setValue(numero(p_codigo_empresa));
    Q_SolicitacoesPendentes->paramByName(QStringLiteral("p_codigo_almoxarifado")).setValue(numero(p_codigo_almoxarifado));
    // The day only: a request of the base day counts whatever its time.
    Q_SolicitacoesPendentes->paramByName(QStringLiteral("p_data_base"))
        .setValue(p_data_base.isValid() ? QVariant(QDateTime(p_data_base.date(), QTime(0, 0))) : QVariant());
    Q_SolicitacoesPendentes->paramByName(QStringLiteral("p_ano_solicitacao")).setValue(numero(p_ano_solicitacao));
    Q_SolicitacoesPendentes->paramByName(QStringLiteral("p_numero_solicitacao")).setValue(numero(p_numero_solicitacao));
    Q_SolicitacoesPendentes->open();
}
