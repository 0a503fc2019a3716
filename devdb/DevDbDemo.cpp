// The demo data: a small, consistent ERP in Portuguese that lets a new user walk through every
// screen and every rule of the purchase-request workbench. docs/demo.md tells what each user,
// company, material and request demonstrates. Dates are relative to the day the database is
// built, so the request list's default period (the last 30 days) always shows the requests.

#include "devdb/DevDb.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTime>
#include <QVariant>
#include <cmath>

#include "devdb/DemoImages.h"
#include "devdb/SqliteUtil.h"

namespace devdb {

namespace {

using sqlite::Statement;

const QDate dayZero(1899, 12, 30);
constexpr double minutesPerDay = 24 * 60;
constexpr quint32 demoSeed = 20240611;   // the same demo every time

// Inserts rows into one table through one prepared statement.
class Table
{
public:
    Table(sqlite3 *db, const QString &table, const QStringList &columns)
        : m_columns(int(columns.size())),
          m_statement(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, columns.join(QStringLiteral(", ")), placeholders(int(columns.size()))))
    {
    }

    void add(const QVariantList &values)
    {
        Q_ASSERT(values.size() == m_columns);
        for (int i = 0; i < values.size(); ++i)
            m_statement.bind(i + 1, values.at(i));
        m_statement.run();
    }

private:
    static QString placeholders(int count)
    {
        QStringList list;
        for (int i = 1; i <= count; ++i)
            list << QStringLiteral("?%1").arg(i);
        return list.join(QStringLiteral(", "));
    }

    int m_columns;
    Statement m_statement;
};

const QVariant null;

// --- master data ------------------------------------------------------------------------------

struct MaterialRow
{
    int code;
    const char *name;
    int family;
    int group;
    int warehouse;           // default warehouse
    const char *unit;
    int identification;      // 0 = none
    int directApplication;
    const char *kind;        // TIPO_MATERIAL
    bool released;           // DATA_VISTO set
    const char *situation;
    int leadTime;            // -1 = null
    double minimum;          // -1 = null
    double maximum;
    const char *xyz;
    double price;            // typical unit price
    bool defaultUnit;        // has a default conversion unit
};

// Every kind of material the rules tell apart; docs/demo.md lists them.
const MaterialRow materials[] = {
    {1001, "ROLAMENTO RÍGIDO DE ESFERAS 6205 2RS", 1, 1, 2, "PC", 1, 0, "M", true, "A", 10, 10, 50, "X", 28.90, true},
    {1002, "ROLAMENTO AUTOCOMPENSADOR DE ROLOS 22210", 1, 1, 2, "PC", 2, 0, "M", true, "A", 20, 4, 12, "Y", 412.00, true},
    {1003, "CORREIA EM V PERFIL A-42", 1, 2, 2, "PC", 1, 0, "M", true, "A", -1, 6, 24, "X", 36.50, true},
    {1004, "PARAFUSO SEXTAVADO M10 X 40 ZINCADO", 1, 3, 1, "CX", 4, 0, "M", true, "A", 5, 5, 20, "Z", 58.00, true},
    {1005, "ÓLEO LUBRIFICANTE ISO VG 68", 1, 1, 2, "L", 1, 0, "M", true, "A", 7, 40, 200, "X", 19.80, true},
    {1006, "DETERGENTE NEUTRO 5 L", 2, 1, 1, "UN", 1, 0, "M", true, "A", 3, 10, 40, "X", 24.90, true},
    {1007, "PAPEL SULFITE A4 75 G (PACOTE 500 FOLHAS)", 2, 2, 1, "PCT", 1, 0, "M", true, "A", 5, 20, 100, "X", 27.40, true},
    {1008, "CAFÉ TORRADO E MOÍDO 500 G", 2, 3, 1, "PCT", 1, 0, "M", true, "A", 2, 10, 60, "X", 17.90, true},
    {1009, "LUVA DE SEGURANÇA EM VAQUETA", 3, 1, 1, "PAR", 2, 0, "M", true, "A", 15, 30, 150, "X", 12.50, true},
    {1010, "CAPACETE DE SEGURANÇA CLASSE B", 3, 1, 1, "UN", 2, 0, "M", true, "A", 15, 5, 30, "Y", 45.00, true},
    {1011, "CHAVE COMBINADA 13 MM", 4, 1, 2, "PC", 1, 0, "M", true, "A", 10, 2, 10, "Z", 32.00, true},
    {1012, "FURADEIRA DE IMPACTO 750 W", 4, 2, 2, "UN", 2, 0, "M", true, "A", 15, 1, 4, "Z", 389.00, true},
    {1013, "MOUSE ÓPTICO USB", 5, 1, 1, "UN", 1, 1, "M", true, "A", 7, -1, -1, "Z", 39.90, true},
    {1014, "CARTUCHO DE TONER PRETO", 5, 2, 1, "UN", 2, 0, "M", true, "A", 10, 4, 12, "Y", 289.00, true},
    {1015, "FERTILIZANTE NPK 10-10-10 (SACO 50 KG)", 6, 1, 20, "SC", 1, 0, "M", true, "A", 20, 50, 400, "X", 168.00, true},
    {1016, "SEMENTE DE MILHO HÍBRIDO (SACO 20 KG)", 6, 2, 21, "SC", 2, 0, "M", true, "A", 30, 20, 200, "Y", 740.00, true},
    {1017, "PERFIL U 100 X 50 MM EM AÇO", 7, 1, 3, "M", 1, 0, "P", true, "A", -1, 100, 600, "X", 64.00, true},
    {1018, "SERVIÇO DE USINAGEM DE EIXO", 8, 1, 2, "H", 1, 1, "S", true, "A", 5, -1, -1, "Z", 145.00, true},
    {1019, "MANCAL BIPARTIDO SN 510", 1, 1, 2, "PC", 1, 0, "M", true, "A", 20, 2, 6, "Y", 310.00, true},
    {1020, "ACOPLAMENTO ELÁSTICO AE 60", 1, 2, 2, "PC", 1, 0, "M", true, "B", 15, 1, 4, "Z", 220.00, true},
    {1021, "POLIA EM FERRO FUNDIDO 2 CANAIS", 1, 2, 2, "PC", 1, 0, "M", true, "B", 15, 1, 4, "Z", 185.00, true},
    {1022, "LIXA D'ÁGUA GRÃO 120", 1, 3, 1, "UN", 1, 0, "M", false, "A", 5, 20, 100, "X", 2.10, true},
    {1023, "GRAXA DE LÍTIO (BALDE 20 KG)", 1, 1, 2, "UN", 0, 0, "M", true, "A", 10, 1, 5, "Y", 610.00, true},
    {1024, "PAPELÃO HIDRÁULICO 1,5 MM", 1, 3, 2, "M", 3, 0, "M", true, "A", 10, 2, 10, "Z", 48.00, true},
    {1025, "RETENTOR 45 X 62 X 8", 1, 1, 2, "PC", 1, 0, "M", true, "A", 10, 4, 20, "Y", 14.90, false},
    {1026, "VÁLVULA ESFERA 1/2 POL INOX", 1, 3, 2, "PC", 1, 0, "M", true, "A", 10, 2, 8, "Z", 96.00, true},
    {1027, "ENGRENAGEM Z32 MÓDULO 2 (OBSOLETA)", 1, 9, 2, "PC", 1, 0, "M", true, "A", 30, 0, 2, "Z", 530.00, true},
    {1028, "SENSOR INDUTIVO M18", 1, 8, 2, "PC", 1, 0, "M", true, "A", 12, 2, 8, "Y", 198.00, true},
    {1029, "PAPEL TOALHA INTERFOLHADO (FARDO)", 2, 1, 10, "PCT", 1, 0, "M", true, "A", 4, 10, 50, "X", 89.00, true},
    {1030, "NOTEBOOK 14 POL 16 GB", 5, 1, 1, "UN", 2, 1, "M", true, "A", 30, -1, -1, "Z", 4890.00, true},
    {1031, "BOTINA DE SEGURANÇA Nº 42", 3, 1, 11, "PAR", 1, 0, "M", true, "A", 30, 10, 60, "X", 98.00, true},
    {1032, "MANGUEIRA HIDRÁULICA 1/2 POL (METRO)", 1, 4, 2, "M", 1, 0, "M", true, "A", 6, 20, 100, "X", 42.50, true},
};

// Stock rows: material, warehouse, storage location (0 none), minimum, maximum (-1 = use the
// material's), active.
struct StockRow
{
    int material;
    int warehouse;
    int location;
    double minimum;
    double maximum;
    int active;
};

const StockRow stockRows[] = {
    {1001, 1, 1, 5, 20, 1}, {1001, 2, 3, -1, -1, 1}, {1001, 10, 4, 4, 16, 1},
    {1002, 2, 3, -1, -1, 1}, {1002, 1, 1, 2, 6, 1},
    {1003, 2, 0, -1, -1, 1}, {1003, 10, 4, 4, 12, 1},
    {1004, 1, 2, -1, -1, 1}, {1004, 2, 0, 2, 8, 1}, {1004, 10, 0, 2, 8, 0},
    {1005, 2, 0, -1, -1, 1}, {1005, 20, 5, 20, 100, 1},
    {1006, 1, 2, -1, -1, 1}, {1006, 10, 0, 5, 20, 1}, {1006, 20, 0, 4, 12, 1},
    {1007, 1, 2, -1, -1, 1}, {1007, 10, 0, 10, 40, 1}, {1007, 20, 0, 5, 20, 1},
    {1008, 1, 2, -1, -1, 1}, {1008, 10, 0, 5, 30, 1},
    {1009, 1, 1, -1, -1, 1}, {1009, 11, 0, 20, 100, 1},
    {1010, 1, 1, -1, -1, 1}, {1010, 11, 0, 5, 20, 1},
    {1011, 2, 0, -1, -1, 1}, {1012, 2, 0, -1, -1, 1},
    {1013, 1, 2, 2, 10, 1}, {1014, 1, 2, -1, -1, 1}, {1014, 10, 0, 2, 6, 1},
    {1015, 20, 5, -1, -1, 1}, {1015, 21, 0, 100, 600, 1}, {1016, 21, 0, -1, -1, 1},
    {1017, 3, 0, -1, -1, 1}, {1018, 2, 0, -1, -1, 1},
    {1019, 2, 3, -1, -1, 1}, {1020, 2, 0, -1, -1, 1}, {1021, 2, 0, -1, -1, 1},
    {1022, 1, 2, -1, -1, 1}, {1023, 2, 0, -1, -1, 1}, {1024, 2, 0, -1, -1, 1},
    {1025, 2, 3, -1, -1, 1}, {1027, 2, 0, -1, -1, 1}, {1028, 2, 0, -1, -1, 1},
    {1029, 10, 4, -1, -1, 1}, {1030, 1, 2, 1, 4, 1}, {1031, 11, 0, -1, -1, 1},
    {1032, 2, 0, -1, -1, 1}, {1008, 40, 0, 5, 20, 1},
};

const QHash<int, int> warehouseCompany = {
    {1, 1}, {2, 1}, {3, 1}, {4, 1}, {10, 2}, {11, 2}, {20, 3}, {21, 3}, {30, 4}, {40, 5},
};

const QHash<int, QVariant> warehouseCostObject = {
    {1, 104}, {2, 101}, {3, null}, {4, 105}, {10, 107}, {11, null}, {20, 108}, {21, null}, {30, null},
    {40, null},
};

const MaterialRow &material(int code)
{
    for (const MaterialRow &row : materials)
        if (row.code == code)
            return row;
    static const MaterialRow unknown{0, "", 0, 0, 0, "", 0, 0, "M", true, "A", -1, -1, -1, "", 0, false};
    return unknown;
}

// --- the builder -------------------------------------------------------------------------------

class DemoBuilder
{
public:
    DemoBuilder(sqlite3 *db, const QDate &today) : m_db(db), m_today(today), m_random(demoSeed) {}

    void build()
    {
        configuration();
        companies();
        users();
        accounts();
        costObjects();
        employees();
        serviceOrders();
        catalogue();
        warehouses();
        materialRows();
        stockAndMovements();
        purchaseOrders();
        approvalRules();
        requests();
        inconsistencies();
        sequences();
    }

private:
    // A date-time `daysAgo` days before the build date, at hh:mm.
    double at(int daysAgo, int hour = 0, int minute = 0) const
    {
        return double(dayZero.daysTo(m_today) - daysAgo) + (hour * 60 + minute) / minutesPerDay;
    }
    int yearOf(double dayNumber) const { return dayZero.addDays(qint64(std::floor(dayNumber))).year(); }

    void configuration()
    {
        // Unified chart of accounts and write-off in use, so every screen shows its full form;
        // docs/demo.md tells how to switch each setting.
        sqlite::exec(m_db, QStringLiteral(
            "UPDATE DURVO__CONFIG_DURVO SET PLANO_CONTAS_UNIFICADO = 1, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, "
            "UTILIZA_REPLICACAO_DADOS = 0, DATA_SOLICITACAO_COMPRA = 1, UTILIZA_LEAD_TIME = 1, "
            "UTILIZA_GRUPO_CONTAS = 0"));
    }

    void companies()
    {
        using demo::LogoShape;
        Table empresa(m_db, QStringLiteral("DURVO_FIS__EMPRESA"),
                      {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "NOME_FANTASIA", "CNPJ", "CIDADE", "UF", "LOGOTIPO"});
        empresa.add({1, "METALÚRGICA DURVAL LTDA", "METALÚRGICA DURVAL", "12.345.678/0001-90", "SÃO PAULO", "SP",
                     demo::companyLogoBmp(QColor(0xF4, 0xF6, 0xFA), QColor(0x1F, 0x4E, 0x8C), LogoShape::Gear)});
        empresa.add({2, "METALÚRGICA DURVAL LTDA - FILIAL CAMPINAS", "DURVAL CAMPINAS", "12.345.678/0002-71",
                     "CAMPINAS", "SP",
                     demo::companyLogoBmp(QColor(0xF4, 0xF6, 0xFA), QColor(0x2E, 0x7D, 0xB5), LogoShape::Bars)});
        empresa.add({3, "AGROPECUÁRIA BOA VISTA S.A.", "FAZENDA BOA VISTA", "98.765.432/0001-10", "RIO VERDE", "GO",
                     demo::companyLogoBmp(QColor(0xF6, 0xFA, 0xF2), QColor(0x3C, 0x8D, 0x2F), LogoShape::Leaf)});
        empresa.add({4, "TRANSPORTES RIO DAS PEDRAS LTDA", "RIO DAS PEDRAS", "45.678.901/0001-23", "SOROCABA", "SP",
                     demo::companyLogoBmp(QColor(0xFB, 0xF6, 0xEE), QColor(0xC0, 0x6A, 0x12), LogoShape::Truck)});
        // A company without a chart of accounts: no account is allowed there, so a typed account
        // "does not exist" and a stock request gets none.
        empresa.add({5, "DISTRIBUIDORA SERRA AZUL LTDA", "SERRA AZUL", "23.456.789/0001-05", "JUNDIAÍ", "SP",
                     demo::companyLogoBmp(QColor(0xF2, 0xF4, 0xF8), QColor(0x5A, 0x4F, 0x9E), LogoShape::Bars)});

        Table filial(m_db, QStringLiteral("DURVO_FIS__FILIAL"), {"CODIGO_EMPRESA", "CODIGO_EMPRESA_FILIAL"});
        filial.add({1, 2});

        // Approval rules enforced in the head office, off in the farm, unset (read as off) in the
        // branch and the carrier.
        Table parametro(m_db, QStringLiteral("DURVO_MAT__PARAMETRO_MATERIAIS"),
                        {"CODIGO_EMPRESA", "ATIVAR_ALCADAS_COMPRAS"});
        parametro.add({1, 1});
        parametro.add({3, 0});
    }

    void users()
    {
        Table usuario(m_db, QStringLiteral("DURVO__USUARIO"), {"USUARIO", "NOME", "ATIVO"});
        usuario.add({"COMPRADOR", "CARLOS EDUARDO SOUZA", 1});
        usuario.add({"ALMOXARIFE", "MARIA APARECIDA LIMA", 1});
        usuario.add({"GERENTE", "ANA BEATRIZ FERREIRA", 1});
        usuario.add({"CONSULTA", "JOÃO PEDRO SANTOS", 1});
        usuario.add({"TECNICO", "PEDRO HENRIQUE ALVES", 1});
        usuario.add({"VISITANTE", "USUÁRIO VISITANTE (SEM CADASTRO DE FUNCIONÁRIO)", 1});

        Table empresas(m_db, QStringLiteral("DURVO__USUARIO_EMPRESA"), {"USUARIO", "CODIGO_EMPRESA"});
        for (int company : {1, 2, 3, 5})
            empresas.add({"COMPRADOR", company});
        for (int company : {1, 2})
            empresas.add({"ALMOXARIFE", company});
        for (int company : {1, 2, 3, 4})
            empresas.add({"GERENTE", company});
        empresas.add({"CONSULTA", 1});
        empresas.add({"TECNICO", 1});
        empresas.add({"VISITANTE", 1});

        // VISITANTE has no row: the rights read as null.
        Table direitos(m_db, QStringLiteral("DURVO__DIREITO_USUARIO"), {"USUARIO", "NO_INSERT", "NO_UPDATE", "NO_DELETE"});
        direitos.add({"COMPRADOR", 0, 0, 0});
        direitos.add({"ALMOXARIFE", 0, 0, 1});
        direitos.add({"GERENTE", 0, 0, 0});
        direitos.add({"CONSULTA", 1, 1, 1});
        direitos.add({"TECNICO", 0, 0, 0});
    }

    void accounts()
    {
        Table empenho(m_db, QStringLiteral("DURVO_GER__EMPENHO"),
                      {"CODIGO_EMPENHO", "DESCRICAO", "ATIVO", "TIPO_EMPENHO_FINANCEIRO"});
        const struct { int code; const char *name; int active; int financial; } accountRows[] = {
            {1130, "ESTOQUES", 1, 0},
            {1131, "ESTOQUE DE MATÉRIA-PRIMA E INSUMOS", 1, 0},
            {1132, "ESTOQUE DE MATERIAIS DE MANUTENÇÃO", 1, 0},
            {1133, "ESTOQUE DE MATERIAL DE CONSUMO", 1, 0},
            {3000, "DESPESAS OPERACIONAIS", 1, 0},
            {3100, "DESPESAS COM MATERIAIS", 1, 1},
            {3101, "MATERIAL DE MANUTENÇÃO", 1, 1},
            {3102, "MATERIAL DE LIMPEZA E CONSUMO", 1, 1},
            {3103, "MATERIAL DE ESCRITÓRIO", 1, 1},
            {3104, "FERRAMENTAS E UTENSÍLIOS", 1, 1},
            {3105, "EQUIPAMENTOS DE PROTEÇÃO INDIVIDUAL", 1, 1},
            {3106, "SERVIÇOS DE TERCEIROS - MANUTENÇÃO", 1, 1},
            {3107, "COMBUSTÍVEIS E LUBRIFICANTES", 1, 1},
            {3108, "INSUMOS AGRÍCOLAS", 1, 1},
            {3109, "MATERIAL DE INFORMÁTICA", 1, 1},
            {3110, "ALIMENTAÇÃO E COPA", 1, 1},
            {3199, "MATERIAIS DIVERSOS (DESATIVADA)", 0, 1},
            {3200, "PROVISÃO PARA CONTINGÊNCIAS", 1, 0},
        };
        for (const auto &row : accountRows)
            empenho.add({row.code, row.name, row.active, row.financial});

        // The unified chart: the head office's chart (which its branch uses too), the farm's own
        // chart, a one-account chart for the carrier. Synthetic accounts have children.
        Table conta(m_db, QStringLiteral("DURVO_FIS__CONTA_CONTABIL"),
                    {"CODIGO_CONTA_CONTABIL", "CODIGO_EMPRESA", "CONTA", "CLASSIFICACAO", "DESCRICAO",
                     "CODIGO_CONTA_CONTABIL_PAI", "POSSUI_CENTRO_CUSTO"});
        const struct { int code; int company; int account; const char *classification; const char *name; int parent; int costObject; } ledger[] = {
            {100, 1, 3000, "3", "DESPESAS OPERACIONAIS", 0, 0},
            {110, 1, 3100, "3.1", "DESPESAS COM MATERIAIS", 100, 0},
            {111, 1, 3101, "3.1.01", "MATERIAL DE MANUTENÇÃO", 110, 1},
            {112, 1, 3102, "3.1.02", "MATERIAL DE LIMPEZA E CONSUMO", 110, 1},
            {113, 1, 3103, "3.1.03", "MATERIAL DE ESCRITÓRIO", 110, 0},
            {114, 1, 3104, "3.1.04", "FERRAMENTAS E UTENSÍLIOS", 110, 1},
            {115, 1, 3105, "3.1.05", "EQUIPAMENTOS DE PROTEÇÃO INDIVIDUAL", 110, 1},
            {116, 1, 3106, "3.1.06", "SERVIÇOS DE TERCEIROS - MANUTENÇÃO", 110, 1},
            {117, 1, 3107, "3.1.07", "COMBUSTÍVEIS E LUBRIFICANTES", 110, 0},
            {119, 1, 3109, "3.1.09", "MATERIAL DE INFORMÁTICA", 110, 1},
            {120, 1, 3110, "3.1.10", "ALIMENTAÇÃO E COPA", 110, 0},
            {121, 1, 3199, "3.1.99", "MATERIAIS DIVERSOS (DESATIVADA)", 110, 0},
            {122, 1, 3200, "3.2.01", "PROVISÃO PARA CONTINGÊNCIAS", 100, 0},
            {130, 1, 1130, "1.1.3", "ESTOQUES", 0, 0},
            {131, 1, 1131, "1.1.3.01", "ESTOQUE DE MATÉRIA-PRIMA E INSUMOS", 130, 0},
            {132, 1, 1132, "1.1.3.02", "ESTOQUE DE MATERIAIS DE MANUTENÇÃO", 130, 0},
            {133, 1, 1133, "1.1.3.03", "ESTOQUE DE MATERIAL DE CONSUMO", 130, 0},
            {300, 3, 3000, "3", "DESPESAS OPERACIONAIS", 0, 0},
            {301, 3, 3100, "3.1", "DESPESAS COM MATERIAIS", 300, 0},
            {302, 3, 3101, "3.1.01", "MATERIAL DE MANUTENÇÃO", 301, 1},
            {303, 3, 3102, "3.1.02", "MATERIAL DE LIMPEZA E CONSUMO", 301, 0},
            {304, 3, 3108, "3.1.08", "INSUMOS AGRÍCOLAS", 301, 1},
            {305, 3, 3110, "3.1.10", "ALIMENTAÇÃO E COPA", 301, 0},
            {330, 3, 1130, "1.1.3", "ESTOQUES", 0, 0},
            {331, 3, 1131, "1.1.3.01", "ESTOQUE DE MATÉRIA-PRIMA E INSUMOS", 330, 0},
            {333, 3, 1133, "1.1.3.03", "ESTOQUE DE MATERIAL DE CONSUMO", 330, 0},
            {401, 4, 3101, "3.1.01", "MATERIAL DE MANUTENÇÃO", 0, 0},
        };
        for (const auto &row : ledger)
            conta.add({row.code, row.company, row.account, row.classification, row.name,
                       row.parent ? QVariant(row.parent) : null, row.costObject});

        // Apportionment: one cost object fixes it (3.1.02, 3.1.09, farm 3.1.08), several leave a
        // choice among them (3.1.01, 3.1.05), none leaves it free (3.1.04, 3.1.06 has one).
        Table rateio(m_db, QStringLiteral("DURVO_FIS__CONTA_CONTABIL_OBJETO_CUSTO"),
                     {"CODIGO_CONTA_CONTABIL", "CODIGO_OBJETO_CUSTO", "PERCENTUAL_RATEIO"});
        const int apportionment[][2] = {
            {111, 101}, {111, 102}, {111, 107}, {112, 103}, {115, 101}, {115, 102}, {116, 101},
            {119, 109}, {304, 108},
        };
        for (const auto &row : apportionment)
            rateio.add({row[0], row[1], 100});
    }

    void costObjects()
    {
        Table objeto(m_db, QStringLiteral("DURVO_GER__OBJETO_CUSTO"),
                     {"CODIGO_OBJETO_CUSTO", "DESCRICAO", "ATIVO", "CODIGO_EMPRESA"});
        const struct { int code; const char *name; int active; int company; } rows[] = {
            {101, "MANUTENÇÃO INDUSTRIAL", 1, 1},
            {102, "PRODUÇÃO - USINAGEM", 1, 1},
            {103, "ADMINISTRAÇÃO", 1, 1},
            {104, "ALMOXARIFADO CENTRAL", 1, 1},
            {105, "LOGÍSTICA", 1, 1},
            {106, "PROJETOS ESPECIAIS (ENCERRADO)", 0, 1},
            {107, "MANUTENÇÃO - FILIAL CAMPINAS", 1, 2},
            {108, "LAVOURA - SAFRA DE VERÃO", 1, 3},
            {109, "TECNOLOGIA DA INFORMAÇÃO", 1, 1},
        };
        for (const auto &row : rows)
            objeto.add({row.code, row.name, row.active, row.company});
    }

    void employees()
    {
        Table funcionario(m_db, QStringLiteral("DURVO_RH__FUNCIONARIO"),
                          {"CODIGO_FUNCIONARIO", "NOME", "USERNAME", "CODIGO_OBJETO_CUSTO",
                           "ALTERAR_EMPENHO_SOLICIT_COMPRA", "CODIGO_EMPRESA", "CARGO"});
        // User names are stored in mixed case on purpose: the module compares them upper-cased.
        funcionario.add({1, "CARLOS EDUARDO SOUZA", "comprador", 103, 1, 1, "COMPRADOR"});
        funcionario.add({2, "MARIA APARECIDA LIMA", "Almoxarife", 104, 0, 1, "ALMOXARIFE"});
        funcionario.add({3, "ANA BEATRIZ FERREIRA", "GERENTE", 103, 1, 1, "GERENTE DE SUPRIMENTOS"});
        funcionario.add({4, "JOÃO PEDRO SANTOS", "CONSULTA", 103, 0, 1, "ANALISTA DE CONTROLADORIA"});
        funcionario.add({5, "PEDRO HENRIQUE ALVES", "TECNICO", null, 1, 1, "TÉCNICO DE MANUTENÇÃO"});
        funcionario.add({6, "JOSÉ CARLOS OLIVEIRA", null, 101, 0, 1, "MECÂNICO"});
        funcionario.add({7, "FERNANDA COSTA RIBEIRO", null, 107, 0, 2, "SUPERVISORA DE MANUTENÇÃO"});
        funcionario.add({8, "ANTÔNIO MARCOS PEREIRA", null, 108, 0, 3, "GERENTE DA FAZENDA"});
        funcionario.add({9, "LUCIANA MARTINS ROCHA", null, 102, 0, 1, "SUPERVISORA DE PRODUÇÃO"});

        Table permitidos(m_db, QStringLiteral("DURVO_GER__OBJETO_CUSTO_FUNCIONARIO"),
                         {"CODIGO_OBJETO_CUSTO", "CODIGO_FUNCIONARIO"});
        const int rows[][2] = {
            {101, 1}, {102, 1}, {104, 1}, {105, 1}, {106, 1}, {107, 1}, {109, 1},
            {101, 2}, {104, 2},
            {101, 3}, {102, 3}, {104, 3}, {105, 3}, {107, 3}, {108, 3}, {109, 3},
            {101, 5},
        };
        for (const auto &row : rows)
            permitidos.add({row[0], row[1]});
    }

    void serviceOrders()
    {
        Table os(m_db, QStringLiteral("DURVO_MAN__ORDEM_SERVICO"),
                 {"SEQUENCIAL_ORDEM_SERVICO", "CODIGO_EMPRESA", "DATA_ABERTURA", "DESCRICAO_ORDEM_SERVICO",
                  "DATA_PRE_ENCERRAMENTO", "DATA_ENCERRAMENTO"});
        os.add({5001, 1, at(12, 8, 15), "TROCA DE ROLAMENTOS DA PRENSA 03", null, null});
        os.add({5002, 1, at(9, 7, 40), "MANUTENÇÃO PREVENTIVA DO COMPRESSOR DE AR", null, null});
        os.add({5003, 1, at(70, 9, 0), "REFORMA DO TORNO CNC 02", at(40, 17, 0), at(38, 10, 0)});
        os.add({5004, 1, at(25, 14, 0), "AJUSTE DA PONTE ROLANTE", at(3, 16, 30), null});
        os.add({5101, 2, at(15, 10, 0), "REVISÃO DA EMPILHADEIRA 01", null, null});
        os.add({5201, 3, at(20, 6, 30), "REVISÃO DO TRATOR 04", null, null});
    }

    void catalogue()
    {
        Table familia(m_db, QStringLiteral("DURVO_MAT__FAMILIA"), {"CODIGO_FAMILIA", "NOME"});
        const struct { int code; const char *name; } families[] = {
            {1, "MATERIAIS DE MANUTENÇÃO"}, {2, "MATERIAIS DE CONSUMO"}, {3, "EQUIPAMENTOS DE PROTEÇÃO"},
            {4, "FERRAMENTAS"}, {5, "INFORMÁTICA"}, {6, "INSUMOS AGRÍCOLAS"}, {7, "PRODUTOS ACABADOS"},
            {8, "SERVIÇOS"},
        };
        for (const auto &row : families)
            familia.add({row.code, row.name});

        Table grupo(m_db, QStringLiteral("DURVO_MAT__GRUPO"),
                    {"CODIGO_FAMILIA", "CODIGO_GRUPO", "NOME", "ATIVO", "CODIGO_EMPENHO", "CONTA_CONTABIL"});
        const struct { int family; int group; const char *name; int active; int account; int stockAccount; } groups[] = {
            {1, 1, "ROLAMENTOS E LUBRIFICAÇÃO", 1, 3101, 1132},
            {1, 2, "CORREIAS, POLIAS E ACOPLAMENTOS", 1, 3101, 1132},
            {1, 3, "ELEMENTOS DE FIXAÇÃO E VEDAÇÃO", 1, 3101, 1132},
            {1, 4, "MANGUEIRAS E CONEXÕES", 1, 3107, 1132},
            {1, 8, "INSTRUMENTAÇÃO (EM REVISÃO)", 2, 3101, 1132},
            {1, 9, "PEÇAS OBSOLETAS", 0, 3101, 1132},
            {2, 1, "LIMPEZA", 1, 3102, 1133},
            {2, 2, "ESCRITÓRIO", 1, 3103, 1133},
            {2, 3, "COPA E COZINHA", 1, 0, 1133},
            {3, 1, "EPI", 1, 3105, 1133},
            {4, 1, "FERRAMENTAS MANUAIS", 1, 3104, 1132},
            {4, 2, "FERRAMENTAS ELÉTRICAS", 1, 3104, 1132},
            {5, 1, "PERIFÉRICOS E EQUIPAMENTOS", 1, 3109, 1133},
            {5, 2, "SUPRIMENTOS DE IMPRESSÃO", 1, 3103, 1133},
            {6, 1, "FERTILIZANTES", 1, 3108, 1131},
            {6, 2, "SEMENTES", 1, 3108, 1131},
            {7, 1, "PERFIS METÁLICOS", 1, 0, 1131},
            {8, 1, "SERVIÇOS DE MANUTENÇÃO", 1, 3106, 0},
        };
        for (const auto &row : groups)
            grupo.add({row.family, row.group, row.name, row.active, row.account ? QVariant(row.account) : null,
                       row.stockAccount ? QVariant(row.stockAccount) : null});

        // Accounts allowed per group; "copa e cozinha" has none, so any financial account of
        // the company's chart is allowed there. "Mangueiras e conexões" has no row either: its
        // own account (3107) is then the only one allowed, and the material fills it.
        Table goe(m_db, QStringLiteral("DURVO_MAT__GRUPO_OBJETO_EMPENHO"),
                  {"CODIGO_FAMILIA", "CODIGO_GRUPO", "CODIGO_EMPENHO", "CODIGO_OBJETO_CUSTO"});
        const struct { int family; int group; int account; int costObject; } allowed[] = {
            {1, 1, 3101, 0}, {1, 1, 3107, 0}, {1, 2, 3101, 0}, {1, 3, 3101, 0},
            {2, 1, 3102, 0}, {2, 2, 3103, 0}, {3, 1, 3105, 102}, {4, 1, 3104, 0}, {4, 2, 3104, 0},
            {5, 1, 3109, 109}, {5, 2, 3103, 0}, {6, 1, 3108, 108}, {6, 2, 3108, 108}, {8, 1, 3106, 101},
        };
        for (const auto &row : allowed)
            goe.add({row.family, row.group, row.account, row.costObject ? QVariant(row.costObject) : null});

        // Stock accounts per company, used when UTILIZA_GRUPO_CONTAS is 1. The branch (2) has
        // none of its own and takes the head office's.
        Table gcc(m_db, QStringLiteral("DURVO_MAT__GRUPO_CONTA_CONTABIL"),
                  {"CODIGO_FAMILIA", "CODIGO_GRUPO", "CODIGO_EMPRESA", "CONTA_ESTOQUE"});
        const int stockAccounts[][4] = {
            {1, 1, 1, 132}, {1, 2, 1, 132}, {1, 3, 1, 132}, {1, 4, 1, 132}, {2, 1, 1, 133}, {2, 2, 1, 133}, {2, 3, 1, 133},
            {3, 1, 1, 133}, {4, 1, 1, 132}, {4, 2, 1, 132}, {5, 1, 1, 133}, {5, 2, 1, 133}, {7, 1, 1, 131},
            {6, 1, 3, 331}, {6, 2, 3, 331}, {2, 1, 3, 333},
        };
        for (const auto &row : stockAccounts)
            gcc.add({row[0], row[1], row[2], row[3]});

        // Who may request what. COMPRADOR: every group but the electric tools.
        Table gu(m_db, QStringLiteral("DURVO_MAT__GRUPO_USUARIO"),
                 {"USUARIO", "CODIGO_FAMILIA", "CODIGO_GRUPO", "SOLICITA_COMPRA"});
        for (const auto &row : groups) {
            gu.add({"COMPRADOR", row.family, row.group, (row.family == 4 && row.group == 2) ? 0 : 1});
            gu.add({"GERENTE", row.family, row.group, 1});
            if (row.family <= 3)
                gu.add({"ALMOXARIFE", row.family, row.group, 1});
            if (row.family == 1 || row.family == 8)
                gu.add({"TECNICO", row.family, row.group, 1});
            if (row.family == 2)
                gu.add({"VISITANTE", row.family, row.group, 1});
        }

        Table unidade(m_db, QStringLiteral("DURVO_MAT__UNIDADE_MEDIDA"), {"CODIGO_UNIDADE_MEDIDA", "DESCRICAO"});
        const struct { const char *code; const char *name; } units[] = {
            {"UN", "UNIDADE"}, {"PC", "PEÇA"}, {"CX", "CAIXA"}, {"KG", "QUILOGRAMA"}, {"L", "LITRO"},
            {"M", "METRO"}, {"PAR", "PAR"}, {"RL", "ROLO"}, {"SC", "SACO"}, {"H", "HORA"}, {"PCT", "PACOTE"},
        };
        for (const auto &row : units)
            unidade.add({row.code, row.name});

        Table identificacao(m_db, QStringLiteral("DURVO_MAT__IDENTIFICACAO"),
                            {"CODIGO_IDENTIFICACAO", "DESCRICAO", "CONFIRMA", "COMPRA"});
        identificacao.add({1, "COMPRA LIBERADA", 0, 1});
        identificacao.add({2, "COMPRA COM APROVAÇÃO", 1, 1});
        identificacao.add({3, "USO INTERNO - NÃO COMPRÁVEL", 0, 0});
        identificacao.add({4, "PADRÃO (SEM CONFIRMAÇÃO)", null, 1});
    }

    void warehouses()
    {
        Table almoxarifado(m_db, QStringLiteral("DURVO_MAT__ALMOXARIFADO"),
                           {"CODIGO_ALMOXARIFADO", "CODIGO_EMPRESA", "NOME", "CODIGO_OBJETO_CUSTO"});
        const struct { int code; const char *name; } rows[] = {
            {1, "ALMOXARIFADO CENTRAL"}, {2, "ALMOXARIFADO DE MANUTENÇÃO"}, {3, "DEPÓSITO DE PRODUTOS ACABADOS"},
            {4, "ALMOXARIFADO DA OBRA (SEM ESTOQUE)"}, {10, "ALMOXARIFADO FILIAL CAMPINAS"},
            {11, "DEPÓSITO DE EPI CAMPINAS"}, {20, "ALMOXARIFADO DA SEDE"}, {21, "DEPÓSITO DE INSUMOS AGRÍCOLAS"},
            {30, "PÁTIO DE MANUTENÇÃO"}, {40, "ALMOXARIFADO SERRA AZUL"},
        };
        for (const auto &row : rows)
            almoxarifado.add({row.code, warehouseCompany.value(row.code), row.name, warehouseCostObject.value(row.code)});

        Table endereco(m_db, QStringLiteral("DURVO_MAT__ENDERECO_ALMOXARIFADO"),
                       {"ID_ENDERECO_ALMOXARIFADO", "CODIGO_ALMOXARIFADO", "DESCRICAO"});
        endereco.add({1, 1, "CORREDOR A - PRATELEIRA 01"});
        endereco.add({2, 1, "CORREDOR B - PRATELEIRA 03"});
        endereco.add({3, 2, "ARMÁRIO DE ROLAMENTOS"});
        endereco.add({4, 10, "PRATELEIRA 01"});
        endereco.add({5, 20, "GALPÃO 1"});
    }

    void materialRows()
    {
        Table material(m_db, QStringLiteral("DURVO_MAT__MATERIAL"),
                       {"CODIGO_MATERIAL", "NOME", "CODIGO_FAMILIA", "CODIGO_GRUPO", "CODIGO_ALMOXARIFADO",
                        "CODIGO_UNIDADE_MEDIDA", "CODIGO_IDENTIFICACAO", "APLICACAO_DIRETA", "TIPO_MATERIAL",
                        "DATA_VISTO", "SITUACAO", "LEAD_TIME", "ESTOQUE_MINIMO", "ESTOQUE_MAXIMO", "XYZ"});
        Table conversao(m_db, QStringLiteral("DURVO_MAT__CONVERSAO_UNIDADE"),
                        {"CODIGO_MATERIAL", "UNIDADE_MEDIDA_CONVERSAO", "UNIDADE_DEFAULT", "FATOR_CONVERSAO"});
        for (const MaterialRow &row : materials) {
            material.add({row.code, row.name, row.family, row.group, row.warehouse, row.unit,
                          row.identification ? QVariant(row.identification) : null,
                          row.directApplication ? QVariant(1) : QVariant(0), row.kind,
                          row.released ? QVariant(at(400)) : null, row.situation,
                          row.leadTime >= 0 ? QVariant(row.leadTime) : null,
                          row.minimum >= 0 ? QVariant(row.minimum) : null,
                          row.maximum >= 0 ? QVariant(row.maximum) : null, row.xyz});
            conversao.add({row.code, row.unit, row.defaultUnit ? 1 : 0, 1});
        }
        conversao.add({1004, "UN", 0, 100});   // a box holds 100 screws

        // 1019: blocked by its latest history entry. 1021: blocked by situation, but released
        // by its latest history entry, which wins. 1020: no history, blocked by situation.
        Table historico(m_db, QStringLiteral("DURVO_MAT__HISTORICO_BLOQUEIO_MATERIAL"),
                        {"ID_HISTORICO_BLOQUEIO_MATERIAL", "CODIGO_MATERIAL", "TIPO", "DATA", "MOTIVO", "USUARIO"});
        historico.add({1, 1019, "D", at(300, 9, 0), "CADASTRO LIBERADO", "GERENTE"});
        historico.add({2, 1019, "B", at(20, 15, 10), "FORNECEDOR DESCONTINUOU O ITEM", "GERENTE"});
        historico.add({3, 1021, "B", at(120, 11, 0), "AGUARDANDO HOMOLOGAÇÃO", "GERENTE"});
        historico.add({4, 1021, "D", at(30, 16, 45), "HOMOLOGADO PELA ENGENHARIA", "GERENTE"});
    }

    void stockAndMovements()
    {
        Table estoque(m_db, QStringLiteral("DURVO_MAT__ESTOQUE"),
                      {"CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "ID_ENDERECO_ALMOXARIFADO", "ESTOQUE_MINIMO",
                       "ESTOQUE_MAXIMO", "ATIVO"});
        Table movimento(m_db, QStringLiteral("DURVO_MAT__MOVIMENTO_ESTOQUE"),
                        {"ID_MOVIMENTO_ESTOQUE", "CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "CODIGO_EMPRESA", "DATA",
                         "TIPO_MOVIMENTO", "QUANTIDADE", "VALOR_UNITARIO", "DOCUMENTO"});
        constexpr int historyDays = 180;
        qint64 id = 0;
        for (const StockRow &row : stockRows) {
            estoque.add({row.material, row.warehouse, row.location ? QVariant(row.location) : null,
                         row.minimum >= 0 ? QVariant(row.minimum) : null,
                         row.maximum >= 0 ? QVariant(row.maximum) : null, row.active});
            const MaterialRow &m = material(row.material);
            if (QByteArray(m.kind) == "S")
                continue;   // services are not kept in stock
            const int company = warehouseCompany.value(row.warehouse);
            const double maximum = row.maximum >= 0 ? row.maximum : (m.maximum > 0 ? m.maximum : 10);
            const double minimum = row.minimum >= 0 ? row.minimum : (m.minimum >= 0 ? m.minimum : 2);
            double balance = std::ceil(maximum * 0.8);
            movimento.add({++id, row.material, row.warehouse, company, at(historyDays, 8, 0), "E", balance,
                           m.price, "SALDO INICIAL"});
            m_entries.append({row.material, company, at(historyDays, 8, 0), balance, m.price, false});
            // Issues every few days, a replenishment when the balance falls under the minimum.
            for (int daysAgo = historyDays - 3; daysAgo >= 0; daysAgo -= 2 + int(m_random.bounded(5))) {
                const double issue = std::max(1.0, std::round(maximum / (6 + m_random.bounded(6))));
                const int hour = 8 + int(m_random.bounded(9));
                if (daysAgo == 0 && m_today >= QDate::currentDate() && hour >= QTime::currentTime().hour())
                    continue;   // nothing in the future
                if (balance >= issue) {
                    balance -= issue;
                    movimento.add({++id, row.material, row.warehouse, company, at(daysAgo, hour, 10), "S", issue,
                                   null, QStringLiteral("REQ-%1").arg(id)});
                }
                if (balance < minimum && daysAgo > 2) {
                    const double quantity = std::ceil(maximum - balance);
                    const double price = std::round(m.price * (0.9 + m_random.bounded(0.25)) * 100) / 100;
                    balance += quantity;
                    movimento.add({++id, row.material, row.warehouse, company, at(daysAgo - 1, 14, 0), "E", quantity,
                                   price, QStringLiteral("NF %1").arg(40000 + id)});
                    m_entries.append({row.material, company, at(daysAgo - 1, 14, 0), quantity, price, true});
                }
            }
        }
    }

    void purchaseOrders()
    {
        Table ordem(m_db, QStringLiteral("DURVO_MAT__ORDEM_COMPRA"),
                    {"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "CODIGO_EMPRESA", "DATA_EMISSAO", "FORNECEDOR", "SITUACAO"});
        Table item(m_db, QStringLiteral("DURVO_MAT__ITEM_ORDEM_COMPRA"),
                   {"ID_ITEM_COMPRA", "ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "CODIGO_MATERIAL", "QUANTIDADE",
                    "QUANTIDADE_RECEBIDA", "VALOR_UNITARIO"});
        const char *suppliers[] = {"ROLAMENTOS PAULISTA LTDA", "DISTRIBUIDORA INDUSTRIAL CENTRO-OESTE",
                                   "CASA DAS FERRAMENTAS LTDA", "PAPELARIA E LIMPEZA BOM PREÇO", "AGRO INSUMOS DO CERRADO"};
        int number = 1000;
        // Every replenishment was bought with an order, received in full, a few days earlier.
        for (const Entry &entry : std::as_const(m_entries)) {
            if (!entry.bought)
                continue;
            const double issued = entry.date - 4 - m_random.bounded(4);
            const int year = yearOf(issued);
            ordem.add({year, ++number, entry.company, issued, suppliers[number % 5], "F"});
            item.add({++m_itemId, year, number, entry.material, entry.quantity, entry.quantity, entry.price});
        }

        // Open orders still to be received (quantity on open orders) and a cancelled one whose
        // price is not a purchase price.
        const struct { int material; int company; int daysAgo; double quantity; double received; double price; const char *state; } open[] = {
            {1001, 1, 6, 40, 10, 27.50, "A"}, {1002, 1, 9, 6, 0, 405.00, "A"}, {1009, 1, 4, 100, 40, 12.10, "A"},
            {1009, 2, 3, 60, 0, 12.30, "A"}, {1015, 3, 12, 300, 100, 171.00, "A"}, {1001, 1, 2, 25, 0, 99.00, "C"},
        };
        for (const auto &row : open) {
            const double issued = at(row.daysAgo, 10, 0);
            const int year = yearOf(issued);
            ordem.add({year, ++number, row.company, issued, suppliers[number % 5], row.state});
            item.add({++m_itemId, year, number, row.material, row.quantity, row.received, row.price});
        }
        m_orderNumber = number;
    }

    void approvalRules()
    {
        Table wf(m_db, QStringLiteral("DURVO_GER__ALCADA_WF"), {"ID_ALCADA_WF", "CODIGO_EMPRESA", "DESCRICAO"});
        wf.add({1, 1, "ALÇADAS DE COMPRAS - MATRIZ"});
        wf.add({2, 3, "ALÇADAS DE COMPRAS - FAZENDA"});

        const QString supervisor = QStringLiteral("SUPERVISOR MANUTENÇÃO");
        const QString manager = QStringLiteral("GERENTE INDUSTRIAL");
        const QString director = QStringLiteral("DIRETOR");
        constexpr double noLimit = 999999999;

        // Cost objects: 101, 102 and 107 share fixed levels; 103 has other fixed levels; 104 and
        // 109 go by value with different steps; 105 and 106 have no rule.
        Table custo(m_db, QStringLiteral("DURVO_GER__ALCADA_WF_CUSTO"),
                    {"ID_ALCADA_WF_CUSTO", "ID_ALCADA_WF", "CODIGO_OBJETO_CUSTO", "ALCADA_VALOR",
                     "NIVEL_1", "NIVEL_2", "NIVEL_3", "NIVEL_4"});
        custo.add({1, 1, 101, 0, supervisor, manager, null, null});
        custo.add({2, 1, 102, 0, supervisor, manager, null, null});
        custo.add({3, 1, 103, 0, "GERENTE ADMINISTRATIVO", director, null, null});
        custo.add({4, 1, 104, 1, null, null, null, null});
        custo.add({5, 1, 109, 1, null, null, null, null});
        custo.add({6, 1, 107, 0, supervisor, manager, null, null});
        custo.add({7, 2, 108, 0, "GERENTE DA FAZENDA", null, null, null});
        Table custoValor(m_db, QStringLiteral("DURVO_GER__ALCADA_WF_CUSTO_VALOR"),
                         {"ID_ALCADA_WF_CUSTO", "ALCADA_VALOR", "NIVEL_1", "NIVEL_2", "NIVEL_3", "NIVEL_4"});
        custoValor.add({4, 1000, "SUPERVISOR ALMOXARIFADO", null, null, null});
        custoValor.add({4, 10000, "SUPERVISOR ALMOXARIFADO", manager, null, null});
        custoValor.add({4, noLimit, "SUPERVISOR ALMOXARIFADO", manager, director, null});
        custoValor.add({5, 2000, "COORDENADOR TI", null, null, null});
        custoValor.add({5, noLimit, "COORDENADOR TI", director, null, null});

        // Families and groups: maintenance, tools, services and products share levels; consumption
        // groups have their own; EPI and IT go by value; printing supplies have no rule.
        Table grupo(m_db, QStringLiteral("DURVO_GER__ALCADA_WF_GRUPO"),
                    {"ID_ALCADA_WF_GRUPO", "ID_ALCADA_WF", "CODIGO_FAMILIA", "CODIGO_GRUPO", "ALCADA_VALOR",
                     "NIVEL_1", "NIVEL_2", "NIVEL_3", "NIVEL_4"});
        const struct { int id; int family; int group; int byValue; const char *level1; const char *level2; } rules[] = {
            {1, 1, 1, 0, "SUPERVISOR MANUTENÇÃO", "GERENTE INDUSTRIAL"},
            {2, 1, 2, 0, "SUPERVISOR MANUTENÇÃO", "GERENTE INDUSTRIAL"},
            {3, 1, 3, 0, "SUPERVISOR MANUTENÇÃO", "GERENTE INDUSTRIAL"},
            {4, 2, 1, 0, "SUPERVISOR ADMINISTRATIVO", nullptr},
            {5, 2, 2, 0, "SUPERVISOR ADMINISTRATIVO", nullptr},
            {6, 2, 3, 0, "SUPERVISOR ADMINISTRATIVO", nullptr},
            {7, 3, 1, 1, nullptr, nullptr},
            {8, 4, 1, 0, "SUPERVISOR MANUTENÇÃO", "GERENTE INDUSTRIAL"},
            {9, 4, 2, 0, "SUPERVISOR MANUTENÇÃO", "GERENTE INDUSTRIAL"},
            {10, 5, 1, 1, nullptr, nullptr},
            {11, 8, 1, 0, "SUPERVISOR MANUTENÇÃO", "GERENTE INDUSTRIAL"},
            {12, 7, 1, 0, "SUPERVISOR MANUTENÇÃO", "GERENTE INDUSTRIAL"},
            {13, 1, 8, 0, "SUPERVISOR MANUTENÇÃO", "GERENTE INDUSTRIAL"},
            {14, 1, 4, 0, "SUPERVISOR MANUTENÇÃO", "GERENTE INDUSTRIAL"},
        };
        auto text = [](const char *value) { return value ? QVariant(QString::fromUtf8(value)) : null; };
        for (const auto &row : rules)
            grupo.add({row.id, 1, row.family, row.group, row.byValue, text(row.level1), text(row.level2), null, null});
        grupo.add({20, 2, 6, 1, 0, "GERENTE DA FAZENDA", null, null, null});
        grupo.add({21, 2, 6, 2, 0, "GERENTE DA FAZENDA", null, null, null});
        Table grupoValor(m_db, QStringLiteral("DURVO_GER__ALCADA_WF_GRUPO_VALOR"),
                         {"ID_ALCADA_WF_GRUPO", "ALCADA_VALOR", "NIVEL_1", "NIVEL_2", "NIVEL_3", "NIVEL_4"});
        grupoValor.add({7, 500, "TÉCNICO DE SEGURANÇA", null, null, null});
        grupoValor.add({7, noLimit, "TÉCNICO DE SEGURANÇA", manager, null, null});
        grupoValor.add({10, 2000, "COORDENADOR TI", null, null, null});
        grupoValor.add({10, noLimit, "COORDENADOR TI", director, null, null});
    }

    // --- requests ------------------------------------------------------------------------------

    enum class Situation { Awaiting, Approved, Rejected, InPurchasing, Bought, WrittenOff, NoState };

    struct Batch
    {
        int company;
        int daysAgo;
        const char *description;
        int type;
        int warehouse;
        int employee;
        int serviceOrder;      // 0 = none
        int priority;
        const char *internalUse;
        bool closed;
    };

    struct Item
    {
        int material;
        double quantity;
        Situation situation;
        const char *brand = nullptr;
        const char *note = nullptr;
        int costObject = 0;    // direct application: the request's cost object
        int account = 0;       // direct application: the request's account
    };

    struct Single
    {
        int company;
        int daysAgo;
        const char *origin;
        int type;
        int warehouse;
        int employee;
        Item item;
        int serviceOrder = 0;
    };

    void requests()
    {
        m_batch = std::make_unique<Table>(m_db, QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE"), QStringList{
            "ID_SOLICITACAO_LOTE", "CODIGO_EMPRESA", "DATA_SOLICITACAO", "DESCRICAO", "DATA_CRIACAO",
            "USUARIO_CRIACAO", "ORIGEM", "TIPO", "CODIGO_ALMOXARIFADO", "CODIGO_FUNCIONARIO",
            "SEQUENCIAL_ORDEM_SERVICO", "PRIORIDADE", "USO_INTERNO", "DATA_FECHAMENTO", "USUARIO_FECHAMENTO",
            "RELATORIO_APROVACAO"});
        m_request = std::make_unique<Table>(m_db, QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"), QStringList{
            "ANO_SOLICITACAO", "NUMERO_SOLICITACAO", "ID_SOLICITACAO_LOTE", "ORIGEM", "CODIGO_EMPRESA", "DATA",
            "TIPO", "FORMA", "CODIGO_MATERIAL", "QUANTIDADE", "CODIGO_UNIDADE_MEDIDA", "MARCA", "OBSERVACAO",
            "USO_INTERNO", "PREVISAO_ENTREGA", "PRIORIDADE", "CODIGO_FUNCIONARIO", "CODIGO_ALMOXARIFADO",
            "SEQUENCIAL_ORDEM_SERVICO", "CODIGO_OBJETO_CUSTO_ORCAMENTO", "CODIGO_OBJETO_CUSTO", "CODIGO_EMPENHO",
            "APROVADO", "DATA_APROVACAO", "AUTORIZANTE", "CODIGO_USUARIO", "ANO_PROCESSO", "NUMERO_PROCESSO",
            "DATA_BAIXA", "ID_ITEM_COMPRA"});
        m_order = std::make_unique<Table>(m_db, QStringLiteral("DURVO_MAT__ORDEM_COMPRA"), QStringList{
            "ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "CODIGO_EMPRESA", "DATA_EMISSAO", "FORNECEDOR", "SITUACAO"});
        m_orderItem = std::make_unique<Table>(m_db, QStringLiteral("DURVO_MAT__ITEM_ORDEM_COMPRA"), QStringList{
            "ID_ITEM_COMPRA", "ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "CODIGO_MATERIAL", "QUANTIDADE",
            "QUANTIDADE_RECEBIDA", "VALOR_UNITARIO"});
        Table anexo(m_db, QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS"), {
            "ID_SOLICITACAO_COMPRA_ANEXOS", "ANO_SOLICITACAO", "NUMERO_SOLICITACAO", "NOME_ARQUIVO", "OBSERVACAO",
            "ANEXO", "ENVIAR_FORNECEDOR", "USUARIO", "DATA"});

        using S = Situation;
        // Batches in every situation; docs/demo.md walks through them.
        const auto b1 = addBatch({1, 2, "ROLAMENTOS PARA A PRENSA 03", 1, 2, 6, 0, 0, "PARADA PROGRAMADA DA PRENSA 03", false},
                                 {{1001, 8, S::Awaiting, "SKF", "ENTREGAR NO ALMOXARIFADO DE MANUTENÇÃO"},
                                  {1002, 4, S::Awaiting, "FAG"}, {1003, 6, S::Awaiting}});
        addBatch({1, 5, "MATERIAL DE LIMPEZA DO MÊS", 1, 1, 2, 0, 0, nullptr, true},
                 {{1006, 20, S::Approved, "YPÊ"}, {1008, 30, S::Approved}});
        addBatch({1, 7, "EPI PARA NOVOS COLABORADORES", 1, 1, 9, 0, 0, "ADMISSÕES DO MÊS", true},
                 {{1009, 50, S::Rejected}, {1010, 10, S::Rejected}});
        addBatch({1, 10, "FERRAMENTAS DA OFICINA MECÂNICA", 1, 2, 6, 0, 0, nullptr, true},
                 {{1011, 5, S::InPurchasing, "GEDORE"}, {1004, 4, S::InPurchasing}});
        addBatch({1, 14, "REPOSIÇÃO DE CORREIAS E ÓLEO", 1, 2, 2, 0, 0, nullptr, true},
                 {{1003, 12, S::Bought}, {1005, 100, S::Bought, "LUBRAX"}});
        addBatch({1, 18, "SUPRIMENTOS DE INFORMÁTICA", 1, 1, 1, 0, 0, nullptr, true},
                 {{1014, 4, S::WrittenOff}, {1007, 40, S::WrittenOff}});
        addBatch({1, 1, "MATERIAL DE ESCRITÓRIO DA DIRETORIA", 1, 1, 1, 0, 0, nullptr, false}, {});
        addBatch({1, 3, "CORREIAS DA LINHA 2", 1, 2, 6, 0, 0, nullptr, false}, {{1003, 4, S::NoState}});
        addBatch({1, 8, "MANUTENÇÃO PREVENTIVA DO COMPRESSOR", 2, 2, 6, 5002, 1, "URGENTE - COMPRESSOR PARADO", true},
                 {{1001, 2, S::Awaiting, nullptr, nullptr, 101, 3101},
                  {1018, 6, S::Approved, nullptr, "USINAGEM DO EIXO DO PISTÃO", 101, 3106}});
        addBatch({1, 4, "NOTEBOOKS PARA O SETOR DE TI", 2, 1, 1, 0, 0, nullptr, false},
                 {{1030, 2, S::Awaiting, nullptr, "CONFIGURAÇÃO PADRÃO DA EMPRESA", 109, 3109},
                  {1013, 5, S::Awaiting, nullptr, nullptr, 109, 3109}});
        addBatch({1, 12, "LUBRIFICANTES PARA A MANUTENÇÃO", 1, 2, 2, 0, 0, nullptr, true},
                 {{1005, 60, S::Awaiting}});
        addBatch({2, 6, "EPI - FILIAL CAMPINAS", 1, 11, 7, 0, 0, nullptr, false},
                 {{1031, 20, S::Awaiting}, {1009, 40, S::Awaiting}});
        addBatch({3, 9, "INSUMOS PARA O PLANTIO DA SAFRA", 1, 21, 8, 0, 1, "PLANTIO INICIA NA PRÓXIMA SEMANA", true},
                 {{1016, 100, S::Approved}, {1015, 200, S::Approved}});
        addBatch({1, 45, "COMPRAS DO MÊS ANTERIOR", 1, 2, 6, 0, 0, nullptr, true},
                 {{1001, 15, S::Bought}, {1004, 3, S::Bought}});

        // Single requests (no batch), from the purchase console ("C") and standard ("P").
        addSingle({1, 1, "P", 1, 1, 2, {1004, 10, S::Awaiting}});
        addSingle({1, 3, "C", 1, 1, 4, {1007, 50, S::Approved}});
        addSingle({1, 6, "P", 2, 2, 6, {1012, 1, S::Rejected, "BOSCH", nullptr, 101, 3104}});
        addSingle({1, 11, "C", 1, 2, 2, {1002, 2, S::InPurchasing}});
        addSingle({1, 13, "P", 1, 2, 6, {1001, 12, S::Bought}});
        addSingle({1, 16, "P", 1, 1, 2, {1006, 10, S::WrittenOff}});
        addSingle({1, 2, "P", 1, 1, 2, {1008, 5, S::NoState}});
        addSingle({1, 4, "C", 1, 99, 99, {9999, 3, S::Awaiting, nullptr, "MATERIAL EXCLUÍDO DO CADASTRO"}});
        addSingle({2, 5, "C", 1, 10, 7, {1029, 24, S::Awaiting}});
        addSingle({3, 20, "P", 1, 20, 8, {1015, 80, S::Approved}});
        const Key withFiles = addSingle({1, 8, "P", 1, 1, 2, {1010, 4, S::Awaiting, "3M", "MODELO COM JUGULAR"}});
        addSingle({1, 50, "P", 1, 1, 2, {1007, 30, S::Approved}});
        // A process number of 0 is no purchase process: material and quantity stay editable.
        const Key processZero = addSingle({1, 2, "P", 1, 2, 6, {1005, 8, S::Awaiting}});
        Statement noProcess(m_db, QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_COMPRA SET NUMERO_PROCESSO = 0 "
                                                 "WHERE ANO_SOLICITACAO = ?1 AND NUMERO_SOLICITACAO = ?2"));
        noProcess.bind(1, processZero.year).bind(2, processZero.number).run();
        // The company without a chart of accounts: a direct-application request (any typed
        // account "does not exist") and a stock request (no account is allowed).
        addSingle({5, 3, "P", 2, 40, 1, {1008, 12, S::Awaiting, nullptr, "CAFÉ PARA A RECEPÇÃO"}});
        addSingle({5, 3, "P", 1, 40, 1, {1008, 6, S::Awaiting}});

        // Requests entered before their material's records changed, which the checks on save now
        // refuse when they are changed: a group with ATIVO 2 (stops at the second group test with
        // UTILIZA_BAIXA_SOLICIT_COMPRA = 0) and a material without any stock row (the warehouse
        // test, or the stock-row test with that setting 0).
        addBatch({1, 1, "ITENS COM CADASTRO ALTERADO", 1, 2, 6, 0, 0, nullptr, false},
                 {{1028, 3, S::Awaiting}, {1026, 5, S::Awaiting}});

        // Attachments: a technical data sheet and a photo on one request, a drawing on a batch request.
        int attachment = 0;
        anexo.add({++attachment, withFiles.year, withFiles.number, "especificacao_capacete.txt",
                   "ESPECIFICAÇÃO TÉCNICA",
                   QStringLiteral("Capacete de segurança classe B, com jugular e carneira ajustável.\n"
                                  "Certificado de aprovação (CA) válido.\n").toUtf8(),
                   1, "COMPRADOR", std::floor(at(8))});
        anexo.add({++attachment, withFiles.year, withFiles.number, "foto_capacete.bmp", "FOTO DO MODELO ATUAL",
                   demo::photoBmp(QColor(0xF2, 0xC1, 0x1C)), 0, "ALMOXARIFE", std::floor(at(7))});
        anexo.add({++attachment, b1.year, b1.number, "desenho_mancal_prensa03.txt", "DESENHO DE REFERÊNCIA",
                   QStringLiteral("Prensa 03 - conjunto do mancal dianteiro\nRolamento 6205 2RS (2 peças)\n").toUtf8(),
                   1, "COMPRADOR", std::floor(at(2))});
        m_attachments = attachment;
    }

    struct Key { int year; int number; };

    Key addBatch(const Batch &batch, const QList<Item> &items)
    {
        const int id = ++m_batchId;
        const double date = at(batch.daysAgo);
        const double created = at(batch.daysAgo, 8 + id % 8, 5 * (id % 12));
        QVariant closedAt, closedBy, report;
        if (batch.closed) {
            closedAt = created + 0.25;
            closedBy = QStringLiteral("COMPRADOR");
            report = demo::simplePdf({QStringLiteral("Solicitação de Compra"),
                                      QStringLiteral("Lote %1 - %2").arg(id).arg(QString::fromUtf8(batch.description)),
                                      QStringLiteral("Relatório de fechamento (dados de demonstração)")});
        }
        m_batch->add({id, batch.company, date, batch.description, created, "COMPRADOR", "L", batch.type,
                      batch.warehouse, batch.employee, batch.serviceOrder ? QVariant(batch.serviceOrder) : null,
                      batch.priority, batch.internalUse ? QVariant(QString::fromUtf8(batch.internalUse)) : null,
                      closedAt, closedBy, report});
        Key first{0, 0};
        for (const Item &item : items) {
            const Key key = addRequest(batch.company, date, id, "L", batch.type, batch.warehouse, batch.employee,
                                       batch.serviceOrder, batch.priority, batch.internalUse, item);
            if (first.number == 0)
                first = key;
        }
        return first;
    }

    Key addSingle(const Single &single)
    {
        return addRequest(single.company, at(single.daysAgo, 9, 30), 0, single.origin, single.type, single.warehouse,
                          single.employee, single.serviceOrder, 0, nullptr, single.item);
    }

    Key addRequest(int company, double date, int batchId, const char *origin, int type, int warehouse, int employee,
                   int serviceOrder, int priority, const char *internalUse, const Item &item)
    {
        const MaterialRow &m = material(item.material);
        const Key key{yearOf(date), ++m_requestNumber};
        // Stock requests: the group's stock account and the warehouse's cost object;
        // direct application: what the item names.
        QVariant costObject, account;
        if (type == 1) {
            costObject = warehouseCostObject.value(warehouse);
            account = stockAccountOf(m.family, m.group);
        } else {
            costObject = item.costObject ? QVariant(item.costObject) : null;
            account = item.account ? QVariant(item.account) : null;
        }
        const double approvedAt = std::floor(date) + 1 + 10.5 / 24;
        QVariant approved, approvalDate, approver, processYear, process, writtenOff, purchaseItem;
        switch (item.situation) {
        case Situation::Awaiting:
            approved = QStringLiteral("P");
            break;
        case Situation::Approved:
            approved = QStringLiteral("S");
            approvalDate = approvedAt;
            approver = QStringLiteral("GERENTE");
            break;
        case Situation::Rejected:
            approved = QStringLiteral("N");
            approvalDate = approvedAt;
            approver = QStringLiteral("GERENTE");
            break;
        case Situation::InPurchasing:
            approved = QStringLiteral("S");
            approvalDate = approvedAt;
            approver = QStringLiteral("GERENTE");
            processYear = yearOf(date);
            process = ++m_processWithoutOrder;
            break;
        case Situation::Bought: {
            approved = QStringLiteral("S");
            approvalDate = approvedAt;
            approver = QStringLiteral("GERENTE");
            // The purchase process became an order with the same year and number.
            const double issued = std::floor(date) + 3;
            const int year = yearOf(issued);
            const int number = ++m_orderNumber;
            m_order->add({year, number, company, issued, "ROLAMENTOS PAULISTA LTDA", "A"});
            m_orderItem->add({++m_itemId, year, number, item.material, item.quantity, 0, m.price});
            processYear = year;
            process = number;
            purchaseItem = m_itemId;
            break;
        }
        case Situation::WrittenOff:
            approved = QStringLiteral("S");
            approvalDate = approvedAt;
            approver = QStringLiteral("GERENTE");
            writtenOff = std::floor(date) + 2;
            break;
        case Situation::NoState:
            break;
        }
        const double delivery = std::floor(date) + (m.leadTime > 0 ? m.leadTime : 7);
        m_request->add({key.year, key.number, batchId ? QVariant(batchId) : null, origin, company, date, type,
                        batchId ? QVariant(1) : null, item.material, item.quantity,
                        item.material == material(item.material).code ? QVariant(m.unit) : QVariant("UN"),
                        item.brand ? QVariant(QString::fromUtf8(item.brand)) : null,
                        item.note ? QVariant(QString::fromUtf8(item.note)) : null,
                        internalUse ? QVariant(QString::fromUtf8(internalUse)) : null, delivery, priority, employee,
                        warehouse, serviceOrder ? QVariant(serviceOrder) : null, costObject, costObject, account,
                        approved, approvalDate, approver, null, processYear, process, writtenOff, purchaseItem});
        return key;
    }

    static QVariant stockAccountOf(int family, int group)
    {
        if (family == 1 || family == 4)
            return 1132;
        if (family == 6 || family == 7)
            return 1131;
        if (family == 8)
            return null;
        return 1133;
    }

    void inconsistencies()
    {
        // Accounting postings of COMPRADOR that failed; the error dialog lists them on a
        // "CTB_ONLINE" error.
        Table pendente(m_db, QStringLiteral("DURVO_FIS__INCONSISTENCIA_PENDENTE"),
                       {"ID_INCONSISTENCIA_PENDENTE", "USUARIO", "CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE",
                        "DOCUMENTO", "DESCRICAO_ERRO"});
        // The first description is longer than the list's 250 characters: the list cuts it, the
        // report prints it whole over several lines.
        pendente.add({1, "COMPRADOR", 1, std::floor(at(1)), "2024/000123", "NFE", "000045871",
                      "Conta contábil 3.1.04 exige objeto de custo e nenhum foi informado no rateio do item 2. "
                      "O lançamento de entrada da nota fiscal nº 45871 do fornecedor ROLAMENTOS PAULISTA LTDA "
                      "não foi gerado: informe o objeto de custo no rateio do item, confira se a conta aceita "
                      "lançamentos na data de entrada e processe a contabilização novamente. Enquanto isso, o "
                      "documento permanece sem lançamento no razão e fica fora do balancete do período."});
        pendente.add({2, "COMPRADOR", 1, std::floor(at(0)), "2024/000131", "NFE", "000045902",
                      "Conta contábil 1.1.3.02 não encontrada no plano de contas da empresa 1."});
        pendente.add({3, "GERENTE", 3, std::floor(at(2)), "2024/000077", "CTE", "000001204",
                      "Período contábil fechado para a data de lançamento."});
    }

    void sequences()
    {
        Statement set(m_db, QStringLiteral("UPDATE DBE_SEQUENCES SET LAST_VALUE = ?2 WHERE NAME = ?1"));
        set.bind(1, QStringLiteral("DURVO_MAT.SQ_SOLICITACAO_LOTE")).bind(2, m_batchId).run();
        set.bind(1, QStringLiteral("DURVO_MAT.SQ_SOLICITACAO_COMPRA")).bind(2, m_requestNumber).run();
        set.bind(1, QStringLiteral("DURVO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS")).bind(2, m_attachments).run();
    }

    struct Entry
    {
        int material;
        int company;
        double date;
        double quantity;
        double price;
        bool bought;
    };

    sqlite3 *m_db;
    QDate m_today;
    QRandomGenerator m_random;
    QList<Entry> m_entries;
    std::unique_ptr<Table> m_batch, m_request, m_order, m_orderItem;
    int m_batchId = 0;
    int m_requestNumber = 0;
    int m_orderNumber = 0;
    int m_processWithoutOrder = 9000;
    int m_attachments = 0;
    qint64 m_itemId = 0;
};

} // namespace

void fillDemo(sqlite3 *db, const QDate &today)
{
    sqlite::Transaction transaction(db);
    DemoBuilder(db, today).build();
    transaction.commit();
}

} // namespace devdb
