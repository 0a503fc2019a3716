/*
 * Prints one batch of purchase requests on Letter pages from a single query. The constructor sets
 * the SQL and the page, then lays out header, detail and footer once, tying elements to the
 * query's column aliases. ImprimePdf and Visualiza take the same path: open the query for a batch
 * key, fill in logo and user name, then render to bytes or to a preview. Pointers to the logo and
 * user elements inside the layout are kept so that they can be filled in just before printing.
 * Positions are in millimetres within a band.
 */
#include "purchase/RelatorioFechamento.h"

#include "data/Utilities.h"
#include "engine/Query.h"

namespace purchase {

namespace {

using report::Band;
using report::BandType;
using report::Element;
using report::TextStyle;

// Letter paper ("Carta") with margins of 6.35 mm: bands 203.2 mm wide.
constexpr double kMargin = 6.35;
// Has to reach past the lower heading line, which montaCabecalho draws at 89.5.
constexpr double kHeaderHeight = 90;
// Leaves 3 mm under the stock box, which starts at 9 and is 31 high, so it ends at 40.
constexpr double kDetailHeight = 43;
constexpr double kFooterHeight = 5;
constexpr double kLine = 0.3;

// Header: the caption column of the label-and-value lines and where their values start.
constexpr double kCaptionWidth = 30;
// Leaves a gap of 2 mm after the 30 mm caption column.
constexpr double kValueLeft = 32;
constexpr double kLineHeight = 5;

const QColor kBarColor(233, 233, 233);
// The part after the semicolon formats negative figures. Money keeps two decimals, while kQuantity
// shows up to three and drops trailing zeros: 2.5 stays 2.5, not 2.500.
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");
const QString kQuantity = QStringLiteral("#,0.###;-#,0.###");

const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment kCenter = Qt::AlignHCenter | Qt::AlignVCenter;

// Fills TextStyle by position, so the values must stay in the order of the struct's members.
TextStyle style(double points, bool bold = false, Qt::Alignment alignment = kLeft)
{
    return {{}, points, bold, false, alignment, Qt::black};
}

// A column of the request line: heading and value share its left edge and width.
struct Coluna
{
    // Read as UTF-8 because headings carry accents; campo is plain ASCII and must match a column
    // alias of sqlRelatorio.
    const char *titulo;
    const char *campo;
    double left;
    double width;
    Qt::Alignment alignment;
    // Decides which element montaDetalhe creates: a memo that can grow, a field with a number
    // format, or a plain field.
    enum Tipo { Texto, Memo, Quantidade, Dinheiro } tipo;
};

// Left to right; the observation memo takes the right edge (35 mm).
const Coluna kColunas[] = {
    {"Chave", "CHAVE_SOLICITACAO", 0, 14, kLeft, Coluna::Texto},
    {"Solicitação", "SOLICITACAO", 15, 17, kLeft, Coluna::Texto},
    {"Código", "CODIGO_MATERIAL", 33, 14, kRight, Coluna::Texto},
    {"Material", "DESCRICAO_MATERIAL", 49, 33, kLeft, Coluna::Memo},
    {"Classif.", "CLASSIFICACAO", 83, 10, kLeft, Coluna::Texto},
    {"Marca", "MARCA", 94, 15, kLeft, Coluna::Memo},
    {"Qtde", "QUANTIDADE", 110, 13, kRight, Coluna::Quantidade},
    {"Und", "UNIDADE_MEDIDA", 124, 7, kLeft, Coluna::Texto},
    {"Custo Médio", "CUSTO_MEDIO", 132, 17, kRight, Coluna::Dinheiro},
    {"Ult Compra", "PRECO_ULTIMA_COMPRA", 150, 17, kRight, Coluna::Dinheiro},
    {"Observação", "OBSERVACAO", 168.2, 35, kLeft, Coluna::Memo},
};
constexpr double kColumnPoints = 7;
// Starting at 1, the memo ends at 38 and so fits the 43 mm band beside the stock box.
constexpr double kObservationHeight = 37;

// The stock box under the request line: two columns of caption and figure.
struct Figura
{
    const char *titulo;
    const char *campo;
};
const Figura kEstoque[] = {{"Atual", "ESTOQUE_ATUAL"}, {"Mínimo", "ESTOQUE_MINIMO"}, {"Máximo", "ESTOQUE_MAXIMO"}};
const Figura kConsumo[] = {{"Mês Atual", "CONSUMO_MES_ATUAL"},
                           {"Mês Anterior", "CONSUMO_MES_ANTERIOR"},
                           {"Solicitações Pendentes", "QTDE_SOLICITACAO_PENDENTE"}};

// The null test comes first because a null variant converts to 0 and would otherwise equal a tipo
// of 0. A value that is neither 1 nor 2 leaves both type boxes of the header unticked.
bool tipoIgual(const report::Row &row, int tipo)
{
    const QVariant value = row.value(QStringLiteral("TIPO"));
    return !value.isNull() && value.toDouble() == tipo;
}

} // namespace

RelatorioFechamento::RelatorioFechamento(QObject *parent) : QObject(parent)
{
    Q_Relatorio = new dbe::Query(this);
    Q_Relatorio->setObjectName(QStringLiteral("Q_Relatorio"));
    Q_Relatorio->setDatabaseName(QStringLiteral("Data_Base"));
    Q_Relatorio->setSql(sqlRelatorio());

    // Paper and margins are set before the bands are built, because the header and footer read
    // bandWidth() while placing their elements: 215.9 - 2 * 6.35 = 203.2 mm.
    Layout.title = QStringLiteral("Solicitação de Compra");
    Layout.page.paper = report::Paper::Letter;
    Layout.page.orientation = report::Orientation::Portrait;
    Layout.page.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    Layout.setQuery(Q_Relatorio);
    montaCabecalho();
    montaDetalhe();
    montaRodape();
}

RelatorioFechamento::~RelatorioFechamento() = default;

// The aliases are the field names used by the layout, so rename them in both places. NUMERO joins
// year and batch key, for example 2024/15. A null E.CODIGO_MATERIAL means that no active stock row
// was joined; when there is one, its own minimum and maximum win over the material's. The monthly
// consumption uses the company of the material's warehouse (AM), while prices use the request's
// company (S). On 15 March the previous month runs from 1 February to the last day of February.
// The one parameter is bound in abreConsulta.
QStringList RelatorioFechamento::sqlRelatorio()
{
    // Every request of the batch prints, also when its material has no active stock row in the
    // request's warehouse (its stock figures are then empty) or no longer exists. Prices are
    // rounded to cents in a decimal wide enough for any price.
    return {
        QStringLiteral("SELECT S.ID_SOLICITACAO_LOTE CHAVE_LOTE,"),
        QStringLiteral("       TO_CHAR(S.ANO_SOLICITACAO) || '/' || TO_CHAR(S.ID_SOLICITACAO_LOTE) NUMERO,"),
        QStringLiteral("       S.CODIGO_EMPRESA,"),
        QStringLiteral("       '(' || TO_CHAR(S.CODIGO_EMPRESA) || ') ' || EMP.RAZAO_SOCIAL EMPRESA,"),
        QStringLiteral("       TRUNC(S.DATA) DATA,"),
        QStringLiteral("       S.DESCRICAO_ORDEM_SERVICO DESCRICAO,"),
        QStringLiteral("       S.TIPO,"),
        QStringLiteral("       S.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("       CASE WHEN S.CODIGO_ALMOXARIFADO IS NULL THEN NULL"),
        QStringLiteral("            ELSE TO_CHAR(S.CODIGO_ALMOXARIFADO) || ' - ' || ALM.NOME END ALMOXARIFADO,"),
        QStringLiteral("       CASE WHEN S.CODIGO_FUNCIONARIO IS NULL THEN NULL"),
        QStringLiteral("            ELSE TO_CHAR(S.CODIGO_FUNCIONARIO) || ' - ' || FUN.NOME END SOLICITANTE,"),
        QStringLiteral("       S.SEQUENCIAL_ORDEM_SERVICO ORDEM_SERVICO,"),
        QStringLiteral("       S.PRIORIDADE PRIORIDADE_COMPRA,"),
        QStringLiteral("       S.USO_INTERNO,"),
        QStringLiteral("       S.ID_SOLICITACAO_COMPRA CHAVE_SOLICITACAO,"),
        QStringLiteral("       S.ANO_SOLICITACAO, S.NUMERO_SOLICITACAO,"),
        QStringLiteral("       TO_CHAR(S.ANO_SOLICITACAO) || '/' || TO_CHAR(S.NUMERO_SOLICITACAO) SOLICITACAO,"),
        QStringLiteral("       S.CODIGO_MATERIAL, S.MATERIAL DESCRICAO_MATERIAL, S.MARCA, S.QUANTIDADE,"),
        QStringLiteral("       S.CODIGO_UNIDADE_MEDIDA UNIDADE_MEDIDA, S.OBSERVACAO,"),
        QStringLiteral("       CASE WHEN E.CODIGO_MATERIAL IS NULL THEN NULL"),
        QStringLiteral("            ELSE DURVO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(S.CODIGO_MATERIAL, S.CODIGO_ALMOXARIFADO, SYSDATE)"),
        QStringLiteral("       END ESTOQUE_ATUAL,"),
        QStringLiteral("       CASE WHEN E.CODIGO_MATERIAL IS NULL THEN NULL ELSE NVL(E.ESTOQUE_MINIMO, M.ESTOQUE_MINIMO) END ESTOQUE_MINIMO,"),
        QStringLiteral("       CASE WHEN E.CODIGO_MATERIAL IS NULL THEN NULL ELSE NVL(E.ESTOQUE_MAXIMO, M.ESTOQUE_MAXIMO) END ESTOQUE_MAXIMO,"),
        QStringLiteral("       DURVO_MAT.SAIDAS(S.CODIGO_MATERIAL, TRUNC(SYSDATE, 'MM'), SYSDATE, AM.CODIGO_EMPRESA) CONSUMO_MES_ATUAL,"),
        QStringLiteral("       DURVO_MAT.SAIDAS(S.CODIGO_MATERIAL, ADD_MONTHS(TRUNC(SYSDATE, 'MM'), -1),"),
        QStringLiteral("                        LAST_DAY(ADD_MONTHS(SYSDATE, -1)), AM.CODIGO_EMPRESA) CONSUMO_MES_ANTERIOR,"),
        QStringLiteral("       NVL(DURVO_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE(S.CODIGO_MATERIAL, S.DATA,"),
        QStringLiteral("           AM.CODIGO_EMPRESA), 0) CONSUMO_MEDIO_TRIMESTRAL,"),
        QStringLiteral("       NVL(DURVO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO(S.CODIGO_MATERIAL, S.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("           S.CODIGO_EMPRESA, S.DATA, S.ANO_SOLICITACAO, S.NUMERO_SOLICITACAO), 0) QTDE_SOLICITACAO_PENDENTE,"),
        QStringLiteral("       NVL(DURVO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(S.CODIGO_MATERIAL, S.CODIGO_EMPRESA), 0) OC_PENDENTE,"),
        QStringLiteral("       CAST(NVL(DURVO_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA(S.CODIGO_MATERIAL, S.DATA,"),
        QStringLiteral("           S.CODIGO_EMPRESA), 0) AS NUMBER(15,2)) PRECO_ULTIMA_COMPRA,"),
        QStringLiteral("       CAST(DURVO_MAT.CUSTO_MEDIO(S.CODIGO_MATERIAL, SYSDATE, S.CODIGO_EMPRESA) AS NUMBER(15,2)) CUSTO_MEDIO,"),
        QStringLiteral("       M.XYZ CLASSIFICACAO"),
        QStringLiteral("  FROM DURVO_MAT.V_SOLICITACAO_COMPRA_USUARIO S"),
        QStringLiteral("  LEFT JOIN DURVO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = S.CODIGO_EMPRESA"),
        QStringLiteral("  LEFT JOIN DURVO_RH.FUNCIONARIO FUN ON FUN.CODIGO_FUNCIONARIO = S.CODIGO_FUNCIONARIO"),
        QStringLiteral("  LEFT JOIN DURVO_MAT.ALMOXARIFADO ALM ON ALM.CODIGO_ALMOXARIFADO = S.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  LEFT JOIN DURVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = S.CODIGO_MATERIAL"),
        QStringLiteral("  LEFT JOIN DURVO_MAT.ALMOXARIFADO AM ON AM.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  LEFT JOIN DURVO_MAT.ESTOQUE E ON E.CODIGO_MATERIAL = S.CODIGO_MATERIAL"),
        QStringLiteral("                               AND E.CODIGO_ALMOXARIFADO = S.CODIGO_ALMOXARIFADO"),
        QStringLiteral("                               AND E.ATIVO = 1"),
        QStringLiteral(" WHERE S.ID_SOLICITACAO_LOTE = :id_solicitacao_lote"),
        QStringLiteral(" ORDER BY S.CODIGO_MATERIAL, S.ANO_SOLICITACAO, S.NUMERO_SOLICITACAO"),
    };
}

void RelatorioFechamento::montaCabecalho()
{
    const double width = Layout.bandWidth();
    Band &header = Layout.addBand(BandType::PageHeader, kHeaderHeight, QStringLiteral("Cabecalho"));

    // Stays without a picture until RelatorioFechamentoBeforePrint sets one; the pointer must stay
    // valid as long as the layout is used.
    imgLogo = &header.addImage({0, 0, 48, 16});
    imgLogo->name = QStringLiteral("imgLogo");
    header.addLabel({60, 2, width - 60, 10}, QStringLiteral("Solicitação de Compra"), style(16, true, kRight));
    // addLine takes two end points, not a width and height: equal second and fourth values make
    // the line horizontal.
    header.addLine({0, 18, width, 18}, kLine);

    // The grey bar with the batch's key and number.
    header.addShape({0, 20, width, 7}, kBarColor, 0);
    header.addLabel({2, 20, 14, 7}, QStringLiteral("Chave:"), style(10, true));
    header.addField({17, 20, 40, 7}, QStringLiteral("CHAVE_LOTE"), {}, style(10));
    header.addLabel({110, 20, 18, 7}, QStringLiteral("Número"), style(10, true));
    header.addField({129, 20, 60, 7}, QStringLiteral("NUMERO"), {}, style(10));

    // Label and value lines; what follows a memo moves down when the memo needs more lines.
    std::vector<const Element *> above;
    // Captures the list by reference, so each caption takes what above holds at the moment of the
    // call. The order of the calls below therefore decides which memo an element follows; the
    // first ones find the list empty and stay in place.
    auto caption = [&](double top, const QString &text) -> Element & {
        Element &e = header.addLabel({0, top, kCaptionWidth, kLineHeight}, text, style(9, true));
        e.shiftRelativeTo = above;
        return e;
    };
    auto value = [&](double top, const QString &field, const QString &format = {}) -> Element & {
        Element &e = header.addField({kValueLeft, top, width - kValueLeft, kLineHeight}, field, format, style(9));
        e.shiftRelativeTo = above;
        return e;
    };
    caption(30, QStringLiteral("Empresa:"));
    value(30, QStringLiteral("EMPRESA"));
    caption(36, QStringLiteral("Data:"));
    value(36, QStringLiteral("DATA"), QStringLiteral("dd/MM/yyyy"));
    caption(42, QStringLiteral("Descrição:"));
    Element &descricao = header.addMemo({kValueLeft, 42, width - kValueLeft, kLineHeight}, QStringLiteral("DESCRICAO"), style(9));
    // From here on elements follow the description. It must come after the memo's own creation and
    // before the first line below it.
    above = {&descricao};

    caption(48, QStringLiteral("Tipo Solicitação"));
    Element &estoque = header.addCheckBox({kValueLeft, 48, 30, kLineHeight}, {}, style(9));
    estoque.text = QStringLiteral("Estoque");
    // The tick is computed from the row instead of read from a bound field: TIPO 1 ticks this box
    // and TIPO 2 the next one.
    estoque.value = [](const report::Row &row) { return tipoIgual(row, 1); };
    estoque.shiftRelativeTo = above;
    Element &aplicacao = header.addCheckBox({kValueLeft + 32, 48, 45, kLineHeight}, {}, style(9));
    aplicacao.text = QStringLiteral("Aplicação Direta");
    aplicacao.value = [](const report::Row &row) { return tipoIgual(row, 2); };
    aplicacao.shiftRelativeTo = above;
    caption(54, QStringLiteral("Almoxarifado"));
    value(54, QStringLiteral("ALMOXARIFADO"));
    caption(60, QStringLiteral("Solicitante"));
    value(60, QStringLiteral("SOLICITANTE"));
    caption(66, QStringLiteral("Ordem Serviço"));
    value(66, QStringLiteral("ORDEM_SERVICO"));
    Element &prioridade = header.addCheckBox({0, 72, 60, kLineHeight}, {}, style(9, true));
    prioridade.text = QStringLiteral("Prioridade Compra?");
    // Null and zero leave the box empty; any other number ticks it.
    prioridade.value = [](const report::Row &row) {
        const QVariant v = row.value(QStringLiteral("PRIORIDADE_COMPRA"));
        return !v.isNull() && v.toDouble() != 0;
    };
    prioridade.shiftRelativeTo = above;
    caption(78, QStringLiteral("Uso Interno"));
    Element &usoInterno = header.addMemo({kValueLeft, 78, 150, kLineHeight}, QStringLiteral("USO_INTERNO"), style(9));
    usoInterno.shiftRelativeTo = above;
    // The headings follow only this memo, which itself follows the description, so it has to get
    // its own shift before the list is replaced.
    above = {&usoInterno};

    // Column headings between two lines.
    header.addLine({0, 84.5, width, 84.5}, kLine).shiftRelativeTo = above;
    // Headings start at 85 and are 4.5 high, so they end exactly on the lower line at 89.5. They
    // use the same table as the values, which keeps both aligned when a column is moved.
    for (const Coluna &c : kColunas) {
        Element &e = header.addLabel({c.left, 85, c.width, 4.5}, QString::fromUtf8(c.titulo), style(kColumnPoints, true, c.alignment));
        e.shiftRelativeTo = above;
    }
    header.addLine({0, 89.5, width, 89.5}, kLine).shiftRelativeTo = above;
}

// Places the request line from kColunas first and the stock box second, because the box needs the
// finished list of memos that can push it down.
void RelatorioFechamento::montaDetalhe()
{
    Band &detail = Layout.addBand(BandType::Detail, kDetailHeight, QStringLiteral("Detalhe"));
    std::vector<const Element *> memos;
    for (const Coluna &c : kColunas) {
        const QString field = QString::fromLatin1(c.campo);
        const TextStyle s = style(kColumnPoints, false, c.alignment);
        switch (c.tipo) {
        case Coluna::Memo: {
            // The observation gets a tall area of its own at the right edge. It starts at 168.2
            // and the stock box ends at 152, so the two never share a column and the box need not
            // follow it.
            const bool observacao = field == QLatin1String("OBSERVACAO");
            Element &memo = detail.addMemo({c.left, 1, c.width, observacao ? kObservationHeight : 4}, field, s);
            if (!observacao)
                memos.push_back(&memo);   // the stock box stays below the request line
            break;
        }
        case Coluna::Quantidade:
            detail.addField({c.left, 1, c.width, 4}, field, kQuantity, s);
            break;
        case Coluna::Dinheiro:
            detail.addField({c.left, 1, c.width, 4}, field, kMoney, s);
            break;
        case Coluna::Texto:
            detail.addField({c.left, 1, c.width, 4}, field, {}, s);
            break;
        }
    }

    // The stock box: "Estoque" and "Consumo" side by side under the box's title.
    constexpr double boxLeft = 2, boxTop = 9, boxWidth = 150, boxHeight = 31;
    // Two halves of 75 mm: stock figures from 2, consumption figures from 77.
    constexpr double columnWidth = boxWidth / 2;
    // Gives each part of the box the same memos to follow, so frame, title, captions and figures
    // move together. A part added without it would stay behind when a material or brand text
    // wraps.
    auto follow = [&memos](Element &e) { e.shiftRelativeTo = memos; };
    follow(detail.addShape({boxLeft, boxTop, boxWidth, boxHeight}, {}, kLine));
    follow(detail.addLabel({boxLeft, boxTop, boxWidth, 5}, QStringLiteral("Estoque"), style(8, true, kCenter)));
    follow(detail.addLine({boxLeft, boxTop + 5, boxLeft + boxWidth, boxTop + 5}, kLine));
    auto figures = [&](double left, const QString &title, const Figura *figuras, int count, double captionWidth) {
        follow(detail.addLabel({left + 2, boxTop + 6, columnWidth - 4, 5}, title, style(8, true)));
        for (int i = 0; i < count; ++i) {
            // Rows are 6 mm apart: three figures land at 21, 27 and 33, and the last ends at 38,
            // inside the frame that ends at 40. A fourth would start at 39 and cross it.
            const double top = boxTop + 12 + i * 6;
            follow(detail.addLabel({left + 4, top, captionWidth, 5}, QString::fromUtf8(figuras[i].titulo), style(8)));
            // The caption width cancels out, so figures end 69 mm from the column's left whatever
            // the captions need: at 71 in the first column and 146 in the second.
            follow(detail.addField({left + 4 + captionWidth, top, columnWidth - captionWidth - 10, 5},
                                   QString::fromLatin1(figuras[i].campo), kQuantity, style(8, false, kRight)));
        }
    };
    // The count comes from the array, so adding a figure needs no change here beyond checking the
    // box height. The second call takes wider captions for its longer texts.
    figures(boxLeft, QStringLiteral("Estoque"), kEstoque, int(std::size(kEstoque)), 20);
    figures(boxLeft + columnWidth, QStringLiteral("Consumo"), kConsumo, int(std::size(kConsumo)), 34);
}

void RelatorioFechamento::montaRodape()
{
    const double width = Layout.bandWidth();
    Band &footer = Layout.addBand(BandType::PageFooter, kFooterHeight, QStringLiteral("Rodape"));
    footer.addLine({0, 0.3, width, 0.3}, kLine);
    footer.addLabel({0, 1, 35, 4}, QStringLiteral("DOVRENTA Software"), style(7));
    // Only the prefix for now; the name is added before each print because the user is not looked
    // up when the layout is built.
    lblUsuario = &footer.addLabel({40, 1, 70, 4}, QStringLiteral("Usuário: "), style(7));
    lblUsuario->name = QStringLiteral("lblUsuario");
    footer.addLabel({120, 1, 13, 4}, QStringLiteral("Emissão"), style(7));
    footer.addSystemData({134, 1, 30, 4}, report::SystemData::PrintDateTime, QStringLiteral("dd/MM/yyyy hh:mm"), style(7));
    // Measured from the right edge: on a 203.2 mm band the caption starts at 178.2 and the page
    // number fills 187.2 to 203.2, right-aligned to the margin.
    footer.addLabel({width - 25, 1, 8, 4}, QStringLiteral("Pag."), style(7));
    footer.addSystemData({width - 16, 1, 16, 4}, report::SystemData::PageNumber, {}, style(7, false, kRight));
}

// Fills in what the query does not supply. Both output methods call it before rendering, since the
// layout would otherwise show no logo and an empty user.
void RelatorioFechamento::RelatorioFechamentoBeforePrint()
{
    if (!m_logoCarregado) {
        // Set before the lookup, so a company without a logo is asked for only once per report
        // object; the image then stays as it was.
        m_logoCarregado = true;
        if (std::optional<QImage> logo = LogotipoEmpresa())
            imgLogo->image = *logo;
    }
    // Builds the whole text again instead of appending, so printing twice from one object does not
    // repeat the name.
    lblUsuario->text = QStringLiteral("Usuário: ") + UsuarioAtual();
}

void RelatorioFechamento::abreConsulta(double idSolicitacaoLote)
{
    // Closing first lets one report object serve several batches: the new key takes effect when
    // the query is opened again.
    Q_Relatorio->close();
    // The key arrives as a double and is narrowed to int, so it has to be a whole number within
    // int range.
    Q_Relatorio->paramByName(QStringLiteral("id_solicitacao_lote")).setAsInteger(int(idSolicitacaoLote));
    Q_Relatorio->open();
}

// Returns only the statement; whoever runs it binds the report to :relatorio and the batch key to
// :id_solicitacao_lote. It replaces the report already stored for that batch.
QStringList RelatorioFechamento::sqlGravaRelatorio()
{
    return {QStringLiteral("UPDATE DURVO_MAT.SOLICITACAO_LOTE"),
            QStringLiteral("   SET RELATORIO_APROVACAO = :relatorio"),
            QStringLiteral(" WHERE ID_SOLICITACAO_LOTE = :id_solicitacao_lote")};
}

// The query has to be open and the logo and user filled in before toPdf reads them. The bytes are
// only returned here, not stored in the database.
QByteArray RelatorioFechamento::ImprimePdf(double idSolicitacaoLote)
{
    abreConsulta(idSolicitacaoLote);
    RelatorioFechamentoBeforePrint();
    return Layout.toPdf();
}

// Takes the same steps as ImprimePdf, so the preview and the PDF show the same data and differ
// only in the last call.
void RelatorioFechamento::Visualiza(double idSolicitacaoLote, QWidget *parent)
{
    abreConsulta(idSolicitacaoLote);
    RelatorioFechamentoBeforePrint();
    Layout.preview(parent);
}

// Uses a report object of its own for each call, so nothing carries over between batches; the
// bytes are returned by value and outlive it.
QByteArray relatorioFechamentoPdf(double idSolicitacaoLote)
{
    RelatorioFechamento relatorio;
    return relatorio.ImprimePdf(idSolicitacaoLote);
}

} // namespace purchase
