// A large generated data set for benchmarks: N requests over the last year with proportional
// batches, materials, stock rows, movements and purchase orders. Written through prepared
// statements in one transaction; the indexes are built afterwards (createDatabaseFile), so the
// load itself only appends rows.

#include "devdb/DevDb.h"

#include <QRandomGenerator>
#include <cmath>

#include "devdb/SqliteUtil.h"

namespace devdb {

namespace {

using sqlite::Statement;

const QDate dayZero(1899, 12, 30);
constexpr quint32 scaleSeed = 424242;
constexpr int companies = 4;
// Each request takes a material stocked in its own company.
static_assert(ScaleMinimumMaterials >= companies, "every generated company needs a material");
constexpr int warehousesPerCompany = 5;
constexpr int families = 20;
constexpr int groupsPerFamily = 10;
constexpr int employees = 200;
constexpr int costObjects = 40;
constexpr int requestsPerMaterial = 50;
constexpr int minimumMaterials = 100;
constexpr int requestsPerBatch = 4;
constexpr int singleRequestPercent = 20;
constexpr int movementsPerRequest = 2;
constexpr int requestsPerOrder = 20;
constexpr int itemsPerOrder = 2;
constexpr int historyDays = 365;
constexpr qint64 progressStep = 50000;
constexpr int firstAccount = 3101;

class ScaleBuilder
{
public:
    ScaleBuilder(sqlite3 *db, qint64 requests, qint64 materials, const ProgressFunction &progress,
                 const QDate &today)
        : m_db(db), m_requests(requests), m_progress(progress), m_random(scaleSeed),
          m_today(double(dayZero.daysTo(today))),
          m_materials(materials > 0 ? materials : std::max<qint64>(minimumMaterials, requests / requestsPerMaterial))
    {
    }

    void build()
    {
        masterData();
        materials();
        movements();
        orders();
        requests();
        sequences();
    }

private:
    void report(const QString &phase, qint64 done, qint64 total)
    {
        if (m_progress && (done % progressStep == 0 || done == total))
            m_progress(phase, done, total);
    }

    int warehouseOf(int company, int index) const { return company * 100 + index; }
    int companyOfWarehouse(int warehouse) const { return warehouse / 100; }

    void masterData()
    {
        sqlite::exec(m_db, QStringLiteral(
            "UPDATE DURVO__CONFIG_DURVO SET PLANO_CONTAS_UNIFICADO = 1, UTILIZA_BAIXA_SOLICIT_COMPRA = 1"));
        Statement empresa(m_db, QStringLiteral(
            "INSERT INTO DURVO_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA) VALUES (?1, ?2, ?3)"));
        Statement almoxarifado(m_db, QStringLiteral(
            "INSERT INTO DURVO_MAT__ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME, CODIGO_OBJETO_CUSTO) "
            "VALUES (?1, ?2, ?3, ?4)"));
        for (int c = 1; c <= companies; ++c) {
            empresa.bind(1, c).bind(2, QStringLiteral("EMPRESA GERADA %1 LTDA").arg(c))
                .bind(3, QStringLiteral("EMPRESA %1").arg(c)).run();
            for (int w = 1; w <= warehousesPerCompany; ++w)
                almoxarifado.bind(1, warehouseOf(c, w)).bind(2, c)
                    .bind(3, QStringLiteral("ALMOXARIFADO %1 DA EMPRESA %2").arg(w).arg(c))
                    .bind(4, w == 1 ? QVariant() : QVariant(100 + (c * warehousesPerCompany + w) % costObjects)).run();
        }
        sqlite::exec(m_db, QStringLiteral("INSERT INTO DURVO_FIS__FILIAL VALUES (1, 2)"));

        // The benchmark users may work in every company and request every group.
        Statement usuario(m_db, QStringLiteral("INSERT INTO DURVO__USUARIO (USUARIO, NOME) VALUES (?1, ?1)"));
        Statement usuarioEmpresa(m_db, QStringLiteral("INSERT INTO DURVO__USUARIO_EMPRESA VALUES (?1, ?2)"));
        Statement direito(m_db, QStringLiteral("INSERT INTO DURVO__DIREITO_USUARIO VALUES (?1, 0, 0, 0)"));
        for (const QString &user : {QStringLiteral("COMPRADOR"), QStringLiteral("GERENTE")}) {
            usuario.bind(1, user).run();
            direito.bind(1, user).run();
            for (int c = 1; c <= companies; ++c)
                usuarioEmpresa.bind(1, user).bind(2, c).run();
        }

        Statement objeto(m_db, QStringLiteral(
            "INSERT INTO DURVO_GER__OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (?1, ?2, 1)"));
        for (int o = 0; o < costObjects; ++o)
            objeto.bind(1, 100 + o).bind(2, QStringLiteral("OBJETO DE CUSTO %1").arg(100 + o)).run();

        Statement funcionario(m_db, QStringLiteral(
            "INSERT INTO DURVO_RH__FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, CODIGO_OBJETO_CUSTO, "
            "ALTERAR_EMPENHO_SOLICIT_COMPRA) VALUES (?1, ?2, ?3, ?4, 1)"));
        for (int e = 1; e <= employees; ++e)
            funcionario.bind(1, e).bind(2, QStringLiteral("FUNCIONÁRIO %1").arg(e))
                .bind(3, e == 1 ? QVariant(QStringLiteral("COMPRADOR")) : QVariant())
                .bind(4, 100 + e % costObjects).run();

        Statement empenho(m_db, QStringLiteral(
            "INSERT INTO DURVO_GER__EMPENHO VALUES (?1, ?2, 1, 1)"));
        Statement conta(m_db, QStringLiteral(
            "INSERT INTO DURVO_FIS__CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, "
            "POSSUI_CENTRO_CUSTO) VALUES (?1, 1, ?2, ?3, 1)"));
        Statement familia(m_db, QStringLiteral("INSERT INTO DURVO_MAT__FAMILIA VALUES (?1, ?2)"));
        Statement grupo(m_db, QStringLiteral(
            "INSERT INTO DURVO_MAT__GRUPO VALUES (?1, ?2, ?3, 1, ?4, ?4)"));
        Statement grupoUsuario(m_db, QStringLiteral(
            "INSERT INTO DURVO_MAT__GRUPO_USUARIO VALUES ('COMPRADOR', ?1, ?2, 1)"));
        for (int f = 1; f <= families; ++f) {
            const int account = firstAccount + f - 1;
            empenho.bind(1, account).bind(2, QStringLiteral("CONTA DA FAMÍLIA %1").arg(f)).run();
            conta.bind(1, f).bind(2, account).bind(3, QStringLiteral("CONTA DA FAMÍLIA %1").arg(f)).run();
            familia.bind(1, f).bind(2, QStringLiteral("FAMÍLIA %1").arg(f)).run();
            for (int g = 1; g <= groupsPerFamily; ++g) {
                grupo.bind(1, f).bind(2, g).bind(3, QStringLiteral("GRUPO %1.%2").arg(f).arg(g)).bind(4, account).run();
                grupoUsuario.bind(1, f).bind(2, g).run();
            }
        }
        sqlite::exec(m_db, QStringLiteral(
            "INSERT INTO DURVO_MAT__UNIDADE_MEDIDA VALUES ('UN', 'UNIDADE'), ('PC', 'PEÇA'), ('KG', 'QUILOGRAMA');"
            "INSERT INTO DURVO_MAT__IDENTIFICACAO VALUES (1, 'COMPRA LIBERADA', 0, 1), (2, 'COMPRA COM APROVAÇÃO', 1, 1);"));
    }

    void materials()
    {
        Statement material(m_db, QStringLiteral(
            "INSERT INTO DURVO_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, "
            "CODIGO_ALMOXARIFADO, CODIGO_UNIDADE_MEDIDA, CODIGO_IDENTIFICACAO, APLICACAO_DIRETA, TIPO_MATERIAL, "
            "DATA_VISTO, SITUACAO, LEAD_TIME, ESTOQUE_MINIMO, ESTOQUE_MAXIMO, XYZ) "
            "VALUES (?1, ?2, ?3, ?4, ?5, 'UN', ?6, 0, 'M', ?7, 'A', ?8, ?9, ?10, ?11)"));
        Statement conversao(m_db, QStringLiteral(
            "INSERT INTO DURVO_MAT__CONVERSAO_UNIDADE VALUES (?1, 'UN', 1, 1)"));
        Statement estoque(m_db, QStringLiteral(
            "INSERT INTO DURVO_MAT__ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ESTOQUE_MINIMO, ESTOQUE_MAXIMO, "
            "ATIVO) VALUES (?1, ?2, ?3, ?4, 1)"));
        const char *classes[] = {"X", "Y", "Z"};
        for (qint64 m = 1; m <= m_materials; ++m) {
            const int company = 1 + int(m % companies);
            const int home = warehouseOf(company, 1 + int(m % warehousesPerCompany));
            const int other = warehouseOf(company, 1 + int((m + 1) % warehousesPerCompany));
            const int family = 1 + int(m % families);
            const int group = 1 + int((m / families) % groupsPerFamily);
            material.bind(1, m).bind(2, QStringLiteral("MATERIAL GERADO %1").arg(m, 7, 10, QLatin1Char('0')))
                .bind(3, family).bind(4, group).bind(5, home).bind(6, 1 + int(m % 2)).bind(7, m_today - historyDays)
                .bind(8, int(m % 30)).bind(9, 10).bind(10, 100).bind(11, QString::fromLatin1(classes[m % 3])).run();
            conversao.bind(1, m).run();
            estoque.bind(1, m).bind(2, home).bind(3, 10).bind(4, 100).run();
            estoque.bind(1, m).bind(2, other).bind(3, 5).bind(4, 50).run();
            report(QStringLiteral("materials"), m, m_materials);
        }
    }

    void movements()
    {
        Statement movimento(m_db, QStringLiteral(
            "INSERT INTO DURVO_MAT__MOVIMENTO_ESTOQUE (ID_MOVIMENTO_ESTOQUE, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
            "CODIGO_EMPRESA, DATA, TIPO_MOVIMENTO, QUANTIDADE, VALOR_UNITARIO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
        // Each material's two stock rows get an even share of the movements, in date order:
        // an entry every fifth movement, issues in between.
        const qint64 total = m_requests * movementsPerRequest;
        const qint64 perRow = std::max<qint64>(2, total / (m_materials * 2));
        // At least two per stock row: more than `total` when materials outnumber the requests.
        const qint64 planned = m_materials * 2 * perRow;
        qint64 id = 0;
        for (qint64 m = 1; m <= m_materials; ++m) {
            const int company = 1 + int(m % companies);
            for (int row = 0; row < 2; ++row) {
                const int warehouse = warehouseOf(company, 1 + int((m + row) % warehousesPerCompany));
                const double price = 5 + double(m % 500);
                double balance = 0;
                for (qint64 k = 0; k < perRow; ++k) {
                    const double date = m_today - historyDays + double(historyDays) * k / perRow
                        + m_random.bounded(0.5);
                    const bool entry = k % 5 == 0;
                    const double quantity = entry ? 50 : 1 + m_random.bounded(10);
                    if (!entry && balance < quantity)
                        continue;
                    balance += entry ? quantity : -quantity;
                    movimento.bind(1, ++id).bind(2, m).bind(3, warehouse).bind(4, company).bind(5, date)
                        .bind(6, QString::fromLatin1(entry ? "E" : "S")).bind(7, quantity)
                        .bind(8, entry ? QVariant(price * (0.9 + m_random.bounded(0.2))) : QVariant()).run();
                    report(QStringLiteral("stock movements"), id, planned);
                }
            }
        }
    }

    void orders()
    {
        Statement ordem(m_db, QStringLiteral(
            "INSERT INTO DURVO_MAT__ORDEM_COMPRA VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        Statement item(m_db, QStringLiteral(
            "INSERT INTO DURVO_MAT__ITEM_ORDEM_COMPRA VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
        m_orders = std::max<qint64>(1, m_requests / requestsPerOrder);
        qint64 itemId = 0;
        for (qint64 o = 1; o <= m_orders; ++o) {
            const double date = std::floor(m_today - historyDays + double(historyDays) * o / m_orders);
            const int year = dayZero.addDays(qint64(date)).year();
            const int company = 1 + int(o % companies);
            const bool open = o % 4 == 0;
            ordem.bind(1, year).bind(2, o).bind(3, company).bind(4, date)
                .bind(5, QStringLiteral("FORNECEDOR %1").arg(o % 300)).bind(6, QString::fromLatin1(open ? "A" : "F")).run();
            for (int i = 0; i < itemsPerOrder; ++i) {
                const qint64 material = 1 + qint64(m_random.bounded(quint64(m_materials)));
                const double quantity = 10 + m_random.bounded(90);
                item.bind(1, ++itemId).bind(2, year).bind(3, o).bind(4, material).bind(5, quantity)
                    .bind(6, open ? 0.0 : quantity).bind(7, 5 + double(material % 500)).run();
            }
            m_orderYears.append(year);
            report(QStringLiteral("purchase orders"), o, m_orders);
        }
    }

    void requests()
    {
        Statement lote(m_db, QStringLiteral(
            "INSERT INTO DURVO_MAT__SOLICITACAO_LOTE (ID_SOLICITACAO_LOTE, CODIGO_EMPRESA, DATA_SOLICITACAO, "
            "DESCRICAO, DATA_CRIACAO, USUARIO_CRIACAO, ORIGEM, TIPO, CODIGO_ALMOXARIFADO, CODIGO_FUNCIONARIO, "
            "PRIORIDADE, DATA_FECHAMENTO, USUARIO_FECHAMENTO) "
            "VALUES (?1, ?2, ?3, ?4, ?5, 'COMPRADOR', 'L', 1, ?6, ?7, 0, ?8, ?9)"));
        Statement solicitacao(m_db, QStringLiteral(
            "INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, ID_SOLICITACAO_COMPRA, "
            "ID_SOLICITACAO_LOTE, ORIGEM, CODIGO_EMPRESA, DATA, TIPO, FORMA, CODIGO_MATERIAL, QUANTIDADE, "
            "CODIGO_UNIDADE_MEDIDA, PREVISAO_ENTREGA, PRIORIDADE, CODIGO_FUNCIONARIO, CODIGO_ALMOXARIFADO, "
            "CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, APROVADO, DATA_APROVACAO, "
            "AUTORIZANTE, ANO_PROCESSO, NUMERO_PROCESSO, DATA_BAIXA) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, ?8, ?9, ?10, 'UN', ?11, 0, ?12, ?13, ?14, ?14, ?15, ?16, ?17, "
            "?18, ?19, ?20, ?21)"));

        qint64 batchId = 0;
        int inBatch = 0;
        int batchCompany = 1;
        int batchWarehouse = warehouseOf(1, 1);
        double batchDate = m_today;
        for (qint64 r = 1; r <= m_requests; ++r) {
            // Requests run forward in time over the last year.
            const double date = std::floor(m_today - historyDays + double(historyDays) * r / m_requests);
            const bool single = int(m_random.bounded(100)) < singleRequestPercent;
            if (!single && (inBatch == 0 || inBatch >= requestsPerBatch)) {
                ++batchId;
                inBatch = 0;
                batchCompany = 1 + int(batchId % companies);
                batchWarehouse = warehouseOf(batchCompany, 1 + int(batchId % warehousesPerCompany));
                batchDate = date;
                const bool closed = date < m_today - 7;
                lote.bind(1, batchId).bind(2, batchCompany).bind(3, batchDate)
                    .bind(4, QStringLiteral("LOTE GERADO %1").arg(batchId)).bind(5, batchDate + 0.4)
                    .bind(6, batchWarehouse).bind(7, 1 + int(batchId % employees))
                    .bind(8, closed ? QVariant(batchDate + 0.6) : QVariant())
                    .bind(9, closed ? QVariant(QStringLiteral("COMPRADOR")) : QVariant()).run();
            }
            const int company = single ? 1 + int(r % companies) : batchCompany;
            const int warehouse = single ? warehouseOf(company, 1 + int(r % warehousesPerCompany)) : batchWarehouse;
            // A material stocked in the request's company.
            const qint64 slot = qint64(m_random.bounded(quint64(std::max<qint64>(1, m_materials / companies))));
            qint64 material = slot * companies + (company - 1);
            if (material < 1)
                material += companies;
            if (material > m_materials)
                material -= companies;
            const int year = dayZero.addDays(qint64(single ? date : batchDate)).year();

            // Situation: mostly approved or bought in the past, awaiting in the recent weeks.
            QVariant approved = QStringLiteral("S"), approvalDate = date + 1.4, approver = QStringLiteral("GERENTE");
            QVariant processYear, process, writtenOff;
            const int dice = int(m_random.bounded(100));
            if (date > m_today - 20 && dice < 50) {
                approved = QStringLiteral("P");
                approvalDate = approver = QVariant();
            } else if (dice < 8) {
                approved = QStringLiteral("N");
            } else if (dice < 40) {
                const qint64 order = 1 + qint64(m_random.bounded(quint64(m_orders)));
                processYear = m_orderYears.at(int(order - 1));
                process = order;
            } else if (dice < 48) {
                processYear = year;
                process = m_orders + r;   // a process that has no order yet
            } else if (dice < 55) {
                writtenOff = date + 3;
            }
            // Both origins in every company: the company follows r % companies, so the origin
            // takes the next digit.
            const bool standard = (r / companies) % 2 != 0;
            solicitacao.bind(1, year).bind(2, r).bind(3, r).bind(4, single ? QVariant() : QVariant(batchId))
                .bind(5, QString::fromLatin1(single ? (standard ? "P" : "C") : "L")).bind(6, company)
                .bind(7, single ? date + 0.4 : batchDate).bind(8, single ? QVariant() : QVariant(1))
                .bind(9, material).bind(10, 1 + int(m_random.bounded(20))).bind(11, date + 15)
                .bind(12, 1 + int(r % employees)).bind(13, warehouse).bind(14, 100 + int(r % costObjects))
                .bind(15, firstAccount + int(material % families)).bind(16, approved).bind(17, approvalDate)
                .bind(18, approver).bind(19, processYear).bind(20, process).bind(21, writtenOff).run();
            if (!single)
                ++inBatch;
            report(QStringLiteral("requests"), r, m_requests);
        }
        m_batches = batchId;
    }

    void sequences()
    {
        Statement set(m_db, QStringLiteral("UPDATE DBE_SEQUENCES SET LAST_VALUE = ?2 WHERE NAME = ?1"));
        set.bind(1, QStringLiteral("DURVO_MAT.SQ_SOLICITACAO_LOTE")).bind(2, m_batches).run();
        set.bind(1, QStringLiteral("DURVO_MAT.SQ_SOLICITACAO_COMPRA")).bind(2, m_requests).run();
        set.bind(1, QStringLiteral("DURVO_MAT.SQ_ID_SOLICITACAO_COMPRA")).bind(2, m_requests).run();
    }

    sqlite3 *m_db;
    qint64 m_requests;
    ProgressFunction m_progress;
    QRandomGenerator m_random;
    double m_today;
    qint64 m_materials;
    qint64 m_orders = 0;
    qint64 m_batches = 0;
    QList<int> m_orderYears;
};

} // namespace

void fillScale(sqlite3 *db, qint64 requests, const ProgressFunction &progress, const QDate &today, qint64 materials)
{
    if (requests <= 0)
        throw dbe::Error(QStringLiteral("The number of generated requests must be positive"));
    if (materials != 0 && materials < ScaleMinimumMaterials)
        throw dbe::Error(QStringLiteral("The number of generated materials must be at least %1").arg(ScaleMinimumMaterials));
    sqlite::Transaction transaction(db);
    ScaleBuilder(db, requests, materials, progress, today).build();
    transaction.commit();
}

} // namespace devdb
