#pragma once

// The 500-request batch the batch benchmarks share (closing report, batch editor), added to a large
// development database the first time a benchmark runs on it.

#include <QColor>
#include <QString>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

#include "bench/support/BenchSupport.h"
#include "devdb/DemoImages.h"

namespace bench {

inline constexpr int batchRequests = 500;
inline constexpr int benchBatch = 990000001;
inline constexpr int benchYear = 1999;     // no generated request has this year

inline void exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

inline int count(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    return n;
}

// The batch of 500 requests: stocked materials of company 1's warehouses, plus every tenth one
// in a warehouse where it has no stock row.
inline void ensureBatch(sqlite3 *db)
{
    if (count(db, QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = %1")
                      .arg(benchBatch)) == batchRequests)
        return;
    out() << "Adding batch " << benchBatch << " with " << batchRequests << " requests...\n";
    out().flush();
    exec(db, QStringLiteral("BEGIN"));
    exec(db, QStringLiteral("DELETE FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = %1").arg(benchBatch));
    exec(db, QStringLiteral("DELETE FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = %1").arg(benchBatch));
    exec(db, QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_LOTE (ID_SOLICITACAO_LOTE, CODIGO_EMPRESA, DATA_SOLICITACAO,"
                            " DESCRICAO, ORIGEM, TIPO, CODIGO_ALMOXARIFADO, CODIGO_FUNCIONARIO, PRIORIDADE, USO_INTERNO)"
                            " VALUES (%1, 1, julianday('now') - 2415018.5, 'LOTE DO BENCHMARK', 'L', 1, NULL, 1, 1,"
                            " 'Fechamento de 500 solicitações')")
                 .arg(benchBatch));
    exec(db, QStringLiteral(
                 "INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, ID_SOLICITACAO_LOTE,"
                 " ORIGEM, CODIGO_EMPRESA, DATA, TIPO, CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, MARCA,"
                 " OBSERVACAO, USO_INTERNO, PRIORIDADE, CODIGO_FUNCIONARIO, CODIGO_ALMOXARIFADO, APROVADO)"
                 " SELECT %1, N, %2, 'L', 1, julianday('now') - 2415018.5, 1, CODIGO_MATERIAL, N % 17 + 1, 'UN', 'MARCA',"
                 "        'Observação da solicitação Nº ' || N, 'Fechamento de 500 solicitações', 1, 1,"
                 "        CASE WHEN N % 10 = 0 THEN 4 ELSE CODIGO_ALMOXARIFADO END, 'P'"
                 "   FROM (SELECT ROW_NUMBER() OVER (ORDER BY E.CODIGO_MATERIAL) N, E.CODIGO_MATERIAL, E.CODIGO_ALMOXARIFADO"
                 "           FROM DURVO_MAT__ESTOQUE E JOIN DURVO_MAT__ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"
                 "          WHERE A.CODIGO_EMPRESA = 1 AND E.ATIVO = 1 LIMIT %3)")
                 .arg(benchYear)
                 .arg(benchBatch)
                 .arg(batchRequests));
    if (count(db, QStringLiteral("SELECT COUNT(*) FROM DURVO_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1 AND LOGOTIPO IS NOT NULL")) == 0) {
        const QByteArray logo = devdb::demo::companyLogoBmp(QColor(0xEE, 0xF2, 0xF7), QColor(0x1F, 0x4E, 0x8C), devdb::demo::LogoShape::Gear);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "UPDATE DURVO_FIS__EMPRESA SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = 1", -1, &stmt, nullptr);
        sqlite3_bind_blob(stmt, 1, logo.constData(), int(logo.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
    }
    exec(db, QStringLiteral("COMMIT"));
    const int added = count(db, QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_LOTE = %1").arg(benchBatch));
    if (added != batchRequests)
        throw std::runtime_error("the database has too few stocked materials in company 1 for the batch");
}

} // namespace bench
