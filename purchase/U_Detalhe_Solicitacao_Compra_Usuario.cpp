#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>
#include <tuple>

#include "data/Utilities.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "framework/DetailSave.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "purchase/Editors.h"
#include "purchase/SolicitacaoAnexos.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/EventGuard.h"

namespace {

// The looks of an edit by what the user may do with it.
const QColor CorJanela(0xFF, 0xFF, 0xFF);      // editable
const QColor CorMenu(0xF0, 0xF0, 0xF0);        // locked by the request's situation
const QColor CorFaceBotao(0xE3, 0xE0, 0xD8);   // not used by this request type
const QColor CorPrata(0xC0, 0xC0, 0xC0);       // never editable by configuration

constexpr int Largura = 940;   // the fields and, beside them, the stock panel
constexpr int LarguraCodigo = 80;
constexpr int LarguraData = 100;
constexpr int OperadorContendo = 3;
constexpr int CampoDescricao = 2;
constexpr int CampoDescricaoOrdemServico = 3;
constexpr int MaximoObservacao = 1024;
constexpr int MaximoUsoInterno = 250;
constexpr int MaximoMarca = 60;

void pinta(QWidget *w, const QColor &cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}

QStringList linhas(const char *texto)
{
    return QString::fromUtf8(texto).trimmed().split(QLatin1Char('\n'));
}

ui::SpeedButton *botaoPesquisa(QWidget *parent, const char *nome)
{
    auto *b = new ui::SpeedButton(parent);
    b->setObjectName(QLatin1String(nome));
    b->setCaption(QStringLiteral("..."));
    b->setHint(QStringLiteral("Pesquisar (F3)"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// --- creation -----------------------------------------------------------------------------------

TF_Detalhe_Solicitacao_Compra_Usuario::TF_Detalhe_Solicitacao_Compra_Usuario(QWidget *parent)
    : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario"));
    setWindowTitle(QStringLiteral("Detalhe Solicitação de Compra"));
    createComponents();
    bindHandlers();
    ui::guard([this] { FormCreate(); });
}

TF_Detalhe_Solicitacao_Compra_Usuario::~TF_Detalhe_Solicitacao_Compra_Usuario() = default;

void TF_Detalhe_Solicitacao_Compra_Usuario::FormCreate()
{
    vOrigem = QStringLiteral("P");
    _modoOperacao = tmInsertUpdate;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::createComponents()
{
    dsSolicitacaoCompra = new ui::DataSource(this);

    Panel1 = new QWidget(ClientArea);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *cab = new QGridLayout(Panel1);
    cab->setContentsMargins(4, 4, 4, 4);

    AdrockDBDateTimeEdit1 = new ui::DBDateEdit(Panel1);
    AdrockDBDateTimeEdit1->setObjectName(QStringLiteral("AdrockDBDateTimeEdit1"));
    AdrockDBDateTimeEdit1->setFixedWidth(LarguraData);
    DBEdit7 = new ui::DBEdit(Panel1);
    DBEdit7->setObjectName(QStringLiteral("DBEdit7"));
    DBEdit7->setFixedWidth(LarguraCodigo);
    DBEdit8 = new ui::DBEdit(Panel1);
    DBEdit8->setObjectName(QStringLiteral("DBEdit8"));
    DBEdit8->setFixedWidth(LarguraCodigo / 2 + 10);
    DBEdit8->setAccessibleName(QStringLiteral("Ano Solicitação"));
    cab->addWidget(ui::captionLabel(QStringLiteral("&Data"), AdrockDBDateTimeEdit1, Panel1), 0, 0);
    cab->addWidget(AdrockDBDateTimeEdit1, 0, 1);
    auto *numero = new QHBoxLayout;
    numero->addWidget(ui::captionLabel(QStringLiteral("Solicitação"), DBEdit7, Panel1));
    numero->addWidget(DBEdit7);
    numero->addWidget(new QLabel(QStringLiteral("/"), Panel1));
    numero->addWidget(DBEdit8);
    numero->addStretch();
    cab->addLayout(numero, 0, 2, 1, 2);

    AdrockDBRadioGroup1 = new ui::DBRadioGroup(Panel1);
    AdrockDBRadioGroup1->setObjectName(QStringLiteral("AdrockDBRadioGroup1"));
    AdrockDBRadioGroup1->setTitle(QStringLiteral("Tipo Solicitação"));
    AdrockDBRadioGroup1->setAccessibleName(QStringLiteral("Tipo Solicitação"));
    AdrockDBRadioGroup1->setItems({{QStringLiteral("Estoque"), TipoEstoque},
                                   {QStringLiteral("Aplicação Direta"), TipoAplicacaoDireta}},
                                  2);
    AdrockDBRadioGroup1->setTabStop(false);
    // Beside the date and the company rather than between them: a row less of height.
    cab->addWidget(AdrockDBRadioGroup1, 0, 4, 2, 1);

    DBEdit1 = new ui::DBEdit(Panel1);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setFixedWidth(LarguraCodigo);
    b_Empresa = botaoPesquisa(Panel1, "b_Empresa");
    DBTxtEmpresa = new ui::DBLabel(Panel1);
    DBTxtEmpresa->setObjectName(QStringLiteral("DBTxtEmpresa"));
    cab->addWidget(ui::captionLabel(QStringLiteral("&Empresa"), DBEdit1, Panel1), 1, 0);
    auto *empresa = new QHBoxLayout;
    empresa->addWidget(DBEdit1);
    empresa->addWidget(b_Empresa);
    empresa->addWidget(DBTxtEmpresa, 1);
    cab->addLayout(empresa, 1, 1, 1, 3);
    cab->setColumnStretch(3, 1);
    ClientLayout->addWidget(Panel1);

    PageControl1 = new QTabWidget(ClientArea);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = createGeral();
    PageControl1->addTab(TabSheet1, QStringLiteral("Geral"));
    Anexos = new QWidget(PageControl1);
    Anexos->setObjectName(QStringLiteral("Anexos"));
    AnexosLayout = new QVBoxLayout(Anexos);
    PageControl1->addTab(Anexos, QStringLiteral("Anexos"));
    ClientLayout->addWidget(PageControl1, 1);

    // Every data-aware control reads the request row through the one data source.
    for (ui::DBEdit *e : findChildren<ui::DBEdit *>())
        e->setDataSource(dsSolicitacaoCompra);
    for (ui::DBLabel *l : findChildren<ui::DBLabel *>())
        l->setDataSource(dsSolicitacaoCompra);
    for (ui::DBMemo *m : findChildren<ui::DBMemo *>())
        m->setDataSource(dsSolicitacaoCompra);
    for (ui::DBDateEdit *d : findChildren<ui::DBDateEdit *>())
        d->setDataSource(dsSolicitacaoCompra);
    AdrockDBRadioGroup1->setDataSource(dsSolicitacaoCompra);
    DBCheckBox1->setDataSource(dsSolicitacaoCompra);

    const std::pair<QWidget *, const char *> campos[] = {
        {AdrockDBDateTimeEdit1, "DATA"}, {DBEdit7, "NUMERO_SOLICITACAO"}, {DBEdit8, "ANO_SOLICITACAO"},
        {DBEdit1, "CODIGO_EMPRESA"}, {DBTxtEmpresa, "RAZAO_SOCIAL"}, {DBEdit2, "CODIGO_MATERIAL"},
        {DBTxtMaterial, "MATERIAL"}, {DBText2, "FAMILIA"}, {DBText3, "GRUPO"}, {DBEdit3, "QUANTIDADE"},
        {DBTxtQuantidade, "UNIDADE_MEDIDA"}, {AdrockDBDateTimeEdit2, "PREVISAO_ENTREGA"}, {DBEdit5, "MARCA"},
        {DBMemo1, "OBSERVACAO"}, {DBEdit11, "CODIGO_FUNCIONARIO"}, {DBTxtSolicitante, "NOME_FUNCIONARIO"},
        {DBMemo2, "USO_INTERNO"}, {DBEdit13, "CODIGO_ALMOXARIFADO"}, {DBTxtAlmoxarifado, "NOME_ALMOXARIFADO"},
        {edtOrdemServico, "SEQUENCIAL_ORDEM_SERVICO"}, {DBCheckBox1, "PRIORIDADE"},
        {DBEdit12, "CODIGO_OBJETO_CUSTO_ORCAMENTO"}, {DBText4, "DESC_OBJETO_CUSTO_ORCAMENTO"},
        {DBEdit14, "CODIGO_EMPENHO"}, {DBText1, "DESCRICAO_EMPENHO"}};
    for (const auto &[w, nome] : campos) {
        const QString n = QLatin1String(nome);
        if (auto *e = qobject_cast<ui::DBEdit *>(w))
            e->setDataField(n);
        else if (auto *l = qobject_cast<ui::DBLabel *>(w))
            l->setDataField(n);
        else if (auto *m = qobject_cast<ui::DBMemo *>(w))
            m->setDataField(n);
        else if (auto *d = qobject_cast<ui::DBDateEdit *>(w))
            d->setDataField(n);
        else if (auto *c = qobject_cast<ui::DBCheckBox *>(w))
            c->setDataField(n);
    }
    AdrockDBRadioGroup1->setDataField(QStringLiteral("TIPO"));

    DBEdit1->setLookupButton(b_Empresa);
    DBEdit13->setLookupButton(B_Almoxarifado);
    DBEdit2->setLookupButton(SpeedButton6);
    DBEdit11->setLookupButton(b_usuario);
    DBEdit14->setLookupButton(SpeedButton5);
    DBEdit12->setLookupButton(SpeedButton4);
    edtOrdemServico->setLookupButton(btnOrdemServico);

    // The tab "Anexos": the panel reads the request's files; a file is added to a saved request
    // only, so a new one is saved first (with its checks) and goes back into edit.
    PainelAnexos = new TF_SolicitacaoAnexos(Anexos);
    AnexosLayout->setContentsMargins(0, 0, 0, 0);
    AnexosLayout->addWidget(PainelAnexos);
    PainelAnexos->GravaSolicitacao = [this] {
        // An approved or view-only request is never written, not even to attach a file.
        if (!gravaNaLinha())
            return;
        Grava();
        Altera();
    };
    bindChildCommands(PainelAnexos->cxGrid5, PainelAnexos->B_AdicionaAnexo, nullptr, PainelAnexos->B_ExcluiAnexo);
    Modifica1->setVisible(false);
    Visualiza1 = PopupMenu2->addAction(QStringLiteral("Visualiza Anexo"));
    Visualiza1->setObjectName(QStringLiteral("Visualiza1"));
    connect(Visualiza1, &QAction::triggered, this, [this] {
        if (PainelAnexos->B_VisualizaAnexo->isEnabled())
            ui::clickButton(PainelAnexos->B_VisualizaAnexo);
    });

    FirstTabField = AdrockDBDateTimeEdit1;
    resize(Largura, AlturaPlanoProprio);
}

QWidget *TF_Detalhe_Solicitacao_Compra_Usuario::createGeral()
{
    auto *tab = new QWidget(PageControl1);
    tab->setObjectName(QStringLiteral("TabSheet1"));
    auto *g = new QGridLayout(tab);
    int linha = 0;

    // One coded field: caption, code, lookup button and the name beside it.
    auto codificado = [&](const QString &legenda, ui::DBEdit *&edit, const char *nomeEdit, ui::SpeedButton *&botao,
                          const char *nomeBotao, QWidget *nome) {
        edit = new ui::DBEdit(tab);
        edit->setObjectName(QLatin1String(nomeEdit));
        edit->setFixedWidth(LarguraCodigo);
        botao = botaoPesquisa(tab, nomeBotao);
        g->addWidget(ui::captionLabel(legenda, edit, tab), linha, 0);
        auto *h = new QHBoxLayout;
        h->addWidget(edit);
        h->addWidget(botao);
        h->addWidget(nome, 1);
        g->addLayout(h, linha, 1, 1, 3);
        ++linha;
    };
    auto rotulo = [&](const char *nome) {
        auto *l = new ui::DBLabel(tab);
        l->setObjectName(QLatin1String(nome));
        return l;
    };

    DBTxtMaterial = rotulo("DBTxtMaterial");
    codificado(QStringLiteral("&Material"), DBEdit2, "DBEdit2", SpeedButton6, "SpeedButton6", DBTxtMaterial);

    DBText2 = rotulo("DBText2");
    DBText3 = rotulo("DBText3");
    g->addWidget(new QLabel(QStringLiteral("Família"), tab), linha, 0);
    g->addWidget(DBText2, linha, 1);
    g->addWidget(new QLabel(QStringLiteral("Grupo"), tab), linha, 2);
    g->addWidget(DBText3, linha, 3);
    ++linha;

    DBEdit3 = new ui::DBEdit(tab);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->setFixedWidth(LarguraCodigo);
    DBTxtQuantidade = rotulo("DBTxtQuantidade");
    AdrockDBDateTimeEdit2 = new ui::DBDateEdit(tab);
    AdrockDBDateTimeEdit2->setObjectName(QStringLiteral("AdrockDBDateTimeEdit2"));
    AdrockDBDateTimeEdit2->setFixedWidth(LarguraData);
    g->addWidget(ui::captionLabel(QStringLiteral("&Qtde"), DBEdit3, tab), linha, 0);
    auto *qtde = new QHBoxLayout;
    qtde->addWidget(DBEdit3);
    qtde->addWidget(DBTxtQuantidade, 1);
    g->addLayout(qtde, linha, 1);
    g->addWidget(ui::captionLabel(QStringLiteral("&Prev. Entrega"), AdrockDBDateTimeEdit2, tab), linha, 2);
    g->addWidget(AdrockDBDateTimeEdit2, linha, 3, Qt::AlignLeft);
    ++linha;

    DBEdit5 = new ui::DBEdit(tab);
    DBEdit5->setObjectName(QStringLiteral("DBEdit5"));
    DBEdit5->setMaxLength(MaximoMarca);
    g->addWidget(ui::captionLabel(QStringLiteral("Ma&rca"), DBEdit5, tab), linha, 0);
    g->addWidget(DBEdit5, linha, 1, 1, 3);
    ++linha;

    DBMemo1 = new ui::DBMemo(tab);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setMaxLength(MaximoObservacao);
    DBMemo1->setMaximumHeight(60);
    g->addWidget(ui::captionLabel(QStringLiteral("&Observação"), DBMemo1, tab), linha, 0, Qt::AlignTop);
    g->addWidget(DBMemo1, linha, 1, 1, 3);
    ++linha;

    DBTxtSolicitante = rotulo("DBTxtSolicitante");
    codificado(QStringLiteral("So&licitante"), DBEdit11, "DBEdit11", b_usuario, "b_usuario", DBTxtSolicitante);

    DBMemo2 = new ui::DBMemo(tab);
    DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
    DBMemo2->setMaxLength(MaximoUsoInterno);
    DBMemo2->setMaximumHeight(44);
    g->addWidget(ui::captionLabel(QStringLiteral("&Uso Interno"), DBMemo2, tab), linha, 0, Qt::AlignTop);
    g->addWidget(DBMemo2, linha, 1, 1, 3);
    ++linha;

    DBTxtAlmoxarifado = rotulo("DBTxtAlmoxarifado");
    codificado(QStringLiteral("&Almoxarifado"), DBEdit13, "DBEdit13", B_Almoxarifado, "B_Almoxarifado",
               DBTxtAlmoxarifado);

    txtOrdemServico = new QLabel(tab);
    txtOrdemServico->setObjectName(QStringLiteral("txtOrdemServico"));
    codificado(QStringLiteral("Ordem Ser&viço"), edtOrdemServico, "edtOrdemServico", btnOrdemServico,
               "btnOrdemServico", txtOrdemServico);

    DBCheckBox1 = new ui::DBCheckBox(tab);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setText(QStringLiteral("Prioridade Compra?"));
    DBCheckBox1->setAccessibleName(QStringLiteral("Prioridade Compra?"));
    DBCheckBox1->setValues(QStringLiteral("1"), QStringLiteral("0"));
    g->addWidget(DBCheckBox1, linha, 1, 1, 3);
    ++linha;

    g->addWidget(createClassificacao(), linha, 0, 1, 4);
    ++linha;
    g->setRowStretch(linha, 1);
    g->setColumnStretch(3, 1);
    // The stock panel stands beside the fields, not under them: so the editor fits a screen
    // 768 pixels high with every row of the panel and its button shown.
    g->addWidget(createEstoque(), 0, 4, linha + 1, 1, Qt::AlignTop);
    return tab;
}

QGroupBox *TF_Detalhe_Solicitacao_Compra_Usuario::createClassificacao()
{
    GroupBox1 = new QGroupBox(QStringLiteral("Classificação Consumo"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(GroupBox1);
    auto linha = [&](int r, QLabel *legenda, ui::DBEdit *&edit, const char *nomeEdit, ui::SpeedButton *&botao,
                     const char *nomeBotao, ui::DBLabel *&nome, const char *nomeRotulo) {
        edit = new ui::DBEdit(GroupBox1);
        edit->setObjectName(QLatin1String(nomeEdit));
        edit->setFixedWidth(LarguraCodigo);
        botao = botaoPesquisa(GroupBox1, nomeBotao);
        nome = new ui::DBLabel(GroupBox1);
        nome->setObjectName(QLatin1String(nomeRotulo));
        nome->setWordWrap(true);
        legenda->setBuddy(edit);
        g->addWidget(legenda, r, 0);
        g->addWidget(edit, r, 1);
        g->addWidget(botao, r, 2);
        g->addWidget(nome, r + 1, 1, 1, 3);
    };
    linha(0, new QLabel(QStringLiteral("Objeto &Custo"), GroupBox1), DBEdit12, "DBEdit12", SpeedButton4,
          "SpeedButton4", DBText4, "DBText4");
    Label15 = new QLabel(QStringLiteral("&Empenho"), GroupBox1);
    Label15->setObjectName(QStringLiteral("Label15"));
    linha(2, Label15, DBEdit14, "DBEdit14", SpeedButton5, "SpeedButton5", DBText1, "DBText1");
    g->setColumnStretch(3, 1);
    g->setRowStretch(4, 1);
    return GroupBox1;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::bindHandlers()
{
    using Self = TF_Detalhe_Solicitacao_Compra_Usuario;
    auto saida = [this](ui::DBEdit *edit, void (Self::*handler)()) { edit->onExit = [this, handler] { (this->*handler)(); }; };
    saida(DBEdit1, &Self::DBEdit1Exit);
    saida(DBEdit13, &Self::DBEdit13Exit);
    saida(DBEdit11, &Self::DBEdit11Exit);
    saida(edtOrdemServico, &Self::edtOrdemServicoExit);
    saida(DBEdit2, &Self::DBEdit2Exit);
    saida(DBEdit14, &Self::DBEdit14Exit);
    saida(DBEdit12, &Self::DBEdit12Exit);

    auto clique = [this](QAbstractButton *b, void (Self::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { ui::guard([this, handler] { (this->*handler)(); }); });
    };
    clique(b_Empresa, &Self::b_EmpresaClick);
    clique(B_Almoxarifado, &Self::B_AlmoxarifadoClick);
    clique(b_usuario, &Self::b_usuarioClick);
    clique(btnOrdemServico, &Self::btnOrdemServicoClick);
    clique(SpeedButton6, &Self::SpeedButton6Click);
    clique(SpeedButton5, &Self::SpeedButton5Click);
    clique(SpeedButton4, &Self::SpeedButton4Click);
    clique(B_SolicitacoesPendentes, &Self::B_SolicitacoesPendentesClick);
    AdrockDBRadioGroup1->onClick = [this] { AdrockDBRadioGroup1Click(); };
}

// --- the edited row ---------------------------------------------------------------------------

dbe::Field *TF_Detalhe_Solicitacao_Compra_Usuario::campo(const QString &nome) const
{
    return MainTable && MainTable->isActive() ? MainTable->findField(nome) : nullptr;
}

QVariant TF_Detalhe_Solicitacao_Compra_Usuario::valor(const QString &nome) const
{
    const dbe::Field *f = campo(nome);
    return f ? f->value() : QVariant();
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::nulo(const QString &nome) const
{
    const dbe::Field *f = campo(nome);
    return !f || f->isNull();
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::editando() const
{
    if (!MainTable)
        return false;
    const dbe::DataSetState s = MainTable->state();
    return s == dbe::DataSetState::Edit || s == dbe::DataSetState::Insert;
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::gravaNaLinha() const
{
    if (m_aprovado || m_visualizacao || !MainTable)
        return false;
    // Showing a stored request writes nothing into it: what is stored is what the user sees,
    // and opening then leaving changes nothing (the checks still run and say what they refuse).
    return !m_preparando || MainTable->state() == dbe::DataSetState::Insert;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::escreve(const QString &nome, const QVariant &v)
{
    if (!gravaNaLinha())
        return;
    if (!editando())
        MainTable->edit();
    dbe::Field &f = MainTable->fieldByName(nome);
    if (v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        f.clear();
    else
        f.setValue(v);
}

double TF_Detalhe_Solicitacao_Compra_Usuario::codigoDigitado(const QLineEdit *edit)
{
    const QString texto = edit->text().trimmed();
    bool ok = false;
    const double v = texto.toDouble(&ok);
    if (!ok)
        throw dbe::Error(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return v;
}

int TF_Detalhe_Solicitacao_Compra_Usuario::tipo() const
{
    const QVariant t = valor(QStringLiteral("TIPO"));
    return t.isNull() ? 0 : int(t.toDouble());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::avisa(QWidget *controle, ui::MessageType tipoMensagem, const QString &texto)
{
    ui::showMessage(tipoMensagem, texto, int(ui::MessageButton::Ok), ui::MessageButton::Ok, this);
    if (controle && controle->isEnabled())
        controle->setFocus(Qt::OtherFocusReason);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::recusa(QWidget *controle, ui::MessageType tipoMensagem, const QString &texto)
{
    avisa(controle, tipoMensagem, texto);
    dbe::abortSilently();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::pesquisa(ui::DBEdit *edit, bool foca, const QString &nomeCampo,
                                                     const QStringList &sql, const QVariantMap &parametros,
                                                     int campoPadrao,
                                                     void (TF_Detalhe_Solicitacao_Compra_Usuario::*saida)())
{
    if (foca)
        edit->setFocus(Qt::OtherFocusReason);
    const QVariant escolhido = lookup::F_PesquisaGlobal5()->Open(sql.join(QLatin1Char('\n')), 1, campoPadrao,
                                                                 OperadorContendo, pgWordSearch, QString(), parametros);
    if (escolhido.isNull() || !escolhido.isValid())
        return;
    escreve(nomeCampo, escolhido);
    (this->*saida)();
}

// --- RequestEditorState -----------------------------------------------------------------------

bool TF_Detalhe_Solicitacao_Compra_Usuario::classificacaoVisivel() const
{
    return !GroupBox1->isHidden();
}

QVariant TF_Detalhe_Solicitacao_Compra_Usuario::valorCampo(const QString &nomeCampo) const
{
    return valor(nomeCampo);
}

QWidget *TF_Detalhe_Solicitacao_Compra_Usuario::controle(Campo c) const
{
    switch (c) {
    case Campo::Numero: return DBEdit7;
    case Campo::Data: return AdrockDBDateTimeEdit1;
    case Campo::Tipo: return AdrockDBRadioGroup1;
    case Campo::Empresa: return DBEdit1;
    case Campo::Material: return DBEdit2;
    case Campo::Quantidade: return DBEdit3;
    case Campo::PrevisaoEntrega: return AdrockDBDateTimeEdit2;
    case Campo::Solicitante: return DBEdit11;
    case Campo::Almoxarifado: return DBEdit13;
    case Campo::OrdemServico: return edtOrdemServico;
    case Campo::ObjetoCusto: return DBEdit12;
    case Campo::Empenho: return DBEdit14;
    }
    return nullptr;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::focaCampo(Campo c)
{
    QWidget *w = controle(c);
    PageControl1->setCurrentWidget(TabSheet1);
    if (w && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

// --- show preparation -------------------------------------------------------------------------

void TF_Detalhe_Solicitacao_Compra_Usuario::FormShow()
{
    // The preparation's own checks run in every mode; view-only takes the exits away after it.
    m_visualizacao = false;
    m_preparando = true;
    // What must hold for this showing whatever step of the preparation refuses: a request from
    // the list never starts a new row here, and view-only leaves nothing editable.
    const auto travas = qScopeGuard([this] {
        m_preparando = false;
        if (vOrigem != QLatin1String("L"))
            B_Novo->setEnabled(false);
        m_visualizacao = _modoOperacao == tmVisualizacao;
        if (m_visualizacao)
            aplicaVisualizacao();
        pintaSomenteLeitura();
    });
    preparaExibicao();
    // Every lock is in place: the exit checks of the filled fields may now refuse (their
    // message shown, the focus on the field) without leaving anything editable that must not be.
    verificaCamposAoExibir();
    TF_DetailGrid2::FormShow();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::preparaExibicao()
{
    dsSolicitacaoCompra->setDataSet(MainTable);
    PageControl1->setCurrentWidget(TabSheet1);

    plano_contas_unificado = ParametroConfig(QStringLiteral("plano_contas_unificado")).toInt();
    Utiliza_Baixa_Solicit_Compra = ParametroConfig(QStringLiteral("Utiliza_Baixa_Solicit_Compra")).toInt();

    HabilitaControles(Panel1, true);
    HabilitaControles(PageControl1, true);
    // The looks of the last showing go; this showing's locks paint what they lock.
    for (ui::DBEdit *e : findChildren<ui::DBEdit *>())
        e->setPalette(QPalette());
    for (QWidget *w : {static_cast<QWidget *>(SpeedButton6), static_cast<QWidget *>(DBEdit1),
                       static_cast<QWidget *>(b_Empresa), static_cast<QWidget *>(B_Grava),
                       static_cast<QWidget *>(DBEdit2), static_cast<QWidget *>(DBEdit3)})
        w->setEnabled(true);
    for (QWidget *w : {DBEdit1, DBEdit2, DBEdit3})
        pinta(w, CorJanela);
    B_Novo->setEnabled(true);
    AdrockDBRadioGroup1->setEnabled(true);
    DBEdit7->setReadOnly(false);
    DBEdit8->setReadOnly(false);
    GroupBox1->setVisible(true);
    m_aprovado = false;

    VerificaPermissaoEmpenho();

    const double material = nulo(QStringLiteral("CODIGO_MATERIAL")) ? 0 : valor(QStringLiteral("CODIGO_MATERIAL")).toDouble();
    AtualizaEstoque(material);

    const double ordem = valor(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).toDouble();
    txtOrdemServico->setText(ordem != 0 ? valor(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).toString() : QString());

    if (MainTable->state() == dbe::DataSetState::Insert)
        FirstTabField = AdrockDBRadioGroup1;
    else
        preparaAlteracao();

    const bool dataFixa = ParametroConfig(QStringLiteral("DATA_SOLICITACAO_COMPRA")).toInt() == 0;
    AdrockDBDateTimeEdit1->setReadOnly(dataFixa || m_aprovado);
    pinta(AdrockDBDateTimeEdit1, dataFixa ? CorPrata : CorJanela);

    aplicaClassificacao();
    aplicaOrdemServicoPorTipo();

    PainelAnexos->MainTable = MainTable;
    PainelAnexos->LeAnexos(valor(QStringLiteral("ANO_SOLICITACAO")), valor(QStringLiteral("NUMERO_SOLICITACAO")));

    if (vOrigem == QLatin1String("L"))
        preparaLote();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::verificaCamposAoExibir()
{
    using Self = TF_Detalhe_Solicitacao_Compra_Usuario;
    // A new row: the names of its company and requester.
    if (MainTable->state() == dbe::DataSetState::Insert) {
        DBEdit1Exit();
        DBEdit11Exit();
    }
    if (vOrigem != QLatin1String("L"))
        return;
    // A batch's request: each filled field's check again, in this order.
    const std::pair<const char *, void (Self::*)()> saidas[] = {
        {"CODIGO_FUNCIONARIO", &Self::DBEdit11Exit}, {"CODIGO_MATERIAL", &Self::DBEdit2Exit},
        {"CODIGO_ALMOXARIFADO", &Self::DBEdit13Exit}, {"CODIGO_EMPRESA", &Self::DBEdit1Exit},
        {"CODIGO_EMPENHO", &Self::DBEdit14Exit}, {"CODIGO_OBJETO_CUSTO_ORCAMENTO", &Self::DBEdit12Exit}};
    for (const auto &[nome, saida] : saidas) {
        if (!nulo(QLatin1String(nome)))
            (this->*saida)();
    }
}

void TF_Detalhe_Solicitacao_Compra_Usuario::preparaAlteracao()
{
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(valor(QStringLiteral("CODIGO_EMPENHO")).toDouble());
    AdrockDBRadioGroup1->setEnabled(false);
    FirstTabField = AdrockDBDateTimeEdit1;
    if (MainTable->state() != dbe::DataSetState::Edit)
        return;
    DBEdit7->setReadOnly(true);
    DBEdit8->setReadOnly(true);
    if (!nulo(QStringLiteral("NUMERO_PROCESSO")) && valor(QStringLiteral("NUMERO_PROCESSO")).toDouble() != 0) {
        // Already in a purchase process: what is bought and how much no longer change here.
        for (QWidget *w : {static_cast<QWidget *>(DBEdit2), static_cast<QWidget *>(DBEdit3),
                           static_cast<QWidget *>(SpeedButton6)})
            w->setEnabled(false);
        pinta(DBEdit2, CorMenu);
        pinta(DBEdit3, CorMenu);
    }
    if (ParametroConfig(QStringLiteral("utiliza_replicacao_dados")).toInt() == 1) {
        DBEdit1->setEnabled(false);
        b_Empresa->setEnabled(false);
        pinta(DBEdit1, CorMenu);
    }
    if (valor(QStringLiteral("APROVADO")).toString() == QLatin1String("S")) {
        m_aprovado = true;
        HabilitaControles(Panel1, false);
        HabilitaControles(PageControl1, false);
        B_Grava->setEnabled(false);
        B_Novo->setEnabled(false);
    }
}

void TF_Detalhe_Solicitacao_Compra_Usuario::aplicaClassificacao()
{
    if (plano_contas_unificado == 1) {
        Label15->setText(QStringLiteral("Conta Contábil"));
        const bool visivel = tipo() != TipoEstoque;
        GroupBox1->setVisible(visivel);
        resize(width(), visivel ? AlturaPlanoUnificado : AlturaPlanoUnificado - GroupBox1->sizeHint().height());
    } else {
        Label15->setText(QStringLiteral("Empenho"));
        GroupBox1->setVisible(true);
        resize(width(), AlturaPlanoProprio);
    }
    DBEdit14->setAccessibleName(Label15->text());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::aplicaOrdemServicoPorTipo()
{
    if (tipo() == TipoEstoque) {
        edtOrdemServico->setEnabled(false);
        btnOrdemServico->setEnabled(false);
        pinta(edtOrdemServico, CorFaceBotao);
        if (editando()) {
            escreve(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), QVariant());
            txtOrdemServico->clear();
        }
    } else if (!m_aprovado) {
        edtOrdemServico->setEnabled(true);
        btnOrdemServico->setEnabled(true);
        pinta(edtOrdemServico, CorJanela);
    }
}

void TF_Detalhe_Solicitacao_Compra_Usuario::preparaLote()
{
    // The header values of a batch's requests are the batch's: only what is bought, how much
    // and its brand are edited here.
    if (!m_aprovado) {
        DBEdit3->setEnabled(true);
        DBEdit5->setEnabled(true);
    }
    for (QWidget *w : {static_cast<QWidget *>(DBEdit1), static_cast<QWidget *>(b_Empresa),
                       static_cast<QWidget *>(DBEdit11), static_cast<QWidget *>(b_usuario),
                       static_cast<QWidget *>(DBEdit13), static_cast<QWidget *>(B_Almoxarifado),
                       static_cast<QWidget *>(edtOrdemServico), static_cast<QWidget *>(btnOrdemServico),
                       static_cast<QWidget *>(AdrockDBDateTimeEdit1), static_cast<QWidget *>(AdrockDBRadioGroup1),
                       static_cast<QWidget *>(DBCheckBox1), static_cast<QWidget *>(DBMemo2)})
        w->setEnabled(false);
    const bool insere = MainTable->state() == dbe::DataSetState::Insert;
    DBEdit2->setEnabled(insere);
    SpeedButton6->setEnabled(insere);
    AdrockDBDateTimeEdit2->setEnabled(insere);
    // The number comes from the sequence and the header from the batch: a new request starts
    // where the user starts, at the material (a code typed at once would replace the number).
    if (insere)
        FirstTabField = DBEdit2;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::pintaSomenteLeitura()
{
    // A read-only edit looks it, like the switched-off memos beside it, rather than white.
    for (ui::DBEdit *e : findChildren<ui::DBEdit *>()) {
        if (e->isReadOnly())
            pinta(e, CorMenu);
    }
}

void TF_Detalhe_Solicitacao_Compra_Usuario::aplicaVisualizacao()
{
    HabilitaControles(Panel1, false);
    HabilitaControles(PageControl1, false);
    B_Novo->setEnabled(false);
    B_Grava->setEnabled(false);
    if (MainTable && editando())
        MainTable->cancel();
}

// --- commands ----------------------------------------------------------------------------------

void TF_Detalhe_Solicitacao_Compra_Usuario::B_NovoClick()
{
    // Clicked from code while "Novo" is off (a list's request, an approved one, view-only).
    if (!B_Novo->isEnabled() || m_visualizacao)
        return;
    TF_DetailGrid2::B_NovoClick();
    PageControl1->setCurrentWidget(TabSheet1);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_GravaClick()
{
    if (!B_Grava->isEnabled() || m_visualizacao)
        return;
    TF_DetailGrid2::B_GravaClick();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::Novo()
{
    TF_DetailGrid2::Novo();
    if (m_preenchimento)
        std::exchange(m_preenchimento, nullptr)();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::Grava()
{
    // An approved or view-only request is never written, whatever asks for the save.
    if (!gravaNaLinha())
        return;
    ExecutaOnExit();
    VerificaAoGravar();
    framework::gravaRegistro(*MainTable, [this] {
        if (OnCommit)
            OnCommit(false);
    });
}

void TF_Detalhe_Solicitacao_Compra_Usuario::VerificaAoGravar()
{
    // A batch's request gets the batch's checks when its query posts the row; its header values
    // are the batch's, checked where they are typed.
    if (!editando() || vOrigem == QLatin1String("L"))
        return;
    // A request of the list is only validated: plainly invalid values are refused, nothing the
    // user typed or the row holds is rewritten. A quantity not above zero...
    const dbe::Field *quantidade = campo(QStringLiteral("QUANTIDADE"));
    if (quantidade && (quantidade->isNull() || quantidade->asFloat() <= 0))
        recusa(DBEdit3, ui::MessageType::Error, QStringLiteral("A quantidade deve ser maior ZERO !"));
    // ...and a code its field's check refuses (a warehouse of another company after the company
    // changed, say). Only the checks that refuse and write no more than the name beside the code
    // run here; the focused field's check already ran.
    using Self = TF_Detalhe_Solicitacao_Compra_Usuario;
    const std::tuple<const char *, QWidget *, void (Self::*)()> saidas[] = {
        {"CODIGO_FUNCIONARIO", DBEdit11, &Self::DBEdit11Exit},
        {"CODIGO_ALMOXARIFADO", DBEdit13, &Self::DBEdit13Exit},
        {"CODIGO_OBJETO_CUSTO_ORCAMENTO", DBEdit12, &Self::DBEdit12Exit}};
    for (const auto &[nome, controle, saida] : saidas) {
        if (!nulo(QLatin1String(nome)) && controle != focusWidget())
            (this->*saida)();
    }
}

void TF_Detalhe_Solicitacao_Compra_Usuario::FormClose(QCloseEvent *event)
{
    // An approved or view-only request offers nothing to save: the row is dropped as it is.
    if (gravaNaLinha())
        TF_DetailGrid2::FormClose(event);
    // A description still being typed in the attachment list is written when the form closes.
    if (event->isAccepted())
        PainelAnexos->PostaAnexos();
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::ExcluiRegistro(dbe::Query &MTable)
{
    // The request's attachments go with it, in the same transaction: a request deleted and its
    // files left behind would be found by the next request given that year and number.
    const QVariant ano = MTable.fieldByName(QStringLiteral("ANO_SOLICITACAO")).value();
    const QVariant numero = MTable.fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).value();
    const std::function<void(bool)> doChamador = OnCommit;
    const auto restaura = qScopeGuard([this, doChamador] { OnCommit = doChamador; });
    OnCommit = [ano, numero, doChamador](bool excluido) {
        if (excluido)
            TF_SolicitacaoAnexos::ExcluiAnexos(ano, numero);
        if (doChamador)
            doChamador(excluido);
    };
    return TF_DetailGrid2::ExcluiRegistro(MTable);
}

// --- type --------------------------------------------------------------------------------------

void TF_Detalhe_Solicitacao_Compra_Usuario::AdrockDBRadioGroup1Click()
{
    VerificaAplicacaoDireta();
    aplicaClassificacao();
    if (classificacaoVisivel())
        DBEdit14Exit();
    DBEdit2Exit();
    if (nulo(QStringLiteral("CODIGO_EMPENHO")) && classificacaoVisivel())
        escreve(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), QVariant());
    aplicaOrdemServicoPorTipo();
}

// --- company -----------------------------------------------------------------------------------

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1Exit()
{
    if (DBEdit1->text().trimmed().isEmpty())
        return;
    const double empresa = codigoDigitado(DBEdit1);
    auto q = newQuery({QStringLiteral("select 1 from durvo_fis.empresa e where durvo.permissao_empresa(e.codigo_empresa) = 1 and e.codigo_empresa = :p_codigo_empresa")});
    q->paramByName(QStringLiteral("p_codigo_empresa")).setAsFloat(empresa);
    q->open();
    if (q->isEmpty()) {
        // A warning, not a refusal: the code stays in the row.
        escreve(QStringLiteral("RAZAO_SOCIAL"), QVariant());
        avisa(DBEdit1, ui::MessageType::Warning, QStringLiteral("Usuário não tem Permissão para esta Empresa! - Verifique!"));
        return;
    }
    escreve(QStringLiteral("RAZAO_SOCIAL"),
            BuscaValor(QStringLiteral("DURVO_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_Empresa"),
                       QString(), empresa)
                .toString());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_EmpresaClick()
{
    pesquisa(DBEdit1, true, QStringLiteral("CODIGO_EMPRESA"),
             {QStringLiteral("select /*PRG #1598*/ codigo_empresa \"Código\", razao_social \"Razão Social\" from durvo_fis.empresa  where durvo.permissao_empresa(empresa.codigo_empresa) = 1")},
             {}, CampoDescricao, &TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1Exit);
}

// --- warehouse ---------------------------------------------------------------------------------

namespace {

QStringList almoxarifadosSql()
{
    return linhas(R"SQL(
SELECT /*PRG #1598*/ A.CODIGO_ALMOXARIFADO "Código", A.NOME "Descrição"
  FROM DURVO_MAT.V_ALMOXARIFADO A
 WHERE A.CODIGO_EMPRESA = :codigo_empresa
   AND EXISTS (SELECT 1 FROM DURVO_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO)
)SQL");
}

} // namespace

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit13Exit()
{
    if (m_visualizacao)
        return;
    if (DBEdit13->text().trimmed().isEmpty()) {
        escreve(QStringLiteral("NOME_ALMOXARIFADO"), QVariant());
        return;
    }
    QStringList sql = almoxarifadosSql();
    sql << QStringLiteral("   AND A.CODIGO_ALMOXARIFADO = :codigo_almoxarifado");
    auto q = newQuery(sql);
    q->paramByName(QStringLiteral("codigo_empresa")).setValue(valor(QStringLiteral("CODIGO_EMPRESA")));
    q->paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(codigoDigitado(DBEdit13));
    q->open();
    if (q->isEmpty())
        recusa(DBEdit13, ui::MessageType::Warning,
               QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!"));
    escreve(QStringLiteral("NOME_ALMOXARIFADO"), q->field(1).value());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AlmoxarifadoClick()
{
    pesquisa(DBEdit13, false, QStringLiteral("CODIGO_ALMOXARIFADO"), almoxarifadosSql(),
             {{QStringLiteral("codigo_empresa"), valor(QStringLiteral("CODIGO_EMPRESA"))}}, CampoDescricao,
             &TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit13Exit);
}

// --- requester ---------------------------------------------------------------------------------

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit11Exit()
{
    if (m_visualizacao)
        return;
    if (DBEdit11->text().trimmed().isEmpty()) {
        escreve(QStringLiteral("NOME_FUNCIONARIO"), QVariant());
        return;
    }
    auto q = newQuery({QStringLiteral("SELECT /*PRG #1598*/ Codigo_Funcionario FROM DURVO_RH.Funcionario"),
                       QStringLiteral("WHERE Codigo_Funcionario = :funcionario")});
    q->paramByName(QStringLiteral("funcionario")).setAsFloat(codigoDigitado(DBEdit11));
    q->open();
    if (q->isEmpty()) {
        escreve(QStringLiteral("NOME_FUNCIONARIO"), QVariant());
        recusa(DBEdit11, ui::MessageType::Error, QStringLiteral("Funcionário Inexistente !"));
    }
    escreve(QStringLiteral("NOME_FUNCIONARIO"),
            BuscaValor(QStringLiteral("DURVO_RH.FUNCIONARIO"), QStringLiteral("nome"), QStringLiteral("codigo_funcionario"),
                       QString(), valor(QStringLiteral("CODIGO_FUNCIONARIO"))));
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_usuarioClick()
{
    pesquisa(DBEdit11, true, QStringLiteral("CODIGO_FUNCIONARIO"),
             {QStringLiteral("Select /*PRG #1598*/ codigo_funcionario \"Código\", nome \"Nome\" from durvo_rh.funcionario ")},
             {}, CampoDescricao, &TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit11Exit);
}

// --- service order -----------------------------------------------------------------------------

void TF_Detalhe_Solicitacao_Compra_Usuario::edtOrdemServicoExit()
{
    if (m_visualizacao)
        return;
    if (edtOrdemServico->text().trimmed().isEmpty()) {
        txtOrdemServico->clear();
        return;
    }
    // Only an open order of the request's company: a closed, unknown or other company's order
    // is refused.
    auto q = newQuery(linhas(R"SQL(
SELECT /*PRG #1598*/ os.descricao_ordem_servico, os.sequencial_ordem_servico
  FROM durvo_man.ordem_servico os
 WHERE os.data_pre_encerramento IS NULL
   AND os.data_encerramento IS NULL
   AND os.codigo_empresa = :codigo_empresa
   AND os.sequencial_ordem_servico = :sequencial_ordem_servico
)SQL"));
    q->paramByName(QStringLiteral("codigo_empresa")).setValue(valor(QStringLiteral("CODIGO_EMPRESA")));
    q->paramByName(QStringLiteral("sequencial_ordem_servico")).setAsFloat(codigoDigitado(edtOrdemServico));
    q->open();
    if (q->isEmpty()) {
        // A warning, not a refusal: the number stays in the row.
        txtOrdemServico->clear();
        avisa(edtOrdemServico, ui::MessageType::Error, QStringLiteral("Ordem de Serviço Inexistente ou Encerrada!"));
        return;
    }
    txtOrdemServico->setText(q->field(0).asString());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::btnOrdemServicoClick()
{
    pesquisa(edtOrdemServico, true, QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"),
             linhas(R"SQL(
Select /*PRG #1597*/os.sequencial_ordem_servico "Código", os.data_abertura "Data Abertura",  os.descricao_ordem_servico "Descrição"
  from durvo_man.ordem_servico os
 WHERE os.data_pre_encerramento IS NULL AND os.data_encerramento IS NULL
   AND os.codigo_empresa = :codigo_empresa
 order by os.data_abertura desc
)SQL"),
             {{QStringLiteral("codigo_empresa"), valor(QStringLiteral("CODIGO_EMPRESA"))}}, CampoDescricaoOrdemServico,
             &TF_Detalhe_Solicitacao_Compra_Usuario::edtOrdemServicoExit);
}

// --- the list's editor -------------------------------------------------------------------------

namespace {

class EditorAvulso final : public purchase::SolicitacaoEditor
{
public:
    EditorAvulso() : m_form(std::make_unique<TF_Detalhe_Solicitacao_Compra_Usuario>()) {}
    void setOrigem(const QString &origem) override { m_form->vOrigem = origem; }
    void AlteraRegistro(dbe::Query &mainTable) override { m_form->AlteraRegistro(mainTable); }
    void ExcluiRegistro(dbe::Query &mainTable) override { m_form->ExcluiRegistro(mainTable); }

private:
    std::unique_ptr<TF_Detalhe_Solicitacao_Compra_Usuario> m_form;
};

} // namespace

std::unique_ptr<purchase::SolicitacaoEditor> criaEditorSolicitacao()
{
    return std::make_unique<EditorAvulso>();
}
