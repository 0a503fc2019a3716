#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <memory>

#include "data/ShortDate.h"
#include "data/Utilities.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Transaction.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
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
constexpr int ColunaTotal = 0;     // the footer's count stands under "Empresa"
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
    B_Imprime->setEnabled(false);    // the report comes with the band-report renderer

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

    // The footer row: the count stands under the "Empresa" column and follows it.
    auto *rodape = new QWidget(ClientArea);
    rodape->setObjectName(QStringLiteral("cxGrid1Footer"));
    cxGrid1Rodape = new QLabel(rodape);
    cxGrid1Rodape->setObjectName(QStringLiteral("cxGrid1Rodape"));
    cxGrid1Rodape->setAlignment(Direita);
    cxGrid1Rodape->setFrameShape(QFrame::Panel);
    cxGrid1Rodape->setFrameShadow(QFrame::Sunken);
    rodape->setFixedHeight(cxGrid1Rodape->sizeHint().height() + 4);
    ClientLayout->addWidget(rodape);
    const auto posicionaRodape = [this] {
        QHeaderView *header = cxGrid1->horizontalHeader();
        const int esquerda = cxGrid1->viewport()->mapTo(cxGrid1, QPoint(0, 0)).x()
                             + header->sectionViewportPosition(ColunaTotal);
        cxGrid1Rodape->setGeometry(esquerda, 2, header->sectionSize(ColunaTotal), cxGrid1Rodape->parentWidget()->height() - 4);
    };
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, posicionaRodape);
    connect(cxGrid1->horizontalHeader(), &QHeaderView::geometriesChanged, this, posicionaRodape);
    connect(cxGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, posicionaRodape);

    connect(Q_Inconsistencia, &dbe::Query::opened, this, [this] { atualizaRodape(); });
    connect(Q_Inconsistencia, &dbe::Query::closed, this, [this] { atualizaRodape(); });
    connect(Q_Inconsistencia, &dbe::Query::rowsReset, this, [this] { atualizaRodape(); });
    atualizaRodape();
}

void TF_ProcessarContabilizacaoInconsistencia::retranslateUi()
{
    TF_Single_Form5::retranslateUi();
    setWindowTitle(tr("Inconsistências Contábeis"));
    B_Imprime->setCaption(tr("&Imprime"));
    B_Imprime->setHint(tr("Imprimir o relatório"));
    const QStringList titulos{tr("Empresa"), tr("Data"), tr("Chave"), tr("Espécie"), tr("Documento"), tr("Descrição")};
    for (int i = 0; i < titulos.size(); ++i)
        cxGrid1->setColumnCaption(QLatin1String(ColunasGrade[i].campo), titulos.at(i));
    cxGrid1->setAccessibleName(windowTitle());
    cxGrid1Rodape->setAccessibleName(tr("Total"));
    atualizaRodape();
}

QString TF_ProcessarContabilizacaoInconsistencia::textoTotal(int linhas)
{
    return QStringLiteral("Total:") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(linhas);
}

void TF_ProcessarContabilizacaoInconsistencia::atualizaRodape()
{
    if (!cxGrid1Rodape)
        return;
    // Every row of the list counts, not only those the grid has fetched so far.
    const int linhas = Q_Inconsistencia->isActive() ? Q_Inconsistencia->recordCount() : 0;
    cxGrid1Rodape->setText(textoTotal(linhas));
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
