// The closing report of a batch (RelatorioFechamento), on the demo database with a batch of its
// own whose figures are known, read back from the PDF it prints.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "data/Utilities.h"
#include "engine/DateTime.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "purchase/RelatorioFechamento.h"
#include "tests/report/PdfReader.h"
#include "tests/support/FixtureDatabase.h"

using testreport::PdfReader;
using testsupport::FixtureDatabase;

namespace {

constexpr int kLote = 9900;
constexpr int kMaterial = 9001;          // stocked in warehouse 1 with known movements
constexpr int kSemEstoque = 1026;        // demo material with no stock row anywhere
constexpr int kOrdemServico = 9950;
const QString kNomeMaterial = QStringLiteral("VÁLVULA DE ALÍVIO Nº 3 – AÇÃO RÁPIDA");

double dias(const QDateTime &moment)
{
    return dbe::toDays(moment);
}

// The demo database with batch 9900: three requests of company 1 (material 9001 in warehouse 1,
// where it has an active stock row; material 1026, stocked nowhere; material 9001 in warehouse 2,
// where it has no stock row), and another pending request of 9001 outside the batch.
struct Ambiente
{
    FixtureDatabase db{FixtureDatabase::Demo};
    QDateTime agora;

    Ambiente()
    {
        db.bindAlias();
        agora = DataHoraServidor();
        // The server clock of a fixture stands near midday: a minute either side stays in its day.
        Q_ASSERT(agora.time() > QTime(0, 2) && agora.time() < QTime(23, 57));
        const QDate inicioMes(agora.date().year(), agora.date().month(), 1);
        const QDate inicioMesAnterior = inicioMes.addMonths(-1);

        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_ALMOXARIFADO,"
                               " CODIGO_UNIDADE_MEDIDA, ESTOQUE_MINIMO, ESTOQUE_MAXIMO, XYZ) VALUES (?1, ?2, 1, 'PC', 1, 2, 'X')"),
                {kMaterial, kNomeMaterial});
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ESTOQUE_MINIMO,"
                               " ESTOQUE_MAXIMO, ATIVO) VALUES (?1, 1, 5, 50, 1)"),
                {kMaterial});
        // 100 in at 12.50 two months back; 10, 4 and 5 out last month; 3 out this month. Last
        // month counts up to the current time of day of its last day: the 4 a minute before it,
        // not the 5 a minute after. Stock 78, this month 3, last month 14.
        movimento(1, inicioMesAnterior.addDays(-20).startOfDay(), "E", 100, 12.5);
        movimento(2, QDateTime(inicioMesAnterior.addDays(14), QTime(10, 0)), "S", 10);
        movimento(3, QDateTime(inicioMes.addDays(-1), agora.time().addSecs(-60)), "S", 4);
        movimento(5, QDateTime(inicioMes.addDays(-1), agora.time().addSecs(60)), "S", 5);
        movimento(4, inicioMes.startOfDay(), "S", 3);
        // Last purchase at 12,345.678: more than a NUMBER(6,2) holds.
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                               " CODIGO_EMPRESA, DATA_EMISSAO, SITUACAO) VALUES (2000, 99001, 1, ?1, 'F')"),
                {dias(agora.addDays(-40))});
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__ITEM_ORDEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA,"
                               " NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO)"
                               " VALUES (99001, 2000, 99001, ?1, 1, 1, 12345.678)"),
                {kMaterial});
        db.exec(QStringLiteral("INSERT INTO DURVO_MAN__ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA,"
                               " DESCRICAO_ORDEM_SERVICO) VALUES (?1, 1, 'TROCA DA VÁLVULA Nº 3 DA LINHA DE AÇÃO')"),
                {kOrdemServico});
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_LOTE (ID_SOLICITACAO_LOTE, CODIGO_EMPRESA,"
                               " DATA_SOLICITACAO, DESCRICAO, ORIGEM, TIPO) VALUES (?1, 1, ?2, 'LOTE DE TESTE', 'L', 1)"),
                {kLote, dias(agora)});
        solicitacao(99001, kLote, kMaterial, 1, 7, QStringLiteral("Urgente: parada da linha"));
        solicitacao(99002, kLote, kSemEstoque, 1, 2, {});
        solicitacao(99003, kLote, kMaterial, 2, 1, {});
        // Another request of 9001 in warehouse 1, awaiting approval, outside the batch: pending 2.
        solicitacao(99004, QVariant(), kMaterial, 1, 2, {});
    }

    void movimento(int id, const QDateTime &data, const char *tipo, double quantidade, const QVariant &valor = {})
    {
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__MOVIMENTO_ESTOQUE (ID_MOVIMENTO_ESTOQUE, CODIGO_MATERIAL,"
                               " CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, DATA, TIPO_MOVIMENTO, QUANTIDADE, VALOR_UNITARIO)"
                               " VALUES (?1, ?2, 1, 1, ?3, ?4, ?5, ?6)"),
                {9900000 + id, kMaterial, dias(data), QString::fromLatin1(tipo), quantidade, valor});
    }

    void solicitacao(int numero, const QVariant &lote, int material, int almoxarifado, double quantidade, const QString &obs)
    {
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO,"
                               " ID_SOLICITACAO_COMPRA, ID_SOLICITACAO_LOTE, ORIGEM, CODIGO_EMPRESA, DATA, TIPO,"
                               " CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, MARCA, OBSERVACAO, USO_INTERNO,"
                               " PRIORIDADE, CODIGO_FUNCIONARIO, CODIGO_ALMOXARIFADO, SEQUENCIAL_ORDEM_SERVICO, APROVADO)"
                               " VALUES (2026, ?1, ?1, ?2, 'L', 1, ?3, 1, ?4, ?5, 'PC', 'SKF', ?6, 'Conferir com a manutenção',"
                               " 1, 1, ?7, ?8, 'P')"),
                {numero, lote, dias(QDateTime(agora.date(), QTime(0, 0))), material, quantidade,
                 obs.isEmpty() ? QVariant() : QVariant(obs), almoxarifado, kOrdemServico});
    }
};

// The printed line of a request: starts with its key and number.
QString linhaDe(const QStringList &lines, int numero)
{
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("%1 2026/%1 ").arg(numero)))
            return line;
    }
    return {};
}

} // namespace

class TestRelatorioFechamento : public QObject
{
    Q_OBJECT

private slots:
    void headerAndEveryRequestWithItsFigures();
    void requestsWithoutStockRowListedWithEmptyStock();
    void pricesAndQuantity_data();
    void pricesAndQuantity();
    void logoLoadedOnceAndMissingLogoPrintsWithout();
    void letterPagesWithEmbeddedFontsAndNoFileWritten();
    void longTextsWrapWithoutLossOrOverlap();
    void fiveHundredRequestsOnePerEntry();
    void demoClosedBatchesGetTheirClosingReport();
};

void TestRelatorioFechamento::headerAndEveryRequestWithItsFigures()
{
    Ambiente a;
    purchase::RelatorioFechamento relatorio;
    const PdfReader pdf(relatorio.ImprimePdf(kLote));
    const QStringList lines = pdf.lines();
    const QString text = lines.join(QLatin1Char('\n'));

    QCOMPARE(lines.first(), QStringLiteral("Solicitação de Compra"));
    QVERIFY2(lines.contains(QStringLiteral("Chave: %1 Número 2026/%1").arg(kLote)), qPrintable(text));
    QVERIFY(lines.contains(QStringLiteral("Empresa: (1) METALÚRGICA DURVAL LTDA")));
    QVERIFY(lines.contains(QStringLiteral("Data: ") + a.agora.date().toString(QStringLiteral("dd/MM/yyyy"))));
    QVERIFY(lines.contains(QStringLiteral("Descrição: TROCA DA VÁLVULA Nº 3 DA LINHA DE AÇÃO")));
    QVERIFY(lines.contains(QStringLiteral("Tipo Solicitação Estoque Aplicação Direta")));
    QVERIFY(lines.contains(QStringLiteral("Almoxarifado 1 - ALMOXARIFADO CENTRAL")));
    QVERIFY(lines.contains(QStringLiteral("Solicitante 1 - CARLOS EDUARDO SOUZA")));
    QVERIFY(lines.contains(QStringLiteral("Ordem Serviço %1").arg(kOrdemServico)));
    QVERIFY(lines.contains(QStringLiteral("Prioridade Compra?")));
    QVERIFY(lines.contains(QStringLiteral("Uso Interno Conferir com a manutenção")));
    QVERIFY(lines.contains(QStringLiteral("Chave Solicitação Código Material Classif. Marca Qtde Und Custo Médio Ult Compra Observação")));

    // The request in warehouse 1: its line, its stock box.
    const QString linha = linhaDe(lines, 99001);
    QVERIFY2(linha.startsWith(QStringLiteral("99001 2026/99001 9001 VÁLVULA DE ALÍVIO Nº 3 –")), qPrintable(text));
    QVERIFY2(linha.endsWith(QStringLiteral(" X SKF 7 PC 12,50 12.345,68 Urgente: parada da linha")), qPrintable(linha));
    const qsizetype at = lines.indexOf(linha);
    QCOMPARE(lines.at(at + 1), QStringLiteral("AÇÃO RÁPIDA"));   // the material's name wraps in its column
    const QStringList box = lines.mid(at, 8);
    const QString boxText = box.join(QLatin1Char('|'));
    QVERIFY2(boxText.contains(QStringLiteral("Estoque Consumo")), qPrintable(boxText));
    QVERIFY2(boxText.contains(QStringLiteral("Atual 78 Mês Atual 3")), qPrintable(boxText));
    QVERIFY2(boxText.contains(QStringLiteral("Mínimo 5 Mês Anterior 14")), qPrintable(boxText));
    QVERIFY2(boxText.contains(QStringLiteral("Máximo 50 Solicitações Pendentes 2")), qPrintable(boxText));

    // The footer: user, issue time, page.
    QVERIFY2(lines.last().startsWith(QStringLiteral("DOVRENTA Software Usuário: COMPRADOR Emissão ")), qPrintable(lines.last()));
    QVERIFY(lines.last().endsWith(QStringLiteral("Pag. 1")));
    // The type and priority boxes are ticked (type 1, priority 1); "Aplicação Direta" is not.
    const int dpi = 150;
    const QImage page = pdf.pageImage(1, dpi);
    const PdfReader::Word estoque = pdf.word(QStringLiteral("Estoque"));
    const PdfReader::Word aplicacao = pdf.word(QStringLiteral("Aplicação"));
    auto tickBefore = [&](const PdfReader::Word &caption) {
        const double mmX = caption.box.left() * 25.4 / 72, mmY = caption.box.center().y() * 25.4 / 72;
        return testreport::darkShare(page, {mmX - 3.2, mmY - 0.6, 1.2, 1.2}, dpi);
    };
    QVERIFY(tickBefore(estoque) > 0.05);
    QCOMPARE(tickBefore(aplicacao), 0.0);
}

void TestRelatorioFechamento::requestsWithoutStockRowListedWithEmptyStock()
{
    Ambiente a;
    purchase::RelatorioFechamento relatorio;
    const PdfReader pdf(relatorio.ImprimePdf(kLote));
    const QStringList lines = pdf.lines();
    // Every request of the batch, ordered by material (1026 before 9001); none outside it.
    const QString semEstoque = linhaDe(lines, 99002);
    QVERIFY2(semEstoque.startsWith(QStringLiteral("99002 2026/99002 1026 VÁLVULA ESFERA")), qPrintable(lines.join('\n')));
    QVERIFY(!linhaDe(lines, 99003).isEmpty());
    QVERIFY(linhaDe(lines, 99004).isEmpty());
    QVERIFY(lines.indexOf(semEstoque) < lines.indexOf(linhaDe(lines, 99001)));
    // Their stock figures are empty; consumption still shows.
    for (int numero : {99002, 99003}) {
        const qsizetype at = lines.indexOf(linhaDe(lines, numero));
        const QString box = lines.mid(at, 8).join(QLatin1Char('|'));
        QVERIFY2(box.contains(QStringLiteral("|Atual Mês Atual ")), qPrintable(box));
        QVERIFY2(box.contains(QStringLiteral("|Mínimo Mês Anterior ")), qPrintable(box));
        QVERIFY2(box.contains(QStringLiteral("|Máximo Solicitações Pendentes ")), qPrintable(box));
    }
    // The query gives one row per request of the batch.
    QCOMPARE(relatorio.Q_Relatorio->recordCount(), 3);
}

void TestRelatorioFechamento::pricesAndQuantity_data()
{
    QTest::addColumn<QVariant>("lastPrice");   // null: the material was never bought
    QTest::addColumn<QVariant>("entryCost");   // null: no entry with a cost
    QTest::addColumn<QVariant>("quantity");
    QTest::addColumn<QString>("printed");
    QTest::newRow("ten thousand and more") << QVariant(98765432.105) << QVariant(10000.0) << QVariant(7.0)
                                           << " X SKF 7 PC 10.000,00 98.765.432,11 Urgente: parada da linha";
    QTest::newRow("no price, cost or quantity") << QVariant() << QVariant() << QVariant()
                                                << " X SKF PC 0,00 0,00 Urgente: parada da linha";
    QTest::newRow("fractions") << QVariant(0.005) << QVariant(1.235) << QVariant(2.5)
                               << " X SKF 2,5 PC 1,24 0,01 Urgente: parada da linha";
}

void TestRelatorioFechamento::pricesAndQuantity()
{
    QFETCH(QVariant, lastPrice);
    QFETCH(QVariant, entryCost);
    QFETCH(QVariant, quantity);
    QFETCH(QString, printed);
    Ambiente a;
    if (lastPrice.isNull())
        a.db.exec(QStringLiteral("DELETE FROM DURVO_MAT__ITEM_ORDEM_COMPRA WHERE ID_ITEM_COMPRA = 99001"));
    else
        a.db.exec(QStringLiteral("UPDATE DURVO_MAT__ITEM_ORDEM_COMPRA SET VALOR_UNITARIO = ?1 WHERE ID_ITEM_COMPRA = 99001"), {lastPrice});
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__MOVIMENTO_ESTOQUE SET VALOR_UNITARIO = ?1 WHERE ID_MOVIMENTO_ESTOQUE = 9900001"), {entryCost});
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_COMPRA SET QUANTIDADE = ?1 WHERE NUMERO_SOLICITACAO = 99001"), {quantity});
    purchase::RelatorioFechamento relatorio;
    const QString linha = linhaDe(PdfReader(relatorio.ImprimePdf(kLote)).lines(), 99001);
    QVERIFY2(linha.endsWith(printed), qPrintable(linha));
}

void TestRelatorioFechamento::logoLoadedOnceAndMissingLogoPrintsWithout()
{
    Ambiente a;
    purchase::RelatorioFechamento relatorio;
    relatorio.ImprimePdf(kLote);
    QVERIFY(!relatorio.imgLogo->image.isNull());
    QCOMPARE(PdfReader(relatorio.ImprimePdf(kLote)).images().size(), 1);
    // Read the first time only: a logo removed afterwards is still printed by this report.
    a.db.exec(QStringLiteral("UPDATE DURVO_FIS__EMPRESA SET LOGOTIPO = NULL"));
    QCOMPARE(PdfReader(relatorio.ImprimePdf(kLote)).images().size(), 1);
    // A new report (a new batch editor) prints without one, and prints everything else.
    const PdfReader semLogo(purchase::relatorioFechamentoPdf(kLote));
    QCOMPARE(semLogo.images().size(), 0);
    QVERIFY(!linhaDe(semLogo.lines(), 99001).isEmpty());
    // A logo that is no picture is ignored the same way.
    a.db.exec(QStringLiteral("UPDATE DURVO_FIS__EMPRESA SET LOGOTIPO = X'00112233'"));
    QCOMPARE(PdfReader(purchase::relatorioFechamentoPdf(kLote)).images().size(), 0);
}

void TestRelatorioFechamento::letterPagesWithEmbeddedFontsAndNoFileWritten()
{
    Ambiente a;
    const QDir temp = QDir::temp();
    const QStringList before = temp.entryList(QDir::Files);
    const QByteArray bytes = purchase::relatorioFechamentoPdf(kLote);
    QCOMPARE(temp.entryList(QDir::Files), before);
    QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("Relatorio.pdf"))));
    const PdfReader pdf(bytes);
    QCOMPARE(pdf.pageSize(), QStringLiteral("612 x 792"));
    for (const QString &font : pdf.fonts())
        QVERIFY2(font.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(4) == QStringLiteral("yes") ||
                     font.contains(QStringLiteral(" yes ")),
                 qPrintable(font));
}

namespace {

// Words "w1 w2 ..." until the text reaches `length` characters, accents and "Nº" among them.
QString longText(const QString &stem, int length)
{
    QStringList words;
    for (int i = 1; words.join(QLatin1Char(' ')).size() < length; ++i)
        words << (i % 3 == 0 ? QStringLiteral("Nº") : QStringLiteral("%1%2ção").arg(stem).arg(i));
    QString text = words.join(QLatin1Char(' '));
    while (text.size() > length - 3)
        text = text.section(QLatin1Char(' '), 0, -2);
    // A last word brings it to the exact length.
    return text + QLatin1Char(' ') + QString(length - text.size() - 1, QLatin1Char('z'));
}

// The words of `text` in the PDF's reading order (other text, such as the next page's header,
// may come between them).
bool readInOrder(const QStringList &read, const QString &text)
{
    qsizetype at = 0;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        at = read.indexOf(word, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

void TestRelatorioFechamento::longTextsWrapWithoutLossOrOverlap()
{
    Ambiente a;
    const QString descricao = longText(QStringLiteral("descrição"), 2000);
    const QString observacao = longText(QStringLiteral("observação"), 1024);
    const QString material = longText(QStringLiteral("MATERIAL"), 120);
    const QString marca = longText(QStringLiteral("Marca"), 60);
    const QString usoInterno = longText(QStringLiteral("uso"), 250);
    QCOMPARE(descricao.size(), 2000);
    a.db.exec(QStringLiteral("UPDATE DURVO_MAN__ORDEM_SERVICO SET DESCRICAO_ORDEM_SERVICO = ?1 WHERE SEQUENCIAL_ORDEM_SERVICO = ?2"),
              {descricao, kOrdemServico});
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_COMPRA SET OBSERVACAO = ?1, MARCA = ?2, USO_INTERNO = ?3"
                             " WHERE ID_SOLICITACAO_LOTE = ?4"),
              {observacao, marca, usoInterno, kLote});
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__MATERIAL SET NOME = ?1 WHERE CODIGO_MATERIAL = ?2"), {material, kMaterial});

    const PdfReader pdf(purchase::relatorioFechamentoPdf(kLote));
    const QStringList read = pdf.words();
    QVERIFY(readInOrder(read, descricao));
    QVERIFY(readInOrder(read, usoInterno));
    QVERIFY(readInOrder(read, observacao));
    QVERIFY(readInOrder(read, material));
    QVERIFY(readInOrder(read, marca));
    // Every request still prints, each once, with its stock box.
    for (int numero : {99001, 99002, 99003})
        QCOMPARE(read.count(QStringLiteral("2026/%1").arg(numero)), 1);
    QCOMPARE(read.count(QStringLiteral("Solicitações")), 3);
    QCOMPARE(pdf.overlaps(), QStringList());
}

void TestRelatorioFechamento::fiveHundredRequestsOnePerEntry()
{
    Ambiente a;
    constexpr int requests = 500;
    for (int i = 0; i < requests - 3; ++i)
        a.solicitacao(100000 + i, kLote, i % 2 ? kMaterial : kSemEstoque, 1, i + 1, QStringLiteral("Obs %1").arg(i));
    purchase::RelatorioFechamento relatorio;
    const PdfReader pdf(relatorio.ImprimePdf(kLote));
    const int pages = pdf.pageCount();
    QVERIFY2(pages >= requests / 6, qPrintable(QString::number(pages)));
    const QStringList read = pdf.words();
    int listed = 0;
    for (const QString &word : read)
        listed += word.startsWith(QStringLiteral("2026/")) && word != QStringLiteral("2026/%1").arg(kLote);
    QCOMPARE(listed, requests);
    for (int i = 0; i < requests - 3; ++i)
        QVERIFY2(read.contains(QStringLiteral("2026/%1").arg(100000 + i)), qPrintable(QString::number(i)));
    // The batch's header and a numbered footer on every page.
    for (int page = 1; page <= pages; page += pages / 5) {
        const QStringList lines = pdf.lines(page);
        QVERIFY(lines.contains(QStringLiteral("Chave: %1 Número 2026/%1").arg(kLote)));
        QVERIFY(lines.last().endsWith(QStringLiteral("Pag. %1").arg(page)));
    }
    QCOMPARE(pdf.overlaps(), QStringList());
}

// The demo's closed batches carry the report closing stores, drawn by this report through
// erp-demo-reports (./run calls it when it creates the demo): every closed batch's stored PDF shows
// its key and lists each of its requests that has an active stock row in the request's warehouse.
void TestRelatorioFechamento::demoClosedBatchesGetTheirClosingReport()
{
    FixtureDatabase demo(FixtureDatabase::Demo);
    QProcess tool;
    tool.start(QStringLiteral(ERP_DEMO_REPORTS_PATH), {QStringLiteral("--db"), demo.fileName()});
    QVERIFY(tool.waitForFinished(120000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

    QList<int> fechados;
    for (int id = 1; id <= 50; ++id)
        if (demo.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = ?1"
                                      " AND DATA_FECHAMENTO IS NOT NULL"),
                       {id})
                .toInt())
            fechados << id;
    QVERIFY(fechados.size() >= 5);
    for (const int lote : fechados) {
        const QByteArray pdf = demo.value(QStringLiteral("SELECT RELATORIO_APROVACAO FROM DURVO_MAT__SOLICITACAO_LOTE"
                                                         " WHERE ID_SOLICITACAO_LOTE = ?1"),
                                          {lote})
                                   .toByteArray();
        QVERIFY2(pdf.startsWith("%PDF"), qPrintable(QString::number(lote)));
        const QString texto = PdfReader(pdf).text();
        QVERIFY2(texto.contains(QStringLiteral("Chave:")) && texto.contains(QStringLiteral("Estoque")), qPrintable(texto.left(500)));
        const QStringList solicitacoes =
            demo.value(QStringLiteral("SELECT GROUP_CONCAT(S.ANO_SOLICITACAO || '/' || S.NUMERO_SOLICITACAO, ' ')"
                                      " FROM DURVO_MAT__SOLICITACAO_COMPRA S JOIN DURVO_MAT__ESTOQUE E"
                                      " ON E.CODIGO_MATERIAL = S.CODIGO_MATERIAL AND E.CODIGO_ALMOXARIFADO = S.CODIGO_ALMOXARIFADO"
                                      " AND E.ATIVO = 1 WHERE S.ID_SOLICITACAO_LOTE = ?1"),
                       {lote})
                .toString()
                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(!solicitacoes.isEmpty(), qPrintable(QString::number(lote)));
        for (const QString &solicitacao : solicitacoes)
            QVERIFY2(texto.contains(solicitacao), qPrintable(QStringLiteral("batch %1: %2 missing").arg(lote).arg(solicitacao)));
    }
}

QTEST_MAIN(TestRelatorioFechamento)
#include "tst_relatorio_fechamento.moc"
