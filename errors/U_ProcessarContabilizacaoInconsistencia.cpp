#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

#include <QCoreApplication>
#include <iterator>
#include <memory>

#include "data/ShortDate.h"
#include "data/Utilities.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Transaction.h"
#include "report/Report.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/GridFooter.h"
#include "ui/DataSource.h"
#include "ui/EventGuard.h"

namespace {

// The list of the session's inconsistencies, with the description cut for the grid.
const QStringList SqlInconsistencia{
    QStringLiteral("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO"),
    QStringLiteral("  FROM DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO I"),
    QStringLiteral(" ORDER BY I.DATA, I.ESPECIE"),
};

// The three pieces of each block are joined without line breaks, as the package expects them.
const QString BlocoGrava = QStringLiteral("BEGIN") + QStringLiteral("  DURVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;")
                           + QStringLiteral("END;");
const QString BlocoZera = QStringLiteral("BEGIN")
                          + QStringLiteral("  DURVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
                          + QStringLiteral("  DELETE DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;");

struct ColunaGrade
{
    const char *campo;
    int largura;
    Qt::Alignment alinhamento;
};

constexpr Qt::Alignment Esquerda = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Direita = Qt::AlignRight | Qt::AlignVCenter;
using Campo = TF_ProcessarContabilizacaoInconsistencia::Campo;
const ColunaGrade ColunasGrade[] = {
    {Campo::CodigoEmpresa, 80, Direita},
    {Campo::Data, 80, Esquerda},
    {Campo::Chave, 110, Esquerda},
    {Campo::Especie, 70, Esquerda},
    {Campo::Documento, 100, Esquerda},
    {Campo::Descricao, 440, Esquerda},
};
// The report's layout, in millimetres on A4 portrait.
constexpr double MargemSuperior = 6.35;
constexpr double MargemLateral = 6.35;
constexpr double MargemInferior = 19.05;
constexpr double AlturaCabecalho = 24;
constexpr double AlturaTitulos = 7;
constexpr double AlturaDetalhe = 5;
constexpr double AlturaRodape = 8;
constexpr double LarguraRotulo = 17;         // "Empresa:" and "Período:" before their values
constexpr double AlturaLinha = 5;
constexpr double PontosTitulo = 14;
constexpr double PontosCabecalho = 9;
constexpr double PontosDetalhe = 8;
constexpr char FormatoData[] = "dd/MM/yyyy";

// Columns of the report: where each field prints. The description column takes what is left.
struct ColunaRelatorio
{
    const char *campo;
    double esquerda;
    double largura;
    Qt::Alignment alinhamento;
};
constexpr Qt::Alignment TopoEsquerda = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment TopoDireita = Qt::AlignRight | Qt::AlignTop;
const ColunaRelatorio ColunasRelatorio[] = {
    {Campo::CodigoEmpresa, 0, 14, TopoDireita},
    {Campo::Data, 17, 20, TopoEsquerda},
    {Campo::Chave, 39, 30, TopoEsquerda},
    {Campo::Especie, 71, 18, TopoEsquerda},
    {Campo::Documento, 91, 26, TopoEsquerda},
    {Campo::DescricaoErro, 119, 0, TopoEsquerda},
};
constexpr int LarguraForm = 920;
constexpr int AlturaForm = 440;

// One block of the package in a transaction of its own, on a short-lived query.
void executaBloco(const QString &bloco)
{
    dbe::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(bloco);
    dbe::Database *database = query.database();
    if (!database)
        throw dbe::Error(QCoreApplication::translate("TF_ProcessarContabilizacaoInconsistencia",
                                                     "Banco de dados \"Data_Base\" não encontrado."));
    dbe::Transaction transaction(*database);
    query.execSql();
    transaction.commit();
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *owner)
    : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    resize(LarguraForm, AlturaForm);
    createComponents();
    TF_ProcessarContabilizacaoInconsistencia::retranslateUi();
    // A failure here reaches whoever creates the form: the error dialog then resets the list.
    FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::createComponents()
{
    ToolButton1 = ToolBar1->insertSeparator(B_Sair, 8);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    B_Imprime = ToolBar1->insertButton(B_Sair, new ui::SpeedButton(ToolBar1));
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    connect(B_Imprime, &QAbstractButton::clicked, this, [this] { ui::guard([this] { B_ImprimeClick(); }); });

    Q_Inconsistencia = new dbe::Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setDatabaseName(QStringLiteral("Data_Base"));
    Q_Inconsistencia->setSql(SqlInconsistencia);
    DS_Inconsistencia = new ui::DataSource(this, Q_Inconsistencia);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));

    cxGrid1 = new ui::DataGrid(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    QList<ui::GridColumn> colunas;
    for (const ColunaGrade &c : ColunasGrade) {
        ui::GridColumn coluna(QLatin1String(c.campo));
        coluna.width = c.largura;
        coluna.alignment = c.alinhamento;
        if (coluna.fieldName == QLatin1String(Campo::Data))
            coluna.displayFormat = QStringLiteral("dd/MM/yyyy");
        colunas << coluna;
    }
    cxGrid1->setColumns(colunas);
    cxGrid1->setDataSource(DS_Inconsistencia);
    ClientLayout->addWidget(cxGrid1, 1);

    // The footer row: the count of the rows stands under "Empresa".
    cxGrid1Rodape = new ui::GridFooter(cxGrid1, ClientArea);
    cxGrid1Rodape->addSummary(QLatin1String(Campo::CodigoEmpresa), ui::SummaryKind::Count, QStringLiteral("Total:,0"));
    ClientLayout->addWidget(cxGrid1Rodape);

    createRelatorio();
}

void TF_ProcessarContabilizacaoInconsistencia::retranslateUi()
{
    TF_Single_Form5::retranslateUi();
    setWindowTitle(tr("Inconsistências Contábeis"));
    cxGrid1->setAccessibleName(tr("Inconsistências"));
    B_Imprime->setCaption(tr("&Imprime"));
    B_Imprime->setHint(tr("Imprimir o relatório"));
    const QStringList titulos{tr("Empresa"), tr("Data"), tr("Chave"), tr("Espécie"), tr("Documento"), tr("Descrição")};
    for (int i = 0; i < titulos.size(); ++i)
        cxGrid1->setColumnCaption(QLatin1String(ColunasGrade[i].campo), titulos.at(i));
    cxGrid1->setAccessibleName(windowTitle());

    report::Report &r = *Relatorio;
    r.title = tr("Relação Inconsistências Contabilização");
    report::Band *cabecalho = r.band(QStringLiteral("Cabecalho"));
    cabecalho->find(QStringLiteral("ppTitulo"))->text = r.title;
    cabecalho->find(QStringLiteral("ppRotuloEmpresa"))->text = tr("Empresa:");
    cabecalho->find(QStringLiteral("ppRotuloPeriodo"))->text = tr("Período:");
    report::Band *titulosRelatorio = r.band(QStringLiteral("Titulos"));
    for (int i = 0; i < titulos.size(); ++i)
        titulosRelatorio->find(QStringLiteral("ppTitulo%1").arg(i))->text = titulos.at(i);
    report::Band *rodape = r.band(QStringLiteral("Rodape"));
    rodape->find(QStringLiteral("ppEmissao"))->text = tr("Emissão: ");
    rodape->find(QStringLiteral("ppPagina"))->text = tr("Pag.: ");
    cxGrid1Rodape->setSummaryAccessibleName(QLatin1String(Campo::CodigoEmpresa), tr("Total"));
}

void TF_ProcessarContabilizacaoInconsistencia::createRelatorio()
{
    Relatorio = std::make_unique<report::Report>();
    report::Report &r = *Relatorio;
    r.page.paper = report::Paper::A4;
    r.page.orientation = report::Orientation::Portrait;
    r.page.margins = QMarginsF(MargemLateral, MargemSuperior, MargemLateral, MargemInferior);
    const double largura = r.bandWidth();
    const auto estilo = [](double pontos, bool negrito, Qt::Alignment alinhamento) {
        report::TextStyle style;
        style.pointSize = pontos;
        style.bold = negrito;
        style.alignment = alinhamento;
        return style;
    };
    const auto larguraDe = [largura](const ColunaRelatorio &c) { return c.largura > 0 ? c.largura : largura - c.esquerda; };

    report::Band &cabecalho = r.addBand(report::BandType::PageHeader, AlturaCabecalho, QStringLiteral("Cabecalho"));
    cabecalho.addLabel({0, 0, largura, 9}, QString(), estilo(PontosTitulo, true, Qt::AlignRight | Qt::AlignVCenter))
        .name = QStringLiteral("ppTitulo");
    cabecalho.addLine({0, 10.5, largura, 10.5}, 0.3);
    cabecalho.addLabel({0, 12, LarguraRotulo, AlturaLinha}, QString(), estilo(PontosCabecalho, true, Qt::AlignLeft | Qt::AlignVCenter))
        .name = QStringLiteral("ppRotuloEmpresa");
    cabecalho.addLabel({LarguraRotulo, 12, largura - LarguraRotulo, AlturaLinha}, QString(),
                       estilo(PontosCabecalho, false, Qt::AlignLeft | Qt::AlignVCenter))
        .name = QStringLiteral("pplbEmpresa");
    cabecalho.addLabel({0, 17.5, LarguraRotulo, AlturaLinha}, QString(), estilo(PontosCabecalho, true, Qt::AlignLeft | Qt::AlignVCenter))
        .name = QStringLiteral("ppRotuloPeriodo");
    cabecalho.addLabel({LarguraRotulo, 17.5, largura - LarguraRotulo, AlturaLinha}, QString(),
                       estilo(PontosCabecalho, false, Qt::AlignLeft | Qt::AlignVCenter))
        .name = QStringLiteral("pplbPeriodo");
    cabecalho.beforePrint = [this](report::Band &, const report::Row &) { RelatorioBeforePrint(); };

    report::Band &titulos = r.addBand(report::BandType::ColumnHeader, AlturaTitulos, QStringLiteral("Titulos"));
    report::Band &detalhe = r.addBand(report::BandType::Detail, AlturaDetalhe, QStringLiteral("Detalhe"));
    for (int i = 0; i < int(std::size(ColunasRelatorio)); ++i) {
        const ColunaRelatorio &c = ColunasRelatorio[i];
        const QLatin1String nomeCampo(c.campo);
        const QRectF titulo(c.esquerda, 1, larguraDe(c), AlturaLinha);
        titulos.addLabel(titulo, QString(), estilo(PontosDetalhe, true, c.alinhamento))
            .name = QStringLiteral("ppTitulo%1").arg(i);
        const QRectF campo(c.esquerda, 0.5, larguraDe(c), AlturaDetalhe - 0.5);
        const report::TextStyle texto = estilo(PontosDetalhe, false, c.alinhamento);
        if (nomeCampo == QLatin1String(Campo::DescricaoErro))
            detalhe.addMemo(campo, nomeCampo, texto);     // whole, the band grows with it
        else
            detalhe.addField(campo, nomeCampo,
                             nomeCampo == QLatin1String(Campo::Data) ? QLatin1String(FormatoData) : QString(), texto);
    }
    titulos.addLine({0, AlturaTitulos - 0.5, largura, AlturaTitulos - 0.5});

    report::Band &rodape = r.addBand(report::BandType::PageFooter, AlturaRodape, QStringLiteral("Rodape"));
    rodape.addLine({0, 1, largura, 1});
    rodape.addLabel({0, 2, largura / 3, AlturaLinha}, QStringLiteral("DOVRENTA Software"),
                    estilo(PontosDetalhe, false, Qt::AlignLeft | Qt::AlignVCenter));
    rodape.addSystemData({largura / 3, 2, largura / 3, AlturaLinha}, report::SystemData::PrintDateTime,
                         QLatin1String(FormatoData), estilo(PontosDetalhe, false, Qt::AlignHCenter | Qt::AlignVCenter))
        .name = QStringLiteral("ppEmissao");
    rodape.addSystemData({2 * largura / 3, 2, largura / 3, AlturaLinha}, report::SystemData::PageNumber, QString(),
                         estilo(PontosDetalhe, false, Qt::AlignRight | Qt::AlignVCenter))
        .name = QStringLiteral("ppPagina");

    r.setQuery(Q_Inconsistencia);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    TF_Single_Form5::FormCreate();
    Q_Inconsistencia->open();
    sEmpresaContabil = NomeEmpresa(EmpresaPadrao().toDouble());
    sPeriodoContabil = DateToStr(DataHoraServidor().date()) + QStringLiteral(" a ")
                       + DateToStr(DataHoraServidor().date());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow()
{
    TF_Single_Form5::FormShow();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    Relatorio->preview(this);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    report::Band *cabecalho = Relatorio->band(QStringLiteral("Cabecalho"));
    cabecalho->find(QStringLiteral("pplbEmpresa"))->text = sEmpresaContabil;
    cabecalho->find(QStringLiteral("pplbPeriodo"))->text = sPeriodoContabil;
}

bool ProcessaInconsistenciasContabeis(QWidget *owner)
{
    executaBloco(BlocoGrava);
    bool listada = false;
    try {
        const auto form = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(owner);
        form->Q_Inconsistencia->close();
        form->Q_Inconsistencia->open();
        if (!form->Q_Inconsistencia->isEmpty()) {
            form->exec();
            listada = true;
        }
    } catch (...) {
        // The form is gone already; the list is reset before the failure goes on.
        executaBloco(BlocoZera);
        throw;
    }
    executaBloco(BlocoZera);
    return listada;
}
