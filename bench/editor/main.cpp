// bench-editor: how fast the single request editor answers on a large development database.
//
//   bench-editor [--file PATH] [--runs N]
//
// PATH defaults to $BENCH_EDITOR_DB, else /tmp/bench-editor-1m.db; make it with
//   build/bin/erp-devdb create /tmp/bench-editor-1m.db --scale 1000000
// (the save case writes into it). Prints, for each case, the median time of the editor's own
// handler on an open single request and its ratio to the target (below 1 meets it).

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLabel>
#include <cstdio>

#include "ui/DataControls.h"

#include "bench/support/BenchMessages.h"
#include "bench/support/BenchSupport.h"
#include "engine/UpdateSql.h"
#include "purchase/SolicitacaoCompraLoteSql.h"
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"

using bench::ms;
using bench::out;

namespace {

void line(const char *what, double medianMs, double targetMs)
{
    out() << QString::asprintf("%-52s %8.2f ms   target %6.1f ms   ratio %5.2f\n", what, medianMs, targetMs,
                             medianMs / targetMs);
    out().flush();
}

QVariant valor(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    QVariant v;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        v = sqlite3_column_double(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessDisplay();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    bench::addFileOption(parser, "BENCH_EDITOR_DB", QStringLiteral("/tmp/bench-editor-1m.db"));
    bench::addRunsOption(parser, 15);
    parser.process(app);
    const QString file = parser.value(QStringLiteral("file"));
    if (!bench::databaseExists(file, "--scale 1000000"))
        return 1;
    const int runs = bench::runsOption(parser);

    bench::PrintedMessages messages;
    bench::DevelopmentDatabase db(file);

    // An open single request of a company the user works in, with a material in stock.
    const QVariant id = valor(db.handle,
                              "SELECT S.ID_SOLICITACAO_COMPRA FROM DURVO_MAT__SOLICITACAO_COMPRA S"
                              " JOIN DURVO__USUARIO_EMPRESA UE ON UE.USUARIO = 'COMPRADOR' AND UE.CODIGO_EMPRESA = S.CODIGO_EMPRESA"
                              " JOIN DURVO_MAT__ESTOQUE E ON E.CODIGO_MATERIAL = S.CODIGO_MATERIAL AND E.CODIGO_ALMOXARIFADO = S.CODIGO_ALMOXARIFADO"
                              " JOIN DURVO_MAT__MATERIAL M ON M.CODIGO_MATERIAL = S.CODIGO_MATERIAL"
                              " JOIN DURVO_MAT__GRUPO_USUARIO GU ON GU.USUARIO = 'COMPRADOR' AND GU.CODIGO_FAMILIA = M.CODIGO_FAMILIA"
                              "  AND GU.CODIGO_GRUPO = M.CODIGO_GRUPO AND GU.SOLICITA_COMPRA = 1"
                              " WHERE S.ID_SOLICITACAO_LOTE IS NULL AND S.APROVADO = 'P' AND S.DATA_BAIXA IS NULL"
                              "   AND S.ID_ITEM_COMPRA IS NULL AND COALESCE(S.NUMERO_PROCESSO, 0) = 0 LIMIT 1");
    if (id.isNull()) {
        std::fprintf(stderr, "No open single request of material the user may request in %s\n", qPrintable(file));
        return 1;
    }

    dbe::Query solicitacao;
    solicitacao.setSql(SolicitacaoCompraLoteSql::solicitacaoCompraPadrao());
    dbe::UpdateSql atualiza;
    atualiza.insertSql = SolicitacaoCompraLoteSql::insereSolicitacaoPadrao();
    atualiza.modifySql = SolicitacaoCompraLoteSql::alteraSolicitacaoPadrao();
    atualiza.deleteSql = SolicitacaoCompraLoteSql::excluiSolicitacaoPadrao();
    solicitacao.setCachedUpdates(true);
    solicitacao.setUpdateObject(&atualiza);
    solicitacao.paramByName(QStringLiteral("id_solicitacao_compra")).setAsFloat(id.toDouble());
    solicitacao.open();
    const double material = solicitacao.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat();
    out() << "request " << id.toLongLong() << ", material " << qint64(material) << "\n";

    TF_Detalhe_Solicitacao_Compra_Usuario editor;
    editor.MainTable = &solicitacao;
    QList<double> show, exit, save;
    for (int i = 0; i < runs; ++i) {
        solicitacao.edit();
        QElapsedTimer t;
        t.start();
        editor.FormShow();
        show << ms(t);

        t.restart();
        editor.DBEdit2Exit();
        exit << ms(t);

        solicitacao.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(10 + i);
        t.restart();
        editor.Grava();
        save << ms(t);
    }
    // What the timed calls showed, so a run that stopped early is seen.
    out() << "material " << editor.DBEdit2->text() << " \"" << editor.DBTxtMaterial->text() << "\", stock "
          << editor.stEstoqueInicial->text() << ", consumption " << editor.stConsumoTrimestral->text() << ", pending "
          << editor.stSolicitacoesPendentes->text() << ", last price " << editor.stPrecoUltimaCompra->text() << "\n";
    line("opening the editor (show preparation)", bench::median(show), 100);
    line("material exit with the stock panel filled", bench::median(exit), 30);
    line("saving the request with its checks", bench::median(save), 50);
    return 0;
}
