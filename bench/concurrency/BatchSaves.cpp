#include "bench/concurrency/BatchSaves.h"

#include "data/Utilities.h"
#include "engine/Connection.h"
#include "engine/Session.h"
#include "framework/DetailSave.h"
#include "purchase/SolicitacaoCompraLoteSql.h"

namespace concurrency {

namespace {

const QString GravaRelatorio = QStringLiteral(
    "UPDATE DURVO_MAT.SOLICITACAO_LOTE SET RELATORIO_APROVACAO = :RELATORIO WHERE ID_SOLICITACAO_LOTE = :LOTE");
const QString SequenciaSolicitacao = QStringLiteral("DURVO_MAT.SQ_SOLICITACAO_COMPRA");
// The columns of the batch editor's insert and update of a request.
const QString RequestColumns = QStringLiteral(
    "ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_MATERIAL, ANO_PROCESSO, NUMERO_PROCESSO,"
    " DATA, QUANTIDADE, PREVISAO_ENTREGA, APROVADO, AUTORIZANTE, DATA_APROVACAO, MARCA, CODIGO_USUARIO, TIPO, FORMA,"
    " CODIGO_EMPENHO, OBSERVACAO, CODIGO_FUNCIONARIO, USO_INTERNO, CODIGO_UNIDADE_MEDIDA, CODIGO_EMPRESA, PRIORIDADE,"
    " CODIGO_ALMOXARIFADO, ID_SOLICITACAO_LOTE, SEQUENCIAL_ORDEM_SERVICO");
// The demo's first company, and the request type and form of a stock request.
constexpr int Empresa = 1;
constexpr int TipoEstoque = 1;
constexpr int FormaPadrao = 1;
const QString Pendente = QStringLiteral("P");
const QString Aprovado = QStringLiteral("S");

} // namespace

User::User(const QStringList &params, const QString &alias)
    : connection(dbe::Connection::open(dbe::Session::defaultSession(), params))
{
    database.setDatabaseName(alias);
    database.setHandle(connection.get());
}

BatchHeader::BatchHeader(const QString &alias, double id)
{
    query.setDatabaseName(alias);
    query.setSql(QStringLiteral(
        "SELECT ID_SOLICITACAO_LOTE, CODIGO_EMPRESA, DATA_SOLICITACAO, DESCRICAO, DATA_CRIACAO, USUARIO_CRIACAO, ORIGEM, TIPO,"
        " CODIGO_ALMOXARIFADO, CODIGO_FUNCIONARIO, SEQUENCIAL_ORDEM_SERVICO, PRIORIDADE, USO_INTERNO, DATA_FECHAMENTO,"
        " USUARIO_FECHAMENTO FROM DURVO_MAT.SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = :ID"));
    query.paramByName(QStringLiteral("ID")).setValue(id);
    update.modifySql = SolicitacaoCompraLoteSql::alteraLote();
    query.setCachedUpdates(true);
    query.setUpdateObject(&update);
    query.open();
}

RequestRow::RequestRow(const QString &alias, double year, double number)
{
    query.setDatabaseName(alias);
    query.setSql(QStringLiteral("SELECT %1 FROM DURVO_MAT.SOLICITACAO_COMPRA WHERE ANO_SOLICITACAO = :ANO"
                                " AND NUMERO_SOLICITACAO = :NUMERO")
                     .arg(RequestColumns));
    query.paramByName(QStringLiteral("ANO")).setValue(year);
    query.paramByName(QStringLiteral("NUMERO")).setValue(number);
    update.insertSql = SolicitacaoCompraLoteSql::insereSolicitacaoPadrao();
    update.modifySql = SolicitacaoCompraLoteSql::alteraSolicitacaoPadrao();
    query.setCachedUpdates(true);
    query.setUpdateObject(&update);
    query.open();
}

void bumpCounter(BatchHeader &batch)
{
    batch.query.edit();
    batch.field("USO_INTERNO").setValue(QString::number(batch.field("USO_INTERNO").asString().toInt() + 1));
    framework::gravaRegistro(batch.query);
}

void closeBatch(BatchHeader &batch, dbe::Connection &connection, const QByteArray &report)
{
    batch.query.edit();
    batch.field("DATA_FECHAMENTO").setValue(QDateTime::currentDateTime());
    batch.field("USUARIO_FECHAMENTO").setValue(connection.userName());
    const QVariant id = batch.field("ID_SOLICITACAO_LOTE").value();
    framework::gravaRegistro(batch.query, [&] {
        connection.execute(GravaRelatorio, {{QStringLiteral("RELATORIO"), report}, {QStringLiteral("LOTE"), id}});
    });
}

void reopenBatch(BatchHeader &batch, dbe::Connection &connection)
{
    batch.query.edit();
    batch.field("DATA_FECHAMENTO").setValue(QVariant());
    batch.field("USUARIO_FECHAMENTO").setValue(QVariant());
    const QVariant id = batch.field("ID_SOLICITACAO_LOTE").value();
    framework::gravaRegistro(batch.query, [&] {
        connection.execute(GravaRelatorio, {{QStringLiteral("RELATORIO"), QVariant()}, {QStringLiteral("LOTE"), id}});
    });
}

void approveRequest(RequestRow &request)
{
    request.query.edit();
    request.field("APROVADO").setValue(Aprovado);
    request.field("DATA_APROVACAO").setValue(QDateTime::currentDateTime());
    framework::gravaRegistro(request.query);
}

double saveNewRequest(const QString &alias, double batch, const QString &note)
{
    RequestRow request(alias, 0, 0);
    request.query.append();
    const double number = ProximoSequencial(SequenciaSolicitacao);
    request.field("ANO_SOLICITACAO").setValue(QDate::currentDate().year());
    request.field("NUMERO_SOLICITACAO").setValue(number);
    request.field("ID_SOLICITACAO_LOTE").setValue(batch);
    request.field("CODIGO_EMPRESA").setValue(Empresa);
    request.field("DATA").setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    request.field("TIPO").setValue(TipoEstoque);
    request.field("FORMA").setValue(FormaPadrao);
    request.field("CODIGO_MATERIAL").setValue(DemoMaterial);
    request.field("QUANTIDADE").setValue(1);
    request.field("APROVADO").setValue(Pendente);
    request.field("OBSERVACAO").setValue(note);
    framework::gravaRegistro(request.query);
    return number;
}

QVariant valueOf(const QString &alias, const QString &sql)
{
    dbe::Query query;
    query.setDatabaseName(alias);
    query.setSql(sql);
    query.open();
    return query.isEmpty() ? QVariant() : query.field(0).value();
}

qint64 duplicatedRequestNumbers(const QString &alias)
{
    return valueOf(alias, QStringLiteral("SELECT COUNT(*) FROM (SELECT ANO_SOLICITACAO, NUMERO_SOLICITACAO"
                                         " FROM DURVO_MAT.SOLICITACAO_COMPRA GROUP BY ANO_SOLICITACAO, NUMERO_SOLICITACAO"
                                         " HAVING COUNT(*) > 1) D"))
        .toLongLong();
}

Refusal refusalOf(const QString &message)
{
    if (message.contains(QLatin1String("Update failed")) || message.contains(QLatin1String("alterado ou excluído por outro usuário")))
        return Refusal::RowChanged;
    if (message.contains(QLatin1String("database is locked")) || message.contains(QLatin1String("ORA-00054"))
        || message.contains(QLatin1String("sendo usado por outro usuário")))
        return Refusal::Busy;
    return Refusal::Other;
}

} // namespace concurrency
