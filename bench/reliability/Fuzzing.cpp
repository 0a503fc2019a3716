// Generated values in the inputs that reach SQL: the statement texts must not change with the
// value, and stored texts read back byte for byte.

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QTimer>

#include "bench/reliability/Parts.h"
#include "bench/reliability/Scene.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/TestHooks.h"
#include "engine/UpdateSql.h"
#include "framework/DetailSave.h"
#include "framework/FilterCriteria.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "purchase/SolicitacaoCompraLoteSql.h"

namespace reliability {

namespace {

constexpr int LongText = 4000;

// Values an attacker or a careless paste would type: SQL's special characters and words,
// Unicode of every width, control characters, very long texts, numbers at the limits.
class ValueGenerator
{
public:
    explicit ValueGenerator(quint32 seed) : m_random(seed) {}

    QString next()
    {
        static const QStringList fixed = {
            QStringLiteral("'"), QStringLiteral("''"), QStringLiteral("\""), QStringLiteral("%"), QStringLiteral("_"),
            QStringLiteral("--"), QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral(";"), QStringLiteral("\\"),
            QStringLiteral("' OR '1'='1"), QStringLiteral("'); DROP TABLE DURVO_MAT.SOLICITACAO_LOTE; --"),
            QStringLiteral("1; DELETE FROM DUAL"), QStringLiteral(":OLD_ID_SOLICITACAO_LOTE"), QStringLiteral("?1"),
            QStringLiteral("ação ÇÃO ñ ü"), QStringLiteral("日本語テキスト"), QStringLiteral("😀🚀"), QStringLiteral("עברית"),
            QStringLiteral("e\u0301"), QStringLiteral("\u200B"), QStringLiteral("\t\r\n"), QString(QChar(0x7f)),
            QStringLiteral("1.7976931348623157e308"), QStringLiteral("-1.7976931348623157e308"), QStringLiteral("9007199254740993"),
            QStringLiteral("9223372036854775808"), QStringLiteral("-0"), QStringLiteral("NaN"), QStringLiteral("1e999"),
            QStringLiteral("0x10"), QStringLiteral(" 12 "), QStringLiteral("1,5"), QStringLiteral("-1"), QStringLiteral("31/02/2026"),
            QStringLiteral("00/00/0000"), QStringLiteral("NULL"), QString()};
        const int kind = m_random.bounded(10);
        if (kind < 3)
            return fixed.at(m_random.bounded(fixed.size()));
        if (kind == 3)
            return text(LongText);
        return text(m_random.bounded(1, 40));
    }

private:
    QString text(int length)
    {
        static const QString pieces[] = {QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("--"),
                                         QStringLiteral("/*"), QStringLiteral(";"), QStringLiteral("\""), QStringLiteral("ç"),
                                         QStringLiteral("€"), QStringLiteral("😀"), QStringLiteral(" "), QStringLiteral("A"),
                                         QStringLiteral("z"), QStringLiteral("9")};
        QString s;
        while (s.size() < length) {
            const int pick = m_random.bounded(20);
            if (pick < 14)
                s += pieces[pick];
            else if (pick < 16)
                s += QChar(char16_t(m_random.bounded(1, 32)));     // control characters
            else
                s += QChar(char16_t(m_random.bounded(0x20, 0xD7FF)));
        }
        // A surrogate pair is never cut in half.
        if (s.size() > length && s.at(length - 1).isHighSurrogate())
            --length;
        return s.left(length);
    }

    QRandomGenerator m_random;
};

// "DENTRO" binds one parameter per item of its list: the number of placeholders follows the
// value, their text does not.
QStringList normalized(QStringList log)
{
    static const QRegularExpression item(QStringLiteral(":CRITERIO_(\\d+)_\\d+(, :CRITERIO_\\1_\\d+)*"));
    for (QString &text : log)
        text.replace(item, QStringLiteral(":CRITERIO_\\1_n"));
    return log;
}

// The module's lookup over the materials, searched with generated values: for each value a
// column, a comparison and a case mode in turn. The statement texts are compared per choice with
// those of a search that finds nothing.
class LookupTarget
{
public:
    qint64 tried = 0;
    qint64 ranStatement = 0;
    qint64 changed = 0;
    QStringList findings;

    void run(const QStringList &values)
    {
        int next = 0;
        while (next < values.size()) {
            TF_PesquisaGlobal5 *dialog = lookup::F_PesquisaGlobal5();
            const int before = next;
            QTimer::singleShot(0, dialog, [&] {
                while (next < values.size() && dialog->isVisible())
                    search(*dialog, values.at(next++));
                if (dialog->isVisible())
                    dialog->B_CancelaClick();
            });
            dialog->Open(Materiais, ColunaResultado, ColunaNome, ComparacaoContendo, pgWordSearch);
            if (next == before)
                break;   // the dialog did not open
        }
    }

private:
    static constexpr int ColunaResultado = 1;
    static constexpr int ColunaNome = 2;
    static constexpr int ComparacaoContendo = 3;
    inline static const QString Materiais = QStringLiteral(
        "SELECT M.CODIGO_MATERIAL \"Código\", M.NOME \"Descrição\" FROM DURVO_MAT.MATERIAL M ORDER BY M.NOME");

    QStringList logOf(TF_PesquisaGlobal5 &dialog, const QString &text)
    {
        dbe::testhooks::setStatementLog(true);
        dialog.Word_Search->setText(text);
        try {
            dialog.B_LocalizaClick();
        } catch (const dbe::Error &) {
            // A value the column cannot take is refused; its statement is still compared.
        }
        QStringList log = dbe::testhooks::takeStatementLog();
        dbe::testhooks::setStatementLog(false);
        return log;
    }

    void search(TF_PesquisaGlobal5 &dialog, const QString &value)
    {
        const int columns = dialog.ComboBox1->count();
        const int comparisons = dialog.ComboBox2->count();
        QRadioButton *cases[] = {dialog.RadioMaiuscula, dialog.RadioMinuscula, dialog.RadioIdentico};
        const int column = int(tried % columns);
        const int comparison = int((tried / columns) % comparisons);
        const int caseMode = int((tried / (columns * comparisons)) % 3);
        ++tried;
        dialog.ComboBox1->setCurrentIndex(column);
        dialog.ComboBox2->setCurrentIndex(comparison);
        if (cases[caseMode])
            cases[caseMode]->setChecked(true);
        const QString key = QStringLiteral("%1/%2/%3").arg(column).arg(comparison).arg(caseMode);
        if (!m_baseline.contains(key)) {
            // A search that finds nothing (so the dialog stays open): a number for the code.
            m_baseline.insert(key, logOf(dialog, column == 0 ? QStringLiteral("987654321") : QStringLiteral("ZZZQ")));
            if (!dialog.isVisible())
                return;
        }
        const QStringList log = logOf(dialog, value);
        if (!log.isEmpty())
            ++ranStatement;
        if (!log.isEmpty() && !m_baseline.value(key).isEmpty() && log != m_baseline.value(key)) {
            ++changed;
            if (findings.size() < 10)
                findings << QStringLiteral("lookup %1 %2: %3").arg(key, value.left(60), log.join(QLatin1String(" / ")).left(300));
        }
    }

    QHash<QString, QStringList> m_baseline;
};

} // namespace

PartResult injectionFuzzing(int values, const std::function<void(const QString &)> &progress)
{
    PartResult result;
    Scene scene;
    ValueGenerator generator(20261215);
    qint64 tried = 0;
    qint64 changed = 0;
    qint64 storedTexts = 0;
    qint64 refused = 0;
    qint64 readBackDiffers = 0;

    // Filter criteria on the batches: every comparison on a text, a number and a date column.
    const QList<framework::FilterColumn> columns = {{QStringLiteral("DESCRICAO"), dbe::FieldType::String},
                                                    {QStringLiteral("ID_SOLICITACAO_LOTE"), dbe::FieldType::Float},
                                                    {QStringLiteral("DATA_SOLICITACAO"), dbe::FieldType::DateTime}};
    const QStringList operators = framework::filterOperators();
    const QString head = QStringLiteral("SELECT ID_SOLICITACAO_LOTE, DESCRICAO, DATA_SOLICITACAO FROM DURVO_MAT.SOLICITACAO_LOTE");
    // The texts a harmless value gives, per column and comparison.
    QHash<QString, QStringList> baseline;
    const auto runFilter = [&](const framework::FilterColumn &column, const QString &op, const QString &value) -> QStringList {
        const framework::CriteriaClause clause =
            framework::criteriaClause({{QString(), column.name, op, value, value}}, columns);
        if (clause.error != framework::CriteriaError::None)
            return {};
        dbe::testhooks::setStatementLog(true);
        dbe::Query q;
        q.setSql(QStringList{head} + clause.lines);
        for (const auto &[name, v] : clause.values)
            q.paramByName(name).setValue(v);
        try {
            q.open();
        } catch (const dbe::Error &) {
            // A value the database refuses (ORA-01722 on a number column) is a refusal, not a change.
        }
        const QStringList log = dbe::testhooks::takeStatementLog();
        dbe::testhooks::setStatementLog(false);
        return log;
    };
    for (const framework::FilterColumn &column : columns)
        for (const QString &op : operators)
            baseline.insert(column.name + op,
                            runFilter(column, op, column.type == dbe::FieldType::DateTime ? QStringLiteral("01/01/2026") : QStringLiteral("1")));

    BatchRow batch(1);
    // Saves the batch's description and internal-use memo as the list saves them; the
    // statements it ran in `log`.
    const auto saveTexts = [&](const QString &descricao, const QString &usoInterno, QStringList &log) {
        dbe::testhooks::setStatementLog(true);
        bool saved = false;
        try {
            batch.query.edit();
            batch.query.fieldByName(QStringLiteral("DESCRICAO")).setValue(descricao);
            batch.query.fieldByName(QStringLiteral("USO_INTERNO")).setValue(usoInterno);
            framework::gravaRegistro(batch.query);
            saved = true;
        } catch (const dbe::Error &) {
            batch.query.cancelUpdates();
        }
        log = dbe::testhooks::takeStatementLog();
        dbe::testhooks::setStatementLog(false);
        return saved;
    };
    QStringList saveBaseline;
    saveTexts(QStringLiteral("BASE"), QStringLiteral("BASE"), saveBaseline);
    if (!saveBaseline.contains(SolicitacaoCompraLoteSql::alteraLote().join(QLatin1Char('\n')))) {
        ++changed;
        result.findings << QStringLiteral("a harmless save did not run the list's update: %1")
                               .arg(saveBaseline.join(QLatin1String(" / ")).left(300));
    }
    int filterIndex = 0;
    QStringList lookupValues;
    qint64 filterStatements = 0;
    for (int i = 0; i < values; ++i) {
        const QString value = generator.next();
        ++tried;
        if (i % 10 >= 5 && i % 10 < 8) {
            lookupValues << value;
        } else if (i % 10 < 5) {
            const framework::FilterColumn &column = columns.at(filterIndex % columns.size());
            const QString &op = operators.at((filterIndex / columns.size()) % operators.size());
            ++filterIndex;
            const QStringList log = runFilter(column, op, value);
            if (!log.isEmpty())
                ++filterStatements;
            if (!log.isEmpty() && normalized(log) != normalized(baseline.value(column.name + op))) {
                ++changed;
                if (result.findings.size() < 20)
                    result.findings << QStringLiteral("filter %1 %2 %3: %4").arg(column.name, op, value.left(60), log.join(QLatin1String(" / ")).left(300));
            }
        } else {
            // Texts: the batch's description and internal-use memo, saved as the list saves them.
            const QString descricao = value.isEmpty() ? QStringLiteral("X") : value;
            QStringList log;
            const bool saved = saveTexts(descricao, value, log);
            if (!saved)
                ++refused;
            // A save runs the statements of a harmless value's save (none when nothing changed).
            if (saved && !log.isEmpty() && log != saveBaseline) {
                ++changed;
                result.findings << QStringLiteral("save: %1").arg(log.join(QLatin1String(" / ")).left(300));
            }
            if (saved) {
                ++storedTexts;
                const QVariant d = scene.value(QStringLiteral("SELECT DESCRICAO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = 1"));
                const QVariant u = scene.value(QStringLiteral("SELECT USO_INTERNO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = 1"));
                // An empty text is stored as NULL (Oracle).
                const bool same = d.toString().toUtf8() == descricao.toUtf8()
                                  && (value.isEmpty() ? u.isNull() : u.toString().toUtf8() == value.toUtf8());
                if (!same) {
                    ++readBackDiffers;
                    if (result.findings.size() < 20)
                        result.findings << QStringLiteral("read back differs: %1").arg(value.left(60));
                }
            }
        }
        if (progress && (i + 1) % 10000 == 0)
            progress(QStringLiteral("  %1 values").arg(i + 1));
    }
    LookupTarget lookupTarget;
    lookupTarget.run(lookupValues);
    changed += lookupTarget.changed;
    result.findings << lookupTarget.findings;
    result.figures = {
        {QStringLiteral("values tried"), tried, false},
        {QStringLiteral("lookup searches"), lookupTarget.tried, false},
        {QStringLiteral("lookup searches that ran a statement"), lookupTarget.ranStatement, false},
        {QStringLiteral("filter criteria that ran a statement"), filterStatements, false},
        {QStringLiteral("texts stored and read back"), storedTexts, false},
        {QStringLiteral("saves refused by the database (too long, ...)"), refused, false},
        {QStringLiteral("statement texts changed by a value"), changed, true},
        {QStringLiteral("stored texts that read back different"), readBackDiffers, true},
    };
    return result;
}

} // namespace reliability
